/*
 * Draws pseudo-random numbers from a 32-bit state held per thread.
 */
#include "core/random.h"

#include <cstdint>

namespace KX {

namespace {

thread_local uint32_t tState = 1;

} // namespace

int rand()
{
    // Unsigned arithmetic wraps by definition. From seed 1 the state becomes 2745024, which gives
    // 41.
    tState = tState * 214013u + 2531011u;
    return int((tState >> 16) & 0x7FFFu);
}

void srand(unsigned seed)
{
    tState = seed;
}

float randUnit()
{
    return float(rand()) / float(RAND_MAXIMUM);
}

} // namespace KX
