/*
 * Follows a picture from its file bytes to the texture held by the driver. A test lists a file in
 * TestMedia, asks the TextureManager for the texture and calls uploadPending, then compares the
 * pixels read back through GL with the expected ones. The test class sets up the window, the
 * manager and the render system for each test and takes them down in an order that keeps the GL
 * context alive longest.
 */
#include <memory>
// Uploads on a real OpenGL context (SDL's offscreen driver: Mesa llvmpipe through EGL), read
// back from the driver's copy of each texture.
#include "support/offscreen_gl_window.h"
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <png.h>

#include "image_fixtures.h"
#include "render/render_system.h"
#include "test_media.h"
#include "textures/texture_manager.h"
#include "core/window_info.h"

using fixtures::Bytes;

namespace {

constexpr unsigned GL_TEXTURE_2D_ENUM = 0x0DE1;
constexpr unsigned GL_RGBA_ENUM = 0x1908;
constexpr unsigned GL_UNSIGNED_BYTE_ENUM = 0x1401;
constexpr unsigned GL_TEXTURE_BINDING_2D_ENUM = 0x8069;

using BindTexture = void (*)(unsigned, unsigned);
using GetTexImage = void (*)(unsigned, int, unsigned, unsigned, void*);
using GetIntegerv = void (*)(unsigned, int*);

class TextureGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mGLWindow = std::make_unique<OffscreenGLWindow>("texture test", 64, 64);
        mSdlWindow = mGLWindow->get();
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs; it
        // can cope, as resetting an empty pointer does nothing.
        ASSERT_NE(mSdlWindow, nullptr) << mGLWindow->error();
        mWindow.mWidth = 64;
        mWindow.mHeight = 64;
        mManager = std::make_unique<KX::TextureManager>();
        mRenderSystem = std::make_unique<KX::RenderSystem>(&mWindow, nullptr);
        mRenderSystem->setTextureProvider(mManager.get());
        mRenderSystem->init(mSdlWindow, 1024, 768);
        ASSERT_NE(mRenderSystem->device(), nullptr);
    }

    void TearDown() override
    {
        // The window owns the GL context, so it goes last: anything the manager and render system
        // release in GL still finds a context.
        mManager.reset();
        mRenderSystem.reset();
        mGLWindow.reset();
    }

    // Level 0 of the texture as four bytes a pixel, as the driver holds it.
    Bytes readBack(const KX::Texture& texture)
    {
        auto bind = reinterpret_cast<BindTexture>(SDL_GL_GetProcAddress("glBindTexture"));
        auto get = reinterpret_cast<GetTexImage>(SDL_GL_GetProcAddress("glGetTexImage"));
        auto getInteger = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
        // An empty result can't equal the expected pixels, so a missing GL function fails the test
        // instead of crashing it.
        if (!bind || !get || !getInteger)
            return {};
        // The renderer's own binding is put back afterwards, so that reading a texture doesn't
        // disturb later drawing or uploads.
        int previous = 0;
        getInteger(GL_TEXTURE_BINDING_2D_ENUM, &previous);
        // The filler 0xAB shows up in the comparison if the driver writes nothing. Rows are
        // multiples of four bytes, so GL's default row alignment adds no padding.
        Bytes pixels(size_t(texture.mWidth) * texture.mHeight * 4, 0xAB);
        bind(GL_TEXTURE_2D_ENUM, texture.mDeviceTexture);
        get(GL_TEXTURE_2D_ENUM, 0, GL_RGBA_ENUM, GL_UNSIGNED_BYTE_ENUM, pixels.data());
        bind(GL_TEXTURE_2D_ENUM, unsigned(previous));
        return pixels;
    }

    // Declared first, so it exists before SetUp runs and is destroyed after the other members.
    TestMedia mMedia;
    std::unique_ptr<OffscreenGLWindow> mGLWindow;
    SDL_Window* mSdlWindow = nullptr;
    WindowInfo mWindow;
    std::unique_ptr<KX::TextureManager> mManager;
    std::unique_ptr<KX::RenderSystem> mRenderSystem;
};

} // namespace

TEST_F(TextureGLTest, RgbaPictureReadsBackAsDecoded)
{
    // A grey+alpha PNG: the texture holds the widened RGBA pixels, rows top to bottom.
    fixtures::PngSpec desc;
    desc.width = 3;
    desc.height = 2;
    desc.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    // Pairs of grey and alpha for six pixels, at the default depth of 8 bits. The alphas differ,
    // so a lost or swapped one shows.
    desc.samples = {10, 255, 20, 128, 30, 0, 40, 1, 50, 2, 60, 3};
    mMedia.add("pic", "default", fixtures::writePng(desc));
    KX::Texture* texture = mManager->getTexture("pic", "default");
    // The upload is a separate step after getTexture, and mUploaded tells whether it took place.
    mManager->uploadPending();
    ASSERT_TRUE(texture->mUploaded);
    EXPECT_EQ(readBack(*texture), (Bytes{10, 10, 10, 255, 20, 20, 20, 128, 30, 30, 30, 0,
                                         40, 40, 40, 1, 50, 50, 50, 2, 60, 60, 60, 3}));
}

TEST_F(TextureGLTest, Dxt1BlocksAreDecodedByTheDriver)
{
    // Without driver support for compressed textures the pixels below would say nothing about the
    // block upload.
    ASSERT_TRUE(mRenderSystem->device()->compressedTexturesSupported());
    // One 4 x 4 block: red and blue end points (four-colour mode), each row one palette index.
    const Bytes block = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
    mMedia.add("blocks", "default", fixtures::makeDds(4, 4, 4, "DXT1", block));
    KX::Texture* texture = mManager->getTexture("blocks", "default");
    mManager->uploadPending();
    ASSERT_TRUE(texture->mUploaded);
    const Bytes pixels = readBack(*texture);
    ASSERT_EQ(pixels.size(), 4u * 4 * 4);
    // The end points are little-endian 5-6-5 colours: 0xF800 is red and 0x001F is blue. The index
    // bytes 0x00, 0x55, 0xAA and 0xFF give the rows indices 0, 1, 2 and 3. Index 2 is two thirds
    // red and one third blue, so 170, 0, 85, and index 3 is the reverse.
    const int expected[4][3] = {{255, 0, 0}, {0, 0, 255}, {170, 0, 85}, {85, 0, 170}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const uint8_t* p = pixels.data() + (y * 4 + x) * 4;
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // Decoders may round the mixed colours differently, hence the tolerance of 2.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p[c], expected[y][c], 2);
            // The first end point is the larger number, which selects four-colour mode, where no
            // index is transparent.
            EXPECT_EQ(p[3], 255);
        }
    }
}
