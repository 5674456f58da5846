/*
 * Defines the one global tracker, whose recursive mutex lives exactly as long as it does.
 */
#include "core/memory_tracker.h"

namespace KX {

MemoryTracker gMemoryTracker;

MemoryTracker::MemoryTracker()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    // The result is kept because destroying a mutex that was never initialised is undefined.
    mMutexInitialised = pthread_mutex_init(&mMutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    mAlive = true;
}

MemoryTracker::~MemoryTracker()
{
    mAlive = false;
    if (mMutexInitialised)
        pthread_mutex_destroy(&mMutex);
    mMutexInitialised = false;
    mAllocations.clear();
}

} // namespace KX
