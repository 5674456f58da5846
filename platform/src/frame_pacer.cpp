#include "platform/frame_pacer.h"

#include "platform/clock.h"

namespace platform {

FramePacer::FramePacer() : FramePacer(performanceCounter, sleepNanoseconds) {}

FramePacer::FramePacer(Clock clock, Sleep sleep) : mClock(clock), mSleep(sleep)
{
    setRefreshRate(0);
}

void FramePacer::setRefreshRate(int hertz)
{
    mInterval = PERFORMANCE_FREQUENCY / (hertz > 0 ? hertz : DEFAULT_REFRESH_RATE);
}

void FramePacer::afterSwap()
{
    const int64_t now = mClock();
    if (mLastSwap >= 0) {
        const int64_t due = mLastSwap + mInterval;
        if (now < due - TOLERANCE_NANOSECONDS) {
            // Came back at once: the refresh is still to come. Counting from the due time keeps
            // the cadence when a sleep overshoots.
            mSleep(due - now);
            mLastSwap = due;
            return;
        }
    }
    mLastSwap = now;
}

} // namespace platform
