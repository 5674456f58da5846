#include <memory>
#include <string>

#include "animation/animation.h"
#include "archives/object_factory.h"
#include "core/random.h"
#include "core/resource.h"
#include "core/timer_manager.h"
#include "fxgen/fx_generator.h"
#include "particles/particle_emitters.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "sprites/sprite_fixture.h"

using KX::Vector2;
using ::testing::ExitedWithCode;

namespace {

// A looped spark at the effect's point, drawn with an 8 x 8 sprite.
const char* const SPARKS = R"(
effect
  emitter ParticlePointEmitter
    mMaxParticlesCount 8
    mSpriteFileName spark_lua
    mSpriteTableName spark
    mEmitRate 20
    mInitialLifeTime 0.5
  end
end
)";

// One box and one circle emitter that emit for a second and are done a second later.
const char* const BURST = R"(
effect
  emitter ParticleBoxEmitter
    mRect 0 0 10 10
    mMaxParticlesCount 10
    mLooped false
    mEmitterLifeTime 1
    mEmitRate 10
    mInitialLifeTime 1
    mSpriteFileName spark_lua
    mSpriteTableName spark
  end
  emitter ParticleCircleEmitter
    mRadius 4
    mMaxParticlesCount 4
    mLooped false
    mEmitterLifeTime 1
    mInitialLifeTime 1
    mUseTails true
  end
end
)";

// The engine's managers as the application makes them, a particle system, and effect files
// written by the effect tool.
class ParticleSystemTest : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        KX::srand(1);
        mTimer = std::make_unique<KX::TimerManager>();
        mSystem = std::make_unique<KX::ParticleSystem>();
        mMedia.add("spark_png", "default", solidPng(8, 8, 0xFFFFFFFF, 0xFFFFFFFF));
        addScript("spark_lua", "spark = { Image0 = 'spark_png', Size = {8, 8} }\n");
        effect("sparks_fx", SPARKS);
        effect("burst_fx", BURST);
    }

    void TearDown() override
    {
        mSystem.reset();
        mTimer.reset();
        SpriteTest::TearDown();
    }

    void effect(const std::string& name, const std::string& description)
    {
        FxGenerator generator;
        ASSERT_TRUE(generator.parse(description)) << generator.error();
        const std::string xml = generator.xml();
        mMedia.add(name, "default", fixtures::Bytes(xml.begin(), xml.end()));
    }

    // Ticks the system with this frame time.
    void tick(float frameTime)
    {
        mTimer->mFrameTime = frameTime;
        mSystem->update();
    }

    KX::ObjectFactory mFactory; // made before the system, which registers the classes with it
    std::unique_ptr<KX::TimerManager> mTimer;
    std::unique_ptr<KX::ParticleSystem> mSystem;
};

} // namespace

TEST_F(ParticleSystemTest, EachFileLoadsOnceIntoIndependentInstances)
{
    KX::ParticleFX* first = mSystem->createParticleFX("sparks_fx");
    effect("sparks_fx", "effect\nend\n"); // a changed file is not read again
    KX::ParticleFX* second = mSystem->createParticleFX("sparks_fx");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    ASSERT_EQ(second->mParticleEmitters.size(), 1u);
    EXPECT_NE(first->mParticleEmitters[0], second->mParticleEmitters[0]);
    EXPECT_NE(first->mParticleEmitters[0]->sprite(), second->mParticleEmitters[0]->sprite());
    EXPECT_EQ(first->mName, "sparks_fx");
    EXPECT_EQ(first->mParticleEmitters[0]->mOwner, first);
    first->mParticleEmitters[0]->mPosition = Vector2(5, 5);
    EXPECT_EQ(second->mParticleEmitters[0]->mPosition, Vector2(0, 0));
    EXPECT_EQ(mSystem->liveCount(), 2u);

    // A file without an effect element is an empty effect, dead at once.
    effect("empty_fx", "curve mEmitRate\n  key 0 0 1\nend\n");
    KX::ParticleFX* empty = mSystem->createParticleFX("empty_fx");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->mParticleEmitters.empty());
    EXPECT_TRUE(empty->isDead());
}

