/*
 * Measures frame times as differences between successive performance counter readings, and holds
 * the creating thread on one processor until destruction restores its earlier mask.
 */
#include "core/timer_manager.h"

#include "platform/clock.h"

namespace KX {

TimerManager::TimerManager()
{
    instance = this;
    mFrequency = platform::PERFORMANCE_FREQUENCY;
    mStartCount = platform::performanceCounter();
    mLastCount = mStartCount;
    // Failure is tolerated: the clock is monotonic on every core anyway.
    platform::pinCurrentThreadToFirstProcessor(mPreviousAffinityMask);
}

TimerManager::~TimerManager()
{
    platform::setCurrentThreadCpuMask(mPreviousAffinityMask);
    if (instance == this)
        instance = nullptr;
}

void TimerManager::update()
{
    const int64_t now = platform::performanceCounter();
    // Subtracting as integers first keeps the large counter values from losing precision in float.
    mFrameTime = float(now - mLastCount) / float(mFrequency);
    mLastCount = now;
}

} // namespace KX
