#pragma once

#include <cstdint>

namespace KX {

// A stopwatch on the performance counter, started when built.
class WTimer {
public:
    WTimer();
    virtual ~WTimer() = default;

    // Seconds since the start.
    float elapsed() const;

    int64_t mStart = 0;
    int64_t mFrequency = 0;
    int64_t mLast = 0;
};

} // namespace KX