TEST_F(ParticleSystemTest, AReleasedEffectComesBackRestartedWithWhatItsPrototypeHas)
{
    KX::ParticleFX* burst = mSystem->createParticleFX("burst_fx");
    ASSERT_NE(burst, nullptr);
    burst->update(0.5f);
    burst->mActive = false;
    // What owners change on the effects they hold.
    auto* box = dynamic_cast<KX::ParticleBoxEmitter*>(burst->mParticleEmitters[0]);
    ASSERT_NE(box, nullptr);
    box->mRect = KX::Rect(0, 0, 1, 1);
    box->mRateFactor = 0.0f;
    for (KX::ParticleEmitter* emitter : burst->mParticleEmitters) {
        emitter->mLooped = true;
        emitter->mGlobalCoords = true;
        emitter->mEmitterDelay = 3.0f;
        emitter->mEmitterLifeTime = -1.0f;
        emitter->setAlpha(0.0f);
    }
    mSystem->releaseParticleFX(burst);
    EXPECT_EQ(mSystem->releasedCount(), 1u);

    EXPECT_NE(mSystem->createParticleFX("sparks_fx"), burst); // another name: a copy
    KX::ParticleFX* again = mSystem->createParticleFX("burst_fx");
    EXPECT_EQ(again, burst);
    EXPECT_EQ(mSystem->releasedCount(), 0u);
    EXPECT_TRUE(again->mActive);
    EXPECT_EQ(box->mRect, KX::Rect(0, 0, 10, 10));
    for (KX::ParticleEmitter* emitter : again->mParticleEmitters) {
        EXPECT_EQ(emitter->time(), 0.0f);
        EXPECT_FALSE(emitter->mLooped);
        EXPECT_FALSE(emitter->mGlobalCoords);
        EXPECT_EQ(emitter->mEmitterDelay, 0.0f);
        EXPECT_EQ(emitter->mEmitterLifeTime, 1.0f);
        EXPECT_EQ(emitter->mRateFactor, 1.0f);
        EXPECT_EQ(emitter->alpha(), 1.0f);
    }
    // Reused effects do not rejoin the live list.
    EXPECT_EQ(mSystem->liveCount(), 1u);
}

TEST_F(ParticleSystemTest, ReleasesAreKeptOnceAndNotWithoutLiveEffects)
{
    // Nothing live: a release keeps nothing.
    auto* loose = KX::constructObject<KX::ParticleFX>();
    mSystem->releaseParticleFX(loose);
    mSystem->releaseParticleFX(nullptr);
    EXPECT_EQ(mSystem->releasedCount(), 0u);
    KX::destroyObject(loose);

    KX::ParticleFX* a = mSystem->createParticleFX("sparks_fx");
    mSystem->createParticleFX("burst_fx");
    mSystem->releaseParticleFX(a);
    mSystem->releaseParticleFX(a); // a second release is ignored: one owner at a time
    EXPECT_EQ(mSystem->releasedCount(), 1u);
    EXPECT_EQ(mSystem->createParticleFX("sparks_fx"), a);
    KX::ParticleFX* b = mSystem->createParticleFX("sparks_fx");
    EXPECT_NE(b, a);

    // The resource handle gives its effect back.
    KX::CustomResource<KX::ParticleFX>(b).release();
    EXPECT_EQ(mSystem->releasedCount(), 1u);
}

