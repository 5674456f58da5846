// Pixel tests on a real OpenGL context: SDL's offscreen driver gives Mesa's llvmpipe with no
// display.
#include "support/offscreen_gl_window.h"
#include "support/rgb.h"
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/graphics_device.h"
#include "render/render_system.h"
#include "textures/texture.h"
#include "core/window_info.h"

namespace {

// Draws through KX::RenderSystem into a hidden GL window and compares the colours read back from
// the back buffer or the scene target. A test calls start() first, because the helpers reach the
// device through mRenderSystem. It then sets state, opens a frame, adds quads with drawQuad() and
// closes the frame. The result is read with row() or pixel() before that frame is presented, since
// a swap leaves the back buffer's contents undefined.
class GLRenderTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The window goes last, so that whatever the render system and the textures release still
        // finds the GL context.
        mRenderSystem.reset();
        mTextures.clear();
        mGLWindow.reset();
    }

    // A hidden GL window of the client size and a render system of virtual 1024 x 768 on it.
    void start(int width, int height)
    {
        mGLWindow = std::make_unique<OffscreenGLWindow>("render test", width, height);
        mSdlWindow = mGLWindow->get();
        ASSERT_NE(mSdlWindow, nullptr) << mGLWindow->error();
        // The render system receives the address of mWindow, so the size is filled in first. Later
        // tests announce a new size by writing to this same member.
        mWindow.mWidth = uint32_t(width);
        mWindow.mHeight = uint32_t(height);
        mRenderSystem = std::make_unique<KX::RenderSystem>(&mWindow, nullptr);
        mRenderSystem->init(mSdlWindow, 1024, 768);
        ASSERT_NE(mRenderSystem->device(), nullptr);
    }

    platform::GraphicsDevice& device() { return *mRenderSystem->device(); }

    // Uploads tightly packed RGBA bytes, four per texel. The returned pointer is borrowed:
    // mTextures owns the object through a unique_ptr, so the pointer stays valid when the vector
    // grows.
    KX::Texture* texture(int width, int height, const std::vector<uint8_t>& rgba)
    {
        auto texture = std::make_unique<KX::Texture>();
        texture->mWidth = width;
        texture->mHeight = height;
        texture->mDeviceTexture = device().createTexture(width, height, platform::TextureFormat::RGBA8,
                                                         rgba.data(), rgba.size());
        EXPECT_NE(texture->mDeviceTexture, 0u);
        mTextures.push_back(std::move(texture));
        return mTextures.back().get();
    }

    // Adds one quad as a batch of four vertices, going round from the top-left corner with y
    // pointing down. The texture is stretched once over the quad, so an 8 x 8 texture on an 8 x 8
    // quad gives one texel per virtual pixel. The colour is packed as alpha, red, green, blue; a
    // null texture leaves the batch untextured.
    void drawQuad(KX::Texture* texture, float x, float y, float w, float h, uint32_t color,
                  int blend = KX::BLEND_ALPHA)
    {
        KX::RenderData data;
        // Format 0x15 holds position, diffuse colour and texture coordinates, the same components
        // setVertex() is given here.
        data.mVertexArray = std::make_unique<KX::VertexArray>(4, 0x15);
        data.mVertexArray->setVertex(0, {x, y, 0, color, 0, 0});
        data.mVertexArray->setVertex(1, {x + w, y, 0, color, 1, 0});
        data.mVertexArray->setVertex(2, {x + w, y + h, 0, color, 1, 1});
        data.mVertexArray->setVertex(3, {x, y + h, 0, color, 0, 1});
        if (texture)
            data.mTextures.push_back(texture);
        data.mBlendMode = blend;
        mRenderSystem->addBatch(&data);
    }

    // One row of the back buffer (or a render target).
    std::vector<Rgb> row(int y, int x = 0, int width = -1, platform::TextureHandle target = 0)
    {
        // A negative width means the rest of the window's row from x on. It is measured on the
        // window, so a target of another width needs an explicit width.
        if (width < 0)
            width = int(mWindow.mWidth) - x;
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(device().readPixels(target, x, y, width, 1, rgba));
        std::vector<Rgb> pixels;
        // Steps through whole RGBA groups and drops alpha, so the tests compare colour alone.
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            pixels.push_back({rgba[i], rgba[i + 1], rgba[i + 2]});
        return pixels;
    }

    Rgb pixel(int x, int y, platform::TextureHandle target = 0) { return row(y, x, 1, target)[0]; }

    std::unique_ptr<OffscreenGLWindow> mGLWindow;
    // Borrowed from mGLWindow; kept for the test that resizes the window through SDL.
    SDL_Window* mSdlWindow = nullptr;
    WindowInfo mWindow;
    std::unique_ptr<KX::RenderSystem> mRenderSystem;
    std::vector<std::unique_ptr<KX::Texture>> mTextures;
};

