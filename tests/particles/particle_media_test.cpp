// Effect files as the game has them: written by the effect tool, read through the xml archive,
// and (for the game's own) packed into data.kxp.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <typeinfo>

#include "archives/object_factory.h"
#include "core/random.h"
#include "core/stack_allocator.h"
#include "core/timer_manager.h"
#include "files/file_system.h"
#include "files/kxp_reader.h"
#include "particles/particle_affectors.h"
#include "particles/particle_emitters.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "render/sprite_manager.h"
#include "script/config_manager.h"
#include "textures/texture_manager.h"

namespace {

// Checks every slot up to capacity(), not just the live ones, so a bad number left in a dead
// record is caught as well. Tails are optional; where there is one, its segments are walked from
// the head backwards for count() steps and each corner is tested.
bool finite(const KX::ParticleEmitter& emitter)
{
    for (int i = 0; i < emitter.capacity(); ++i) {
        const KX::Particle& p = emitter.particles()[i];
        if (!std::isfinite(p.mPosition.x) || !std::isfinite(p.mPosition.y) || !std::isfinite(p.mAngle) ||
            !std::isfinite(p.mScaleX) || !std::isfinite(p.mScaleY) || !std::isfinite(p.mLife))
            return false;
        if (p.mTail) {
            for (int s = 0; s < p.mTail->count(); ++s) {
                const KX::ParticleTailSegment& segment = p.mTail->segment(p.mTail->head() - s);
                for (const KX::Vector2& c : segment.mCorners) {
                    if (!std::isfinite(c.x) || !std::isfinite(c.y))
                        return false;
                }
            }
        }
    }
    return true;
}

// Steps the effect for `seconds` at 60 Hz; false as soon as a value is not finite.
bool runFinite(KX::ParticleFX& effect, float seconds, int& mostLive)
{
    // Holds the highest live total, summed over the emitters, seen after any single step. When a
    // step fails, it keeps the highest total of the steps before it.
    mostLive = 0;
    // The product is cut to a whole number of steps: 5 seconds give 300, which also moves the
    // effect 150 to the right.
    for (int step = 0; step < int(seconds * 60.0f); ++step) {
        effect.mPosition.x += 0.5f; // the owner moves it, as the game's owners do
        effect.update(1.0f / 60.0f);
        int live = 0;
        for (const KX::ParticleEmitter* emitter : effect.mParticleEmitters) {
            if (!finite(*emitter))
                return false;
            live += emitter->liveCount();
        }
        mostLive = std::max(mostLive, live);
    }
    return true;
}

} // namespace

TEST(ParticleMedia, EveryClassFromTheEffectToolRunsFiveSecondsFinite)
{
    KX::EngineAllocators allocators;
    allocators.init();
    KX::FileSystem files;
    // Maps the name straight to a file on disk, so this test needs no file lists or archive.
    files.setEntry("default", "every_class_fx", std::string(KX_TEST_BINARY_DIR) + "/tests/particles/every_class.xml");
    KX::ObjectFactory factory;
    KX::ParticleSystem system;
    KX::srand(1);

    KX::ParticleFX* effect = system.createParticleFX("every_class_fx");
    ASSERT_NE(effect, nullptr);
    // In the order of the emitters in the file. typeid is compared exactly, so a subclass loaded
    // in place of its base, or the reverse, fails where a dynamic_cast could pass.
    const std::type_info* shapes[] = {&typeid(KX::ParticleEmitter), &typeid(KX::ParticlePointEmitter),
                                      &typeid(KX::ParticleBoxEmitter), &typeid(KX::ParticleQuadEmitter),
                                      &typeid(KX::ParticleCircleEmitter)};
    ASSERT_EQ(effect->mParticleEmitters.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const KX::ParticleEmitter& emitter = *effect->mParticleEmitters[i];
        EXPECT_EQ(typeid(emitter), *shapes[i]);
        // Stops the test before the indexing below if the count is off. Slot 0 must be the plain
        // base class and slot 7 the last affector.
        ASSERT_EQ(emitter.mParticleAffectors.size(), 8u);
        EXPECT_EQ(typeid(*emitter.mParticleAffectors[0]), typeid(KX::ParticleAffector));
        EXPECT_EQ(emitter.mParticleAffectors[7]->className(), "ParticleGraphicMoveAffector");
    }
    int mostLive = 0;
    EXPECT_TRUE(runFinite(*effect, 5.0f, mostLive));
    // Keeps the finite check from passing on an effect that emits nothing.
    EXPECT_GT(mostLive, 100);
}

TEST(ParticleMedia, TheGameEffectsRunFromTheArchive)
{
    // The data root is a global, so it is saved here and put back after the inner block, once the
    // managers that use it are destroyed.
    const std::string oldRoot = gDataRootPath;
    gDataRootPath = std::string(KX_RUN_DIR) + "/media/";
    {
        KX::EngineAllocators allocators;
        allocators.init();
        KX::FileSystem files;
        KX::ConfigManager config;
        files.loadFileLists();
        KX::ObjectFactory factory;
        KX::SpriteManager sprites;
        KX::TextureManager textures;
        KX::TimerManager timer;
        KX::ParticleSystem system;
        // With auto-update off, system.update() steps only layered effects. The hint is then
        // stepped by runFinite() alone, and the field effect is not stepped at all.
        system.mAutoUpdate = false;

        for (const char* name : {"hint_fx", "field_fx"}) {
            std::unique_ptr<KX::File> file(files.open(name, "default"));
            // The cast also fails on null, so this rejects both a name that does not open and one
            // that opens as something other than a packed file.
            EXPECT_NE(dynamic_cast<KX::KXPFile*>(file.get()), nullptr) << name;
        }
        KX::ParticleFX* hint = system.createParticleFX("hint_fx");
        KX::ParticleFX* field = system.createParticleFX("field_fx");
        ASSERT_NE(hint, nullptr);
        ASSERT_NE(field, nullptr);
        for (KX::ParticleFX* effect : {hint, field}) {
            for (const KX::ParticleEmitter* emitter : effect->mParticleEmitters)
                EXPECT_NE(emitter->sprite(), nullptr) << effect->mName;
        }

        // The looped hint shimmers on; a cell's burst, layered like the field's, dies and goes.
        int mostLive = 0;
        EXPECT_TRUE(runFinite(*hint, 5.0f, mostLive));
        EXPECT_GT(mostLive, 5);
        EXPECT_FALSE(hint->isDead());
        // A clone is played, so the field effect itself is left as it was created.
        KX::ParticleFX* burst = system.cloneParticleFX(field);
        ASSERT_NE(burst, nullptr);
        system.attachParticleFX(burst, 1);
        timer.mFrameTime = 1.0f / 60.0f;
        // The cap of 300 ticks turns a burst that never dies into a failed check below instead of
        // an endless loop.
        for (int step = 0; step < 5 * 60 && system.layeredCount() > 0; ++step)
            system.update();
        EXPECT_EQ(system.layeredCount(), 0u);
        // Still valid to read: leaving its layer hands the effect back to the system, which keeps
        // the instance until it is shut down itself.
        EXPECT_TRUE(burst->isDead());
    }
    gDataRootPath = oldRoot;
}