TEST_F(ParticleSystemTest, ShutDownDestroysEveryInstanceOnce)
{
    const size_t before = mSprites->spriteCount();
    mSystem->mLimitPerName = 1;
    KX::ParticleFX* a = mSystem->createParticleFX("burst_fx");
    KX::ParticleFX* b = mSystem->createParticleFX("burst_fx");
    KX::ParticleFX* c = mSystem->cloneParticleFX(b);
    a->update(0.5f); // tails with segments on the heap
    mSystem->releaseParticleFX(a);
    mSystem->releaseParticleFX(b); // beyond the limit: dropped, yet still destroyed at the end
    mSystem->releaseParticleFX(c);
    KX::ParticleFX* reused = mSystem->createParticleFX("burst_fx");
    EXPECT_EQ(reused, a);
    mSystem->releaseParticleFX(reused);
    mSystem->releaseParticleFX(reused);
    EXPECT_EQ(mSystem->instanceCount(), 3u);
    // One sprite for the prototype and one for each of the three instances.
    EXPECT_EQ(mSprites->spriteCount(), before + 4);
    mSystem.reset();
    EXPECT_EQ(mSprites->spriteCount(), before + 1); // the prototype's stays with the sprite manager
}

TEST_F(ParticleSystemTest, ClonesReuseAReleasedEffectOfTheSameShape)
{
    KX::ParticleFX* source = mSystem->createParticleFX("burst_fx");
    source->mPosition = Vector2(40, 50);
    KX::ParticleFX* clone = mSystem->cloneParticleFX(source);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, source);
    EXPECT_EQ(clone->mPosition, Vector2(40, 50));
    EXPECT_EQ(clone->mName, "burst_fx");
    clone->mPosition = Vector2(1, 1);
    clone->mParticleEmitters[0]->mLooped = true;
    clone->mParticleEmitters[1]->setAlpha(0.5f);
    clone->update(0.3f);
    mSystem->releaseParticleFX(clone);

    KX::ParticleFX* again = mSystem->cloneParticleFX(source);
    EXPECT_EQ(again, clone);
    EXPECT_EQ(again->mPosition, Vector2(40, 50));
    EXPECT_FALSE(again->mParticleEmitters[0]->mLooped);
    EXPECT_EQ(again->mParticleEmitters[1]->alpha(), 1.0f);
    EXPECT_EQ(again->mParticleEmitters[0]->time(), 0.0f);

    // A released effect of the name with another emitter count is not taken.
    KX::ParticleFX* other = mSystem->cloneParticleFX(source);
    KX::destroyObject(other->mParticleEmitters.back());
    other->mParticleEmitters.pop_back();
    mSystem->releaseParticleFX(other);
    KX::ParticleFX* fresh = mSystem->cloneParticleFX(source);
    EXPECT_NE(fresh, other);
    EXPECT_EQ(fresh->mParticleEmitters.size(), 2u);
    EXPECT_EQ(mSystem->cloneParticleFX(nullptr), nullptr);
}

TEST_F(ParticleSystemTest, AFullPoolGivesNoEffect)
{
    KX::ParticleFX* source = mSystem->createParticleFX("burst_fx"); // the prototype is loaded
    ASSERT_NE(source, nullptr);
    const size_t live = mSystem->liveCount();
    KX::ParticlePool& pool = mSystem->pool();
    // Room for the effect's own block but not for its emitters: no half-made effect either.
    pool.allocate(pool.capacity() - pool.used() - sizeof(KX::ParticleFX) - 16);
    EXPECT_EQ(mSystem->createParticleFX("burst_fx"), nullptr);
    EXPECT_EQ(mSystem->cloneParticleFX(source), nullptr);
    pool.allocate(pool.capacity() - pool.used());
    EXPECT_EQ(mSystem->createParticleFX("burst_fx"), nullptr);
    EXPECT_EQ(mSystem->liveCount(), live);
    // A released effect is still handed out.
    mSystem->releaseParticleFX(source);
    EXPECT_EQ(mSystem->createParticleFX("burst_fx"), source);
}

