// Emitters drawn through their sprites on the recording device.
#include <memory>

#include "archives/object_factory.h"
#include "core/random.h"
#include "particles/particle_emitters.h"
#include "particles/particle_fx.h"
#include "particles/particle_pool.h"
#include "particles/particle_system.h"
#include "sprites/sprite_fixture.h"

using KX::Vector2;

namespace {

// Adds a particle pool and a factory to the sprite fixture's managers, so a test can compare the
// vertices an emitter really submits with positions worked out by hand. Classes are registered in
// SetUp, after the base has built its managers, and the random sequence restarts at 1 for
// repeatable births.
class ParticleDrawTest : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        KX::ParticleSystem::registerParticleClasses(mFactory);
        KX::srand(1);
        mMedia.add("spark_png", "default", solidPng(8, 8, 0xFFFFFFFF, 0xFFFFFFFF));
        addScript("spark_lua", "spark = { Image0 = 'spark_png', Size = {8, 8} }\n");
    }

    // A point emitter of `slots` slots drawing the 8 x 8 spark.
    static void withSprite(KX::ParticleEmitter& emitter, int slots)
    {
        emitter.mSpriteFileName = "spark_lua";
        emitter.mSpriteTableName = "spark";
        emitter.mMaxParticlesCount = slots;
        emitter.mEmitRate = KX::TimedValueInterval<float>(100.0f, 100.0f);
        emitter.mInitialLifeTime = KX::TimedValueInterval<float>(10.0f, 10.0f);
    }

    // Draws one emitter in a frame of its own and returns the recorded vertices, four for each
    // sprite. Textures are uploaded and the log is cleared before the frame, so only this
    // emitter's draws are read; flush() comes before the log is walked because batched sprites
    // must have reached the device. mLastBlend keeps the blend of the last draw, and its old value
    // if nothing was drawn.
    std::vector<KX::Vertex> drawnBy(KX::ParticleEmitter& emitter, const Vector2& offset)
    {
        mTextures->uploadPending();
        mDevice->clearLog();
        mRenderSystem->beginFrame();
        emitter.draw(offset);
        mRenderSystem->flush();
        std::vector<KX::Vertex> vertices;
        for (const auto& draw : mDevice->mDraws) {
            mLastBlend = draw.blend;
            // One vertex takes 24 bytes, so a sprite's 96 bytes give four; the bound keeps the
            // copy from reading past a short tail.
            for (size_t at = 0; at + 24 <= draw.vertices.size(); at += 24) {
                KX::VertexArray array(1, 0x15);
                std::memcpy(array.mVertices.get(), draw.vertices.data() + at, 24);
                vertices.push_back(array.vertex(0));
            }
        }
        mRenderSystem->endFrame();
        return vertices;
    }

    // Has to exist before constructObject() or the factory makes anything, as both give null
    // without a pool.
    KX::ParticlePool mPool;
    KX::ObjectFactory mFactory;
};

} // namespace

TEST_F(ParticleDrawTest, RightAfterARestartRecordZeroDrawsAtTheEmitter)
{
    KX::ParticlePointEmitter emitter;
    withSprite(emitter, 4);
    emitter.mPosition = Vector2(100, 50);
    emitter.mBlendMode = KX::BLEND_ADD;
    emitter.init();
    const std::vector<KX::Vertex> vertices = drawnBy(emitter, Vector2(10, 20));
    ASSERT_EQ(vertices.size(), 4u); // one sprite: the record the restart marked live
    // The sprite is centred on position plus offset: 100 + 10 - 4 = 106 and 50 + 20 - 4 = 66.
    // Vertex 2 is the opposite corner, 8 further on both axes.
    EXPECT_FLOAT_EQ(vertices[0].x, 106.0f);
    EXPECT_FLOAT_EQ(vertices[0].y, 66.0f);
    EXPECT_FLOAT_EQ(vertices[2].x, 114.0f);
    EXPECT_FLOAT_EQ(vertices[2].y, 74.0f);
    EXPECT_EQ(mLastBlend, platform::DestBlend::ONE);

    emitter.update(0.0f); // dropped
    EXPECT_TRUE(drawnBy(emitter, Vector2(10, 20)).empty());
}

