/*
 * Formats log lines into a local buffer that is then discarded, and empties the sink list under
 * its mutex.
 */
#include "core/log_system.h"

#include <cstdarg>
#include <cstdio>

namespace KX {

LogSystem::LogSystem()
{
    MutexLock lock(mMutex);
}

LogSystem::~LogSystem()
{
    MutexLock lock(mMutex);
    mSinks.clear();
}

void logLine(const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 4095 characters plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
}

} // namespace KX
