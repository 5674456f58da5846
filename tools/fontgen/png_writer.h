#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fontgen {

// 8-bit RGBA, no time or text chunks, so the same pixels give the same bytes.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

} // namespace fontgen
