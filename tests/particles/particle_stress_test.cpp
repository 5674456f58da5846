// A loading worker creates, clones, attaches and releases effects while the main thread ticks
// the particle system and draws its layered effects: what a level load does behind the loading
// screen. Run under ThreadSanitizer it shows that the system's one lock covers what both share.
#include <atomic>
#include <thread>
#include <vector>

#include "archives/object_factory.h"
#include "core/timer_manager.h"
#include "fxgen/fx_generator.h"
#include "particles/particle_emitters.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "sprites/sprite_fixture.h"

namespace {

// Emits for 0.3 s; its particles live 0.3 s more.
const char* const PUFF = R"(
effect
  emitter ParticleCircleEmitter
    mRadius 6
    mMaxParticlesCount 12
    mLooped false
    mEmitterLifeTime 0.3
    mEmitRate 40
    mInitialLifeTime 0.3
    mSpriteFileName spark_lua
    mSpriteTableName spark
    affector ParticleGravityAffector
      mForce 50
    end
  end
end
)";

// A box that grows its records when its owner raises the count.
const char* const BAR = R"(
effect
  emitter ParticleBoxEmitter
    mRect 0 0 40 4
    mMaxParticlesCount 6
    mLooped false
    mEmitterLifeTime 0.2
    mEmitRate 60
    mInitialLifeTime 0.2
    mSpriteFileName spark_lua
    mSpriteTableName spark
  end
end
)";

class ParticleStressTest : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        mTimer = std::make_unique<KX::TimerManager>();
        mTimer->mFrameTime = 0.05f;
        mSystem = std::make_unique<KX::ParticleSystem>();
        mSystem->mAutoUpdate = false;
        mMedia.add("spark_png", "default", solidPng(8, 8, 0xFFFFFFFF, 0xFFFFFFFF));
        addScript("spark_lua", "spark = { Image0 = 'spark_png', Size = {8, 8} }\n");
        for (const auto& [name, description] : {std::pair{"puff_fx", PUFF}, std::pair{"bar_fx", BAR}}) {
            FxGenerator generator;
            ASSERT_TRUE(generator.parse(description)) << generator.error();
            const std::string xml = generator.xml();
            mMedia.add(name, "default", fixtures::Bytes(xml.begin(), xml.end()));
        }
    }

    void TearDown() override
    {
        mSystem.reset();
        mTimer.reset();
        SpriteTest::TearDown();
    }

    KX::ObjectFactory mFactory;
    std::unique_ptr<KX::TimerManager> mTimer;
    std::unique_ptr<KX::ParticleSystem> mSystem;
};

} // namespace

TEST_F(ParticleStressTest, AWorkerCreatesEffectsWhileTheMainThreadTicksAndDraws)
{
    constexpr int ROUNDS = 150;
    // The main thread's own effect, updated by its owner outside the system's tick; its records
    // grow every frame, so the pool is taken from by both threads.
    KX::ParticleFX* owned = mSystem->createParticleFX("bar_fx");
    ASSERT_NE(owned, nullptr);
    owned->setLooped(true);
    KX::ParticleEmitter& growing = *owned->mParticleEmitters[0];
    std::atomic<bool> done{false};
    std::thread worker([&] {
        KX::ParticleSystem& system = *mSystem;
        std::vector<KX::ParticleFX*> held;
        for (int i = 0; i < ROUNDS; ++i) {
            KX::ParticleFX* effect = system.createParticleFX(i % 2 ? "puff_fx" : "bar_fx");
            ASSERT_NE(effect, nullptr);
            effect->mPosition = KX::Vector2(float(i % 20) * 40.0f, float(i % 15) * 40.0f);
            if (i % 3 == 0) {
                // Handed to the main thread, which releases it once it is dead.
                system.attachParticleFX(effect, i % 2);
            } else if (i % 3 == 1) {
                KX::ParticleFX* clone = system.cloneParticleFX(effect);
                ASSERT_NE(clone, nullptr);
                system.attachParticleFX(clone, 1);
                held.push_back(effect);
            } else {
                system.releaseParticleFX(effect);
            }
            if (held.size() > 4) {
                system.releaseParticleFX(held.front());
                held.erase(held.begin());
            }
        }
        for (KX::ParticleFX* effect : held)
            system.releaseParticleFX(effect);
        done = true;
    });

    // The loading screen's frames: the tick, then the layered effects drawn.
    auto frame = [&] {
        mSystem->update();
        if (growing.mMaxParticlesCount < 400)
            ++growing.mMaxParticlesCount;
        owned->update(0.05f);
        mRenderSystem->beginFrame();
        mSystem->renderAttached(0, 1.0f);
        mSystem->renderAttached(1, 0.5f);
        for (KX::ParticleEmitter* emitter : owned->mParticleEmitters)
            emitter->draw(owned->mPosition);
        mRenderSystem->endFrame();
        mDevice->clearLog();
    };
    while (!done)
        frame();
    worker.join();
    // Whatever is still layered dies within a second.
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(mSystem->layeredCount(), 0u);
    EXPECT_EQ(growing.capacity(), growing.mMaxParticlesCount);
    EXPECT_LE(mSystem->instanceCount(), size_t(ROUNDS + ROUNDS / 3 + 1));
    EXPECT_LE(mSystem->liveCount() + mSystem->releasedCount(), mSystem->instanceCount());
}
