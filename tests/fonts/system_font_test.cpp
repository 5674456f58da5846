// The system font on a recording device, the game's generated fonts read by both font classes,
// and the application's loading screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "application.h"
#include "files/file_system.h"
#include "render/font.h"
#include "font_fixture.h"
#include "render/sprite.h"
#include "core/timer_manager.h"
#include "ui/ui_font.h"

namespace {

// Checks how KX::Font turns a Lua glyph list into a table of slots running from the first code to
// the last, how it draws bytes through that table, and which scripts it refuses. The generated
// game fonts are then loaded through both KX::Font and KX::UIFont, which number their glyphs
// differently. The last test puts the system font to work in the application's loading screen.
// Drawing is judged from the quads a recording device receives, so no real graphics are needed.
// The small script here mixes good entries with ones to be skipped, cut down or read in part.
const char* const SYSTEM_FONT = R"(
Image = 7 -- any string or number: the glyphs always come from font2_image
CharList = {
    { 10, 0, 0, 3, 16 },
    { 32, 3, 0, 4, 16 },
    "not a glyph",
    { 97, 7, 0, 8, 16 },
    { 98, 15, 0, 9, 16, 99 },
    { 99, 24 },
    { 233.7, 24, 16, 10, 16 },
}
)";

using SystemFontTest = FontFixture;

} // namespace

TEST_F(SystemFontTest, SlotsFromFirstToLastCode)
{
    writePng("font2_image", 64, 64);
    write("sys_fnt", SYSTEM_FONT);
    KX::Font font;
    font.load("sys_fnt");
    EXPECT_EQ(font.firstCode(), 10);
    // The last code is written as 233.7 and loses its fraction.
    EXPECT_EQ(font.lastCode(), 233);
    // Codes 10 to 233 inclusive take 233 - 10 + 1 = 224 slots, though the script fills just five
    // of them.
    EXPECT_EQ(font.glyphCount(), 224);
    // A slot is the code less the first code, so 'a' is 97 - 10 = 87. A filled slot holds its own
    // number in mPresent, an empty one -1.
    EXPECT_EQ(font.glyph('a' - 10).mPresent, 'a' - 10);
    EXPECT_FLOAT_EQ(font.glyph('a' - 10).mW, 8);
    EXPECT_EQ(font.glyph('c' - 10).mPresent, -1); // fewer than five numbers: skipped
    EXPECT_EQ(font.glyph('z' - 10).mPresent, -1);
    EXPECT_EQ(font.glyph(223).mPresent, 223);
    ASSERT_NE(font.sprite(), nullptr);

    write("wide_fnt", "Image = 1 CharList = { { 0, 0, 0, 1, 1 }, { 65535, 0, 0, 1, 1 } }");
    KX::Font wide;
    wide.load("wide_fnt");
    // The largest table accepted; one code more is among the fatal cases below.
    EXPECT_EQ(wide.glyphCount(), 65536);
}

TEST_F(SystemFontTest, DrawsBytesModulo256AndSkipsMissingOnes)
{
    writePng("font2_image", 64, 64);
    write("sys_fnt", SYSTEM_FONT);
    KX::Font font;
    font.load("sys_fnt");
    beginFrame();
    // 'z' has no glyph; byte 5 is slot (5 - 10) mod 256 = 251, past the table; 0xE9 is slot 223.
    font.drawText({100, 40}, "az\x05\xE9" "b", 2.0f, KX::Color(0xFF10FF20u));
    const auto quads = endFrame();
    // Five bytes leave three quads: 'a', 0xE9 and 'b'. The two skipped bytes take up no width,
    // since 0xE9 starts right where the advance of 'a' ends.
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_FLOAT_EQ(quads[0].x, 100);
    EXPECT_FLOAT_EQ(quads[0].u, 7);
    EXPECT_FLOAT_EQ(quads[1].x, 116); // 8 x 2
    EXPECT_FLOAT_EQ(quads[1].u, 24);
    EXPECT_FLOAT_EQ(quads[1].v, 16);
    // The factor stretches the advance, not the glyph: the quad keeps its width of 10 while the
    // pen moves 10 x 2, from 116 to 136.
    EXPECT_FLOAT_EQ(quads[1].w, 10);
    EXPECT_FLOAT_EQ(quads[2].x, 136);
    for (const auto& q : quads) {
        EXPECT_FLOAT_EQ(q.y, 40);
        EXPECT_EQ(q.color, 0xFF10FF20u);
    }
    // At factor 1 the advance is the width itself.
    beginFrame();
    font.drawText({0, 0}, "ab", 1.0f, KX::Color(0xFFFFFFFFu));
    EXPECT_FLOAT_EQ(endFrame()[1].x, 8);
}

