#pragma once

#include <string>

namespace KX {

// printf-style formatting through a 4096-byte buffer: the result holds at most 4095 bytes.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace KX