TEST_F(ParticleDrawTest, TheEmitterAlphaScalesTheParticleAlpha)
{
    KX::ParticlePointEmitter emitter;
    withSprite(emitter, 1);
    emitter.mParticleColor = KX::TimedValueInterval<KX::Color>(KX::Color::fromBytes(200, 10, 20, 30),
                                                               KX::Color::fromBytes(200, 10, 20, 30));
    emitter.init();
    emitter.update(0.0f);
    // At 100 births a second this step has time for two, but the single slot holds one particle,
    // hence the four vertices below.
    emitter.update(0.02f);
    // Only the alpha byte is scaled, 200 * 0.5 = 100; the colour bytes 10, 20, 30 must come
    // through unchanged.
    emitter.setAlpha(0.5f);
    const std::vector<KX::Vertex> vertices = drawnBy(emitter, Vector2());
    ASSERT_EQ(vertices.size(), 4u);
    for (const KX::Vertex& v : vertices)
        EXPECT_EQ(v.color, KX::Color::fromBytes(100, 10, 20, 30).mValue);
}

TEST_F(ParticleDrawTest, WorldCoordinatesStayWhenTheEffectMoves)
{
    for (bool global : {false, true}) {
        auto* effect = KX::constructObject<KX::ParticleFX>();
        auto* emitter = KX::constructObject<KX::ParticlePointEmitter>();
        withSprite(*emitter, 1);
        emitter->mGlobalCoords = global;
        effect->mParticleEmitters.push_back(emitter);
        effect->mPosition = Vector2(200, 200);
        // The effect is put together by hand instead of loaded, so the test makes this call
        // itself; the emitter gets no init() of its own here.
        effect->onLoaded();
        effect->update(0.0f);
        effect->update(0.02f); // one particle, born at the effect's position
        const float before = drawnBy(*emitter, effect->mPosition).at(0).x;
        effect->mPosition = Vector2(300, 200);
        // No update runs between the two draws, so only the offset differs. A local particle
        // follows it, 300 - 4 = 296, while a global one stays at its birth place, 200 - 4 = 196.
        const float after = drawnBy(*emitter, effect->mPosition).at(0).x;
        EXPECT_FLOAT_EQ(before, 196.0f) << global;
        EXPECT_FLOAT_EQ(after, global ? 196.0f : 296.0f) << global;
        KX::destroyObject(effect);
    }
}

TEST_F(ParticleDrawTest, ACopyOwnsItsSpriteAndGivesItBackOnce)
{
    const size_t before = mSprites->spriteCount(); // the render system's own
    KX::ParticlePointEmitter prototype;
    withSprite(prototype, 2);
    prototype.init();
    ASSERT_NE(prototype.sprite(), nullptr);
    ASSERT_EQ(mSprites->spriteCount(), before + 1);

    KX::ParticleEmitter* copy = mFactory.clone<KX::ParticleEmitter>(prototype);
    ASSERT_NE(copy, nullptr);
    copy->init();
    EXPECT_NE(copy->sprite(), prototype.sprite());
    EXPECT_TRUE(mSprites->owns(copy->sprite()));
    EXPECT_EQ(mSprites->spriteCount(), before + 2);
    // Two slots, yet one sprite: init() leaves just record zero live until the first update.
    EXPECT_EQ(drawnBy(*copy, Vector2()).size(), 4u);

    KX::destroyObject(copy);
    EXPECT_EQ(mSprites->spriteCount(), before + 1); // given back to the manager, which still has the prototype's
    EXPECT_TRUE(mSprites->owns(prototype.sprite()));
}
