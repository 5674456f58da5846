#pragma once

#include <pthread.h>
#include <sched.h>

namespace platform {

// A CPU affinity mask; invalid when it could not be read (threads then keep the default).
struct CpuMask {
    cpu_set_t mSet;
    bool mValid = false;
};

// The calling thread's affinity mask.
CpuMask currentThreadCpuMask();

// Starts a joinable thread with default attributes on the given CPUs (an affinity that cannot
// be applied is tolerated). False when no thread could be created.
bool startWorkerThread(pthread_t& thread, void* (*entry)(void*), void* argument, const CpuMask& mask);

// Waits for the thread's end; false when waiting failed.
bool joinWorkerThread(pthread_t thread);

} // namespace platform
