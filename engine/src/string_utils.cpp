/*
 * Formats text into a stack buffer and returns it as a string, which is empty when formatting
 * fails.
 */
#include "string_utils.h"

#include <cstdarg>
#include <cstdio>

namespace KX {

std::string formatString(const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return std::string();
    return std::string(buffer);
}

} // namespace KX
