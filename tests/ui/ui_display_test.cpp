// Labels, font presets and sprite widgets: keys from scripts and recorded draws.
#include <gtest/gtest.h>

#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_particle_fx.h"
#include "ui/ui_sprite.h"
#include "ui_fixture.h"

namespace {

using KX::UILabel;
using KX::UISprite;
using KX::UIWidget;
using KX::Vector2;

// Static initialization registers the environment before main runs the tests, and gtest then owns
// and deletes the object. Its SetUp sets the data root ahead of the first test, which matters
// because every test here builds an application that reads its files from there.
const testing::Environment* const gMediaRoot = testing::AddGlobalTestEnvironment(new UIMediaRoot);

// A label names a preset as "file:table", here "presets_lua:title". The table "title" gives values
// that differ from a label's defaults, so a preset that was not applied shows up; "bare" is empty
// and shows what a preset supplies by itself.
const char* const PRESETS = R"(
title = { halign = 2, valign = 1, xcoeff = 0, ycoeff = 2, wordWrap = 1, color = {10, 20, 30, 40}, font = "test_fnt" }
bare = { }
)";

// One quad as a test sees it. The colour is packed with alpha in the top byte, so color >> 24 is
// the alpha.
struct Glyph {
    float x, y;
    uint32_t color;
};

class UIDisplayTest : public UITest {
protected:
    // The base SetUp must come first: it makes the application and the folder that the other calls
    // write to. The picture is 64 wide because the last glyph of TEST_FONT ends at texel 47 + 12 =
    // 59.
    void SetUp() override
    {
        UITest::SetUp();
        recordDraws();
        writePicture("test_font_image", 64, 64);
        write("test_fnt", TEST_FONT);
        write("presets_lua", PRESETS);
    }

    // Loads a window holding a 70 x 30 label "box" and, after it, the label "l" with the given Lua
    // keys pasted into its table. The result is null when the root does not load, so callers
    // assert on it. The window owns the label, which is gone once that root is destroyed.
    UILabel* label(const std::string& keys)
    {
        UIWidget* window = loadRoot("W = { id = 'W', class = 'UIWidget', childs = {"
                                    " { id = 'box', class = 'UILabel', size = {70, 30} },"
                                    " { id = 'l', class = 'UILabel', " + keys + " } } }",
                                    "W");
        return window ? window->findChild<UILabel>("l") : nullptr;
    }

    // The top-left corner and colour of each quad drawn.
    std::vector<Glyph> drawn(UIWidget* widget)
    {
        const std::vector<KX::Vertex> vertices = drawnVertices([&] { widget->draw(); });
        std::vector<Glyph> glyphs;
        // Each quad is four vertices with the top-left one first. Writing i + 3 < size() rather
        // than i < size() - 3 keeps an empty draw from wrapping the unsigned size around.
        for (size_t i = 0; i + 3 < vertices.size(); i += 4)
            glyphs.push_back({vertices[i].x, vertices[i].y, vertices[i].color});
        return glyphs;
    }
};

TEST_F(UIDisplayTest, SetTextLooksUpKeysAndWidensOtherBytesAsLatin1)
{
    UILabel label("l", nullptr);
    const struct {
        std::string text;
        std::u16string expected;
    } cases[] = {
        {"#LM2", u"Lumorra 2"},
        {"#", u"#"},
        {"#NO_SUCH_KEY", u"!ERROR!"},
        {"Score 1,250", u"Score 1,250"},
        {"caf\xE9 \xFF", u"caf\u00E9 \u00FF"},
        {"", u""},
    };
    // One label takes all the texts in turn, so each case also shows that setText replaces what
    // the case before it left, down to the empty text at the end.
    for (const auto& c : cases) {
        label.setText(c.text);
        EXPECT_EQ(label.mText, c.expected) << c.text;
    }
    // A widened byte draws the glyph of its Latin-1 code, not of a sign-extended one.
    label.mFont = gUIFontManager->getFont("test_fnt");
    label.mTextColor = KX::Color(0xFFFFFFFFu);
    // Byte 0xE9 is 233, the code of the fifth entry in TEST_FONT and so glyph index 4. Where char
    // is signed, widening it directly would give 0xFFE9, which the font does not list.
    label.setText("\xE9");
    ASSERT_EQ(drawnVertices([&] { label.draw(); }).size(), 4u);
    EXPECT_EQ(label.mFont->glyphIndex(label.mText[0]), 4);
}

