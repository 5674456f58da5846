#pragma once

#include <cstdint>

// The 15-bit generator of the field's draws (0 to 32767), one state per thread.
int fieldRand();
void fieldSrand(std::uint32_t seed);
