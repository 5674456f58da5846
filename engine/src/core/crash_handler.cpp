/*
 * Forwards each call unchanged to the platform layer, so callers of these functions need not
 * include the platform header.
 */
#include "core/crash_handler.h"

#include "platform/crash_handler.h"

namespace KX {

void installCrashHandler(bool boxProgram)
{
    platform::installCrashHandler(boxProgram);
}

bool runCrashBox(int argc, char** argv)
{
    return platform::runCrashBox(argc, argv);
}

void installCrashHandlerForThread()
{
    platform::installCrashHandlerForThread();
}

} // namespace KX
