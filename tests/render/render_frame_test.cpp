/*
 * Drives whole frames through the render system and checks what ends up in which target.
 * beginFrame opens the scene target, an optional normal map pass fills a second one, and endFrame
 * composes the scene into the window, whose target handle is 0, between the border and cursor
 * callbacks. Other tests cover the ways out of that path: a lost device, a window of zero size,
 * device resets and a system without a device. Settings such as the fade or the camera are changed
 * after start, because start builds a new system.
 */
#include "render_fixture.h"

using platform::DestBlend;
using platform::RecordingDevice;

namespace {

using FrameTest = RecordingRenderTest;

// Counts the calls a texture manager would get.
struct CountingProvider : KX::RenderTextureProvider {
    explicit CountingProvider(KX::RenderSystem& renderSystem) : renderSystem(renderSystem) {}

    // The provider allocates the texture and its target, so both must come back through
    // destroyTexture.
    KX::Texture* createRenderTexture() override
    {
        auto* texture = new KX::Texture();
        texture->mDeviceTexture = renderSystem.device()->createRenderTarget(1024, 768);
        ++created;
        return texture;
    }
    // A null texture is accepted and not counted, which keeps the created and destroyed totals
    // comparable.
    void destroyTexture(KX::Texture* texture) override
    {
        if (!texture)
            return;
        // The records showing the targets must be gone before the targets.
        const KX::RenderDeviceState& state = *renderSystem.deviceState();
        // A sprite that still exists here would be a record showing a target about to be freed.
        if (state.mSceneSprite || state.mNormalMapSprite)
            ++destroyedWhileShown;
        // The handle is read from the texture, so the device side goes first.
        renderSystem.device()->deleteTexture(texture->mDeviceTexture);
        delete texture;
        ++destroyed;
    }
    void uploadPending() override { ++uploads; }

