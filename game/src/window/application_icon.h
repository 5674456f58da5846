#pragma once

#include <cstdint>
#include <vector>

// The window icon, drawn in code: size x size pixels, 0xAARRGGBB, rows top to bottom.
std::vector<uint32_t> drawApplicationIcon(int size);
