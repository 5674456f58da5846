#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rasterizer.h"

namespace fontgen {

// A glyph's place in its atlas, in texels.
struct GlyphRect {
    int mCode = 0;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
};

// An RGBA image that collects the cells of several fonts in rows, one texel apart so that
// filtering never mixes neighbours. Its height grows to a power of two.
class Atlas {
public:
    explicit Atlas(int width) : mWidth(width) {}

    // False when a cell is wider than the atlas.
    bool add(const std::vector<GlyphCell>& cells, std::vector<GlyphRect>& rects, std::string& error);

    int width() const { return mWidth; }
    int height() const;
    // The packed texels, transparent black where no cell lies.
    std::vector<uint8_t> pixels() const;

private:
    struct Placed {
        const GlyphCell* mCell;
        int mX;
        int mY;
    };
    int mWidth;
    int mCursorX = 0;
    int mCursorY = 0;
    int mRowHeight = 0;
    std::vector<GlyphCell> mCells; // copies, so callers may drop theirs
    std::vector<GlyphRect> mPlaces;
};

// The font script: "Image" and the "CharList" of {code, x, y, w, h} in code order.
std::string fontScript(const std::string& imageName, const std::string& comment,
                       const std::vector<GlyphRect>& rects);

} // namespace fontgen