using SystemFontDeathTest = SystemFontTest;

TEST_F(SystemFontDeathTest, BrokenScriptsAreFatal)
{
    // Comes before the death checks so that it is also in effect in the child process each of them
    // starts.
    answerFatalWithCancel();
    writePng("font2_image", 64, 64);
    // The list 32, 40, 35 ends above its start, so comparing just the first and last codes would
    // miss that 40 lies outside the range. From -2000000000 to 2000000000 each code fits an int,
    // but the number of slots does not.
    const char* cases[] = {
        "CharList = { { 32, 0, 0, 1, 1 } }",                                      // no Image
        "Image = {} CharList = { { 32, 0, 0, 1, 1 } }",                           // Image not text
        "Image = \"x\"",                                                          // no CharList
        "Image = \"x\" CharList = { { 40, 0, 0, 1, 1 }, { 33, 0, 0, 1, 1 } }",    // descending
        "Image = \"x\" CharList = { { 32, 0, 0, 1, 1 }, { 40, 0, 0, 1, 1 }, { 35, 0, 0, 1, 1 } }",
        "Image = \"x\" CharList = { { 32, 0, 0, 1, 1 }, { 32, 0, 0, 1, 1 } }",    // duplicate
        "Image = \"x\" error(\"broken\")",                                        // script fails
        "Image = \"x\" CharList = { { 0, 0, 0, 1, 1 }, { 65536, 0, 0, 1, 1 } }",    // one slot too many
        "Image = \"x\" CharList = { { 0, 0, 0, 1, 1 }, { 2000000000, 0, 0, 1, 1 } }",
        "Image = \"x\" CharList = { { -2000000000, 0, 0, 1, 1 }, { 2000000000, 0, 0, 1, 1 } }",
        "Image = \"x\" CharList = { { 1e30, 0, 0, 1, 1 } }",                      // beyond int
        "Image = \"x\" CharList = { { \"nan\", 0, 0, 1, 1 } }",
    };
    for (const char* script : cases) {
        SCOPED_TRACE(script);
        write("bad_fnt", script);
        // Loading happens in a child process, so the fatal exit ends that process and the loop
        // goes on to the next script.
        EXPECT_EXIT(KX::Font().load("bad_fnt"), ::testing::ExitedWithCode(255), "");
    }
    EXPECT_EXIT(KX::Font().load("missing_fnt"), ::testing::ExitedWithCode(255), "");
}

// The generated media: the system font script is read by both classes from "font2_image".
class GameFontTest : public FontFixture {
protected:
    // Maps a resource name to a generated file. The assertion leaves this helper alone, so the
    // calling test carries on after a failure, with the path in the message.
    void listGameFont(const std::string& name, const std::string& file)
    {
        const std::string path = std::string(KX_RUN_DIR) + "/media/fonts/" + file;
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        mFileSystem->setEntry("default", name, path);
    }
};

TEST_F(GameFontTest, SystemFontServesBothReaders)
{
    listGameFont("system_font_fnt", "system_font.lua");
    listGameFont("font2_fnt", "font2.lua");
    listGameFont("font2_image", "font2.png");
    KX::Font system;
    system.load("system_font_fnt");
    EXPECT_EQ(system.firstCode(), 10);
    EXPECT_EQ(system.lastCode(), 255);
    // Samples both ends of each block, 32 to 126 and 160 to 255, along with the line feed; 127
    // falls in the gap between them.
    for (int code : {10, 32, int('A'), int('~'), 160, 0xE9, 255})
        EXPECT_GE(system.glyph(code - 10).mPresent, 0) << code;
    EXPECT_LT(system.glyph(127 - 10).mPresent, 0);
    KX::Font overlay;
    overlay.load("font2_fnt");

    KX::UIFont ui("system_font_fnt", "default");
    // KX::UIFont numbers glyphs by their place in the script, without gaps. The line feed comes
    // first, and a code the font lacks falls back to that same index 0.
    EXPECT_EQ(ui.glyphIndex('\n'), 0);
    EXPECT_EQ(ui.glyphIndex(0x4E2D), 0);
    // Gives 1 + 95 + 73 = 169, whereas KX::Font keeps the same character in slot 233 - 10 = 223.
    EXPECT_EQ(ui.glyphIndex(0xE9), uint16_t(1 + 95 + (0xE9 - 160)));
    EXPECT_FLOAT_EQ(ui.glyph(0).mW, ui.glyph(ui.glyphIndex(' ')).mW); // the line feed is a blank space
    for (int g = 0; g < ui.glyphCount(); ++g)
        ASSERT_FLOAT_EQ(ui.glyph(uint16_t(g)).mH, ui.glyph(0).mH) << g;
    // Both read the same rectangles from the same image.
    EXPECT_FLOAT_EQ(ui.glyph(ui.glyphIndex('Q')).mX, system.glyph('Q' - 10).mX);
    EXPECT_EQ(mTextureManager->findTexture("font2_image", "default"), mTextureManager->findTexture("font2_image", "default"));

    beginFrame();
    system.drawText({0, 20}, "Loading...", 1.0f, KX::Color(0xFFFFFFFFu));
    const auto quads = endFrame();
    // One quad for each of the ten characters, dots included.
    ASSERT_EQ(quads.size(), 10u);
    for (size_t i = 1; i < quads.size(); ++i)
        EXPECT_FLOAT_EQ(quads[i].x, quads[i - 1].x + quads[i - 1].w); // glyphs abut
}