TEST_F(UIDisplayTest, LabelKeysApplyInOrderOverTheirPreset)
{
    // Lua does not promise to keep named keys in the order they are written, so halign = 1 beating
    // the preset's 2 depends on the order in which the label reads its keys.
    UILabel* l = label("fontPreset = 'presets_lua:title', halign = 1, text = 'ab', size = {50, 60}, pixelPrecision = 0");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->mFont, gUIFontManager->getFont("test_fnt"));
    EXPECT_EQ(l->mHAlign, 1u); // the key after the preset wins
    EXPECT_EQ(l->mVAlign, 1u);
    EXPECT_EQ(l->mXCoeff, 0.0f);
    EXPECT_EQ(l->mYCoeff, 2.0f);
    EXPECT_TRUE(l->mWordWrap);
    EXPECT_FALSE(l->mPixelPrecision);
    // Scripts list a colour with alpha last while fromBytes takes alpha first, so {10, 20, 30, 40}
    // becomes fromBytes(40, 10, 20, 30).
    EXPECT_EQ(l->mTextColor, KX::Color::fromBytes(40, 10, 20, 30));
    EXPECT_EQ(l->mText, u"ab");
    EXPECT_EQ(l->mSize, Vector2(50, 60));

    // The font a label ends up with when its keys give none. Comparing pointers works because the
    // manager hands out the same object for the same name.
    KX::UIFont* systemFont = gUIFontManager->getFont("system_font_fnt");
    const struct {
        const char* keys;
        KX::UIFont* font;
        KX::Color color;
    } presets[] = {
        {"fontPreset = 'presets_lua'", systemFont, KX::Color()},                 // no colon: ignored
        {"fontPreset = 'presets_lua:missing'", systemFont, KX::Color()},         // no table
        {"fontPreset = 'absent_lua:title'", systemFont, KX::Color()},            // no file
        {"fontPreset = 'presets_lua:bare', font = 'test_fnt'", gUIFontManager->getFont("test_fnt"), KX::Color()},
        {"fontPreset = 'presets_lua:bare'", systemFont, KX::Color()},            // a preset's default font
        {"color = {1, 2, 3}", systemFont, KX::Color()},                          // three elements: no colour
        {"color = {1, 2, 3, 4}", systemFont, KX::Color::fromBytes(4, 1, 2, 3)},
    };
    for (const auto& c : presets) {
        SCOPED_TRACE(c.keys);
        // Removes the window of the pass before, or on the first pass the one loaded at the top of
        // the test, so a single root "W" exists at a time. The assertion on the label stops the
        // loop before front() could meet an empty list.
        ui().destroyRoot(ui().mRoots.front());
        UILabel* other = label(c.keys);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->mFont, c.font);
        EXPECT_EQ(other->mTextColor, c.color);
        // The preset "title" has halign 2, so a 0 here also shows that a failed lookup applied
        // none of its values.
        EXPECT_EQ(other->mHAlign, 0u);
    }

    // "sizeof" measures a widget found from the label's parent.
    ui().destroyRoot(ui().mRoots.front());
    UILabel* measured = label("sizeof = 'box'");
    ASSERT_NE(measured, nullptr);
    EXPECT_EQ(measured->mSize, Vector2(70, 30));
}

TEST_F(UIDisplayTest, FontPresetsReadIntoTheRecordOrLeaveItUntouched)
{
    KX::UIFontPreset preset;
    // A marker value, so that a load which resets or overwrites the field is noticed. A return of
    // 1 means the preset was not found, 0 that it was read.
    preset.mXCoeff = 7.0f;
    EXPECT_EQ(ui().loadFontPreset("absent_lua", "title", preset), 1);
    EXPECT_EQ(ui().loadFontPreset("presets_lua", "nothing", preset), 1);
    EXPECT_EQ(preset.mXCoeff, 7.0f);
    // The fallback to the system font belongs to a successful read: a failed one leaves even the
    // font null.
    EXPECT_EQ(preset.mFont, nullptr);
    EXPECT_EQ(ui().loadFontPreset("presets_lua", "bare", preset), 0);
    EXPECT_EQ(preset.mXCoeff, 7.0f); // absent keys keep what the record had
    EXPECT_EQ(preset.mFont, gUIFontManager->getFont("system_font_fnt"));
}