const Rgb BLACK{0, 0, 0};
// What a scene pixel shows when nothing was drawn on it. Black marks the bars outside the scene,
// so the two tell a bar from an empty scene.
const Rgb GREY{128, 128, 128};
const Rgb WHITE{255, 255, 255};

TEST_F(GLRenderTest, GreySceneInBlackBars)
{
    // The smaller ratio decides the scale: 1280 / 1024 = 1.25 against 720 / 768 = 0.9375. The
    // width left over is 1280 - 960 = 320, which gives 160 on each side.
    start(1280, 720);
    mRenderSystem->beginFrame();
    mRenderSystem->endFrame();
    // Fitted 960 x 720 at (160, 0).
    for (int y : {0, 360, 719}) {
        SCOPED_TRACE(y);
        const std::vector<Rgb> line = row(y);
        // The samples sit in pairs on both edges, 159 and 160, then 1119 and 1120, so a shift of a
        // single pixel fails.
        EXPECT_EQ(line[0], BLACK);
        EXPECT_EQ(line[159], BLACK);
        EXPECT_EQ(line[160], GREY);
        EXPECT_EQ(line[640], GREY);
        EXPECT_EQ(line[1119], GREY);
        EXPECT_EQ(line[1120], BLACK);
        EXPECT_EQ(line[1279], BLACK);
    }
    mRenderSystem->present();
}

// One batch per quad, more vertices than the device's vertex ring holds: the ring takes fresh
// stores mid-frame, and every draw still shows its own vertices.
TEST_F(GLRenderTest, BatchesBeyondTheVertexRingAllReachTheScene)
{
    start(1024, 768);
    KX::Texture* red = texture(1, 1, {255, 0, 0, 255});
    KX::Texture* green = texture(1, 1, {0, 255, 0, 255});
    constexpr int COLUMNS = 128;
    constexpr int ROWS = 48;
    // 128 * 48 * 4 = 24576 vertices. The assertion stops the build if MAX_VERTICES grows so far
    // that the test would no longer exceed the ring. The 8 x 16 quads also tile the 1024 x 768
    // scene exactly.
    static_assert(COLUMNS * ROWS * 4 > 4 * KX::RenderSystem::MAX_VERTICES);
    mRenderSystem->beginFrame();
    for (int r = 0; r < ROWS; ++r) {
        // Neighbours differ in colour, so a draw that picks up the vertices of the quad beside it
        // shows up as a wrong colour.
        for (int c = 0; c < COLUMNS; ++c)
            drawQuad((r + c) % 2 ? green : red, float(c * 8), float(r * 16), 8, 16, 0xFFFFFFFF);
    }
    mRenderSystem->endFrame();
    const Rgb RED{255, 0, 0};
    const Rgb GREEN{0, 255, 0};
    // Both steps are odd, so the samples alternate between red and green along a row and from row
    // to row. Each is taken in the middle of its quad, away from the edges.
    for (int r = 0; r < ROWS; r += 7) {
        const std::vector<Rgb> line = row(r * 16 + 8);
        for (int c = 0; c < COLUMNS; c += 5)
            EXPECT_EQ(line[size_t(c * 8 + 4)], (r + c) % 2 ? GREEN : RED) << c << ", " << r;
    }
}

TEST_F(GLRenderTest, BarsAboveAndBelowInASquareWindow)
{
    // The width limits the scale to 1, so the scene is 768 high with (1024 - 768) / 2 = 128 rows
    // of bar above and below. It covers rows 128 to 895.
    start(1024, 1024);
    mRenderSystem->beginFrame();
    mRenderSystem->endFrame();
    EXPECT_EQ(pixel(512, 127), BLACK);
    EXPECT_EQ(pixel(512, 128), GREY);
    EXPECT_EQ(pixel(512, 895), GREY);
    EXPECT_EQ(pixel(512, 896), BLACK);
}

