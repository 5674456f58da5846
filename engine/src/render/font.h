#pragma once

#include <memory>
#include <string>

#include "math/color.h"
#include "math/vector2.h"

namespace KX {

class Sprite;

// The application's bitmap font for byte strings (loading screen, frame rate, overlay). Its
// glyphs always come from the image "font2_image"; the script only gives their rectangles.
class Font {
public:
    struct Glyph {
        float mX = 0.0f;
        float mY = 0.0f;
        float mW = 0.0f;
        float mH = 0.0f;
        int mPresent = -1; // the slot's index, or -1 for a code without glyph
    };

    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Fills the font from the script (package "default"). A script that fails, lacks "Image" or
    // "CharList", whose codes do not strictly ascend or span more than 65536 slots is fatal.
    void load(const std::string& fileName);

    // One line at position; bytes without glyph are skipped and add no advance.
    void drawText(const Vector2& position, const std::string& text, float spacingFactor, Color color);

    int firstCode() const { return mFirstCode; }
    int lastCode() const { return mLastCode; }
    int glyphCount() const { return mGlyphCount; }
    const Glyph& glyph(int slot) const { return mGlyphs[slot]; }
    Sprite* sprite() const { return mSprite; }

private:
    std::unique_ptr<Glyph[]> mGlyphs;
    Sprite* mSprite = nullptr; // owned by the sprite manager
    int mFirstCode = 0;
    int mLastCode = 0;
    int mGlyphCount = 0;
};

} // namespace KX
