#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "description.h"

namespace fontgen {

// One glyph as drawn: a cell of the full line height holding the white glyph over its dark,
// soft outline, in straight (not premultiplied) RGBA.
struct GlyphCell {
    int mCode = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint8_t> mRgba;
};

// Every code of fontCodes() in order. A cell spans the pen advance (widened to the ink where a
// glyph overhangs it) plus the outline on each side, and the face's ascender to descender plus
// the outline above and below; the baseline sits at the same height in every cell. The line
// feed is a blank of the space's size.
bool rasterizeFont(const FontSpec& font, const std::string& facePath, std::vector<GlyphCell>& out,
                   std::string& error);

} // namespace fontgen
