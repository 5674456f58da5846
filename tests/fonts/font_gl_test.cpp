// A wrapped, centred paragraph of a game font on real OpenGL (SDL's offscreen driver, Mesa
// llvmpipe): the ink lands inside the glyph boxes the layout gives, and nowhere else.
#include "support/offscreen_gl_window.h"
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "render/render_system.h"
#include "render/sprite_manager.h"
#include "core/stack_allocator.h"
#include "textures/texture_manager.h"
#include "ui/ui_font.h"
#include "core/window_info.h"

namespace {

class FontGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mGLWindow = std::make_unique<OffscreenGLWindow>("font test", 1024, 768);
        mSdlWindow = mGLWindow->get();
        ASSERT_NE(mSdlWindow, nullptr) << mGLWindow->error();
        mWindow.mWidth = 1024;
        mWindow.mHeight = 768;
        mRenderSystem = std::make_unique<KX::RenderSystem>(&mWindow, nullptr);
        mRenderSystem->init(mSdlWindow, 1024, 768);
        ASSERT_NE(mRenderSystem->device(), nullptr);
        mTextureManager = std::make_unique<KX::TextureManager>();
        mRenderSystem->setTextureProvider(mTextureManager.get());
        mSpriteManager = std::make_unique<KX::SpriteManager>();
        mAllocators = std::make_unique<KX::EngineAllocators>();
        mAllocators->init();
        mFileSystem = std::make_unique<KX::FileSystem>();
        const std::string fonts = std::string(KX_RUN_DIR) + "/media/fonts/";
        ASSERT_TRUE(std::filesystem::exists(fonts + "font03.png"));
        mFileSystem->setEntry("default", "font03_fnt", fonts + "font03.lua");
        mFileSystem->setEntry("default", "font03_image", fonts + "font03.png");
    }

    void TearDown() override
    {
        mSpriteManager.reset();
        if (mRenderSystem)
            mRenderSystem->setTextureProvider(nullptr);
        mTextureManager.reset();
        mRenderSystem.reset();
        mFileSystem.reset();
        mAllocators.reset();
        mGLWindow.reset();
    }

    std::unique_ptr<OffscreenGLWindow> mGLWindow;
    SDL_Window* mSdlWindow = nullptr;
    WindowInfo mWindow;
    std::unique_ptr<KX::RenderSystem> mRenderSystem;
    std::unique_ptr<KX::TextureManager> mTextureManager;
    std::unique_ptr<KX::SpriteManager> mSpriteManager;
    std::unique_ptr<KX::EngineAllocators> mAllocators;
    std::unique_ptr<KX::FileSystem> mFileSystem;
};

struct Box {
    int left, top, right, bottom; // right and bottom exclusive
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

} // namespace

TEST_F(FontGLTest, WrappedCentredParagraphInksWhereTheLayoutSays)
{
    KX::UIFont font("font03_fnt", "default");
    font.mColor = KX::Color(0xFFFFFFFFu);
    // Frames upload pending textures within a time budget, so under load the render targets
    // made first may take a whole frame's share: run frames until the font image is up too.
    do {
        mRenderSystem->beginFrame();
        mRenderSystem->endFrame();
    } while (mTextureManager->pendingCount() > 0);

    const std::u16string text =
        u"Match three gems of one colour to clear them. Chains and ice hold the cells until "
        u"every layer is broken.\nGood luck!";
    const KX::Vector2 at{112, 200};
    const float areaW = 500, areaH = 300;
    mRenderSystem->beginFrame();
    font.drawText(KX::Rect(0, 0, 1024, 768), at, text, true, 1, 1, 0.0f, 1.0f, false, true, areaW, areaH);
    mRenderSystem->endFrame();

    const auto placed = font.layoutText(at, text, true, 1, 1, 0.0f, 1.0f, true, areaW, areaH);
    ASSERT_EQ(placed.size(), text.size());
    std::vector<Box> boxes;
    std::vector<bool> inked;
    for (size_t i = 0; i < placed.size(); ++i) {
        const KX::UIFont::Glyph& g = font.glyph(placed[i].mGlyph);
        boxes.push_back({int(placed[i].mX), int(placed[i].mY), int(placed[i].mX + g.mW), int(placed[i].mY + g.mH)});
        inked.push_back(text[i] != u' ' && text[i] != u'\n');
    }

    std::vector<uint8_t> rgba;
    const platform::TextureHandle scene = mRenderSystem->deviceState()->mSceneTexture->mDeviceTexture;
    ASSERT_TRUE(mRenderSystem->device()->readPixels(scene, 0, 0, 1024, 768, rgba));
    auto at3 = [&](int x, int y) { return &rgba[(size_t(y) * 1024 + size_t(x)) * 4]; };

    // Outside every glyph box the scene keeps its clear grey.
    int stray = 0;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const uint8_t* p = at3(x, y);
            if (p[0] == 128 && p[1] == 128 && p[2] == 128)
                continue;
            const bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.contains(x, y); });
            if (!inside)
                ++stray;
        }
    }
    EXPECT_EQ(stray, 0);

    // Every visible glyph puts white fill and dark outline inside its box.
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!inked[i])
            continue;
        bool white = false, dark = false;
        for (int y = boxes[i].top; y < boxes[i].bottom; ++y) {
            for (int x = boxes[i].left; x < boxes[i].right; ++x) {
                const uint8_t* p = at3(x, y);
                white = white || (p[0] > 230 && p[1] > 230 && p[2] > 230);
                dark = dark || p[0] < 60;
            }
        }
        EXPECT_TRUE(white && dark) << "glyph " << i << " '" << char(text[i]) << "'";
    }

    // Several lines, each centred in the area: its ink leaves about as much room on either side.
    std::vector<int> lineTops;
    for (const auto& p : placed) {
        if (lineTops.empty() || int(p.mY) != lineTops.back())
            lineTops.push_back(int(p.mY));
    }
    ASSERT_GE(lineTops.size(), 4u);
    const int lineHeight = int(font.glyph(0).mH);
    for (int top : lineTops) {
        int left = 1024, right = -1;
        for (int y = top; y < top + lineHeight; ++y) {
            for (int x = 0; x < 1024; ++x) {
                const uint8_t* p = at3(x, y);
                if (p[0] != 128 || p[1] != 128 || p[2] != 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        ASSERT_GE(right, left) << top;
        const float before = float(left) - at.x;
        const float after = at.x + areaW - float(right + 1);
        EXPECT_GT(before, 0.0f) << top;
        EXPECT_GT(after, 0.0f) << top;
        // A line's measured width leaves out its last glyph, so allow one glyph of difference.
        EXPECT_NEAR(before, after, 30.0f) << top;
    }
    // The block is centred vertically in the area.
    const float blockTop = float(lineTops.front()) - at.y;
    const float blockBottom = at.y + areaH - float(lineTops.back() + lineHeight);
    EXPECT_NEAR(blockTop, blockBottom, 1.0f);
}
