#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/color.h"
#include "math/rect.h"
#include "math/vector2.h"

namespace KX {

class LuaScript;
class Sprite;

// A bitmap font of the user interface: UTF-16 codes map to glyphs of one image, drawn through
// one sprite. Wide strings wrap, align and snap; byte strings draw on one line.
class UIFont {
public:
    static constexpr int MAX_LINES = 128;

    struct Glyph {
        float mX = 0.0f;
        float mY = 0.0f;
        float mW = 0.0f;
        float mH = 0.0f;
    };

    // Where one glyph of a laid-out text goes.
    struct PlacedGlyph {
        uint16_t mGlyph;
        float mX;
        float mY;
    };

    // Loads the font script (name, package); a missing script is fatal.
    UIFont(const std::string& name, const std::string& package);
    ~UIFont();
    UIFont(const UIFont&) = delete;
    UIFont& operator=(const UIFont&) = delete;

    void load(const std::string& name, const std::string& package);
    // "Image" and "CharList" from the script's globals; the image comes from package.
    void loadTable(LuaScript& script, const std::string& package);
    // The code at the top of the stack: a number or numeric string, truncated, kept in 16 bits.
    static uint16_t readCharCode(LuaScript& script);

    // Sum of (glyph width + spacing x factor); bytes are looked up sign-extended.
    float textWidth(const std::string& text, float spacingFactor) const;
    float textWidth(const std::u16string& text, float spacingFactor) const;

    void drawString(const Rect& clipRect, const Vector2& position, const std::string& text,
                    int verticalAlignment, float spacingFactor, float lineHeightFactor, bool clip,
                    Vector2 areaSize);
    void drawText(const Rect& clipRect, const Vector2& position, const std::u16string& text,
                  bool wordWrap, int horizontalAlignment, int verticalAlignment,
                  float spacingFactor, float lineHeightFactor, bool clip, bool pixelSnapping,
                  float areaWidth, float areaHeight);

    // The glyph positions drawString and drawText would draw, in drawing order.
    std::vector<PlacedGlyph> layoutString(const Vector2& position, const std::string& text,
                                          int verticalAlignment, float spacingFactor,
                                          float lineHeightFactor, Vector2 areaSize) const;
    std::vector<PlacedGlyph> layoutText(const Vector2& position, const std::u16string& text,
                                        bool wordWrap, int horizontalAlignment,
                                        int verticalAlignment, float spacingFactor,
                                        float lineHeightFactor, bool pixelSnapping,
                                        float areaWidth, float areaHeight) const;

    uint16_t glyphIndex(uint16_t code) const { return mIndexTable[code]; }
    const Glyph& glyph(uint16_t index) const { return mGlyphs[index]; }
    int glyphCount() const { return mGlyphCount; }
    Sprite* sprite() const { return mSprite; }

    // The integer part, plus 1 when the fraction exceeds one half.
    static float snap(float value);

    std::unique_ptr<Glyph[]> mGlyphs;
    int mGlyphCount = 0;
    // Indexed by every 16-bit code, 0xFFFF included, so no code reads past it.
    std::unique_ptr<uint16_t[]> mIndexTable;
    Sprite* mSprite = nullptr; // owned by the sprite manager
    Color mColor;
    float mSpacing = 5.0f;

private:
    template <class Visit>
    void forEachString(const Vector2& position, const std::string& text, int verticalAlignment,
                       float spacingFactor, float lineHeightFactor, const Vector2& areaSize,
                       Visit&& visit) const;
    template <class Visit>
    void forEachText(const Vector2& position, const std::u16string& text, bool wordWrap,
                     int horizontalAlignment, int verticalAlignment, float spacingFactor,
                     float lineHeightFactor, bool pixelSnapping, float areaWidth, float areaHeight,
                     Visit&& visit) const;
    void drawGlyph(uint16_t index, float x, float y, const Rect& clipRect, bool clip);
};

} // namespace KX