TEST_F(UIDisplayTest, LabelsDrawAtTheirPlaceAlignedAndWrappedInTheirSize)
{
    UILabel label("l", nullptr);
    label.mFont = gUIFontManager->getFont("test_fnt");
    label.mTextColor = KX::Color(0xFF102030u);
    label.mXCoeff = 0.0f;
    // Position and offset add up: 60 + 40 = 100 across and 150 + 50 = 200 down, the corner from
    // which the alignments below are measured.
    label.mPosition = Vector2(60, 150);
    label.mOffset = Vector2(40, 50);
    label.mSize = Vector2(100, 100);
    label.mText = u"aa";
    // "aa" is 40 wide: left at 100, centred 30 further, right-aligned 60.
    for (auto [halign, x] : {std::pair{0u, 100.0f}, {1u, 130.0f}, {2u, 160.0f}}) {
        label.mHAlign = halign;
        const auto glyphs = drawn(&label);
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_FLOAT_EQ(glyphs[0].x, x) << halign;
        EXPECT_FLOAT_EQ(glyphs[1].x, x + 20) << halign;
        EXPECT_FLOAT_EQ(glyphs[0].y, 200) << halign;
    }
    // Two lines of 20 in 100: centred 30 down, at the bottom 60.
    label.mHAlign = 0;
    label.mText = u"a\nb";
    label.mWordWrap = true;
    for (auto [valign, y] : {std::pair{1u, 230.0f}, {2u, 260.0f}}) {
        label.mVAlign = valign;
        const auto glyphs = drawn(&label);
        // The font has a glyph for code 10, so the line break draws a quad too. That makes three,
        // and index 2 is the "b" on the second line.
        ASSERT_EQ(glyphs.size(), 3u);
        EXPECT_FLOAT_EQ(glyphs[0].y, y) << valign;
        EXPECT_FLOAT_EQ(glyphs[2].y, y + 20) << valign;
    }
    // Wrapping at the size's width, each line centred, without snapping.
    label.mPosition = Vector2(0, 0);
    label.mOffset = Vector2(0, 0);
    // "aa" is 40 wide and fits in 45, but the space brings it to 50, so the second word moves to
    // the next line.
    label.mSize = Vector2(45, 100);
    label.mText = u"aa aa";
    label.mHAlign = 1;
    label.mVAlign = 0;
    label.mPixelPrecision = false;
    const auto wrapped = drawn(&label);
    ASSERT_EQ(wrapped.size(), 5u);
    // The first line starts at (45 - 40) / 2 = 2.5. Its space is still drawn, at 42.5, but is not
    // counted in the width that is centred.
    const float xs[] = {2.5f, 22.5f, 42.5f, 12.5f, 32.5f};
    const float ys[] = {0, 0, 0, 20, 20};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(wrapped[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(wrapped[i].y, ys[i]) << i;
    }
}

TEST_F(UIDisplayTest, LabelAlphaIsItsColoursTimesTheTransparencyAndNoColourIsInvisible)
{
    UILabel label("l", nullptr);
    label.mFont = gUIFontManager->getFont("test_fnt");
    label.mText = u"ab";
    // The odd alpha tells truncation from rounding: half of 201 would round up to 101. Only alpha
    // is scaled; the other three channels pass through unchanged.
    label.mTextColor = KX::Color::fromBytes(201, 10, 20, 30);
    label.mTransparency = 0.5f;
    auto glyphs = drawn(&label);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].color, KX::Color::fromBytes(100, 10, 20, 30).mValue); // 100.5 truncated
    label.mTextColor = KX::Color();
    label.mTransparency = 1.0f;
    glyphs = drawn(&label);
    // A default colour has alpha 0, yet both quads are still submitted. That differs from a
    // missing font or text, where no vertices are produced.
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].color >> 24, 0u);
    // Nothing to draw with: no font or no text.
    label.mText.clear();
    EXPECT_TRUE(drawn(&label).empty());
    label.mText = u"ab";
    label.mFont = nullptr;
    EXPECT_TRUE(drawn(&label).empty());
    // The answer to input does not depend on having something to draw: the label has no font at
    // this point.
    EXPECT_TRUE(label.onInput(KX::UI_MOUSE_PRESSED));
}

// Adds one 32 x 16 picture and two sprite tables that share it; only "face" has a position of its
// own.
class UISpriteTest : public UIDisplayTest {
protected:
    void SetUp() override
    {
        UIDisplayTest::SetUp();
        writePicture("pic_png", 32, 16);
        write("pic_sprites", "face = { Image0 = 'pic_png', Pos = {5, 6} }\nother = { Image0 = 'pic_png' }");
    }
};

