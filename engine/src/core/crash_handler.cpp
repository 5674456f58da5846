#include "core/crash_handler.h"

#include "platform/crash_handler.h"

namespace KX {

void installCrashHandler()
{
    platform::installCrashHandler();
}

void installCrashHandlerForThread()
{
    platform::installCrashHandlerForThread();
}

} // namespace KX
