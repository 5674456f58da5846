// UI fonts on a recording device: glyph lookup, wrapping, line feeds, alignment, snapping,
// clipping, the line-record limit and the font settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_fixture.h"
#include "render/sprite.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"

namespace {

// Glyph 0 is the space: 10 wide, 20 high (the line height). Every glyph sits in its own column
// of the image, so its texel x tells which glyph was drawn.
const char* const FONT = R"(
Image = "test_font_image"
CharList = {
    { 32, 0, 0, 10, 20 },      -- 0 space
    { 97, 10, 0, 20, 20 },     -- 1 a
    { 98, 30, 0, 15, 20 },     -- 2 b
    { 10, 45, 0, 2, 20 },      -- 3 line feed
    { 233, 47, 0, 12, 20 },    -- 4 e acute as a wide code
    { "65513", 59, 0, 5, 20 }, -- 5 0xFFE9, what the byte 0xE9 reaches
}
)";

// Texel x of each glyph's rectangle, by glyph index.
const float GLYPH_U[] = {0, 10, 30, 45, 47, 59};

int glyphOfQuad(const FontFixture::Quad& quad)
{
    for (int g = 0; g < 6; ++g) {
        if (std::abs(quad.u - GLYPH_U[g]) < 0.01f)
            return g;
    }
    return -1;
}

class UIFontTest : public FontFixture {
protected:
    KX::UIFont& font()
    {
        if (!mFont) {
            write("test_fnt", FONT);
            mFont = std::make_unique<KX::UIFont>("test_fnt", "default");
        }
        return *mFont;
    }

    // Draws the text (spacing factor 0 unless given) and reads back the glyph quads.
    std::vector<Quad> draw(const std::u16string& text, bool wrap, int halign, int valign, float areaW,
                           float areaH, KX::Vector2 position = {0, 0}, float xcoeff = 0.0f,
                           float ycoeff = 1.0f, bool snap = false)
    {
        beginFrame();
        font().drawText(KX::Rect(0, 0, 1024, 768), position, text, wrap, halign, valign, xcoeff, ycoeff,
                        false, snap, areaW, areaH);
        const std::vector<Quad> quads = endFrame();
        // The layout the test seam reports is what was drawn.
        const auto placed = font().layoutText(position, text, wrap, halign, valign, xcoeff, ycoeff,
                                              snap, areaW, areaH);
        EXPECT_EQ(placed.size(), quads.size());
        for (size_t i = 0; i < placed.size() && i < quads.size(); ++i) {
            EXPECT_FLOAT_EQ(placed[i].mX, quads[i].x);
            EXPECT_FLOAT_EQ(placed[i].mY, quads[i].y);
            EXPECT_EQ(int(placed[i].mGlyph), glyphOfQuad(quads[i]));
        }
        return quads;
    }

    std::unique_ptr<KX::UIFont> mFont;
};

struct Placed {
    int glyph;
    float x, y;
};