TEST_F(UISpriteTest, SpritesComeFromBothNamesAndDrawTintedAtTheWidgetsPlace)
{
    UIWidget* window = loadRoot(R"(
W = { id = 'W', class = 'UIWidget', position = {100, 50},
      childs = { { id = 'pic', class = 'UISprite', imagename = 'pic_sprites', tablename = 'face' },
                 { id = 'none', class = 'UISprite', imagename = 'pic_sprites' },
                 { id = 'empty', class = 'UISprite', imagename = '', tablename = 'face' } } }
)",
                                "W");
    auto* pic = window->findChild<UISprite>("pic");
    ASSERT_NE(pic->mSprite, nullptr);
    // No size key is given, so the widget took its size from the sprite's picture.
    EXPECT_EQ(pic->mSize, Vector2(32, 16));
    for (const char* name : {"none", "empty"}) {
        auto* without = window->findChild<UISprite>(name);
        EXPECT_EQ(without->mSprite, nullptr) << name;
        EXPECT_EQ(without->mSize, Vector2(0, 0)) << name;
        EXPECT_TRUE(drawnVertices([&] { without->draw(); }).empty()) << name;
    }

    // The same tint every frame: the vertex colours are the sprite's own again after a draw.
    pic->mColor = KX::Color::fromBytes(200, 128, 64, 255);
    pic->mTransparency = 0.5f;
    // Repeating the draw catches state left behind in the sprite. A tint that stayed in the
    // vertices and was multiplied in again would take alpha from 100 to about 39 on the second
    // frame.
    for (int frame = 0; frame < 3; ++frame) {
        const auto vertices = drawnVertices([&] { pic->draw(); });
        ASSERT_EQ(vertices.size(), 4u);
        for (const auto& v : vertices)
            EXPECT_EQ(v.color, KX::Color::fromBytes(100, 128, 64, 255).mValue) << frame;
        // The sprite's own position is an offset inside the widget.
        EXPECT_FLOAT_EQ(vertices[0].x, 105);
        // The window stands at (100, 50) and "pic" has no position, so the sprite's (5, 6) puts
        // the corner at (105, 56).
        EXPECT_FLOAT_EQ(vertices[0].y, 56);
        EXPECT_EQ(*pic->mSprite->mVertexColors[0], KX::Color(0xFFFFFFFFu));
        // If a draw left the widget's place in the sprite's position, each frame would start
        // further away from the last.
        EXPECT_EQ(pic->mSprite->mPosition, Vector2(5, 6));
    }

    // The widget's clipping goes to the sprite.
    pic->setClipRect(KX::Rect(0, 0, 110, 60));
    const auto clipped = drawnVertices([&] { pic->draw(); });
    EXPECT_TRUE(pic->mSprite->mClipEnabled);
    EXPECT_EQ(pic->mSprite->mClipRect, KX::Rect(0, 0, 110, 60));
    // Unclipped, the right edge would be 105 + 32 = 137; the clip rectangle cuts it at 110.
    EXPECT_FLOAT_EQ(clipped[2].x, 110);
}

TEST_F(UISpriteTest, SetSpriteHandsOwnershipToItsGiver)
{
    KX::SpriteManager& sprites = *KX::SpriteManager::instance;
    KX::Sprite* own = sprites.createSprite("pic_sprites", "face", "default");
    KX::Sprite* given = sprites.createSprite("pic_sprites", "other", "default");
    {
        // A sprite passed to the constructor belongs to the widget, while one passed to setSprite
        // stays with the caller. mOwnsSprite records which, and decides whether replacing the
        // sprite or destroying the widget also destroys it.
        UISprite widget(nullptr, "w", own);
        // Without the check for the same sprite, the widget would destroy its own sprite and then
        // keep a pointer to it.
        widget.setSprite(own); // the same sprite again: nothing happens
        EXPECT_TRUE(sprites.owns(own));
        EXPECT_TRUE(widget.mOwnsSprite);
        widget.setSprite(given);
        EXPECT_FALSE(sprites.owns(own)); // its own one is destroyed
        EXPECT_EQ(widget.mSprite, given);
        EXPECT_FALSE(widget.mOwnsSprite);
        EXPECT_EQ(widget.mSize, Vector2(32, 16));
    }
    EXPECT_TRUE(sprites.owns(given)); // the giver's stays
    KX::Sprite* owned = sprites.createSprite("pic_sprites", "face", "default");
    {
        UISprite widget(nullptr, "w", owned);
        EXPECT_TRUE(sprites.owns(owned));
    }
    // Checked after the inner block closes, because it is the widget's destructor that gives up
    // the sprite.
    EXPECT_FALSE(sprites.owns(owned)); // its own sprite goes with the widget
}