TEST_F(GLRenderTest, OneTexelPatternComposesWithoutBlur)
{
    start(1024, 1024);
    // Alternating columns and rows: any half-pixel error averages neighbours into grey.
    const int size = 8;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint8_t v = ((x + y) & 1) ? 255 : 0;
            rgba.insert(rgba.end(), {v, v, v, 255});
        }
    }
    KX::Texture* checker = texture(size, size, rgba);
    mRenderSystem->beginFrame();
    drawQuad(checker, 100, 50, size, size, 0xFFFFFFFF);
    mRenderSystem->endFrame();
    // The scene lies at (0, 128) at scale 1.
    for (int y = 0; y < size; ++y) {
        // Virtual row 50 lands on window row 178, and the eight rows end at 185.
        const std::vector<Rgb> line = row(128 + 50 + y, 100, size);
        for (int x = 0; x < size; ++x)
            EXPECT_EQ(line[size_t(x)], ((x + y) & 1) ? WHITE : BLACK) << x << "," << y;
    }
    // Columns 99 and 108 lie just outside the quad's 100 to 107, so its edges must not spill over.
    EXPECT_EQ(pixel(99, 178), GREY);
    EXPECT_EQ(pixel(108, 178), GREY);
}

TEST_F(GLRenderTest, CameraOffsetMovesByWholePixels)
{
    start(1024, 768);
    // The offset is added to the drawn position: (100, 100) appears at (110, 120).
    mRenderSystem->mCameraOffset = KX::Vector2(10, 20);
    mRenderSystem->beginFrame();
    drawQuad(nullptr, 100, 100, 1, 1, 0xFFFFFFFF);
    // Submits the waiting quad while the frame is still open, so that the scene target can be read
    // before it is composed into the window.
    mRenderSystem->flush();
    // The scene target holds the virtual top row first.
    const platform::TextureHandle scene =
        mRenderSystem->deviceState()->mSceneTexture->mDeviceTexture;
    EXPECT_EQ(pixel(110, 120, scene), WHITE);
    // The four direct neighbours stay grey, which shows that the quad covers one whole pixel and
    // is not spread over two.
    EXPECT_EQ(pixel(109, 120, scene), GREY);
    EXPECT_EQ(pixel(111, 120, scene), GREY);
    EXPECT_EQ(pixel(110, 119, scene), GREY);
    EXPECT_EQ(pixel(110, 121, scene), GREY);
    mRenderSystem->endFrame();
    // Window and scene have the same size here, so the pixel keeps its place. Applying the offset
    // a second time would move it to (120, 140).
    EXPECT_EQ(pixel(110, 120), WHITE) << "the compose ignores the camera";
}

TEST_F(GLRenderTest, BlendModesAndTheAlphaTest)
{
    struct Case {
        int blend;
        uint32_t color;
        Rgb expected;
    };
    // Background channels are 128. Alpha 0x80 is 128 / 255 = 0.502, so alpha blending gives red
    // 255 * 0.502 + 128 * 0.498 = 192 and leaves 64 in the other channels. Adding gives red 128 +
    // 128 = 256, clamped to 255.
    const Case cases[] = {
        {KX::BLEND_ALPHA, 0x80FF0000, {192, 64, 64}},
        {KX::BLEND_ADD, 0x80FF0000, {255, 128, 128}},
        {KX::BLEND_COLOR, 0x80FF0000, {128, 128, 128}},
        {KX::BLEND_COLOR, 0xFF000000, {128, 128, 128}},
        // Alpha 0 fails the alpha test, so colour blending cannot darken with it.
        {KX::BLEND_COLOR, 0x00FFFFFF, {128, 128, 128}},
        {KX::BLEND_COLOR, 0x01FFFFFF, {0, 0, 0}},
    };
    start(1024, 768);
    mRenderSystem->beginFrame();
    // The quads stand side by side without overlap, so each blends with untouched grey rather than
    // with the result of the case before.
    for (size_t i = 0; i < std::size(cases); ++i)
        drawQuad(nullptr, float(10 * i), 0, 10, 10, cases[i].color, cases[i].blend);
    mRenderSystem->endFrame();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Rgb got = pixel(int(10 * i + 5), 5);
        // One step of tolerance allows for rounding to 8 bits.
        EXPECT_NEAR(got.r, cases[i].expected.r, 1) << i;
        EXPECT_NEAR(got.g, cases[i].expected.g, 1) << i;
        EXPECT_NEAR(got.b, cases[i].expected.b, 1) << i;
    }
}

