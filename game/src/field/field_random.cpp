/*
 * One linear congruential step per draw, repeatable from a seed within a thread.
 */
#include "field/field_random.h"

namespace {
thread_local std::uint32_t tState = 1;
}

int fieldRand()
{
    tState = tState * 214013u + 2531011u;
    return int((tState >> 16) & 0x7FFFu);
}

void fieldSrand(std::uint32_t seed)
{
    tState = seed;
}