TEST_F(ParticleSystemTest, BadFilesAreFatalAndNameTheFile)
{
    effect("stranger_fx", "curve x\n  key 0 0 1\nend\n");
    const std::string stranger = "<root><ParticleFX><mParticleEmitters sz=\"1\"><e0 class_name=\"ParticleStarEmitter\"/>"
                                 "</mParticleEmitters></ParticleFX></root>";
    mMedia.add("stranger_fx", "default", fixtures::Bytes(stranger.begin(), stranger.end()));
    EXPECT_EXIT(mSystem->createParticleFX("stranger_fx"), ExitedWithCode(255),
                "Failed to create object of class \"ParticleStarEmitter\" from xml file: stranger_fx");
    EXPECT_EXIT(mSystem->createParticleFX("missing_fx"), ExitedWithCode(255),
                "Failed to open file to load xml_iarchive: missing_fx");
    EXPECT_EXIT(
        {
            KX::ParticlePool& pool = mSystem->pool();
            pool.allocate(pool.capacity() - pool.used() - 256);
            mSystem->createParticleFX("burst_fx");
        },
        ExitedWithCode(255), "particle pool cannot hold .*burst_fx");
}

TEST_F(ParticleSystemTest, TheTickStepsAtMostATenthOfASecond)
{
    mSystem->mAutoUpdate = false;
    KX::ParticleFX* sparks = mSystem->createParticleFX("sparks_fx");
    mSystem->attachParticleFX(sparks, 1);
    mSystem->attachParticleFX(nullptr, 1);
    EXPECT_EQ(mSystem->layeredCount(), 1u);
    tick(0.25f);
    EXPECT_FLOAT_EQ(sparks->mParticleEmitters[0]->time(), 0.1f);
    tick(0.04f);
    EXPECT_FLOAT_EQ(sparks->mParticleEmitters[0]->time(), 0.14f);
    // Only layered effects while auto-update is off.
    KX::ParticleFX* owned = mSystem->createParticleFX("sparks_fx");
    tick(0.05f);
    EXPECT_EQ(owned->mParticleEmitters[0]->time(), 0.0f);
    mSystem->mAutoUpdate = true;
    tick(0.05f);
    EXPECT_FLOAT_EQ(owned->mParticleEmitters[0]->time(), 0.05f);
    EXPECT_FLOAT_EQ(sparks->mParticleEmitters[0]->time(), 0.24f); // once, by the live list
}

TEST_F(ParticleSystemTest, DeadLayeredEffectsAreReleasedAndAskedOnesDestroyed)
{
    mSystem->mAutoUpdate = false;
    KX::ParticleFX* burst = mSystem->createParticleFX("burst_fx");
    mSystem->attachParticleFX(burst, 2);
    // It emits for a second and its last particles live a second more.
    int ticks = 0;
    while (mSystem->layeredCount() > 0 && ticks < 100) {
        tick(0.1f);
        ++ticks;
    }
    EXPECT_GE(ticks, 15);
    EXPECT_LE(ticks, 21);
    EXPECT_EQ(mSystem->releasedCount(), 1u);

    // A looped effect on a path that runs out stops looping and dies.
    KX::ParticleFX* sparks = mSystem->createParticleFX("sparks_fx");
    sparks->mAnimation = std::make_unique<KX::Animation>();
    sparks->bindAnimation(*sparks->mAnimation);
    sparks->mAnimation->addFrame(0.5f);
    sparks->mAnimation->addFrame(0.0f);
    sparks->mAnimation->getKeyValue<Vector2>("pos", 1) = Vector2(100, 0);
    sparks->mLoopedAnimation = false;
    mSystem->attachParticleFX(sparks, 1);
    tick(0.1f);
    EXPECT_TRUE(sparks->isLooped());
    EXPECT_GT(sparks->mPosition.x, 0.0f);
    for (int i = 0; i < 6; ++i)
        tick(0.1f);
    EXPECT_FALSE(sparks->isLooped());
    for (int i = 0; i < 10; ++i)
        tick(0.1f);
    EXPECT_EQ(mSystem->layeredCount(), 0u);
    EXPECT_EQ(sparks->mAnimation, nullptr);

    // With auto-update on, a dead effect that asks for it is destroyed; another stays live.
    mSystem->mAutoUpdate = true;
    const size_t live = mSystem->liveCount();
    KX::ParticleFX* kept = mSystem->cloneParticleFX(burst);
    KX::ParticleFX* doomed = mSystem->cloneParticleFX(burst);
    doomed->mDestroyIfDead = true;
    mSystem->attachParticleFX(doomed, 3);
    for (int i = 0; i < 30; ++i)
        tick(0.1f);
    EXPECT_TRUE(kept->isDead());
    EXPECT_EQ(mSystem->liveCount(), live + 1);
    EXPECT_EQ(mSystem->layeredCount(), 0u);
}

