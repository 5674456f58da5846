/*
 * Draws the glyphs of one font with FreeType and turns each into an RGBA cell of equal height. For
 * each code the grey coverage is copied out of FreeType, placed in a cell around the pen position,
 * dilated into an outline and blended as white over black. The metrics of the face are read once
 * before the loop, since they fix the height and baseline that the cells share.
 */
#include "rasterizer.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace fontgen {

namespace {

// Outline alpha at full coverage: dark enough to read over light backgrounds, soft enough not
// to look like a stroke.
constexpr float OUTLINE_OPACITY = 0.85f;

// Owns the FreeType handles, so that the early returns in rasterizeFont() release whatever was
// opened by then. The face goes first because it belongs to the library.
struct FreeType {
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
    ~FreeType()
    {
        if (mFace)
            FT_Done_Face(mFace);
        if (mLibrary)
            FT_Done_FreeType(mLibrary);
    }
};

// FreeType gives these lengths in 1/64 pixel. Rounding up turns 65 into 2 pixels, so a part of a
// pixel still gets a full row.
int roundUp26(FT_Pos v) { return int((v + 63) >> 6); }
// Rounds to the nearest pixel: 95 gives 1 and 96 gives 2.
int round26(FT_Pos v) { return int((v + 32) >> 6); }

// Coverage dilated by the outline radius with an anti-aliased disc, then softened by a 3x3
// box blur.
std::vector<float> outlineOf(const std::vector<float>& fill, int w, int h, int radius)
{
    // With no radius these zeros are returned as they are, which means no outline at all.
    std::vector<float> grown(fill.size(), 0.0f);
    if (radius <= 0)
        return grown;
    // The half texel gives the disc a soft rim. For radius 1 the centre weighs 1, a direct
    // neighbour 1.5 - 1 = 0.5 and a diagonal one about 0.09.
    const float reach = float(radius) + 0.5f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float best = 0.0f;
            for (int dy = -radius; dy <= radius; ++dy) {
                const int sy = y + dy;
                if (sy < 0 || sy >= h)
                    continue;
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x + dx;
                    if (sx < 0 || sx >= w)
                        continue;
                    const float weight =
                        std::clamp(reach - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
                    // The strongest neighbour wins instead of a sum, so overlapping discs do not
                    // push the coverage above 1.
                    best = std::max(best, fill[size_t(sy) * size_t(w) + size_t(sx)] * weight);
                }
            }
            grown[size_t(y) * size_t(w) + size_t(x)] = best;
        }
    }
    std::vector<float> soft(grown.size(), 0.0f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Neighbours outside the cell count as zero while the divisor stays 9, so the outline
            // fades towards the cell's edge.
            float sum = 0.0f;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x + dx;
                    const int sy = y + dy;
                    if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                        sum += grown[size_t(sy) * size_t(w) + size_t(sx)];
                }
            }
            // The blur never thins the outline below the glyph itself.
            soft[size_t(y) * size_t(w) + size_t(x)] =
                std::max(sum / 9.0f, fill[size_t(y) * size_t(w) + size_t(x)]);
        }
    }
    return soft;
}

// The clamp comes before the cast because a value above 1 would wrap around in a byte. 0.5 becomes
// 128.
uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

} // namespace

