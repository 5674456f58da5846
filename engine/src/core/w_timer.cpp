/*
 * Measures seconds since construction by subtracting the stored start count from a fresh counter
 * reading.
 */
#include "core/w_timer.h"

#include "platform/clock.h"

namespace KX {

WTimer::WTimer()
    : mStart(platform::performanceCounter()), mFrequency(platform::PERFORMANCE_FREQUENCY), mLast(mStart)
{
}

float WTimer::elapsed() const
{
    return float(platform::performanceCounter() - mStart) / float(mFrequency);
}

} // namespace KX
