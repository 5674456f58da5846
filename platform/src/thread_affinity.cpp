#include "platform/thread_affinity.h"

#include <mutex>

namespace platform {

namespace {

std::mutex gOriginalMutex;
AffinityMask gOriginal;

} // namespace

AffinityMask currentThreadAffinity()
{
    AffinityMask mask;
    CPU_ZERO(&mask.set);
    mask.valid = pthread_getaffinity_np(pthread_self(), sizeof mask.set, &mask.set) == 0;
    return mask;
}

bool setCurrentThreadAffinity(const AffinityMask& mask)
{
    if (!mask.valid)
        return false;
    return pthread_setaffinity_np(pthread_self(), sizeof mask.set, &mask.set) == 0;
}

bool pinCurrentThreadToFirstProcessor(AffinityMask& previous)
{
    previous = currentThreadAffinity();
    if (previous.valid) {
        std::lock_guard<std::mutex> lock(gOriginalMutex);
        if (!gOriginal.valid)
            gOriginal = previous;
    }
    AffinityMask pinned;
    CPU_ZERO(&pinned.set);
    CPU_SET(0, &pinned.set);
    pinned.valid = true;
    return setCurrentThreadAffinity(pinned);
}

AffinityMask originalAffinity()
{
    std::lock_guard<std::mutex> lock(gOriginalMutex);
    return gOriginal;
}

void applyOriginalAffinity(pthread_attr_t& attributes)
{
    const AffinityMask mask = originalAffinity();
    if (mask.valid)
        pthread_attr_setaffinity_np(&attributes, sizeof mask.set, &mask.set);
}

} // namespace platform