TEST_F(ParticleSystemTest, AnEffectReleasedAtTheEndOfItsPathPlaysAgainWhenReused)
{
    mSystem->mAutoUpdate = false;
    KX::ParticleFX* sparks = mSystem->createParticleFX("sparks_fx");
    sparks->mAnimation = std::make_unique<KX::Animation>();
    sparks->bindAnimation(*sparks->mAnimation);
    sparks->mAnimation->addFrame(0.3f);
    sparks->mAnimation->addFrame(0.0f);
    sparks->mLoopedAnimation = false;
    mSystem->attachParticleFX(sparks, 0);
    for (int i = 0; i < 10 && mSystem->layeredCount() > 0; ++i)
        tick(0.1f);
    ASSERT_EQ(mSystem->layeredCount(), 0u);

    // The next owner gets it back alive, without the path it finished, and it stays on its layer.
    KX::ParticleFX* again = mSystem->createParticleFX("sparks_fx");
    ASSERT_EQ(again, sparks);
    EXPECT_FALSE(again->isDead());
    mSystem->attachParticleFX(again, 0);
    tick(0.1f);
    tick(0.1f);
    EXPECT_EQ(mSystem->layeredCount(), 1u);
    EXPECT_GT(again->mParticleEmitters[0]->liveCount(), 0);
}

TEST_F(ParticleSystemTest, EffectsWithoutEmittersOrPathsFromTheirFile)
{
    KX::ParticleFX none;
    EXPECT_TRUE(none.isDead());
    EXPECT_FALSE(none.update(0.1f));

    // The prototype takes its path from the file; instances never do.
    addScript("path_lua", "Animation = { Frames = { { time = 1, pos = {0, 0} }, { time = 0, pos = {50, 0} } } }\n");
    effect("path_fx", "effect\n  mAnimationFilename path_lua\n  mLoopedAnimation false\nend\n");
    KX::ParticleFX* instance = mSystem->createParticleFX("path_fx");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->mAnimation, nullptr);
    EXPECT_EQ(instance->mAnimationFilename, "");
    EXPECT_TRUE(instance->mLoopedAnimation);
}

TEST_F(ParticleSystemTest, LayersDrawOnlyTheirEffects)
{
    KX::ParticleFX* low = mSystem->createParticleFX("sparks_fx");
    KX::ParticleFX* high = mSystem->createParticleFX("sparks_fx");
    low->mPosition = Vector2(100, 100);
    high->mPosition = Vector2(300, 300);
    mSystem->attachParticleFX(low, 1);
    mSystem->attachParticleFX(high, 2);
    mTextures->uploadPending();
    mDevice->clearLog();
    mRenderSystem->beginFrame();
    mSystem->renderAttached(2, 0.5f);
    mRenderSystem->flush();
    ASSERT_EQ(mDevice->mDraws.size(), 1u);
    ASSERT_GE(mDevice->mDraws[0].vertices.size(), 24u);
    KX::VertexArray array(1, 0x15);
    std::memcpy(array.mVertices.get(), mDevice->mDraws[0].vertices.data(), 24);
    EXPECT_FLOAT_EQ(array.vertex(0).x, 296.0f); // record 0 of the restart, at the effect
    EXPECT_EQ(high->mParticleEmitters[0]->alpha(), 0.5f);
    EXPECT_EQ(low->mParticleEmitters[0]->alpha(), 1.0f);
    mRenderSystem->endFrame();
}
