#pragma once

#include <cstdint>
#include <string>

namespace KX {

// printf-style formatting through a 4096-byte buffer: the result holds at most 4095 bytes.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Decimal, no grouping, "-" for negatives.
std::string toString(int32_t value);

// Looks a key up in the localised text table: the text, or "!ERROR!" for a missing key.
using TextLookup = std::u16string (*)(const std::string& key);

// The text table installs its lookup here at start-up; until then every key is missing.
// Passing null restores that default.
void setTextLookup(TextLookup lookup);

// The value in decimal with digit groups of three, separated by the first byte of the text
// "SEPARATOR" (a space when that text is empty, no separator when the key is missing). The buffer
// needs 15 bytes (the NUL included). Returns the characters written, -1 for a null buffer.
int formatThousands(char* buffer, int value);
std::string formatThousands(int value);

// UTF-16 to Windows-1252, '?' for what it cannot hold; ends at the first NUL.
std::string wideToAnsi(const std::u16string& text);

// The leading decimal integer after white space (stream extraction); 0 when there is none.
int stringToInt(const std::string& text);

bool isValidUtf8(const std::string& text);

// Windows-1251 bytes to UTF-8, for showing such texts on a UTF-8 terminal or box.
std::string windows1251ToUtf8(const std::string& text);

// Windows-1252 ("ANSI") bytes to UTF-8, for texts handed to the window system.
std::string ansiToUtf8(const std::string& text);

} // namespace KX
