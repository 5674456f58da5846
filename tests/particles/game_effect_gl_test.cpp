// One of the game's own effects, from the runnable tree's data.kxp, drawn over the grey scene on
// real OpenGL (SDL's offscreen driver, Mesa's llvmpipe). The picture is written into the build
// tree as game_effect_gl.png.
#include "support/offscreen_gl_window.h"
#include "support/game_media.h"
#include "support/rgb.h"
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "archives/object_factory.h"
#include "common/png_encoder.h"
#include "core/random.h"
#include "core/window_info.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "render/render_system.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "textures/texture.h"
#include "textures/texture_manager.h"

namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;

// A particle's sprite can cover, turned any way: a disc about its centre.
struct Disc {
    KX::Vector2 centre;
    float radius;
    bool contains(float x, float y) const
    {
        const float dx = x - centre.x, dy = y - centre.y;
        return dx * dx + dy * dy <= radius * radius;
    }
};

class GameEffectGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mGLWindow = std::make_unique<OffscreenGLWindow>("effect test", WIDTH, HEIGHT);
        ASSERT_NE(mGLWindow->get(), nullptr) << mGLWindow->error();
        mWindow.mWidth = WIDTH;
        mWindow.mHeight = HEIGHT;
        mMedia = std::make_unique<GameMedia>();
        mRenderSystem = std::make_unique<KX::RenderSystem>(&mWindow, nullptr);
        mTextures = std::make_unique<KX::TextureManager>();
        mRenderSystem->setTextureProvider(mTextures.get());
        mRenderSystem->init(mGLWindow->get(), WIDTH, HEIGHT);
        ASSERT_NE(mRenderSystem->device(), nullptr);
        mSprites = std::make_unique<KX::SpriteManager>();
        mSystem = std::make_unique<KX::ParticleSystem>();
        mSystem->mAutoUpdate = false;
        KX::srand(1);
    }

    void TearDown() override
    {
        mSystem.reset();
        mSprites.reset();
        mTextures.reset(); // with the scene textures it made for the render system
        mRenderSystem.reset();
        mMedia.reset();
        mGLWindow.reset();
    }

    std::unique_ptr<OffscreenGLWindow> mGLWindow;
    WindowInfo mWindow;
    std::unique_ptr<GameMedia> mMedia;
    std::unique_ptr<KX::RenderSystem> mRenderSystem;
    std::unique_ptr<KX::TextureManager> mTextures;
    std::unique_ptr<KX::SpriteManager> mSprites;
    KX::ObjectFactory mFactory;
    std::unique_ptr<KX::ParticleSystem> mSystem;
};

} // namespace

TEST_F(GameEffectGLTest, AGroupDestroyerBurstLightsItsParticlesAndNothingElse)
{
    KX::ParticleFX* burst = mSystem->createParticleFX("group_destroyer_fx");
    ASSERT_NE(burst, nullptr);
    // Drawn at the chip's top-left corner, as the field draws it: the burst centres on (512, 384).
    burst->mPosition = KX::Vector2(491, 363);
    for (int step = 0; step < 18; ++step)
        burst->update(1.0f / 60.0f);

    // Frames upload pending textures within a time budget: under load the render targets made
    // first may take a whole frame's share, so run frames until the particle atlas is up too.
    do {
        mRenderSystem->beginFrame();
        mRenderSystem->endFrame();
    } while (mTextures->pendingCount() > 0);
    mRenderSystem->beginFrame();
    for (KX::ParticleEmitter* emitter : burst->mParticleEmitters)
        emitter->draw(burst->mPosition);
    mRenderSystem->endFrame();

    std::vector<uint8_t> rgba;
    ASSERT_TRUE(mRenderSystem->device()->readPixels(mRenderSystem->deviceState()->mSceneTexture->mDeviceTexture, 0, 0,
                                                    WIDTH, HEIGHT, rgba));
    ASSERT_EQ(rgba.size(), size_t(WIDTH) * HEIGHT * 4);
    const std::string picture = std::string(KX_TEST_BINARY_DIR) + "/tests/particles/game_effect_gl.png";
    EXPECT_TRUE(tools::writePngFile(picture, WIDTH, HEIGHT, rgba)) << picture;
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &rgba[(size_t(y) * WIDTH + size_t(x)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };

    // Where each live particle can reach, and its centre.
    std::vector<Disc> discs;
    int stars = 0;
    for (const KX::ParticleEmitter* emitter : burst->mParticleEmitters) {
        const KX::Sprite* sprite = emitter->sprite();
        ASSERT_NE(sprite, nullptr);
        for (int i = 0; i < emitter->capacity(); ++i) {
            const KX::Particle& p = emitter->particles()[i];
            if (p.mDead)
                continue;
            const KX::Vector2 centre = burst->mPosition + emitter->mPosition + p.mPosition;
            const float hx = sprite->mSize.x * p.mScaleX * 0.5f;
            const float hy = sprite->mSize.y * p.mScaleY * 0.5f;
            discs.push_back({centre, std::sqrt(hx * hx + hy * hy) + 2.0f});
            if (emitter->mSpriteTableName == "ring")
                continue;
            // A star's or a spark's heart is bright and warm over the grey.
            SCOPED_TRACE(emitter->mSpriteTableName + " at " + std::to_string(int(centre.x)) + ", " +
                         std::to_string(int(centre.y)));
            const Rgb heart = pixel(int(centre.x), int(centre.y));
            EXPECT_GT(heart.r + heart.g + heart.b, 3 * 128 + 90) << heart;
            EXPECT_GE(heart.r, heart.b) << heart;
            if (emitter->mSpriteTableName == "star")
                ++stars;
        }
    }
    EXPECT_EQ(stars, 14);

    // The stars have flown out from the middle: the burst spans tens of pixels either way.
    float reach = 0.0f;
    for (const Disc& d : discs)
        reach = std::max(reach, std::hypot(d.centre.x - 512.0f, d.centre.y - 384.0f));
    EXPECT_GT(reach, 40.0f);
    EXPECT_LT(reach, 200.0f);

    // Outside every particle the scene keeps its grey.
    int stray = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            if (pixel(x, y) == Rgb{128, 128, 128})
                continue;
            bool inside = false;
            for (const Disc& d : discs)
                inside = inside || d.contains(float(x) + 0.5f, float(y) + 0.5f);
            if (!inside)
                ++stray;
        }
    }
    EXPECT_EQ(stray, 0);
    mRenderSystem->present();
}
