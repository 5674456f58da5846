#pragma once

#include <cstdint>

namespace platform {

// Presentation paces the frame loop: swapping waits for the vertical blank. Where it does not
// (no vsync, as under Xvfb or a software driver), this waits out the rest of the display's
// refresh interval after each swap, so an idle game does not spin a core.
class FramePacer {
public:
    using Clock = int64_t (*)();            // nanoseconds, monotonic
    using Sleep = void (*)(int64_t nanoseconds);

    static constexpr int DEFAULT_REFRESH_RATE = 60;
    // A swap this close to its due time counts as one that waited.
    static constexpr int64_t TOLERANCE_NANOSECONDS = 1000000;

    FramePacer();
    FramePacer(Clock clock, Sleep sleep);

    // In hertz; 0 or less when the display does not say (then DEFAULT_REFRESH_RATE).
    void setRefreshRate(int hertz);
    int64_t interval() const { return mInterval; }

    // Right after each swap.
    void afterSwap();

private:
    Clock mClock;
    Sleep mSleep;
    int64_t mInterval = 0;
    int64_t mLastSwap = -1;
};

} // namespace platform