bool rasterizeFont(const FontSpec& font, const std::string& facePath, std::vector<GlyphCell>& out,
                   std::string& error)
{
    // out is complete only when the result is true; a failure inside the loop leaves the cells
    // drawn before it.
    out.clear();
    FreeType ft;
    if (FT_Init_FreeType(&ft.mLibrary) != 0) {
        error = "FreeType did not start";
        return false;
    }
    if (FT_New_Face(ft.mLibrary, facePath.c_str(), 0, &ft.mFace) != 0) {
        error = "cannot open the face " + facePath;
        return false;
    }
    // A width of 0 tells FreeType to use the same size as the height.
    if (FT_Set_Pixel_Sizes(ft.mFace, 0, FT_UInt(font.mPixels)) != 0) {
        error = "the face " + facePath + " has no size " + std::to_string(font.mPixels);
        return false;
    }
    const FT_Size_Metrics& metrics = ft.mFace->size->metrics;
    const int ascender = roundUp26(metrics.ascender);
    // FreeType counts the descender as negative below the baseline, hence the sign change before
    // rounding up.
    const int descender = roundUp26(-metrics.descender);
    const int pad = font.mOutline;
    // With ascender 15, descender 4 and outline 1 the cell is 21 rows high and the baseline lies
    // 16 rows down.
    const int height = ascender + descender + 2 * pad;
    const int baseline = pad + ascender;

    // Fetched before the loop because the line feed, which comes first in fontCodes(), takes its
    // width from the space.
    int spaceAdvance = 0;
    if (FT_Load_Char(ft.mFace, ' ', FT_LOAD_DEFAULT) == 0)
        spaceAdvance = round26(ft.mFace->glyph->advance.x);

    for (int code : fontCodes()) {
        GlyphCell cell;
        cell.mCode = code;
        cell.mHeight = height;
        int advance = spaceAdvance;
        int inkLeft = 0;
        int inkTop = 0;
        int inkWidth = 0;
        int inkRows = 0;
        std::vector<uint8_t> ink;
        if (code != '\n') {
            if (FT_Load_Char(ft.mFace, FT_ULong(code), FT_LOAD_RENDER) != 0) {
                error = "no glyph for code " + std::to_string(code) + " in " + facePath;
                return false;
            }
            const FT_GlyphSlot slot = ft.mFace->glyph;
            advance = round26(slot->advance.x);
            const FT_Bitmap& bitmap = slot->bitmap;
            // A glyph without ink, such as the space, skips this part and keeps only its advance;
            // the ink sizes stay 0 and the fill stays empty.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.width > 0 && bitmap.rows > 0) {
                inkLeft = slot->bitmap_left;
                inkTop = slot->bitmap_top;
                inkWidth = int(bitmap.width);
                inkRows = int(bitmap.rows);
                ink.resize(size_t(inkWidth) * size_t(inkRows));
                for (int y = 0; y < inkRows; ++y) {
                    // Rows in FreeType's bitmap are pitch bytes apart, which can be more than the
                    // width, so they are copied one at a time into a tight buffer.
                    const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
                    std::copy(row, row + inkWidth, ink.begin() + std::ptrdiff_t(y) * inkWidth);
                }
            }
        }
        // Pen coordinates: the pen starts at 0 and ends at the advance.
        const int left = std::min(0, inkWidth > 0 ? inkLeft : 0) - pad;
        // For ink from -2 to 8, an advance of 7 and a pad of 1, left is -3, right is 9 and the
        // cell is 12 wide.
        const int right = std::max(advance, inkWidth > 0 ? inkLeft + inkWidth : 0) + pad;
        cell.mWidth = std::max(1, right - left);

        const int w = cell.mWidth;
        std::vector<float> fill(size_t(w) * size_t(height), 0.0f);
        for (int y = 0; y < inkRows; ++y) {
            // inkTop is the height of the top ink row above the baseline: with baseline 16 and
            // inkTop 12 the first row lands on row 4.
            const int cy = baseline - inkTop + y;
            if (cy < 0 || cy >= height)
                continue; // accents taller than the face's ascender are cut, not wrapped
            for (int x = 0; x < inkWidth; ++x) {
                const int cx = inkLeft - left + x;
                if (cx >= 0 && cx < w)
                    fill[size_t(cy) * size_t(w) + size_t(cx)] =
                        float(ink[size_t(y) * size_t(inkWidth) + size_t(x)]) / 255.0f;
            }
        }
        const std::vector<float> outline = outlineOf(fill, w, height, pad);
        cell.mRgba.resize(size_t(w) * size_t(height) * 4);
        for (size_t i = 0; i < fill.size(); ++i) {
            const float a = fill[i];
            const float o = outline[i] * OUTLINE_OPACITY;
            // Puts the glyph over the outline. With a = 0.5 and a full outline, o is 0.85, alpha
            // is 0.925 and grey is 0.5 / 0.925, about 0.54. The division keeps the colour
            // unmultiplied, and the test for zero alpha guards it in empty texels.
            const float alpha = a + o * (1.0f - a);
            const float grey = alpha > 0.0f ? a / alpha : 0.0f; // white over black
            cell.mRgba[i * 4 + 0] = toByte(grey);
            cell.mRgba[i * 4 + 1] = toByte(grey);
            cell.mRgba[i * 4 + 2] = toByte(grey);
            cell.mRgba[i * 4 + 3] = toByte(alpha);
        }
        out.push_back(std::move(cell));
    }
    return true;
}

} // namespace fontgen