void expectQuads(const std::vector<FontFixture::Quad>& quads, const std::vector<Placed>& expected)
{
    ASSERT_EQ(quads.size(), expected.size());
    for (size_t i = 0; i < quads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(glyphOfQuad(quads[i]), expected[i].glyph);
        EXPECT_FLOAT_EQ(quads[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(quads[i].y, expected[i].y);
    }
}

} // namespace

TEST_F(UIFontTest, UnknownCodesDrawGlyphZeroWithItsRectangleAndSize)
{
    // 'z' and U+4E2D have no glyph; the spacing is 5 at factor 1.
    const auto quads = draw(u"az\u4E2Db", false, 0, 0, 500, 100, {100, 50}, 1.0f);
    expectQuads(quads, {{1, 100, 50}, {0, 125, 50}, {0, 140, 50}, {2, 155, 50}});
    EXPECT_FLOAT_EQ(quads[1].w, 10);
    EXPECT_FLOAT_EQ(quads[1].h, 20);
    EXPECT_FLOAT_EQ(quads[1].uw, 10);
    EXPECT_FLOAT_EQ(quads[3].w, 15);
    EXPECT_FLOAT_EQ(font().textWidth(u"az\u4E2Db", 1.0f), 25 + 15 + 15 + 20);
    EXPECT_FLOAT_EQ(font().textWidth(u"", 1.0f), 0);
    // One sprite and one texture: the whole text is one draw.
    EXPECT_EQ(mSceneDraws, 1u);
}

TEST_F(UIFontTest, BytesAreSignExtendedAndCodeFFFFIsGlyphZero)
{
    EXPECT_EQ(font().glyphIndex(0xE9), 4);
    EXPECT_EQ(font().glyphIndex(0xFFE9), 5);
    EXPECT_EQ(font().glyphIndex(0xFFFF), 0);
    EXPECT_FLOAT_EQ(font().textWidth(std::string("\xE9"), 0.0f), 5);
    EXPECT_FLOAT_EQ(font().textWidth(std::u16string(u"\u00E9"), 0.0f), 12);
    EXPECT_FLOAT_EQ(font().textWidth(std::string("a\xFF"), 1.0f), 25 + 15);

    beginFrame();
    font().drawString(KX::Rect(0, 0, 1024, 768), {0, 0}, "\xE9\xFF" "a", 0, 0.0f, 1.0f, false, {100, 40});
    expectQuads(endFrame(), {{5, 0, 0}, {0, 5, 0}, {1, 15, 0}});
    // The wide code 0xFFFF draws glyph 0 too.
    expectQuads(draw(std::u16string(1, char16_t(0xFFFF)), false, 0, 0, 100, 100), {{0, 0, 0}});
}

TEST_F(UIFontTest, DrawStringCentresVerticallyAndAlwaysRounds)
{
    beginFrame();
    // Line height 20 x 1.5 = 30 in an area 61 high: offset 15.5, kept at 15 (a fraction of
    // one half rounds down, more rounds up).
    font().drawString(KX::Rect(0, 0, 1024, 768), {10.5f, 0}, "ab", 1, 0.1f, 1.5f, false, {100, 61});
    expectQuads(endFrame(), {{1, 10, 15}, {2, 31, 15}}); // 10.5 + 20 + 0.5 = 31
    beginFrame();
    font().drawString(KX::Rect(0, 0, 1024, 768), {10.6f, 0}, "a", 2, 0.0f, 1.0f, false, {100, 61});
    expectQuads(endFrame(), {{1, 11, 0}}); // only centring moves it vertically
    beginFrame();
    font().drawString(KX::Rect(0, 0, 1024, 768), {10.6f, 0}, "", 0, 0.0f, 1.0f, false, {100, 61});
    EXPECT_TRUE(endFrame().empty());
}

TEST_F(UIFontTest, WordWrapTable)
{
    // Spacing factor 0: a = 20, b = 15, space = 10, line feed = 2.
    struct Case {
        const char16_t* text;
        float areaWidth;
        std::vector<Placed> glyphs;
    };
    const Case cases[] = {
        // Words that add past the area: the one that does not fit starts the next line.
        {u"aa aa aa", 100, {{1, 0, 0}, {1, 20, 0}, {0, 40, 0}, {1, 50, 0}, {1, 70, 0},
                           {0, 90, 0}, {1, 0, 20}, {1, 20, 20}}},
        // Each wrapped line can wrap again.
        {u"aa aa aa", 45, {{1, 0, 0}, {1, 20, 0}, {0, 40, 0}, {1, 0, 20}, {1, 20, 20}, {0, 40, 20},
                          {1, 0, 40}, {1, 20, 40}}},
        // A word wider than the area keeps a line of its own, before and after.
        {u"a bbbbbbbb a", 50,
         {{1, 0, 0}, {0, 20, 0}, {2, 0, 20}, {2, 15, 20}, {2, 30, 20}, {2, 45, 20}, {2, 60, 20},
          {2, 75, 20}, {2, 90, 20}, {2, 105, 20}, {0, 120, 20}, {1, 0, 40}}},
        {u"bbbbbbbb a", 50,
         {{2, 0, 0}, {2, 15, 0}, {2, 30, 0}, {2, 45, 0}, {2, 60, 0}, {2, 75, 0}, {2, 90, 0},
          {2, 105, 0}, {0, 120, 0}, {1, 0, 20}}},
        // A line feed ends its line and is drawn with its glyph.
        {u"a\nb", 100, {{1, 0, 0}, {3, 20, 0}, {2, 0, 20}}},
        // ... also right after a wrapped word, and twice in a row.
        {u"aa aa\nb", 45, {{1, 0, 0}, {1, 20, 0}, {0, 40, 0}, {1, 0, 20}, {1, 20, 20}, {3, 40, 20},
                          {2, 0, 40}}},
        {u"a\n\nb", 100, {{1, 0, 0}, {3, 20, 0}, {3, 0, 20}, {2, 0, 40}}},
        // A trailing line feed opens an empty last line.
        {u"a\n", 100, {{1, 0, 0}, {3, 20, 0}}},
        // One word and no break: one line.
        {u"abab", 10, {{1, 0, 0}, {2, 20, 0}, {1, 35, 0}, {2, 55, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        expectQuads(draw(c.text, true, 0, 0, c.areaWidth, 300), c.glyphs);
    }
    // Without wrapping a line feed is just a glyph.
    expectQuads(draw(u"a\nb", false, 0, 0, 10, 300), {{1, 0, 0}, {3, 20, 0}, {2, 22, 0}});
}

TEST_F(UIFontTest, HorizontalAndVerticalAlignment)
{
    // "aa": width 40. Centred in 100 it starts 30 to the right, right-aligned 60; unknown
    // values act as left.
    const KX::Vector2 at{100, 200};
    for (auto [halign, x] : {std::pair{0, 100.0f}, {1, 130.0f}, {2, 160.0f}, {3, 100.0f}, {-1, 100.0f}}) {
        SCOPED_TRACE(halign);
        expectQuads(draw(u"aa", false, halign, 0, 100, 100, at), {{1, x, 200}, {1, x + 20, 200}});
    }
    // Two lines of 20 (40 high) in an area 100 high: centre 30, bottom 60, others top.
    for (auto [valign, y] : {std::pair{0, 200.0f}, {1, 230.0f}, {2, 260.0f}, {5, 200.0f}}) {
        SCOPED_TRACE(valign);
        const auto quads = draw(u"a\nb", true, 0, valign, 100, 100, at);
        ASSERT_EQ(quads.size(), 3u);
        EXPECT_FLOAT_EQ(quads[0].y, y);
        EXPECT_FLOAT_EQ(quads[2].y, y + 20);
    }
    // Each wrapped line is centred on its own width. A wrapped line's width leaves out its
    // last glyph: "aa " measures 40, the last line "aa" measures 20.
    const auto quads = draw(u"aa aa", true, 1, 0, 45, 100, {0, 0});
    expectQuads(quads, {{1, 2.5f, 0}, {1, 22.5f, 0}, {0, 42.5f, 0}, {1, 12.5f, 20}, {1, 32.5f, 20}});
    // The line-height factor spaces the lines.
    const auto tall = draw(u"a\nb", true, 0, 0, 100, 100, {0, 0}, 0.0f, 1.5f);
    EXPECT_FLOAT_EQ(tall[2].y, 30);
}

TEST_F(UIFontTest, PixelSnapping)
{
    for (auto [from, to] : {std::pair{10.5f, 10.0f}, {10.6f, 11.0f}, {10.4f, 10.0f}, {11.0f, 11.0f}}) {
        SCOPED_TRACE(from);
        const auto snapped = draw(u"a", false, 0, 0, 100, 100, {from, from}, 0.0f, 1.0f, true);
        EXPECT_FLOAT_EQ(snapped[0].x, to);
        EXPECT_FLOAT_EQ(snapped[0].y, to);
        const auto free = draw(u"a", false, 0, 0, 100, 100, {from, from}, 0.0f, 1.0f, false);
        EXPECT_FLOAT_EQ(free[0].x, from);
    }
    // Centring "a" (20) in 45 lands on x.5: snapping takes it down.
    EXPECT_FLOAT_EQ(draw(u"a", false, 1, 0, 45, 100, {0, 0}, 0.0f, 1.0f, true)[0].x, 12);
}

TEST_F(UIFontTest, ColourAndClipping)
{
    font().mColor = KX::Color(0x80FF2040u);
    beginFrame();
    font().drawText(KX::Rect(0, 0, 25, 768), {0, 0}, u"ab", false, 0, 0, 0.0f, 1.0f, true, false, 100, 100);
    const auto clipped = endFrame();
    ASSERT_EQ(clipped.size(), 2u);
    EXPECT_EQ(clipped[0].color, 0x80FF2040u);
    EXPECT_EQ(clipped[1].color, 0x80FF2040u);
    EXPECT_TRUE(font().sprite()->mClipEnabled);
    // "b" from 20 to 35 is cut at 25: 5 pixels and 5 texels remain.
    EXPECT_FLOAT_EQ(clipped[1].x, 20);
    EXPECT_FLOAT_EQ(clipped[1].w, 5);
    EXPECT_FLOAT_EQ(clipped[1].uw, 5);
    // The next unclipped draw switches clipping off again.
    font().mColor = KX::Color(0xFFFFFFFFu);
    const auto open = draw(u"ab", false, 0, 0, 100, 100);
    EXPECT_FALSE(font().sprite()->mClipEnabled);
    EXPECT_FLOAT_EQ(open[1].w, 15);
    EXPECT_EQ(open[1].color, 0xFFFFFFFFu);
}

TEST_F(UIFontTest, AtMost128LinesAreRecordedAndTheRestIsDropped)
{
    // Area width 0: one word a line, 300 words.
    std::u16string text;
    for (int i = 0; i < 300; ++i)
        text += u"a ";
    const auto quads = draw(text, true, 0, 2, 0, 1000);
    ASSERT_EQ(quads.size(), 128u * 2u);
    // Bottom alignment measures the 128 recorded lines.
    EXPECT_FLOAT_EQ(quads.front().y, 1000 - 128 * 20);
    EXPECT_FLOAT_EQ(quads.back().y, 1000 - 20);
    // The same with line feeds.
    text.clear();
    for (int i = 0; i < 200; ++i)
        text += u"b\n";
    EXPECT_EQ(draw(text, true, 0, 0, 1000, 1000).size(), 128u * 2u);
}

TEST_F(UIFontTest, EmptyTextDrawsNothing)
{
    EXPECT_TRUE(draw(u"", true, 1, 1, 100, 100).empty());
}

using UIFontDeathTest = UIFontTest;

TEST_F(UIFontDeathTest, BrokenScriptsAreFatal)
{
    answerFatalWithCancel();
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"CharList = { { 32, 0, 0, 1, 1 } }", ""},
        {"Image = \"test_font_image\"", ""},
        {"Image = \"test_font_image\" CharList = { 5 }", ""},
        {"Image = \"test_font_image\" CharList = { { 32, 0, 0, 1, 1 }, { 65535, 0, 0, 1, 1 } }", ""},
        {"Image = \"test_font_image\" CharList = { { -1, 0, 0, 1, 1 } }", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        write("broken_fnt", c.script);
        EXPECT_EXIT(KX::UIFont("broken_fnt", "default"), ::testing::ExitedWithCode(255), "");
    }
    EXPECT_EXIT(KX::UIFont("missing_fnt", "pkg"), ::testing::ExitedWithCode(255),
                "Failed to load missing_fnt in pkg package");
}

// The font settings name the package of the UI fonts. Without a configuration "localization"
// finds nothing of its own and falls back to "default", where the tests put the settings.
using UIFontManagerTest = UIFontTest;

TEST_F(UIFontManagerTest, PackageFromTheSettingsWithFallbacks)
{
    {
        KX::UIFontManager manager;
        EXPECT_EQ(gUIFontManager, &manager);
        EXPECT_EQ(manager.getFontPackage(), "default"); // no settings file
    }
    EXPECT_EQ(gUIFontManager, nullptr);
    write("font_settings_xml", "<root><package/></root>");
    {
        KX::UIFontManager manager;
        EXPECT_EQ(manager.getFontPackage(), "");
        // The empty package falls back to "default".
        write("test_fnt", FONT);
        KX::UIFont* font = manager.getFont("test_fnt");
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(manager.getFont("test_fnt"), font);
        EXPECT_EQ(font->glyphIndex('b'), 2);
        // Read once: a changed file is not seen again.
        write("font_settings_xml", "<root><package value=\"other\"/></root>");
        EXPECT_EQ(manager.getFontPackage(), "");
    }
    EXPECT_EQ(scratch().top(), 0u);
}

TEST_F(UIFontManagerTest, FontsComeFromTheNamedPackage)
{
    write("font_settings_xml", "<root><package value=\"fonts_pkg\"/></root>");
    write("test_fnt", FONT, "fonts_pkg");
    writePng("test_font_image", 64, 64, "fonts_pkg");
    KX::UIFontManager manager;
    KX::UIFont* font = manager.getFont("test_fnt");
    EXPECT_EQ(manager.getFontPackage(), "fonts_pkg");
    EXPECT_NE(mTextureManager->findTexture("test_font_image", "fonts_pkg"), nullptr);
    EXPECT_EQ(mTextureManager->findTexture("test_font_image", "default"), nullptr);
    EXPECT_EQ(font->glyphCount(), 6);
    manager.clear();
    EXPECT_NE(manager.getFont("test_fnt"), nullptr); // loaded again after clearing
}

using UIFontManagerDeathTest = UIFontTest;

TEST_F(UIFontManagerDeathTest, BadSettingsAreFatal)
{
    answerFatalWithCancel();
    write("font_settings_xml", "<root><package value=");
    EXPECT_EXIT(KX::UIFontManager().getFontPackage(), ::testing::ExitedWithCode(255), "Failed to parse XML");
    // Larger than the free scratch space.
    write("font_settings_xml", "<root><package value=\"x\"/></root>");
    scratch().allocate(scratch().capacity() - 10);
    EXPECT_EXIT(KX::UIFontManager().getFontPackage(), ::testing::ExitedWithCode(255),
                "Failed to allocate memory block for reading logo.xml");
}
