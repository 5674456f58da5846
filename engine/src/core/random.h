#pragma once

namespace KX {

// The engine's pseudo-random numbers: 0 to RAND_MAXIMUM, one linear congruential sequence per
// thread, starting from seed 1 in every thread. The C library's rand() has another range here,
// so nothing calls it.
constexpr int RAND_MAXIMUM = 32767;

int rand();
// Restarts this thread's sequence.
void srand(unsigned seed);
// One draw as a uniform number from 0 to 1: rand() / RAND_MAXIMUM.
float randUnit();

} // namespace KX
