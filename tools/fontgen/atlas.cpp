/*
 * Packs glyph cells left to right in rows and keeps the cursor between calls, so several fonts
 * land in one image, one below the other. A cell and its place share an index in two parallel
 * lists; height() derives the image size from the places and pixels() copies the cells to them.
 * The rectangles that add() hands back for one font are what fontScript() turns into text.
 */
#include "atlas.h"

#include <algorithm>
#include <cstring>

namespace fontgen {

namespace {
constexpr int GAP = 1;
}

bool Atlas::add(const std::vector<GlyphCell>& cells, std::vector<GlyphRect>& rects, std::string& error)
{
    rects.clear();
    // Each font starts on a fresh row.
    if (mCursorX > 0) {
        mCursorY += mRowHeight + GAP;
        mCursorX = 0;
        mRowHeight = 0;
    }
    for (const GlyphCell& cell : cells) {
        if (cell.mWidth + GAP > mWidth) {
            error = "a glyph is wider than the atlas";
            return false;
        }
        // Only the cell itself must fit; the gap after it may hang over the edge. At width 64,
        // cells 20 wide land at 0, 21 and 42, and the next one wraps.
        if (mCursorX + cell.mWidth > mWidth) {
            mCursorY += mRowHeight + GAP;
            mCursorX = 0;
            mRowHeight = 0;
        }
        GlyphRect rect{cell.mCode, mCursorX, mCursorY, cell.mWidth, cell.mHeight};
        mCells.push_back(cell);
        mPlaces.push_back(rect);
        rects.push_back(rect);
        mCursorX += cell.mWidth + GAP;
        mRowHeight = std::max(mRowHeight, cell.mHeight);
    }
    return true;
}

int Atlas::height() const
{
    int used = 1;
    for (const GlyphRect& r : mPlaces)
        used = std::max(used, r.mY + r.mHeight);
    // Doubles until the lowest used row fits: 65 used rows give 128, and an empty atlas gives 1.
    int h = 1;
    while (h < used)
        h *= 2;
    return h;
}

std::vector<uint8_t> Atlas::pixels() const
{
    const int h = height();
    std::vector<uint8_t> out(size_t(mWidth) * size_t(h) * 4, 0);
    for (size_t i = 0; i < mCells.size(); ++i) {
        const GlyphCell& cell = mCells[i];
        const GlyphRect& at = mPlaces[i];
        for (int y = 0; y < cell.mHeight; ++y) {
            // Copied row by row, because a cell's rows are packed at its own width while the atlas
            // rows are mWidth apart.
            std::memcpy(out.data() + (size_t(at.mY + y) * size_t(mWidth) + size_t(at.mX)) * 4,
                        cell.mRgba.data() + size_t(y) * size_t(cell.mWidth) * 4,
                        size_t(cell.mWidth) * 4);
        }
    }
    return out;
}

std::string fontScript(const std::string& imageName, const std::string& comment,
                       const std::vector<GlyphRect>& rects)
{
    std::string text = "-- " + comment + "\n";
    text += "Image = \"" + imageName + "\"\n";
    text += "CharList = {\n";
    for (const GlyphRect& r : rects) {
        text += "    { " + std::to_string(r.mCode) + ", " + std::to_string(r.mX) + ", " +
                std::to_string(r.mY) + ", " + std::to_string(r.mWidth) + ", " +
                std::to_string(r.mHeight) + " },\n";
    }
    text += "}\n";
    return text;
}

} // namespace fontgen