    KX::RenderSystem& renderSystem;
    int created = 0;
    int destroyed = 0;
    int destroyedWhileShown = 0;
    int uploads = 0;
};

TEST_F(FrameTest, FrameDrawsIntoTheGreySceneAndComposesIntoBlack)
{
    mRenderSystem->beginFrame();
    mRenderSystem->endFrame();
    // The order matters: the scene is cleared as the frame opens, the window when it is composed.
    ASSERT_EQ(mDevice->mClears.size(), 2u);
    EXPECT_EQ(mDevice->mClears[0].target, sceneTarget());
    EXPECT_EQ(mDevice->mClears[0].color, 0xFF808080u);
    EXPECT_EQ(mDevice->mClears[1].target, 0u);
    EXPECT_EQ(mDevice->mClears[1].color, 0xFF000000u);

    // The scene texture drawn whole over the window, white, with alpha blending.
    ASSERT_EQ(mDevice->mDraws.size(), 1u);
    const auto& compose = mDevice->mDraws[0];
    EXPECT_EQ(compose.target, 0u);
    EXPECT_EQ(compose.texture0, sceneTarget());
    EXPECT_FALSE(compose.distortion);
    const KX::Vertex topLeft = vertexOf(compose, 0);
    const KX::Vertex bottomRight = vertexOf(compose, 2);
    EXPECT_EQ(topLeft.color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(topLeft.u, 0.0f);
    EXPECT_FLOAT_EQ(topLeft.v, 0.0f);
    EXPECT_FLOAT_EQ(bottomRight.u, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.v, 1.0f);
}

TEST_F(FrameTest, FadeQuad)
{
    // The fade quad's alpha is the missing part of the fade: 0.25 leaves 0.75 * 255 = 191.25, cut
    // to 0xBF, and 0 gives the full 0xFF. At 1 there is nothing to darken and no quad is drawn.
    struct Case {
        float fade;
        bool drawn;
        uint32_t color;
    };
    const Case cases[] = {
        {1.0f, false, 0},
        {0.25f, true, 0xBF000000},
        {0.0f, true, 0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fade);
        start(1024, 768, true);
        mRenderSystem->mFade = c.fade;
        mRenderSystem->beginFrame();
        mRenderSystem->endFrame();
        const auto draws = drawsInto(sceneTarget());
        ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u);
        if (!c.drawn)
            continue;
        EXPECT_EQ(draws[0].texture0, 0u);
        EXPECT_EQ(draws[0].blend, DestBlend::INV_SRC_ALPHA);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(vertexOf(draws[0], i).color, c.color);
        // The quad must cover the whole virtual screen, since it is drawn into the scene and not
        // into the window.
        EXPECT_FLOAT_EQ(vertexOf(draws[0], 2).x, 1024.0f);
        EXPECT_FLOAT_EQ(vertexOf(draws[0], 2).y, 768.0f);
    }
}

TEST_F(FrameTest, LetterboxComposition)
{
    // The scale is the smaller of the two window to virtual ratios, and the rest is shared between
    // both sides. For 1280 x 720 that is min(1.25, 0.9375) = 0.9375, so the picture is 960 x 720
    // with (1280 - 960) / 2 = 160 left and right. For 1024 x 1024 the width decides, and (1024 -
    // 768) / 2 = 128 is left above and below.
    struct Case {
        uint32_t width, height;
        float fittedWidth, fittedHeight, offsetX, offsetY, scale;
    };
    const Case cases[] = {
        {1280, 720, 960, 720, 160, 0, 0.9375f},
        {1024, 1024, 1024, 768, 0, 128, 1.0f},
        {1024, 768, 1024, 768, 0, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        start(c.width, c.height, true);
        // The cursor callback is called when this is set, and the scale it receives is checked
        // below.
        mWindow.mHideCursor = 1;
        mRenderSystem->mCameraOffset = KX::Vector2(30, 40); // the compose ignores the camera
        mRenderSystem->beginFrame();
        mRenderSystem->endFrame();

        ASSERT_EQ(mCallbacks.borders.size(), 1u);
        EXPECT_EQ(mCallbacks.borders[0].size, KX::Vector2(c.fittedWidth, c.fittedHeight));
        EXPECT_EQ(mCallbacks.borders[0].offset, KX::Vector2(c.offsetX, c.offsetY));
        ASSERT_EQ(mCallbacks.cursors.size(), 1u);
        EXPECT_FLOAT_EQ(mCallbacks.cursors[0], c.scale);

        const auto draws = drawsInto(0);
        ASSERT_EQ(draws.size(), 1u);
        // The compose works in window pixels, so its projection must be built from the window size
        // and not from 1024 x 768.
        EXPECT_EQ(draws[0].projection.m[0][0],
                  KX::RenderSystem::buildProjection(int(c.width), int(c.height), {}, {1, 1}, 0)
                      .m[0][0]);
        EXPECT_FLOAT_EQ(vertexOf(draws[0], 0).x, c.offsetX);
        EXPECT_FLOAT_EQ(vertexOf(draws[0], 0).y, c.offsetY);
        EXPECT_FLOAT_EQ(vertexOf(draws[0], 2).x, c.offsetX + c.fittedWidth);
        EXPECT_FLOAT_EQ(vertexOf(draws[0], 2).y, c.offsetY + c.fittedHeight);
        // The camera comes back for the next frame.
        EXPECT_EQ(mRenderSystem->mCameraOffset, KX::Vector2(30, 40));
        // Restoring the camera field is not enough: the last projection sent to the device must
        // again be the virtual one with the camera offset in it.
        EXPECT_EQ(mDevice->mProjections.back().m[3][0],
                  KX::RenderSystem::buildProjection(1024, 768, {30, 40}, {1, 1}, 0).m[3][0]);
    }
}

TEST_F(FrameTest, BordersComeBeforeTheSceneAndCursorOnlyWhenHidden)
{
    for (int hide : {0, 1}) {
        SCOPED_TRACE(hide);
        start(1280, 720, true);
        mWindow.mHideCursor = hide;
        mRenderSystem->beginFrame();
        mRenderSystem->endFrame();
        ASSERT_EQ(mCallbacks.borders.size(), 1u);
        // The scene is empty here, so no draws before the callback means the compose has not
        // happened yet.
        EXPECT_EQ(mCallbacks.borders[0].drawsBefore, 0u);
        EXPECT_EQ(mCallbacks.cursors.size(), size_t(hide));
        mCallbacks.borders.clear();
        mCallbacks.cursors.clear();
    }
}

TEST_F(FrameTest, DistortionOnlyWithShaderAndNormalPass)
{
    // Distortion needs all three at once: a device with the shader, the switch left on, and a
    // normal map pass in this frame. Each of the other cases takes away one of them.
    struct Case {
        bool deviceShader;
        bool gameAllows;
        bool pass;
        bool distorted;
    };
    const Case cases[] = {
        {true, true, true, true},
        {true, true, false, false},
        {false, true, true, false},
        {true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.deviceShader << c.gameAllows << c.pass);
        start(1024, 768, c.deviceShader);
        EXPECT_EQ(mRenderSystem->mPixelShaderSupported, c.deviceShader);
        // init sets the flag from the device, so it can be switched off only after start.
        if (!c.gameAllows)
            mRenderSystem->mPixelShaderSupported = false;
        mRenderSystem->beginFrame();
        if (c.pass) {
            mRenderSystem->beginNormalMapPass();
            mRenderSystem->addBatch(quad(nullptr, KX::BLEND_ALPHA, 0, 0, 10, 10, 0xFFFF7F7F).get());
            mRenderSystem->endNormalMapPass();
        }
        // Added after the pass has ended, so it also checks that drawing has gone back to the
        // scene target.
        mRenderSystem->addBatch(quad(texture()).get());
        mRenderSystem->endFrame();

        if (c.pass) {
            // The normal map is filled whenever the pass runs, even in the two cases where the
            // compose cannot use it. Its clear comes second, between those of the scene and the
            // window.
            EXPECT_EQ(drawsInto(normalMapTarget()).size(), 1u);
            EXPECT_EQ(mDevice->mClears[1].target, normalMapTarget());
            EXPECT_EQ(mDevice->mClears[1].color, 0x007F7FFFu);
        }
        EXPECT_EQ(drawsInto(sceneTarget()).size(), 1u);
        const auto composed = drawsInto(0);
        ASSERT_EQ(composed.size(), 1u);
        EXPECT_EQ(composed[0].distortion, c.distorted);
        // Without distortion the second texture must be left unbound.
        EXPECT_EQ(composed[0].texture1, c.distorted ? normalMapTarget() : 0u);
    }
}

// The bars' last batch is still open when the scene is composed: it must go out before the
// distortion program is switched on.
TEST_F(FrameTest, BordersAreDrawnWithoutTheDistortion)
{
    // Wider than the virtual screen at the same height, so the scale is 1 and (1280 - 1024) / 2 =
    // 128 pixels remain on each side for the bars.
    start(1280, 768, true);
    KX::Texture* barTexture = texture();
    const auto bar = quad(barTexture, KX::BLEND_ALPHA, 0, 0, 100, 768);
    mCallbacks.border = bar.get();
    mRenderSystem->beginFrame();
    // The pass makes the compose use the distortion. Without it the bar would pass the checks
    // whatever the order.
    mRenderSystem->beginNormalMapPass();
    mRenderSystem->addBatch(quad(nullptr).get());
    mRenderSystem->endNormalMapPass();
    mRenderSystem->endFrame();
    // The callbacks live in the fixture and would otherwise keep a pointer to the local record.
    mCallbacks.border = nullptr;

    const auto composed = drawsInto(0);
    // The bar must be a draw of its own ahead of the scene, with neither the program nor the
    // normal map on it.
    ASSERT_EQ(composed.size(), 2u);
    EXPECT_EQ(composed[0].texture0, barTexture->mDeviceTexture);
    EXPECT_FALSE(composed[0].distortion);
    EXPECT_EQ(composed[0].texture1, 0u);
    EXPECT_EQ(composed[1].texture0, sceneTarget());
    EXPECT_TRUE(composed[1].distortion);
}

TEST_F(FrameTest, LostDeviceSkipsFramesThenResets)
{
    CountingProvider provider(*mRenderSystem);
    KX::Texture* texture = this->texture();
    // The device stays lost for the next two frames, and the third beginFrame can reset it.
    mDevice->simulateDeviceLoss(2);
    mRenderSystem->present();
    mDevice->clearLog();
    const int resets = mDevice->mResets;

    // A skipped frame still gets the full set of calls from its caller, so each of them has to do
    // nothing while no frame is open.
    for (int frame = 0; frame < 2; ++frame) {
        mRenderSystem->beginFrame();
        EXPECT_FALSE(mRenderSystem->frameOpen());
        mRenderSystem->beginNormalMapPass();
        mRenderSystem->addBatch(quad(texture).get());
        mRenderSystem->endNormalMapPass();
        mRenderSystem->flush();
        // Attached around endFrame alone to count uploads. The reset further down then runs
        // without a provider, so this one never has to make or free render targets.
        mRenderSystem->setTextureProvider(&provider);
        mRenderSystem->endFrame();
        mRenderSystem->setTextureProvider(nullptr);
        mRenderSystem->present();
    }
    EXPECT_TRUE(mDevice->mDraws.empty());
    EXPECT_TRUE(mDevice->mClears.empty());
    // A vertex buffer locked in a skipped frame would have no draw to unlock it.
    EXPECT_FALSE(mDevice->mVerticesLocked);
    EXPECT_EQ(provider.uploads, 2) << "queued textures are still made";
    EXPECT_EQ(mDevice->mResets, resets);

    // The same call resets the device and opens the frame, so no further frame is lost.
    mRenderSystem->beginFrame();
    EXPECT_EQ(mDevice->mResets, resets + 1);
    EXPECT_TRUE(mRenderSystem->frameOpen());
    mRenderSystem->addBatch(quad(texture).get());
    mRenderSystem->endFrame();
    EXPECT_EQ(drawsInto(sceneTarget()).size(), 1u);
    EXPECT_EQ(drawsInto(0).size(), 1u);
}

TEST_F(FrameTest, ZeroSizedClientSkipsTheCompose)
{
    CountingProvider provider(*mRenderSystem);
    mRenderSystem->setTextureProvider(&provider);
    mWindow.mWidth = 0;
    mWindow.mHeight = 0;
    mWindow.mHideCursor = 1;
    // Gives the scene a draw of its own, which shows that the frame ran and that the compose alone
    // was skipped.
    mRenderSystem->mFade = 0.5f;
    mRenderSystem->beginFrame();
    mRenderSystem->endFrame();
    EXPECT_EQ(drawsInto(sceneTarget()).size(), 1u) << "the fade still reaches the scene";
    EXPECT_TRUE(drawsInto(0).empty());
    EXPECT_TRUE(mCallbacks.borders.empty());
    EXPECT_TRUE(mCallbacks.cursors.empty());
    // Uploads do not depend on the window having a size.
    EXPECT_EQ(provider.uploads, 1);
    // The provider is a local and is destroyed before the fixture's system.
    mRenderSystem->setTextureProvider(nullptr);
}

TEST_F(FrameTest, ResetFreesTheShowingRecordsBeforeTheirTargets)
{
    CountingProvider provider(*mRenderSystem);
    mRenderSystem->setTextureProvider(&provider);
    mRenderSystem->resetDevice(); // frees the system's own targets through the provider
    mRenderSystem->resetDevice();
    // Each reset frees two targets and makes two. The first frees the pair made by init, the
    // second the pair made by the first, so after both the newest pair is still alive.
    EXPECT_EQ(provider.created, 4);
    EXPECT_EQ(provider.destroyed, 4);
    EXPECT_EQ(provider.destroyedWhileShown, 0);
    // Frames after a reset use the new targets.
    mRenderSystem->beginFrame();
    mRenderSystem->endFrame();
    EXPECT_EQ(mDevice->mClears.back().target, 0u);
    EXPECT_EQ(mDevice->mDraws.back().texture0, sceneTarget());
    // The target being shown must still exist on the device, not just have a handle.
    EXPECT_EQ(mDevice->mTextures.count(sceneTarget()), 1u);
    // The provider frees the last ones, as a texture manager would at shut-down.
    mRenderSystem->resetDevice();
    // Checked before the two direct calls below, which bypass the order that a reset keeps.
    EXPECT_EQ(provider.destroyedWhileShown, 0);
    provider.destroyTexture(mRenderSystem->deviceState()->mSceneTexture);
    provider.destroyTexture(mRenderSystem->deviceState()->mNormalMapTexture);
    // Destroyed here while the local provider is still alive, because the system still points to
    // it.
    mRenderSystem.reset();
}

TEST_F(FrameTest, ResetTakesTheWindowSize)
{
    mWindow.mWidth = 800;
    mWindow.mHeight = 600;
    // The system keeps a pointer to the window, so a reset sees the size it has now and not the
    // one from start.
    mRenderSystem->resetDevice();
    EXPECT_EQ(mDevice->backBufferWidth(), 800);
    EXPECT_EQ(mDevice->backBufferHeight(), 600);
    EXPECT_EQ(mRenderSystem->deviceState()->mBackBufferWidth, 800);
}

TEST(RenderSystemDeathTest, NoDeviceIsFatal)
{
    WindowInfo window;
    // The statement runs in a child process, so the exit does not end the test program. The text
    // is matched against what the child writes to stderr.
    EXPECT_EXIT(
        {
            KX::RenderSystem renderSystem(&window, nullptr);
            renderSystem.init(std::unique_ptr<platform::GraphicsDevice>(), 1024, 768);
        },
        testing::ExitedWithCode(255), "Failed to initialize Direct3D8");
}

// Loader threads decode without touching the device: its texture limit is noted beforehand.
TEST(RenderSystemTest, TheDevicesTextureLimitBoundsDecodedPictures)
{
    WindowInfo window;
    auto device = std::make_unique<platform::RecordingDevice>();
    // Must be set before init, which reads the limit from the device.
    device->mMaxTextureSize = 2048;
    {
        KX::RenderSystem renderSystem(&window, nullptr);
        renderSystem.init(std::move(device), 1024, 768);
        EXPECT_EQ(KX::maxImageSide(), 2048);
    }
    // The limit is global and outlives the system, so it is put back for the tests that follow.
    KX::setMaxImageSide(KX::DEFAULT_MAX_IMAGE_SIDE);
}

TEST(RenderSystemTest, PublishesItselfAndStartsNeutral)
{
    WindowInfo window;
    // The constructor alone publishes the instance. init is never called here, so the system has
    // no device.
    KX::RenderSystem renderSystem(&window, nullptr);
    EXPECT_EQ(KX::RenderSystem::instance, &renderSystem);
    EXPECT_EQ(renderSystem.mCameraScale, KX::Vector2(1, 1));
    EXPECT_EQ(renderSystem.mFade, 1.0f);
    // Nothing happens without a device.
    renderSystem.beginFrame();
    // The frame stays closed, and endFrame and present must then cope with having neither a frame
    // nor a device.
    EXPECT_FALSE(renderSystem.frameOpen());
    renderSystem.endFrame();
    renderSystem.present();
}

} // namespace
