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

// Shelves of pictures, tallest first, each row no wider than the limit (a wider picture gets a
// row of its own), with `padding` transparent pixels around every picture.
std::vector<Placement> pack(const std::vector<Picture>& pictures, int padding, int maxWidth, int& width,
                            int& height);

// Draws one picture's layers in order.
std::vector<uint8_t> renderPicture(const Picture& picture);

Atlas buildAtlas(const AtlasSpec& desc);

// The sprite script: one description table per picture, named after it.
std::string spriteScript(const AtlasSpec& desc, const Atlas& atlas, const std::string& source);

// 8-bit RGBA PNG bytes, written the same way every time.
using tools::encodePng;

} // namespace imagegen
