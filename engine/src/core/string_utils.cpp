/*
 * Converts text between UTF-16, two single-byte Windows code pages and UTF-8, and turns numbers
 * into text and back. One table serves both directions of Windows-1252, so the two conversions
 * agree on the unassigned bytes. Digit grouping asks the installed text lookup for its separator
 * and narrows the answer with the same UTF-16 conversion that callers use. That lookup pointer is
 * the one piece of changeable state the functions share.
 */
#include "core/string_utils.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>
#include <utf8.h>

namespace KX {

namespace {

std::u16string missingText(const std::string&)
{
    return u"!ERROR!";
}

// Loading workers format counts too, so the hook is read atomically.
std::atomic<TextLookup> gTextLookup{missingText};

// Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned ones, which map to the code point of
// the same value.
constexpr char16_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Windows-1251 bytes 0x80..0xBF (0xC0..0xFF are U+0410..U+044F); 0x98 is unassigned.
constexpr char16_t CP1251_HIGH[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Searches the byte-to-character table backwards. U+20AC sits at index 0 and gives 0x80; U+0081 is
// not in the table, but index 1 holds 0, so it gives 0x81.
char unicodeToCp1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i) {
        const char16_t mapped = CP1252_HIGH[i];
        if ((mapped != 0 && mapped == c) || (mapped == 0 && c == char32_t(0x80 + i)))
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

std::string formatString(const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return std::string();
    // For text that was cut, n is the full untruncated length, so the string is built up to the
    // NUL and not from n.
    return std::string(buffer);
}

std::string toString(int32_t value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

void setTextLookup(TextLookup lookup)
{
    // The stored pointer is never null, which lets formatThousands call it without a test.
    gTextLookup.store(lookup ? lookup : missingText);
}

int formatThousands(char* buffer, int value)
{
    if (!buffer)
        return -1;

    // The text is fetched on each call, so a newly installed lookup takes effect at the next
    // number.
    const std::string separatorText = wideToAnsi(gTextLookup.load()("SEPARATOR"));
    char separator = '\0';
    if (separatorText.empty())
        separator = ' ';
    else if (separatorText != "!ERROR!")
        separator = separatorText[0];

    char work[256];
    // Grouping the printed text avoids negating the value, which would overflow for the smallest
    // int.
    std::snprintf(work, sizeof work, "%i", value);
    // Only the digits are grouped: a sign stays in front of the first group.
    const char* digits = work[0] == '-' ? work + 1 : work;
    const int n = int(std::strlen(digits));

    int written = 0;
    if (digits != work)
        buffer[written++] = '-';
    int copied = 0;
    // The odd leading digits go first: 1234567 has 7 digits and 7 % 3 = 1, so "1" is written here
    // and "234" and "567" follow below.
    for (; copied < n % 3; ++copied)
        buffer[written++] = digits[copied];
    while (copied < n) {
        // With a digit count divisible by three nothing has been copied yet, and the test on
        // copied keeps a separator from leading the number.
        if (separator != '\0' && copied > 0)
            buffer[written++] = separator;
        for (int i = 0; i < 3; ++i)
            buffer[written++] = digits[copied++];
    }
    buffer[written] = '\0';
    return written;
}

std::string formatThousands(int value)
{
    // The longest result, "-2,147,483,648", takes 14 characters and the NUL.
    char buffer[32];
    const int n = formatThousands(buffer, value);
    return std::string(buffer, std::size_t(n));
}

std::string wideToAnsi(const std::u16string& text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size() && text[i] != 0; ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // A pair is one character, and nothing outside the BMP is in the code page.
            ++i;
            result += '?';
            continue;
        }
        // A surrogate without its partner also gets here and becomes '?', since no table entry
        // matches it.
        result += unicodeToCp1252(unit);
    }
    return result;
}

int stringToInt(const std::string& text)
{
    std::istringstream stream(text);
    int value = 0;
    // A failed extraction stores 0, and a number outside the range of int stores the nearest
    // limit.
    stream >> value;
    return value;
}

bool isValidUtf8(const std::string& text)
{
    return utf8::is_valid(text.begin(), text.end());
}

std::string windows1251ToUtf8(const std::string& text)
{
    std::string result;
    result.reserve(text.size() * 2);
    for (const char c : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // miss both range tests.
        const unsigned char byte = static_cast<unsigned char>(c);
        char32_t code = byte;
        // Byte 0xE0 gives 0x0410 + 0x20 = U+0430.
        if (byte >= 0xC0)
            code = 0x0410 + (byte - 0xC0);
        else if (byte >= 0x80)
            code = CP1251_HIGH[byte - 0x80];
        utf8::append(code, std::back_inserter(result));
    }
    return result;
}

std::string ansiToUtf8(const std::string& text)
{
    std::string result;
    result.reserve(text.size() * 2);
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        char32_t code = byte;
        // Bytes from 0xA0 up equal their code points already. An unassigned byte such as 0x81
        // stays U+0081, which unicodeToCp1252 turns back into 0x81.
        if (byte >= 0x80 && byte < 0xA0 && CP1252_HIGH[byte - 0x80] != 0)
            code = CP1252_HIGH[byte - 0x80];
        utf8::append(code, std::back_inserter(result));
    }
    return result;
}

} // namespace KX
