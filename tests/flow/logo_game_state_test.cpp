// The logo screen: the pictures of "logo_xml" from "fsdata" beside the data root, their fades,
// the skip keys and the switch to the main menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "flow_fixture.h"
#include "platform/virtual_keys.h"
#include "render/render_system.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "states/game_state_manager.h"
#include "states/logo_game_state.h"
#include "textures/image_fixtures.h"

namespace {

using platform::VK_ESCAPE;
using platform::VK_RETURN;
using platform::VK_SPACE;

// Takes the place of the real menu under the name that the logo screen switches to, and counts
// load() so that a test can tell that it was entered exactly once.
class MenuProbe : public IGameState {
public:
    void load() override { ++mLoads; }
    void unload() override {}
    void update(float) override {}
    void render() override {}
    std::string getName() const override { return "MainMenu"; }
    int mLoads = 0;
};

// Runs the logo screen in a state manager that holds only it and the menu probe. Tests write the
// logo list, then call update() and render() themselves, so they control the elapsed time exactly.
class LogoGameStateTest : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        // The pictures lie in "fsdata" beside a data root of our own; everything else still
        // comes from the runnable tree's data.kxp.
        mSavedRoot = gDataRootPath;
        gDataRootPath = (mFolder / "root" / "media").string() + "/";
        std::filesystem::create_directories(mFolder / "root" / "fsdata");
        std::filesystem::create_directories(mFolder / "root" / "media");
        picture("first.png");
        picture("second.png");
        // NoStates leaves the manager empty, so the probe is its only state called MainMenu.
        mManager = std::make_unique<GameStateManager>(GameStateManager::NoStates{});
        mLogos = new LogoGameState();
        mMenu = new MenuProbe();
        mManager->addState(mLogos);
        mManager->addState(mMenu);
    }

    void TearDown() override
    {
        // The states go while the application of the base fixture still exists. The data root is a
        // global, so it is put back for the tests that follow.
        mManager.reset();
        gDataRootPath = mSavedRoot;
        FlowTest::TearDown();
    }

    void picture(const std::string& name)
    {
        fixtures::PngSpec png;
        png.width = png.height = 4;
        // Colour type 6 is RGBA, so 4 x 4 pixels need 4 * 4 * 4 samples; all at 0xFF they make an
        // opaque white picture.
        png.colorType = 6;
        png.samples.assign(4 * 4 * 4, 0xFF);
        const fixtures::Bytes bytes = fixtures::writePng(png);
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the function returns.
        std::ofstream(mFolder / "root" / "fsdata" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    void logos(const std::string& body) { write("logo_xml", "<root>" + body + "</root>"); }

    // One frame of input: what was down becomes the previous state.
    void input(const std::vector<uint8_t>& keys, bool left = false, bool right = false)
    {
        KX::InputManager& in = *mApp->mInputManager;
        tickKeys(in, keys);
        KX::MouseDeviceWin& mouse = *in.mMouse;
        // A release shows as a button that was down in the previous state and is up in the current
        // one, so a test needs two calls to produce it.
        mouse.mPreviousButtons[0] = mouse.mButtons[0];
        mouse.mPreviousButtons[1] = mouse.mButtons[1];
        mouse.mButtons[0] = left ? 0x80 : 0;
        mouse.mButtons[1] = right ? 0x80 : 0;
    }

    // The value is set when a logo is drawn, so call render() before reading it.
    float fade() { return mApp->mRenderSystem->mFade; }

    std::string mSavedRoot;
    std::unique_ptr<GameStateManager> mManager;
    LogoGameState* mLogos = nullptr;
    MenuProbe* mMenu = nullptr;
};

TEST_F(LogoGameStateTest, LoadsTheListedPicturesSizedToTheScreenAndSkipsMissingOnes)
{
    logos(R"(<logo name="first.png" appearTime="0.5" showTime="1" hideTime="0.25" esc="y"/>
             <!-- any element name is a logo -->
             <picture name="missing.png" appearTime="1"/>
             <logo name="second.png" esc="0"/>)");
    // Other sprites may already exist, so only the difference counts: two more after loading, none
    // for the missing picture, and none left after unload().
    const size_t spritesBefore = mApp->mSpriteManager->spriteCount();
    mLogos->load();
    ASSERT_TRUE(mLogos->mLoaded);
    ASSERT_EQ(mLogos->mLogos.size(), 2u);
    const LogoGameState::Logo& first = mLogos->mLogos[0];
    EXPECT_FLOAT_EQ(first.mAppearTime, 0.5f);
    EXPECT_FLOAT_EQ(first.mShowTime, 1.0f);
    EXPECT_FLOAT_EQ(first.mHideTime, 0.25f);
    EXPECT_TRUE(first.mEsc);
    // The picture is only 4 x 4, so this size comes from the screen and not from the file.
    EXPECT_EQ(first.mSprite->mSize, KX::Vector2(1024.0f, 768.0f));
    const LogoGameState::Logo& second = mLogos->mLogos[1];
    EXPECT_FALSE(second.mEsc);
    EXPECT_FLOAT_EQ(second.mAppearTime + second.mShowTime + second.mHideTime, 0.0f);
    EXPECT_EQ(mApp->mSpriteManager->spriteCount(), spritesBefore + 2);

    mLogos->unload();
    EXPECT_FALSE(mLogos->mLoaded);
    EXPECT_EQ(mApp->mSpriteManager->spriteCount(), spritesBefore);
}

TEST_F(LogoGameStateTest, ALogoFadesInHoldsAndFadesOut)
{
    logos(R"(<logo name="first.png" appearTime="1" showTime="2" hideTime="1"/><logo name="second.png" showTime="1"/>)");
    mManager->setState("LogoGameState");
    // Elapsed time after each quarter second, and the fade drawn then.
    const float expected[] = {0.25f, 0.5f, 0.75f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.75f, 0.5f, 0.25f, 0.0f};
    // The logo lasts 1 + 2 + 1 = 4 s, which is 16 updates. At exactly 4 s it is still the current
    // one with its fade at 0; the switch needs a time past the end. Quarter seconds add up exactly
    // in a float.
    for (float want : expected) {
        mLogos->update(0.25f);
        ASSERT_EQ(mLogos->mCurrent, 0u);
        mLogos->render();
        EXPECT_FLOAT_EQ(fade(), want) << "at " << mLogos->mLogos[0].mElapsed;
    }
    mLogos->update(0.25f); // past 4 s: the next logo, which starts counting at the next update
    EXPECT_EQ(mLogos->mCurrent, 1u);
    EXPECT_FLOAT_EQ(mLogos->mLogos[1].mElapsed, 0.0f);
}

TEST_F(LogoGameStateTest, OnlyAReleasedSkipKeyOrClickSkipsALogoThatAllowsIt)
{
    // before and now are two successive frames of input: a key only in before is released, one in
    // both is held, and one only in now is pressed.
    const struct {
        const char* what;
        std::vector<uint8_t> before, now;
        bool leftBefore, rightBefore;
        bool esc;
        bool skips;
    } cases[] = {
        {"Esc released", {VK_ESCAPE}, {}, false, false, true, true},
        {"Esc released on a logo without esc", {VK_ESCAPE}, {}, false, false, false, false},
        {"Esc held", {VK_ESCAPE}, {VK_ESCAPE}, false, false, true, false},
        {"Esc pressed", {}, {VK_ESCAPE}, false, false, true, false},
        {"Enter released", {VK_RETURN}, {}, false, false, true, true},
        {"Space released", {VK_SPACE}, {}, false, false, true, true},
        {"another key released", {'A'}, {}, false, false, true, false},
        {"left button released", {}, {}, true, false, true, true},
        {"right button released", {}, {}, false, true, true, true},
    };
    for (const auto& c : cases) {
        // One state object serves all the cases, so the old list is dropped and mCurrent is put
        // back to the first logo by hand.
        mLogos->unload();
        mLogos->mCurrent = 0;
        logos(std::string("<logo name='first.png' showTime='5' esc='") + (c.esc ? "1" : "0") +
              "'/><logo name='second.png' showTime='5'/>");
        mLogos->load();
        // Two empty frames clear both the current and the previous state, so a key from the case
        // before cannot look released here.
        input({});
        input({});
        mLogos->update(0.5f);
        input(c.before, c.leftBefore, c.rightBefore);
        input(c.now);
        mLogos->update(0.25f);
        EXPECT_EQ(mLogos->mCurrent, c.skips ? 1u : 0u) << c.what;
        // A skipped logo keeps its time; the time of the frame goes to the logo shown now.
        EXPECT_FLOAT_EQ(mLogos->mLogos[0].mElapsed, c.skips ? 0.5f : 0.75f) << c.what;
        EXPECT_FLOAT_EQ(mLogos->mLogos[1].mElapsed, c.skips ? 0.25f : 0.0f) << c.what;
    }
}

TEST_F(LogoGameStateTest, TheMenuFollowsOnTheUpdateAfterTheLastLogoWithTheFadeBackToOne)
{
    logos(R"(<logo name="first.png" appearTime="1" showTime="1" hideTime="1"/>)");
    mManager->setState("LogoGameState");
    ASSERT_TRUE(mLogos->mLoaded);
    // The logo ends at 3 s and hides for 1 s, so at 2.5 s the fade is (3 - 2.5) / 1 = 0.5.
    mLogos->update(2.5f); // fading out
    mLogos->render();
    EXPECT_FLOAT_EQ(fade(), 0.5f);
    mLogos->update(1.0f); // ended
    EXPECT_EQ(mManager->currentState(), mLogos);
    mLogos->update(0.01f);
    EXPECT_EQ(mManager->currentState(), mMenu);
    EXPECT_EQ(mMenu->mLoads, 1);
    // The last logo was drawn at 0.5. If the fade stayed there, it would carry over into the menu.
    EXPECT_FLOAT_EQ(fade(), 1.0f);
    EXPECT_FALSE(mLogos->mLoaded);
}

TEST_F(LogoGameStateTest, WithoutALogoListTheFirstUpdateEntersTheMenu)
{
    // Points the entry at a path that does not exist, so the list from the runnable tree is not
    // found instead.
    mApp->mFileSystem->setEntry("default", "logo_xml", (mFolder / "no_such_file.xml").string());
    mManager->setState("LogoGameState");
    // A missing list is not an error: the state counts as loaded, with no logos to show.
    EXPECT_TRUE(mLogos->mLoaded);
    EXPECT_TRUE(mLogos->mLogos.empty());
    mLogos->update(0.01f);
    EXPECT_EQ(mManager->currentState(), mMenu);
}

TEST_F(LogoGameStateTest, MalformedLogoListIsFatal)
{
    answerFatalWithCancel();
    // The logo element is never closed, which makes the XML malformed. Unlike a missing list, this
    // ends the program.
    write("logo_xml", "<root><logo name='first.png'></root>");
    EXPECT_EXIT(mLogos->load(), ::testing::ExitedWithCode(255), "Failed to parse XML");
}

} // namespace
