#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "particles/particle_pool.h"

namespace KX {

class ObjectFactory;
class ParticleFX;

// Loads each effect file once into a prototype, hands out instances copied into the particle
// pool, takes released instances back for reuse under their file name, and updates and draws
// the layered effects every engine tick.
//
// A loading worker creates effects while the main thread updates, releases and draws them: the
// pool's mutex guards every list here as well as the pool. Effects that owners hold are theirs
// to update and draw on one thread.
class ParticleSystem : public Singleton<ParticleSystem> {
public:
    struct LayeredEffect {
        ParticleFX* effect = nullptr;
        int layer = 0;
    };

    // Registers the particle classes with the object factory (when there is one).
    ParticleSystem();
    // Destroys every prototype and every instance ever made, each once.
    ~ParticleSystem() override;

    // The eleven particle classes by their names, emitter shapes first.
    static void registerParticleClasses(ObjectFactory& factory);

    // A ready, restarted instance of the effect file (package "default"); none when the pool is
    // full. A missing or broken file is a fatal report.
    ParticleFX* createParticleFX(const std::string& name);
    // Takes an instance back for reuse; releasing it again before it is reused does nothing.
    void releaseParticleFX(ParticleFX* effect);
    // A restarted copy of any effect; a released effect of the same name and emitter count is
    // reused first. None when the pool is full.
    ParticleFX* cloneParticleFX(ParticleFX* effect);

    // Adds an effect that the system updates (while auto-update is off), draws by layer, and
    // releases once it is dead.
    void attachParticleFX(ParticleFX* effect, int layer);
    // One engine tick, with the frame time capped at 0.1 s.
    void update();
    // The same with a frame time of the caller's (tools without the frame clock).
    void update(float frameTime);
    // Draws the layered effects of one layer at the given alpha.
    void renderAttached(int layer, float alpha);

    ParticlePool& pool() { return mPool; }
    size_t liveCount();
    size_t releasedCount();
    size_t layeredCount();
    size_t instanceCount();

    std::vector<std::string> mEmitterClassNames;
    std::vector<std::string> mAffectorClassNames;
    // While set, update also advances (and destroys when dead and asked to) every live effect.
    bool mAutoUpdate = true;
    // Most released effects kept per name; negative: no limit.
    int32_t mLimitPerName = -1;

private:
    // The effect's copy, or none when the pool could not give it all its blocks.
    ParticleFX* copyEffect(const ParticleFX& source);
    ParticleFX* loadPrototype(const std::string& name);
    // Takes a released effect of the name (and, when asked, of this emitter count), other than
    // `except`; none when there is none.
    ParticleFX* takeReleased(const std::string& name, int emitterCount, const ParticleFX* except);
    static void prepareForReuse(ParticleFX& effect, const ParticleFX* source);
    void releaseLocked(ParticleFX* effect);
    void destroyInPlace(ParticleFX* effect);

    // First member: the pool outlives everything made in it.
    ParticlePool mPool;
    std::multimap<std::string, ParticleFX*> mReleased;
    std::vector<ParticleFX*> mLive;
    std::map<std::string, ParticleFX*> mPrototypes;
    std::vector<LayeredEffect> mLayered;
    // Every instance made by copying: reused ones never rejoin mLive, yet all are destroyed once.
    std::vector<ParticleFX*> mInstances;
};

} // namespace KX
