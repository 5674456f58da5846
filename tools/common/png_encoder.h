#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// 8-bit RGBA at a fixed compression and no time or text chunks, so the same pixels always give
// the same bytes.
bool encodePng(const std::vector<uint8_t>& rgba, int width, int height, std::vector<uint8_t>& out);

// The same, written to a file.
bool writePngFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

} // namespace tools