TEST_F(GameFontTest, EveryGameFontLoadsAsAUIFont)
{
    const char* fonts[][3] = {
        {"font01_fnt", "font01.lua", "font01.png"},
        {"small_font_fnt", "small_font.lua", "small_font.png"},
        {"font03_fnt", "font03.lua", "font03.png"},
        {"font_points_fnt", "font_points.lua", "font_points.png"},
        {"font2_fnt", "font2.lua", "font2.png"},
    };
    for (const auto& f : fonts) {
        SCOPED_TRACE(f[0]);
        listGameFont(f[0], f[1]);
        // The image name comes from the file name without its four-character ending: "font01.png"
        // becomes "font01_image".
        const std::string image = std::string(f[2]).substr(0, std::string(f[2]).size() - 4) + "_image";
        listGameFont(image, f[2]);
        KX::UIFont font(f[0], "default");
        EXPECT_EQ(font.glyphCount(), 1 + 95 + 96);
        EXPECT_GT(font.textWidth(u"Level 1", 0.0f), 0.0f);
        EXPECT_EQ(font.glyphIndex('A'), uint16_t('A' - 32 + 1));
    }
}

// The default loading screen: the frame rate and "Loading..." with the system font.
TEST(ApplicationLoadingScreen, DrawsFrameRateAndLoadingInWhite)
{
    gDataRootPath = std::string(KX_RUN_DIR) + "/media/";
    Application app;
    auto device = std::make_unique<platform::RecordingDevice>(0, 0, true);
    // The render system takes over the device below, so this plain pointer is kept for reading the
    // recording afterwards.
    platform::RecordingDevice* recording = device.get();
    app.mWindowInfo->mWidth = 1024;
    app.mWindowInfo->mHeight = 768;
    KX::RenderSystem& renderSystem = *app.mRenderSystem;
    renderSystem.init(std::move(device), 1024, 768);
    auto sprites = std::make_unique<KX::SpriteManager>();
    // The replacement has to be made with new, because the application holds its font by plain
    // pointer and destroyEngine disposes of it.
    delete app.mSystemFont; // the application's own was made before this sprite manager
    app.mSystemFont = new KX::Font();
    app.mSystemFont->load("system_font_fnt");

    app.mTimerManager->mFrameTime = 0.5f; // capped at 0.1 s: "FPS 10.000000"
    // Drops whatever setting up has recorded, so that just the loading screen is counted.
    recording->clearLog();
    app.renderLoading();
    EXPECT_EQ(recording->mPresents, 1);
    const platform::TextureHandle scene = renderSystem.deviceState()->mSceneTexture->mDeviceTexture;
    // Quads are tallied by height: y 0 adds 1 to atTop and y 20 adds 1 to below. Another height
    // adds 1000 to below, so a stray quad cannot go unnoticed in the totals.
    int atTop = 0, below = 0;
    for (const auto& draw : recording->mDraws) {
        if (draw.target != scene)
            continue;
        // Every four vertices form a quad, starting with its top-left corner.
        for (int q = 0; q + 3 < draw.vertexCount; q += 4) {
            const KX::Vertex v = recordedVertex(draw, q);
            EXPECT_EQ(v.color, 0xFFFFFFFFu);
            (v.y == 0.0f ? atTop : below) += v.y == 0.0f || v.y == 20.0f ? 1 : 1000;
        }
    }
    // "FPS 10.000000" has 13 characters, and the space counts because it has a glyph of its own.
    EXPECT_EQ(atTop, 13);
    EXPECT_EQ(below, 10);

    // The sprite manager belongs to the test and goes before the engine, the same order as in
    // FontFixture::TearDown.
    sprites.reset();
    app.destroyEngine();
    EXPECT_EQ(app.mSystemFont, nullptr);
}