TEST_F(GLRenderTest, FadeDarkensTheScene)
{
    start(1024, 768);
    // mFade is the share of brightness that stays: 0.25 takes away 0.75 * 255 = 191, which is the
    // 0xBF below.
    mRenderSystem->mFade = 0.25f;
    mRenderSystem->beginFrame();
    mRenderSystem->endFrame();
    // 0x80 * (1 - 0xBF / 255)
    EXPECT_NEAR(pixel(512, 384).r, 32, 1);
}

TEST_F(GLRenderTest, DistortionIdentityAndShift)
{
    start(1024, 768);
    // The shifted frame below needs the shader; without it the stripe would stay where it was
    // drawn.
    ASSERT_TRUE(mRenderSystem->mPixelShaderSupported);
    // A white stripe over x = [500, 510).
    auto frame = [&](uint32_t normal) {
        // Draws the stripe and returns the middle row. A normal of 0 leaves out the normal map
        // pass altogether, which gives the reference row; otherwise the pass runs after the
        // scene's quads and before endFrame() composes them.
        mRenderSystem->beginFrame();
        drawQuad(nullptr, 500, 0, 10, 768, 0xFFFFFFFF);
        if (normal) {
            mRenderSystem->beginNormalMapPass();
            drawQuad(nullptr, 0, 0, 1024, 768, normal);
            mRenderSystem->endNormalMapPass();
        }
        mRenderSystem->endFrame();
        std::vector<Rgb> line = row(384);
        mRenderSystem->present();
        return line;
    };
    const std::vector<Rgb> plain = frame(0);
    EXPECT_EQ(plain[499], GREY);
    EXPECT_EQ(plain[500], WHITE);
    EXPECT_EQ(plain[509], WHITE);
    EXPECT_EQ(plain[510], GREY);

    EXPECT_EQ(frame(0xFF7F7FFF), plain) << "0x7F7F is no displacement";

    // Red 0xFF samples (1 - 0.498039) * 0.15 * 1024 = 77.1 pixels further right.
    const std::vector<Rgb> shifted = frame(0xFFFF7FFF);
    // Sampling 77.1 pixels further right moves the stripe left, to about 422.9 to 432.9. The white
    // samples lie well inside that span and the grey ones just outside, leaving room for the
    // fraction. Green stays at 0x7F, so nothing moves vertically.
    EXPECT_EQ(shifted[505], GREY);
    EXPECT_EQ(shifted[424], WHITE);
    EXPECT_EQ(shifted[431], WHITE);
    EXPECT_EQ(shifted[421], GREY);
    EXPECT_EQ(shifted[434], GREY);

    // Without shader support the pass changes nothing.
    mRenderSystem->mPixelShaderSupported = false;
    EXPECT_EQ(frame(0xFFFF7FFF), plain);
}

TEST_F(GLRenderTest, SimulatedLossSkipsFramesThenResets)
{
    start(1024, 768);
    device().simulateDeviceLoss(1);
    // The loss comes to light in present(), which sets mDeviceLost; the next beginFrame() then
    // opens no frame.
    mRenderSystem->present();
    EXPECT_TRUE(mRenderSystem->deviceState()->mDeviceLost);

    mRenderSystem->beginFrame();
    EXPECT_FALSE(mRenderSystem->frameOpen());
    // Drawn while no frame is open, so it must leave no trace. If it reached the later frame, the
    // pixel at (500, 500) would be white.
    drawQuad(nullptr, 0, 0, 1024, 768, 0xFFFFFFFF);
    mRenderSystem->endFrame();
    mRenderSystem->present();

    // The second attempt resets the device, clears the flag and opens a frame that draws normally.
    mRenderSystem->beginFrame();
    EXPECT_TRUE(mRenderSystem->frameOpen());
    EXPECT_FALSE(mRenderSystem->deviceState()->mDeviceLost);
    drawQuad(nullptr, 0, 0, 10, 10, 0xFFFFFFFF);
    mRenderSystem->endFrame();
    EXPECT_EQ(pixel(5, 5), WHITE);
    EXPECT_EQ(pixel(500, 500), GREY);
}

