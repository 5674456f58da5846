/*
 * Sets the CPUs that the calling thread may use; pinning to CPU 0 first saves the old mask in
 * previous, ready to be passed back.
 */
#include "platform/thread_affinity.h"

namespace platform {

bool setCurrentThreadCpuMask(const CpuMask& mask)
{
    if (!mask.mValid)
        return false;
    return pthread_setaffinity_np(pthread_self(), sizeof mask.mSet, &mask.mSet) == 0;
}

bool pinCurrentThreadToFirstProcessor(CpuMask& previous)
{
    previous = currentThreadCpuMask();
    CpuMask pinned;
    CPU_ZERO(&pinned.mSet);
    CPU_SET(0, &pinned.mSet);
    pinned.mValid = true;
    return setCurrentThreadCpuMask(pinned);
}

} // namespace platform
