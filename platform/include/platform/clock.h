#pragma once

#include <cstdint>

namespace platform {

// The monotonic clock in place of the performance counter: counts are nanoseconds.
int64_t performanceCounter();
inline constexpr int64_t PERFORMANCE_FREQUENCY = 1000000000;

void sleepMilliseconds(int ms);
void sleepNanoseconds(int64_t nanoseconds);

} // namespace platform