TEST_F(GLRenderTest, ResetOnANewWindowSize)
{
    // The offscreen surface keeps its first size, so the window starts at the larger one.
    start(1280, 720);
    mWindow.mWidth = 1024;
    mWindow.mHeight = 768;
    // Runs one complete frame at the smaller size, so that the second reset starts from a device
    // already set up for other dimensions.
    mRenderSystem->resetDevice();
    mRenderSystem->beginFrame();
    mRenderSystem->endFrame();
    mRenderSystem->present();

    mWindow.mWidth = 1280;
    mWindow.mHeight = 720;
    mRenderSystem->resetDevice();
    EXPECT_EQ(device().backBufferWidth(), 1280);
    mRenderSystem->beginFrame();
    mRenderSystem->endFrame();
    // The bars must be worked out again: the 1024 x 768 layout has none, and keeping it would
    // leave column 159 inside the scene.
    EXPECT_EQ(pixel(159, 700), BLACK);
    EXPECT_EQ(pixel(160, 700), GREY);
    EXPECT_EQ(pixel(1119, 10), GREY);
    EXPECT_EQ(pixel(1120, 10), BLACK);
}

TEST_F(GLRenderTest, NewDrawableSizeTakesTheResetPath)
{
    start(1024, 768);
    mRenderSystem->beginFrame();
    mRenderSystem->endFrame();
    mRenderSystem->present();
    EXPECT_FALSE(mRenderSystem->deviceState()->mDeviceLost);

    // Changes the real drawable, while mWindow is plain data that the test updates itself.
    SDL_SetWindowSize(mSdlWindow, 800, 600);
    mWindow.mWidth = 800;
    mWindow.mHeight = 600;
    mRenderSystem->beginFrame();
    mRenderSystem->endFrame();
    // This frame began on a device still set up for 1024 x 768. present() reports the mismatch as
    // a lost device.
    mRenderSystem->present();
    EXPECT_TRUE(mRenderSystem->deviceState()->mDeviceLost);

    mRenderSystem->beginFrame();
    // No frame is skipped here, unlike after the simulated loss: the reset succeeds at once and
    // takes the new width.
    EXPECT_TRUE(mRenderSystem->frameOpen());
    EXPECT_EQ(device().backBufferWidth(), 800);
    mRenderSystem->endFrame();
    mRenderSystem->present();
    EXPECT_FALSE(mRenderSystem->deviceState()->mDeviceLost);
}

TEST_F(GLRenderTest, CompressedAndUpdatedTextures)
{
    start(1024, 768);
    ASSERT_TRUE(device().compressedTexturesSupported());
    // One DXT1 block: colour 0 pure red (565), every texel index 0.
    const uint8_t dxt1[8] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    // Held by the test rather than by mTextures, so its device texture is deleted by hand once the
    // pixels have been read.
    auto red = std::make_unique<KX::Texture>();
    red->mDeviceTexture =
        device().createTexture(4, 4, platform::TextureFormat::DXT1, dxt1, sizeof(dxt1));
    ASSERT_NE(red->mDeviceTexture, 0u);
    // A short DXT5 image is padded, not over-read: an 8 x 8 image needs 64 bytes.
    const std::vector<uint8_t> shortData(20, 0);
    const platform::TextureHandle padded = device().createTexture(
        8, 8, platform::TextureFormat::DXT5, shortData.data(), shortData.size());
    EXPECT_NE(padded, 0u);
    device().deleteTexture(padded);

    std::vector<uint8_t> green = {0, 255, 0, 255};
    KX::Texture* updated = texture(1, 1, green);
    const std::vector<uint8_t> blue = {0, 0, 255, 255};
    // Replaces the texels behind the same handle. The quad drawn with it must come out blue; green
    // would mean the old contents were kept.
    EXPECT_TRUE(device().updateTexture(updated->mDeviceTexture, 1, 1,
                                       platform::TextureFormat::RGBA8, blue.data(), blue.size()));

    mRenderSystem->beginFrame();
    drawQuad(red.get(), 0, 0, 10, 10, 0xFFFFFFFF);
    drawQuad(updated, 20, 0, 10, 10, 0xFFFFFFFF);
    mRenderSystem->endFrame();
    EXPECT_EQ(pixel(5, 5), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(25, 5), (Rgb{0, 0, 255}));
    device().deleteTexture(red->mDeviceTexture);
}

} // namespace
