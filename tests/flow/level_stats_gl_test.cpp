// The level-complete window at the end of its animation, drawn on real OpenGL (SDL's offscreen
// driver, Mesa's llvmpipe) from the runnable tree's media: the stars the level earned sit gold
// in their sockets, the others stay dark, and the bar is golden as far as the time left. The
// picture is written into the build tree as level_stats_gl_RATIO.png.
#include "support/offscreen_gl_window.h"
#include "support/rgb.h"
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/png_encoder.h"
#include "field/game_field.h"
#include "flow_fixture.h"
#include "player/game_properties.h"
#include "render/render_system.h"
#include "textures/texture_manager.h"
#include "states/game_level.h"
#include "states/game_state_manager.h"
#include "states/level_stats.h"

namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
constexpr float DT = 1.0f / 30.0f;

class LevelStatsGLTest : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        mGLWindow = std::make_unique<OffscreenGLWindow>("statistics test", WIDTH, HEIGHT);
        ASSERT_NE(mGLWindow->get(), nullptr) << mGLWindow->error();
        mApp->mRenderSystem->init(mGLWindow->get(), WIDTH, HEIGHT);
        ASSERT_NE(mApp->mRenderSystem->device(), nullptr);
        gGameProperties = new GameProperties();
        mLevel = std::make_unique<GameLevel>();
        mLevel->mCurrentLevel = LevelInfo{GAME_TYPE_CAMPAIGN, 0, 1, 1, 1, -1};
        mLevel->mField = std::make_unique<GameField>(nullptr);
        auto stats = std::make_unique<LevelStats>(*mLevel->mField, *mLevel);
        stats->init();
        mStats = stats.get();
        mLevel->mLevelStats = std::move(stats);
    }

    void TearDown() override
    {
        mLevel.reset();
        delete gGameProperties;
        gGameProperties = nullptr;
        FlowTest::TearDown();
        mGLWindow.reset();
    }

    // The level won with that share of its time used, played on until the window is complete.
    void playToTheEnd(float ratio)
    {
        GameField& field = *mLevel->mField;
        field.mGoalTotal = 5;
        field.mGoalCleared = 5;
        field.mLevelTime = 100.0f;
        field.mPlayTime = 100.0f * ratio;
        field.mScore = 4321;
        for (int n = 0; n < 330; ++n) {
            field.mCompletedTime += DT;
            if (mStats->trailTime() > 0.0f)
                mLevel->mRemainingTimeFraction = 1.0f - ratio;
            frame({0.0f, 0.0f}, false, {}, 0, DT);
            mStats->updateRegular(DT);
        }
    }

    std::vector<uint8_t> draw(const std::string& name)
    {
        KX::RenderSystem& render = *mApp->mRenderSystem;
        std::vector<uint8_t> rgba;
        // Frames upload pending pictures within a time budget, so under load one frame may not
        // take them all: draw until none is pending, then once more with everything up.
        do {
            render.beginFrame();
            renderShownWindows();
            mStats->render();
            render.endFrame();
        } while (mApp->mTextureManager->pendingCount() > 0);
        render.beginFrame();
        renderShownWindows();
        mStats->render();
        render.endFrame();
        EXPECT_TRUE(render.device()->readPixels(render.deviceState()->mSceneTexture->mDeviceTexture, 0, 0, WIDTH,
                                                HEIGHT, rgba));
        const std::string picture = std::string(KX_TEST_BINARY_DIR) + "/tests/flow/level_stats_gl_" + name + ".png";
        EXPECT_TRUE(tools::writePngFile(picture, WIDTH, HEIGHT, rgba)) << picture;
        return rgba;
    }

    static Rgb pixel(const std::vector<uint8_t>& rgba, int x, int y)
    {
        const uint8_t* p = &rgba[(size_t(y) * WIDTH + size_t(x)) * 4];
        return Rgb{p[0], p[1], p[2]};
    }
    static bool gold(Rgb c) { return c.r > 180 && c.g > 110 && c.b < c.r - 40; }
    // Most of the 9 x 9 pixels round (x, y) are gold: a glint flying over does not decide it.
    static bool goldAround(const std::vector<uint8_t>& rgba, int x, int y)
    {
        int n = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                n += gold(pixel(rgba, x + dx, y + dy)) ? 1 : 0;
        return n > 40;
    }

    std::unique_ptr<OffscreenGLWindow> mGLWindow;
    std::unique_ptr<GameLevel> mLevel;
    LevelStats* mStats = nullptr;
};

TEST_F(LevelStatsGLTest, TheEarnedStarsAndTheTimeLeftShowInGold)
{
    struct Case {
        const char* name;
        float ratio;
        int stars;
    };
    // The stars' lower halves and a point of the bar near each end of its track.
    const int starX[3] = {304 + 110, 304 + 208, 304 + 306};
    const int starY = 145 + 106 + 14; // below the highlight
    for (const Case c : {Case{"0.2", 0.2f, 3}, Case{"0.7", 0.7f, 1}}) {
        SCOPED_TRACE(c.name);
        mStats->reset();
        mLevel->mField->mCompletedTime = 0.0f;
        playToTheEnd(c.ratio);
        ASSERT_TRUE(mStats->mWindow->mVisible);
        const std::vector<uint8_t> rgba = draw(c.name);
        ASSERT_EQ(rgba.size(), size_t(WIDTH) * HEIGHT * 4);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(goldAround(rgba, starX[i], starY), i < c.stars) << i << " " << pixel(rgba, starX[i], starY);
        EXPECT_TRUE(goldAround(rgba, 304 + 63 + 20, 145 + 198)) << pixel(rgba, 304 + 63 + 20, 145 + 198);
        EXPECT_EQ(goldAround(rgba, 304 + 63 + 260, 145 + 198), c.ratio < 0.1f) << pixel(rgba, 304 + 63 + 260, 145 + 198);
        mStats->mWindow->hideForcibly();
        frame({0.0f, 0.0f}, false, {}, 0, DT);
    }
}

} // namespace
