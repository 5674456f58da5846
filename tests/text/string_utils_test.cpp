/*
 * Checks number formatting, integer parsing and the conversions between UTF-16, UTF-8 and the
 * Windows code pages. Most tests run a table of inputs and expected results; the code page test
 * compares every character it covers with iconv instead. The thousands tests also depend on a
 * global text lookup, which they install themselves and the fixture removes.
 */
#include <gtest/gtest.h>

#include "core/string_utils.h"

#include <climits>
#include <iconv.h>
#include <string>

namespace {

// The lookup is a plain function without state of its own, so tests pass it the separator through
// this variable.
std::u16string gSeparator;

std::u16string separatorLookup(const std::string& key)
{
    // Asking for a wrong key would show in the result: the first byte of the error text would
    // become the separator, as in 1!234.
    return key == "SEPARATOR" ? gSeparator : u"!ERROR!";
}

class FormatThousands : public ::testing::Test {
protected:
    // The lookup is global and would otherwise stay in force for later tests.
    void TearDown() override { KX::setTextLookup(nullptr); }
};

} // namespace

TEST_F(FormatThousands, GroupsWithTheSeparatorFromTheTextTable)
{
    struct Case {
        const char16_t* separator; // null: key missing
        int value;
        const char* expected;
    };
    // An empty separator falls back to a space, while no lookup at all turns grouping off. The
    // sign is not counted as a digit, so -123 gets no separator.
    const Case cases[] = {
        {u"", 7, "7"},
        {u"", 0, "0"},
        {u"", 123, "123"},
        {u"", 1234, "1 234"},
        {u"", 123456, "123 456"},
        {u"", 1234567, "1 234 567"},
        {u"", INT_MAX, "2 147 483 647"},
        {u",", 1234567, "1,234,567"},
        {u".x", 1000, "1.000"},    // only the first byte
        {u"\u00A0", 1000, "1\xA0" "000"}, // no-break space in the ANSI code page
        {nullptr, 1234567, "1234567"},
        {u"", -1234, "-1 234"},
        {u"", -123, "-123"},
        {u"", INT_MIN, "-2 147 483 648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        if (c.separator) {
            gSeparator = c.separator;
            KX::setTextLookup(separatorLookup);
        } else {
            KX::setTextLookup(nullptr);
        }
        char buffer[32];
        // The returned length leaves out the terminating NUL.
        EXPECT_EQ(KX::formatThousands(buffer, c.value), int(std::string(c.expected).size()));
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(KX::formatThousands(c.value), c.expected);
    }
}

TEST_F(FormatThousands, NullBufferAndLongestValue)
{
    EXPECT_EQ(KX::formatThousands(nullptr, 5), -1);
    gSeparator = u"";
    KX::setTextLookup(separatorLookup);
    // The longest result has a sign, ten digits and three separators: 14 characters and the NUL.
    char buffer[15];
    EXPECT_EQ(KX::formatThousands(buffer, INT_MIN), 14);
}

TEST(FormatString, CutsAt4095Characters)
{
    const std::string longText(5000, 'x');
    // The full text would be 5001 characters, so the cut also removes the exclamation mark.
    const std::string result = KX::formatString("%s!", longText.c_str());
    EXPECT_EQ(result.size(), 4095u);
    EXPECT_EQ(result, longText.substr(0, 4095));
    // A text of exactly 4095 characters still fits whole.
    EXPECT_EQ(KX::formatString("%s", std::string(4095, 'y').c_str()).size(), 4095u);
    EXPECT_EQ(KX::formatString("%i:%.2i", 3, 7), "3:07");
}

TEST(ToString, Decimal)
{
    EXPECT_EQ(KX::toString(0), "0");
    EXPECT_EQ(KX::toString(1234567), "1234567");
    EXPECT_EQ(KX::toString(-42), "-42");
    // INT_MIN has no positive counterpart in int, so code that negates first would overflow here.
    EXPECT_EQ(KX::toString(INT_MIN), "-2147483648");
}

