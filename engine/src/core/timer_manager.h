#pragma once

#include <cstdint>

#include "platform/thread_affinity.h"

namespace KX {

// The frame clock. While it exists the main thread (the one that creates it) stays on
// processor 0, so the counter is always read on the same core.
class TimerManager {
public:
    static inline TimerManager* instance = nullptr;

    TimerManager();
    ~TimerManager();
    TimerManager(const TimerManager&) = delete;
    TimerManager& operator=(const TimerManager&) = delete;

    // Measures the time since the last call (or since creation). Not capped.
    void update();

    float mFrameTime = 0.0f;
    platform::CpuMask mPreviousAffinityMask;
    int64_t mStartCount = 0;
    int64_t mFrequency = 0;
    int64_t mLastCount = 0;
};

} // namespace KX
