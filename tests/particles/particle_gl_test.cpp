// A particle tail drawn on a real OpenGL context (SDL's offscreen driver, Mesa's llvmpipe).
#include "support/offscreen_gl_window.h"
#include "support/rgb.h"
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "archives/object_factory.h"
#include "core/window_info.h"
#include "particles/particle_affectors.h"
#include "particles/particle_emitters.h"
#include "particles/particle_pool.h"
#include "particles/particle_system.h"
#include "render/render_system.h"
#include "render/sprite_manager.h"
#include "sprites/sprite_fixture.h"
#include "textures/test_media.h"
#include "textures/texture_manager.h"

namespace {

const Rgb GREY{128, 128, 128};
const Rgb RED{255, 0, 0};

class ParticleGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mGLWindow = std::make_unique<OffscreenGLWindow>("particle test", 1024, 768);
        ASSERT_NE(mGLWindow->get(), nullptr) << mGLWindow->error();
        mWindow.mWidth = 1024;
        mWindow.mHeight = 768;
        mSprites = std::make_unique<KX::SpriteManager>();
        mTextures = std::make_unique<KX::TextureManager>();
        mRenderSystem = std::make_unique<KX::RenderSystem>(&mWindow, nullptr);
        mRenderSystem->setTextureProvider(mTextures.get());
        mRenderSystem->init(mGLWindow->get(), 1024, 768);
        ASSERT_NE(mRenderSystem->device(), nullptr);
        KX::ParticleSystem::registerParticleClasses(mFactory);
    }

    void TearDown() override
    {
        mSprites.reset();
        mTextures.reset();
        mRenderSystem.reset();
        mGLWindow.reset();
    }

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
    WindowInfo mWindow;
    std::unique_ptr<KX::SpriteManager> mSprites;
    std::unique_ptr<KX::TextureManager> mTextures;
    std::unique_ptr<KX::RenderSystem> mRenderSystem;
    KX::ParticlePool mPool;
    KX::ObjectFactory mFactory;
};

} // namespace

TEST_F(ParticleGLTest, ATailRibbonLiesAlongThePathOfItsParticle)
{
    mMedia.add("strip_png", "default", solidPng(16, 8, 0xFF0000FF, 0xFF0000FF));
    const std::string sprite = "strip = { Image0 = 'strip_png', Size = {16, 8} }\n";
    mMedia.add("strip_lua", "default", fixtures::Bytes(sprite.begin(), sprite.end()));

    // One particle from (100, 300), moving right at 300 per second, trailing a ribbon 16 wide.
    KX::ParticlePointEmitter emitter;
    emitter.mPosition = KX::Vector2(100, 300);
    emitter.mSpriteFileName = "strip_lua";
    emitter.mSpriteTableName = "strip";
    emitter.mMaxParticlesCount = 1;
    emitter.mUseTails = true;
    emitter.mTailParams.mMaxSegments = 40;
    emitter.mTailParams.mHeadSize = 4;
    emitter.mEmitRate = KX::TimedValueInterval<float>(100.0f, 100.0f);
    emitter.mInitialLifeTime = KX::TimedValueInterval<float>(10.0f, 10.0f);
    const KX::Color white = KX::Color::fromBytes(255, 255, 255, 255);
    emitter.mParticleColor = KX::TimedValueInterval<KX::Color>(white, white);
    auto* movement = KX::constructObject<KX::ParticleLinearMovementAffector>();
    movement->mInitialDirection.mMinVal = movement->mInitialDirection.mMaxVal = KX::Vector2(1, 0);
    movement->mInitialVelocity = KX::TimedValueInterval<float>(300.0f, 300.0f);
    emitter.mParticleAffectors.push_back(movement);
    emitter.init();
    for (int i = 0; i < 60; ++i)
        emitter.update(1.0f / 60.0f);
    ASSERT_EQ(emitter.liveCount(), 1);
    ASSERT_NEAR(emitter.particles()[0].mPosition.x, 300.0f, 6.0f); // in front: (400, 300) on screen

    mTextures->uploadPending();
    mRenderSystem->beginFrame();
    emitter.draw(KX::Vector2(0, 0));
    mRenderSystem->endFrame();

    struct Probe {
        int x, y;
        Rgb color;
    };
    const Probe probes[] = {
        // Along the path, 8 to either side of it.
        {150, 300, RED}, {250, 300, RED}, {380, 300, RED}, {250, 295, RED}, {250, 305, RED},
        // Not before the start, not past the particle, not off to the sides, not twice as far.
        {60, 300, GREY}, {430, 300, GREY}, {250, 315, GREY}, {250, 285, GREY}, {600, 300, GREY},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        // The colour curve blends in 8-bit weights: white comes out as 254.
        const Rgb got = scenePixel(p.x, p.y);
        EXPECT_NEAR(got.r, p.color.r, 2) << got;
        EXPECT_NEAR(got.g, p.color.g, 2) << got;
        EXPECT_NEAR(got.b, p.color.b, 2) << got;
    }
    mRenderSystem->present();
}