TEST(StringToInt, StreamSemantics)
{
    struct Case {
        const char* text;
        int expected;
    };
    // Leading white space is skipped and reading stops at the first character that does not fit:
    // 0x10 gives 0 because it stops at the x. A sign must touch its digits, so "- 4" gives 0.
    const Case cases[] = {
        {"12", 12},        {"12ab", 12},  {"ab", 0},     {"", 0},       {" 7", 7},
        {"\t\n 8 9", 8},   {"-15", -15},  {"+3", 3},     {"0x10", 0},   {"3.9", 3},
        {"- 4", 0},        {"007", 7},    {"2147483647", INT_MAX},   {"-2147483648", INT_MIN},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, // out of range saturates
    };
    for (const Case& c : cases)
        EXPECT_EQ(KX::stringToInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST(WideToAnsi, Windows1252)
{
    struct Case {
        std::u16string text;
        std::string expected;
    };
    // U+0080 becomes a question mark because byte 0x80 stands for the euro sign. The text with a
    // NUL inside needs its length of 5, or the string would be built from "ab" alone.
    const Case cases[] = {
        {u"Lumorra 2", "Lumorra 2"},
        {u"caf\u00E9 \u00FF", "caf\xE9 \xFF"},
        {u"\u20AC\u2122\u0178\u02DC", "\x80\x99\x9F\x98"},
        {u"\u0416\u4E2D", "??"},               // Cyrillic and CJK are not in the code page
        {u"a\U0001F600b", "a?b"},              // a surrogate pair is one character
        {std::u16string(u"x\xD800y"), "x?y"},  // a lone surrogate
        {std::u16string(u"ab\0cd", 5), "ab"},  // ends at the first NUL
        {u"\u0081\u008D", "\x81\x8D"},         // unassigned bytes round-trip
        {u"\u0080", "?"},
        {u"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KX::wideToAnsi(c.text), c.expected);
}

// Cross-checks both code-page tables against glibc's converters.
TEST(CodePages, AgreeWithIconv)
{
    iconv_t toUtf8 = iconv_open("UTF-8", "CP1251");
    ASSERT_NE(toUtf8, iconv_t(-1));
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == 0x98)
            continue; // unassigned
        char in[1] = {char(byte)};
        char out[8] = {};
        // iconv advances these pointers and lowers the counts, so they are set up afresh for each
        // byte; outPtr then marks the end of the output.
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = 1, outLeft = sizeof out;
        ASSERT_NE(iconv(toUtf8, &inPtr, &inLeft, &outPtr, &outLeft), size_t(-1)) << byte;
        EXPECT_EQ(KX::windows1251ToUtf8(std::string(1, char(byte))), std::string(out, outPtr)) << byte;
    }
    iconv_close(toUtf8);

    iconv_t toAnsi = iconv_open("CP1252", "UTF-16LE");
    ASSERT_NE(toAnsi, iconv_t(-1));
    for (int code = 1; code < 0x10000; ++code) {
        // Surrogates are not characters by themselves. The other five have no assigned byte in the
        // code page, so iconv rejects them where wideToAnsi may pass them through.
        if ((code >= 0xD800 && code <= 0xDFFF) || code == 0x81 || code == 0x8D || code == 0x8F ||
            code == 0x90 || code == 0x9D)
            continue;
        // Low byte first, to match UTF-16LE.
        char in[2] = {char(code & 0xFF), char(code >> 8)};
        char out[8] = {};
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = 2, outLeft = sizeof out;
        const bool mapped = iconv(toAnsi, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1);
        // Puts the converter back in its initial state, so a rejected character cannot affect the
        // next one.
        iconv(toAnsi, nullptr, nullptr, nullptr, nullptr);
        const std::string expected = mapped ? std::string(out, outPtr) : std::string("?");
        ASSERT_EQ(KX::wideToAnsi(std::u16string(1, char16_t(code))), expected) << std::hex << code;
    }
    iconv_close(toAnsi);
}

TEST(Utf8, ValidityDecidesTheDisplayConversion)
{
    EXPECT_TRUE(KX::isValidUtf8("plain ASCII"));
    EXPECT_TRUE(KX::isValidUtf8("\xD0\xB2"));
    // 0xE2 opens a three-byte sequence, but 0xFB is not a continuation byte.
    EXPECT_FALSE(KX::isValidUtf8("\xE2\xFB\xE7"));
    EXPECT_EQ(KX::windows1251ToUtf8("\xE2\xFB\xE7\xE2\xE0\xED \xA8\xB8"), "вызван Ёё");
}

TEST(Utf8, AnsiTextToUtf8RoundTripsThroughWideToAnsi)
{
    EXPECT_EQ(KX::ansiToUtf8("Lumorra 2"), "Lumorra 2");
    EXPECT_EQ(KX::ansiToUtf8("\x80 caf\xE9 \x9F"), "€ café Ÿ");
    // The round trip holds because each of these characters exists in the code page; others would
    // come back as question marks.
    EXPECT_EQ(KX::ansiToUtf8(KX::wideToAnsi(u"Zoë – ½")), "Zoë – ½");
}
