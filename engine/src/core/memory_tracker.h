#pragma once

#include <cstdint>
#include <map>
#include <pthread.h>

namespace KX {

// Allocation bookkeeping that nothing feeds: the debug overlay reads zeros from it.
class MemoryTracker {
public:
    struct Allocation {
        uint32_t size = 0;
        const char* file = nullptr;
        int line = 0;
    };

    MemoryTracker();
    ~MemoryTracker();
    MemoryTracker(const MemoryTracker&) = delete;
    MemoryTracker& operator=(const MemoryTracker&) = delete;

    uint32_t ramBytes() const { return mRamBytes; }
    uint32_t allocationCount() const { return mAllocationCount; }
    bool alive() const { return mAlive; }

private:
    std::map<uintptr_t, Allocation> mAllocations; // keyed by address
    uint32_t mRamBytes = 0;
    uint32_t mOtherBytes = 0;
    uint32_t mAllocationCount = 0;
    pthread_mutex_t mMutex;
    bool mMutexInitialised = false;
    bool mAlive = false;
};

extern MemoryTracker gMemoryTracker;

} // namespace KX
