// Sprites drawn on a real OpenGL context: SDL's offscreen driver gives Mesa's llvmpipe with no
// display.
#include "support/offscreen_gl_window.h"
#include "support/rgb.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <memory>
#include <vector>

#include "textures/image_fixtures.h"
#include "render/render_system.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "textures/test_media.h"
#include "textures/texture.h"
#include "textures/texture_manager.h"
#include "core/window_info.h"

namespace {

const Rgb GREY{128, 128, 128};
const Rgb RED{255, 0, 0};
const Rgb GREEN{0, 255, 0};
const Rgb BLUE{0, 0, 255};
const Rgb YELLOW{255, 255, 0};

// A square picture of four solid quadrants: top-left, top-right, bottom-left, bottom-right.
fixtures::Bytes quadrantPng(int size, const Rgb (&colors)[4])
{
    fixtures::PngSpec desc;
    desc.width = size;
    desc.height = size;
    desc.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Rgb& c = colors[(y < size / 2 ? 0 : 2) + (x < size / 2 ? 0 : 1)];
            desc.samples.insert(desc.samples.end(),
                                {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(255)});
        }
    }
    return fixtures::writePng(desc);
}

class SpriteGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mGLWindow = std::make_unique<OffscreenGLWindow>("sprite test", 1024, 768);
        mSdlWindow = mGLWindow->get();
        ASSERT_NE(mSdlWindow, nullptr) << mGLWindow->error();
        mWindow.mWidth = 1024;
        mWindow.mHeight = 768;
        mSprites = std::make_unique<KX::SpriteManager>();
        mTextures = std::make_unique<KX::TextureManager>();
        mRenderSystem = std::make_unique<KX::RenderSystem>(&mWindow, nullptr);
        mRenderSystem->setTextureProvider(mTextures.get());
        mRenderSystem->init(mSdlWindow, 1024, 768);
        ASSERT_NE(mRenderSystem->device(), nullptr);
    }

    void TearDown() override
    {
        mSprites.reset();
        mTextures.reset();
        mRenderSystem.reset();
        mGLWindow.reset();
    }

    KX::Sprite* spriteFrom(const std::string& body)
    {
        const std::string name = "sprite" + std::to_string(mScripts++) + "_lua";
        const std::string text = "s = " + body + "\n";
        mMedia.add(name, "default", fixtures::Bytes(text.begin(), text.end()));
        return mSprites->createSprite(name, "s", "default");
    }

    // A pixel of the scene target, whose first row is the virtual screen's top row.
    Rgb scenePixel(int x, int y)
    {
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(mRenderSystem->device()->readPixels(
            mRenderSystem->deviceState()->mSceneTexture->mDeviceTexture, x, y, 1, 1, rgba));
        if (rgba.size() < 4)
            return {-1, -1, -1};
        return {rgba[0], rgba[1], rgba[2]};
    }

    TestMedia mMedia;
    std::unique_ptr<OffscreenGLWindow> mGLWindow;
    SDL_Window* mSdlWindow = nullptr;
    WindowInfo mWindow;
    std::unique_ptr<KX::SpriteManager> mSprites;
    std::unique_ptr<KX::TextureManager> mTextures;
    std::unique_ptr<KX::RenderSystem> mRenderSystem;
    int mScripts = 0;
};

TEST_F(SpriteGLTest, RotatedClippedSpriteAndBentMesh)
{
    mMedia.add("halves_png", "default", quadrantPng(64, {RED, GREEN, RED, GREEN}));
    mMedia.add("quads_png", "default", quadrantPng(64, {RED, GREEN, BLUE, YELLOW}));

    // Turned half way round about its middle, and clipped at x = 150: what stays is the
    // picture's right (green) half, between x = 100 and 150.
    KX::Sprite* turned =
        spriteFrom("{ Image0 = 'halves_png', Size = {100, 100}, Pos = {100, 100}, Angle = 180 }");
    turned->mClipEnabled = true;
    turned->mClipRect = KX::Rect(0, 0, 150, 768);

    // A 2 x 2 mesh whose middle vertex is pulled 50 pixels to the right.
    KX::Sprite* mesh = spriteFrom(R"({ Image0 = 'quads_png', Size = {200, 200}, Pos = {400, 200},
        Mesh = { sizeX = 2, sizeY = 2, Vertecies = {
            { x = 1, y = 1, Pos = {150, 100}, Color = {255, 255, 255, 255} } } } })");

    mTextures->uploadPending();
    mRenderSystem->beginFrame();
    turned->draw();
    mesh->draw();
    mRenderSystem->endFrame();

    struct Probe {
        int x, y;
        Rgb color;
    };
    const Probe probes[] = {
        {105, 150, GREEN}, {145, 150, GREEN}, {125, 105, GREEN}, {125, 195, GREEN},
        {155, 150, GREY},  {175, 150, GREY},  {95, 150, GREY},   {125, 95, GREY},
        {125, 205, GREY},
        // Mesh cells: the top-left one now reaches past x = 500 at mid-height.
        {450, 250, RED},   {515, 250, RED},   {535, 250, GREEN}, {575, 250, GREEN},
        {450, 350, BLUE},  {575, 350, YELLOW}, {395, 250, GREY}, {605, 350, GREY},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(scenePixel(p.x, p.y), p.color);
    }
    mRenderSystem->present();
}

} // namespace
