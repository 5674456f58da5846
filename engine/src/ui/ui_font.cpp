/*
 * Loads a bitmap font from a Lua script and turns strings into placed glyphs. Loading fills the
 * glyph records and a table from 16-bit code to record index, in which unlisted codes stay at
 * glyph 0. Layout happens in two visitor templates, one for byte strings and one for wide strings.
 * Drawing and the layout queries pass different visitors to the same templates, so both get the
 * same positions. One sprite serves all glyphs and is given a new size, source rectangle and
 * position before each draw.
 */
#include "ui/ui_font.h"

#include <cmath>

#include <lua.hpp>

#include "core/engine_assert.h"
#include "script/lua_script.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "core/string_utils.h"

namespace KX {

namespace {

constexpr size_t INDEX_TABLE_SIZE = 0x10000;

// Bytes are codes sign-extended to 16 bits: 0x80 to 0xFF become 0xFF80 to 0xFFFF.
uint16_t byteCode(char c)
{
    // Going through signed char gives the same code whether plain char is signed or unsigned on
    // the platform.
    return uint16_t(int16_t(static_cast<signed char>(c)));
}

// The offset is negative when the line is wider than the area: a centred line of 140 in an area of
// 100 starts at -20 and sticks out equally on both sides. Values other than 1 and 2 align left.
float horizontalOffset(int alignment, float areaWidth, float lineWidth)
{
    if (alignment == 1)
        return (areaWidth - lineWidth) * 0.5f;
    if (alignment == 2)
        return areaWidth - lineWidth;
    return 0.0f;
}

} // namespace

// make_unique zeroes the table, which is what sends codes without a record to glyph 0.
UIFont::UIFont(const std::string& name, const std::string& package)
    : mIndexTable(std::make_unique<uint16_t[]>(INDEX_TABLE_SIZE))
{
    load(name, package);
}

UIFont::~UIFont() = default;

void UIFont::load(const std::string& name, const std::string& package)
{
    LuaScript script;
    if (!script.load(name, package))
        KX_FATAL(formatString("Failed to load %s in %s package", name.c_str(), package.c_str()));
    loadTable(script, package);
}

uint16_t UIFont::readCharCode(LuaScript& script)
{
    int code = 0;
    script.readTop(&code);
    return uint16_t(code);
}

void UIFont::loadTable(LuaScript& script, const std::string& package)
{
    std::string image;
    if (!script.getString("Image", &image))
        KX_FATAL("");
    if (!script.openTable("CharList"))
        KX_FATAL("");
    int count = 0;
    // The first walk only counts, so that the records can be allocated in one block before the
    // second walk fills them.
    for (LuaTableIterator it(script); it; it.next())
        ++count;
    // At least one record, so glyph 0 (the line height, and what unknown codes draw) exists.
    mGlyphCount = count;
    mGlyphs = std::make_unique<Glyph[]>(size_t(count > 0 ? count : 1));

    mSprite = SpriteManager::instance->createSpriteFromImage(image, package);
    if (!mSprite)
        KX_FATAL("");

    int g = 0;
    // A record's place in this walk is its glyph index, so the first one visited supplies the line
    // height and the picture of unlisted codes.
    for (LuaTableIterator it(script); it; it.next(), ++g) {
        if (!script.openCurrentTable())
            KX_FATAL("");
        // A record holds the code, x, y, width and height at indices 1 to 5. The code is pushed
        // for readCharCode(), and the pop puts the record back on top of the stack before its
        // other fields are read.
        lua_rawgeti(script.state(), -1, 1);
        const uint16_t code = readCharCode(script);
        lua_pop(script.state(), 1);
        Glyph& glyph = mGlyphs[g];
        script.getNumberAt(2, &glyph.mX);
        script.getNumberAt(3, &glyph.mY);
        script.getNumberAt(4, &glyph.mW);
        script.getNumberAt(5, &glyph.mH);
        script.closeTable();
        // 0xFFFF stays glyph 0: the byte 0xFF reaches it through sign extension.
        if (code == 0xFFFF)
            KX_FATAL("");
        // A code listed twice ends up with the later record.
        mIndexTable[code] = uint16_t(g);
    }
    script.closeTable();
}

float UIFont::snap(float value)
{
    // A fraction of exactly one half rounds down: 2.5 gives 2 and 2.6 gives 3. Negative values
    // just lose their fraction, so -2.7 gives -2.
    const float whole = std::trunc(value);
    return value - whole > 0.5f ? whole + 1.0f : whole;
}

float UIFont::textWidth(const std::string& text, float spacingFactor) const
{
    // Spacing is added after the last glyph too: two glyphs 10 wide with spacing 5 and factor 1
    // give 30, not 25.
    float width = 0.0f;
    for (const char c : text)
        width += mGlyphs[mIndexTable[byteCode(c)]].mW + mSpacing * spacingFactor;
    return width;
}

float UIFont::textWidth(const std::u16string& text, float spacingFactor) const
{
    float width = 0.0f;
    for (const char16_t c : text)
        width += mGlyphs[mIndexTable[uint16_t(c)]].mW + mSpacing * spacingFactor;
    return width;
}

template <class Visit>
void UIFont::forEachString(const Vector2& position, const std::string& text, int verticalAlignment,
                           float spacingFactor, float lineHeightFactor, const Vector2& areaSize,
                           Visit&& visit) const
{
    const float lineHeight = lineHeightFactor * mGlyphs[0].mH;
    // Only alignment 1 moves the line: an area 40 high and a line height of 20 put it 10 lower.
    // Any other value leaves it at the top.
    const float offset = verticalAlignment == 1 ? (areaSize.y - lineHeight) * 0.5f : 0.0f;
    float advance = 0.0f;
    for (const char c : text) {
        const uint16_t index = mIndexTable[byteCode(c)];
        const float x = position.x + advance;
        const float y = position.y + offset;
        advance += mSpacing * spacingFactor + mGlyphs[index].mW;
        // Only the visited position is rounded. The advance keeps its fraction, so rounding errors
        // do not add up along the string.
        visit(index, snap(x), snap(y));
    }
}

// Works in two steps: the text is first split into line records, then the lines are aligned and
// their glyphs visited. The split has to be complete before the first visit, because vertical
// alignment needs the number of lines.
template <class Visit>
void UIFont::forEachText(const Vector2& position, const std::u16string& text, bool wordWrap,
                         int horizontalAlignment, int verticalAlignment, float spacingFactor,
                         float lineHeightFactor, bool pixelSnapping, float areaWidth,
                         float areaHeight, Visit&& visit) const
{
    struct Line {
        int mStart;
        int mEnd; // inclusive
        float mWidth;
    };
    const int length = int(text.size());
    if (length == 0)
        return;
    const float spacing = mSpacing * spacingFactor;
    const float lineHeight = lineHeightFactor * mGlyphs[0].mH;
    auto glyphOf = [&](int i) -> const Glyph& { return mGlyphs[mIndexTable[uint16_t(text[size_t(i)])]]; };
    // The range excludes "to", unlike the inclusive mEnd of a line. The width measured at a break
    // therefore leaves out the space or line feed itself.
    auto widthOf = [&](int from, int to) {
        float width = 0.0f;
        for (int i = from; i < to; ++i)
            width += glyphOf(i).mW + spacing;
        return width;
    };

    Line lines[MAX_LINES];
    int count = 1;
    // Without wrapping, a line feed does not split the text; it is one more glyph on the single
    // line.
    if (!wordWrap) {
        lines[0] = {0, length - 1, widthOf(0, length)};
    } else {
        lines[0] = {0, 0, 0.0f};
        int words = 0;
        int wordStart = -1;
        // With every line record used, the rest of the text is dropped.
        bool full = false;
        for (int i = 0; i < length && !full; ++i) {
            if (wordStart < 0)
                wordStart = i;
            const char16_t c = text[size_t(i)];
            // The last character also closes a word, so that the final word can still wrap. With
            // no word on the line yet there is nothing to wrap, and the code after the loop ends
            // the line.
            const bool isBreak = c == u' ' || c == u'\n' || (i == length - 1 && words > 0);
            if (!isBreak)
                continue;
            Line& line = lines[count - 1];
            // The width is measured from the start of the line, not of the word. With glyphs 10
            // wide, no spacing and an area of 100, "aaaa bbbbbb cc" measures 40 at index 4 and 110
            // at index 11. The second word then opens a line at index 5, and "cc" joins it with a
            // width of 80.
            const float width = widthOf(line.mStart, i);
            // The first word of a line is accepted even when it is too wide, since a new line
            // would give it no more room.
            if (width <= areaWidth || words == 0) {
                line.mEnd = i;
                line.mWidth = width;
                ++words;
            } else if (count == MAX_LINES) {
                full = true;
                break;
            } else {
                // The word that did not fit opens the next line and counts as its first word,
                // so the next break can wrap again and a line feed still ends this line.
                lines[count++] = {wordStart, i, widthOf(wordStart, i)};
                words = 1;
            }
            // The next line starts right after the line feed. When the feed ends the text, that
            // line has no glyphs but still counts in the total height.
            if (c == u'\n' && words > 0) {
                if (count == MAX_LINES) {
                    full = true;
                    break;
                }
                lines[count++] = {i + 1, i + 1, 0.0f};
                words = 0;
            }
            wordStart = i + 1;
        }
        if (!full) {
            Line& last = lines[count - 1];
            last.mEnd = length - 1;
            last.mWidth = widthOf(last.mStart, length - 1);
        }
    }

    // Two lines of height 20 in an area 100 high make a total of 40, so centred text starts at 30
    // and bottom-aligned text at 60. Text taller than the area gets a negative offset.
    const float totalHeight = lineHeight * float(count);
    float verticalOffset = 0.0f;
    if (verticalAlignment == 1)
        verticalOffset = (areaHeight - totalHeight) * 0.5f;
    else if (verticalAlignment == 2)
        verticalOffset = areaHeight - totalHeight;

    float lineY = 0.0f;
    for (int l = 0; l < count; ++l, lineY += lineHeight) {
        const Line& line = lines[l];
        const float offset = horizontalOffset(horizontalAlignment, areaWidth, line.mWidth);
        float advance = 0.0f;
        // The space or line feed that ended a line lies inside its range, so it is visited like
        // the other glyphs and uses glyph 0 when the font does not list it.
        for (int i = line.mStart; i <= line.mEnd && i < length; ++i) {
            const uint16_t index = mIndexTable[uint16_t(text[size_t(i)])];
            float x = position.x + offset + advance;
            float y = position.y + lineY + verticalOffset;
            advance += spacing + mGlyphs[index].mW;
            // Snapping changes only the visited position; the advance stays exact for the next
            // glyph.
            if (pixelSnapping) {
                x = snap(x);
                y = snap(y);
            }
            visit(index, x, y);
        }
    }
}

std::vector<UIFont::PlacedGlyph> UIFont::layoutString(const Vector2& position, const std::string& text,
                                                      int verticalAlignment, float spacingFactor,
                                                      float lineHeightFactor, Vector2 areaSize) const
{
    // Leaves the sprite alone, so positions can be queried on a const font.
    std::vector<PlacedGlyph> out;
    forEachString(position, text, verticalAlignment, spacingFactor, lineHeightFactor, areaSize,
                  [&](uint16_t index, float x, float y) { out.push_back({index, x, y}); });
    return out;
}

std::vector<UIFont::PlacedGlyph> UIFont::layoutText(const Vector2& position, const std::u16string& text,
                                                    bool wordWrap, int horizontalAlignment,
                                                    int verticalAlignment, float spacingFactor,
                                                    float lineHeightFactor, bool pixelSnapping,
                                                    float areaWidth, float areaHeight) const
{
    std::vector<PlacedGlyph> out;
    forEachText(position, text, wordWrap, horizontalAlignment, verticalAlignment, spacingFactor,
                lineHeightFactor, pixelSnapping, areaWidth, areaHeight,
                [&](uint16_t index, float x, float y) { out.push_back({index, x, y}); });
    return out;
}

void UIFont::drawGlyph(uint16_t index, float x, float y, const Rect& clipRect, bool clip)
{
    const Glyph& g = mGlyphs[index];
    mSprite->setSize(Vector2(g.mW, g.mH));
    // The source rectangle is given by its corners: a glyph at (32, 16) sized 8 by 12 reads from
    // (32, 16) to (40, 28).
    mSprite->setSrcRect(0, Rect(g.mX, g.mY, g.mX + g.mW, g.mY + g.mH), true);
    mSprite->setPosition(x, y);
    // The flag is written directly, so markDirty() has to go with it. The test keeps glyphs with
    // an unchanged setting from marking the sprite again.
    if (mSprite->mClipEnabled != clip) {
        mSprite->mClipEnabled = clip;
        mSprite->markDirty();
    }
    if (clip)
        mSprite->mClipRect = clipRect;
    mSprite->draw();
}

void UIFont::drawString(const Rect& clipRect, const Vector2& position, const std::string& text,
                        int verticalAlignment, float spacingFactor, float lineHeightFactor, bool clip,
                        Vector2 areaSize)
{
    if (text.empty() || !mSprite)
        return;
    // Set again for each string, so a change of mColor shows from the next call on.
    mSprite->setColor(mColor);
    forEachString(position, text, verticalAlignment, spacingFactor, lineHeightFactor, areaSize,
                  [&](uint16_t index, float x, float y) { drawGlyph(index, x, y, clipRect, clip); });
}

void UIFont::drawText(const Rect& clipRect, const Vector2& position, const std::u16string& text,
                      bool wordWrap, int horizontalAlignment, int verticalAlignment,
                      float spacingFactor, float lineHeightFactor, bool clip, bool pixelSnapping,
                      float areaWidth, float areaHeight)
{
    if (text.empty() || !mSprite)
        return;
    mSprite->setColor(mColor);
    // Clipping does not shorten the walk: glyphs outside clipRect are still laid out and passed to
    // the sprite.
    forEachText(position, text, wordWrap, horizontalAlignment, verticalAlignment, spacingFactor,
                lineHeightFactor, pixelSnapping, areaWidth, areaHeight,
                [&](uint16_t index, float x, float y) { drawGlyph(index, x, y, clipRect, clip); });
}

} // namespace KX
