// A particle tail drawn on a real OpenGL context (SDL's offscreen driver, Mesa's llvmpipe).
#include "sprites/sprite_gl_fixture.h"

#include "archives/object_factory.h"
#include "particles/particle_affectors.h"
#include "particles/particle_emitters.h"
#include "particles/particle_pool.h"
#include "particles/particle_system.h"
#include "sprites/sprite_fixture.h"

namespace {

const Rgb GREY{128, 128, 128};
const Rgb RED{255, 0, 0};

// The sprite tests' managers on OpenGL, with the particle pool and the particle classes.
class ParticleGLTest : public SpriteGLTest {
protected:
    void SetUp() override
    {
        SpriteGLTest::SetUp();
        KX::ParticleSystem::registerParticleClasses(mFactory);
    }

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
