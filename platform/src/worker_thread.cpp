/*
 * Starts and joins pthreads, optionally on chosen CPUs. A mask read with currentThreadCpuMask can
 * be handed to startWorkerThread, for instance to give a worker the CPUs its creator had before
 * being pinned.
 */
#include "platform/worker_thread.h"

namespace platform {

CpuMask currentThreadCpuMask()
{
    CpuMask mask;
    CPU_ZERO(&mask.mSet);
    mask.mValid = pthread_getaffinity_np(pthread_self(), sizeof mask.mSet, &mask.mSet) == 0;
    return mask;
}

bool startWorkerThread(pthread_t& thread, void* (*entry)(void*), void* argument, const CpuMask& mask)
{
    // The mask goes into the attributes, so it holds from the thread's start. A failed attempt
    // creates no thread, so entry runs once at most.
    if (mask.mValid) {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) == 0) {
            bool started = false;
            if (pthread_attr_setaffinity_np(&attr, sizeof mask.mSet, &mask.mSet) == 0)
                started = pthread_create(&thread, &attr, entry, argument) == 0;
            pthread_attr_destroy(&attr);
            if (started)
                return true;
        }
    }
    // Without the mask (or when the kernel refused it) the thread inherits the caller's.
    return pthread_create(&thread, nullptr, entry, argument) == 0;
}

bool joinWorkerThread(pthread_t thread)
{
    return pthread_join(thread, nullptr) == 0;
}

} // namespace platform