TEST_F(UIDisplayTest, ParticleWidgetsDrawTheirEffectAtTheirPlaceFadedWithThem)
{
    UIWidget* window = loadRoot(R"(
W = { id = 'W', class = 'UIWidget', position = {100, 50},
      childs = { { id = 'fx', class = 'UIParticleFX', filename = 'hint_fx', position = {20, 30} } } }
)",
                                "W");
    auto* fx = window->findChild<KX::UIParticleFX>("fx");
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->mEffect, nullptr);
    KX::ParticleEmitter& emitter = *fx->mEffect->mParticleEmitters.at(0);
    fx->mTransparency = 1.0f;

    // A restarted effect draws its first record; moving the widget moves the drawing.
    const auto here = drawn(fx);
    ASSERT_FALSE(here.empty());
    // Drawing places the effect at the widget's position on screen: 100 + 20 across and 50 + 30
    // down.
    EXPECT_EQ(fx->mEffect->mPosition, Vector2(120, 80));
    // Only x changes, from 20 to 220. No update runs between the two draws, so the particles are
    // the same ones and can be compared quad by quad.
    fx->mPosition = Vector2(220, 30);
    const auto there = drawn(fx);
    ASSERT_EQ(there.size(), here.size());
    for (size_t i = 0; i < here.size(); ++i) {
        EXPECT_FLOAT_EQ(there[i].x, here[i].x + 200) << i;
        EXPECT_FLOAT_EQ(there[i].y, here[i].y) << i;
    }

    // Every emitter takes the widget's alpha times its transparency.
    fx->mColor = KX::Color::fromBytes(128, 255, 255, 255);
    fx->mTransparency = 0.5f;
    // The quads are ignored; the draw is run so that the emitters get the new alpha, 128 / 255 *
    // 0.5 or about 0.25.
    drawn(fx);
    for (KX::ParticleEmitter* e : fx->mEffect->mParticleEmitters)
        EXPECT_NEAR(e->alpha(), 128.0f / 255.0f * 0.5f, 1e-6f);

    // Nearly transparent: not drawn, still running; transparent: stopped.
    fx->mTransparency = 0.005f;
    const float before = emitter.time();
    fx->update(0.1f);
    EXPECT_GT(emitter.time(), before);
    EXPECT_TRUE(drawn(fx).empty());
    fx->mTransparency = 0.0f;
    // Read after the transparency is set to zero, so the 0.1 second update that follows must leave
    // the emitter's clock exactly here.
    const float stopped = emitter.time();
    fx->update(0.1f);
    EXPECT_EQ(emitter.time(), stopped);

    // The effect goes back to the particle system with the widget.
    const size_t released = KX::ParticleSystem::instance->releasedCount();
    // Destroys the widget along with its window, so window, fx and emitter must not be used below.
    // The count is compared with its value just before, which keeps earlier releases out of the
    // result.
    ui().destroyRoot(window);
    EXPECT_EQ(KX::ParticleSystem::instance->releasedCount(), released + 1);

    // Without an effect (the pool was full) it draws, updates and goes without one.
    KX::UIParticleFX empty("empty", nullptr, nullptr);
    EXPECT_TRUE(drawn(&empty).empty());
    // The destructor at the end of the test runs without an effect as well.
    empty.update(0.1f);
}

TEST_F(UIDisplayTest, AParticleWidgetWithoutAFileIsFatal)
{
    answerFatalWithCancel();
    write("fx_ui", "W = { id = 'W', class = 'UIWidget', childs = { { id = 'fx', class = 'UIParticleFX' } } }");
    // The load runs in a child process, so its exit does not end the test run; the message is
    // matched against what the child wrote to stderr. The fatal answer and the script have to be
    // set up beforehand for the child to have them.
    EXPECT_EXIT(ui().loadScript("fx_ui", "W", nullptr, "default"), ::testing::ExitedWithCode(255),
                "Failed to read filename for UIParticleFX");
}

} // namespace
