#pragma once

#include <pthread.h>
#include <sched.h>

namespace platform {

struct AffinityMask {
    cpu_set_t set;
    bool valid = false; // false when the mask could not be read
};

// The calling thread's mask.
AffinityMask currentThreadAffinity();
// False when the system refuses (the caller carries on unpinned).
bool setCurrentThreadAffinity(const AffinityMask& mask);

// Pins the calling thread to processor 0. The mask it had before is returned through
// previous and remembered as the process's original mask (for worker threads).
bool pinCurrentThreadToFirstProcessor(AffinityMask& previous);

// The mask the main thread had before it was pinned; invalid before any pinning, in which case
// worker threads simply inherit the default.
AffinityMask originalAffinity();
// Makes threads started with these attributes run with the original mask.
void applyOriginalAffinity(pthread_attr_t& attributes);

} // namespace platform
