#include "render/font.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <lua.hpp>

#include "core/engine_assert.h"
#include "script/lua_script.h"
#include "math/rect.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"

namespace KX {

namespace {

struct Record {
    int mCode;
    float mX, mY, mW, mH;
};

// More slots than UTF-16 has codes is no font but a huge allocation.
constexpr int64_t MAX_GLYPH_SLOTS = 65536;

} // namespace

Font::~Font() = default;

void Font::load(const std::string& fileName)
{
    LuaState lua;
    lua_State* L = lua.state();
    if (!lua.doFile(fileName))
        KX_FATAL("");

    // The image name is not used: the sprite is always "font2_image".
    lua_getglobal(L, "Image");
    const bool hasImage = lua_isstring(L, -1) != 0; // strings and numbers
    lua_pop(L, 1);
    if (!hasImage)
        KX_FATAL("");

    lua_getglobal(L, "CharList");
    if (!lua_istable(L, -1))
        KX_FATAL("");
    std::vector<Record> records;
    const int list = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, list) != 0) {
        Record r{};
        float code = 0.0f;
        if (LuaStackValue(L, -1).readFiveNumbers(&code, &r.mX, &r.mY, &r.mW, &r.mH)) {
            // NaN or a code beyond int has no defined conversion.
            if (!(std::fabs(code) < 2147483648.0f))
                KX_FATAL("");
            r.mCode = int(std::trunc(code));
            records.push_back(r);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    // Slots run from the first record's code to the last's. Codes must strictly ascend, so
    // every record lands inside the table and no slot is written twice.
    for (size_t i = 1; i < records.size(); ++i) {
        if (records[i].mCode <= records[i - 1].mCode)
            KX_FATAL("");
    }
    mGlyphs.reset();
    mFirstCode = records.empty() ? 0 : records.front().mCode;
    mLastCode = records.empty() ? -1 : records.back().mCode;
    const int64_t slots = int64_t(mLastCode) - int64_t(mFirstCode) + 1;
    if (slots < int64_t(records.size()) || slots > MAX_GLYPH_SLOTS)
        KX_FATAL("");
    mGlyphCount = int(slots);
    mGlyphs = std::make_unique<Glyph[]>(size_t(mGlyphCount));
    for (const Record& r : records) {
        const int slot = r.mCode - mFirstCode;
        mGlyphs[slot] = Glyph{r.mX, r.mY, r.mW, r.mH, slot};
    }

    mSprite = SpriteManager::instance->createSystemFontSprite();
}

void Font::drawText(const Vector2& position, const std::string& text, float spacingFactor, Color color)
{
    if (!mSprite)
        return;
    float advance = 0.0f;
    for (const char c : text) {
        const int slot = ((int(static_cast<unsigned char>(c)) - mFirstCode) % 256 + 256) % 256;
        if (slot >= mGlyphCount || mGlyphs[slot].mPresent < 0)
            continue;
        const Glyph& g = mGlyphs[slot];
        mSprite->setSrcRect(0, Rect(g.mX, g.mY, g.mX + g.mW, g.mY + g.mH), true);
        mSprite->setPosition(position.x + advance, position.y);
        mSprite->setSize(Vector2(g.mW, g.mH));
        mSprite->setColor(color);
        mSprite->draw();
        advance += spacingFactor == 1.0f ? g.mW : g.mW * spacingFactor;
    }
}

} // namespace KX
