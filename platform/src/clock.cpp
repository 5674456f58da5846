/*
 * Reads the monotonic clock as one nanosecond count and sleeps for relative times, ignoring zero
 * and negative requests.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace platform {

int64_t performanceCounter()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * PERFORMANCE_FREQUENCY + ts.tv_nsec;
}

void sleepMilliseconds(int ms)
{
    if (ms <= 0)
        return;
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    // nanosleep stores the time left in ts, so after a signal the loop sleeps only the remainder.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void sleepNanoseconds(int64_t nanoseconds)
{
    if (nanoseconds <= 0)
        return;
    timespec ts{time_t(nanoseconds / PERFORMANCE_FREQUENCY), long(nanoseconds % PERFORMANCE_FREQUENCY)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

} // namespace platform
