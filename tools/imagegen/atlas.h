#pragma once

#include "common/png_encoder.h"
#include <cstdint>
#include <string>
#include <vector>

#include "description.h"

namespace imagegen {

struct Placement {
    int x = 0;
    int y = 0;
};

struct Atlas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;          // rows top first
    std::vector<Placement> placements;  // one per picture, in description order
};

// Pictures tallest first, each at the lowest and then leftmost free place no wider than the
// limit (a wider picture starts at the left edge), with `padding` transparent pixels around
// every picture.
std::vector<Placement> pack(const std::vector<Picture>& pictures, int padding, int maxWidth, int& width,
                            int& height);

// Draws one picture's layers in order.
std::vector<uint8_t> renderPicture(const Picture& picture);

Atlas buildAtlas(const AtlasSpec& desc);

// One sprite script (by default the first): a description table per listed picture, named after
// it, then the extra tables; references resolved. Empty when a reference cannot be resolved.
std::string spriteScript(const AtlasSpec& desc, const Atlas& atlas, const std::string& source,
                         const std::string& script = "");

// 8-bit RGBA PNG bytes, written the same way every time.
using tools::encodePng;

} // namespace imagegen
