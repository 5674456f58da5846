#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "animation/timed_value_interval.h"
#include "archives/archives.h"
#include "math/color.h"
#include "math/vector2.h"
#include "particles/particle.h"
#include "particles/particle_tail.h"

namespace KX {

class ParticleAffector;
class ParticleFX;
class Sprite;

// Spawns, ages, colours, scales and draws the particles of one part of an effect. The base class
// starts particles at mPosition; the shapes (particle_emitters.h) differ only in where a new
// particle starts. An emitter lives in the particle pool with its records, its affectors and its
// curves' keys; an instance owns a copy of its prototype's sprite.
class ParticleEmitter {
public:
    using FactoryBase = ParticleEmitter;

    // What an emitter built in code holds; a loaded one takes every member from its file.
    ParticleEmitter();
    // An instance of a prototype: the serialised members, a copy of the sprite and clones of
    // the affectors; no records until init.
    ParticleEmitter(const ParticleEmitter& other);
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;
    virtual ~ParticleEmitter();

    // Records from the pool, the sprite, the affectors attached, then restart.
    virtual void init();
    template <class Archive>
    void serializeMembers(Archive& archive);
    KX_SERIALIZE_DECLARE_VIRTUALS
    virtual std::string className() const;
    // Places new particle i.
    virtual void startPosition(int i);
    // Follows a changed mMaxParticlesCount.
    virtual void resize();

    void update(float dt);
    // offset: the owning effect's position as the caller sees it.
    void draw(const Vector2& offset);
    void restart();
    void setAlpha(float alpha) { mAlpha = alpha; }
    bool isFinished() const;

    // The emitter time in per cent of its lifetime (tenths of seconds without one).
    int timePercent() const;
    // Slots that the records and the count both hold: every walk stays below this.
    int slotCount() const;
    Particle* particles() const { return mParticles; }
    int capacity() const { return mCapacity; }
    int liveCount() const { return mLiveCount; }
    float time() const { return mTime; }
    float accumulator() const { return mAccumulator; }
    float alpha() const { return mAlpha; }
    Sprite* sprite() const { return mSprite; }
    // The owning effect's position; (0, 0) without an owner.
    Vector2 ownerPosition() const;

    // Serialised members.
    std::vector<ParticleAffector*> mParticleAffectors;
    int32_t mMinParticlesCount = 0; // read and written, used by nothing
    int32_t mMaxParticlesCount = 0;
    Vector2 mPosition;
    TimedValueInterval<float> mEmitRate;       // per second, over the emitter time percent
    std::string mSpriteFileName;
    std::string mSpriteTableName;
    TimedValueInterval<float> mInitialLifeTime; // seconds, over the emitter time percent
    TimedValueInterval<Color> mParticleColor;   // line 0 over the particle's life percent
    TimedValueInterval<float> mInitialScaleX;
    TimedValueInterval<float> mInitialScaleY;
    float mEmitterLifeTime = -1.0f; // <= 0: no emission period
    bool mLooped = true;
    float mEmitterDelay = 0.0f;
    int32_t mBlendMode = 0;
    bool mGlobalCoords = false;
    bool mUseTails = false;
    ParticleTailParams mTailParams;

    // Run-time state that owners set.
    ParticleFX* mOwner = nullptr;
    // Scales the emission rate; not saved, 1 in every copy. While it is 0 nothing is owed.
    float mRateFactor = 1.0f;

protected:
    // n fresh records from the pool; null when it refuses them (or n is not positive).
    static Particle* allocateParticles(int n);
    int findFreeParticle();
    void initParticle(int i);
    void updateParticles(float dt);
    void emit(float dt);
    void initTails();
    // The tails of records [from, to) go: their objects and segment arrays.
    void deleteTails(int from, int to);

    Particle* mParticles = nullptr;
    int mLiveCount = 0;
    int mCapacity = 0;
    Sprite* mSprite = nullptr;
    bool mOwnsSprite = false; // an instance's copy, given back to the sprite manager
    float mTime = 0.0f;
    int mTailLengthSeen = 0;
    float mAlpha = 1.0f;
    float mAccumulator = 0.0f;
    // Every record below this is live, so the search for a free one starts here.
    int mFreeHint = 0;
};

template <class Archive>
void ParticleEmitter::serializeMembers(Archive& archive)
{
    archive & nvp("mMinParticlesCount", mMinParticlesCount) & nvp("mMaxParticlesCount", mMaxParticlesCount) &
        nvp("mPosition", mPosition) & nvp("mEmitRate", mEmitRate) & nvp("mSpriteFileName", mSpriteFileName) &
        nvp("mSpriteTableName", mSpriteTableName) & nvp("mInitialLifeTime", mInitialLifeTime) &
        nvp("mParticleColor", mParticleColor) & nvp("mInitialScaleX", mInitialScaleX) &
        nvp("mInitialScaleY", mInitialScaleY) & nvp("mParticleAffectors", mParticleAffectors) &
        nvp("mEmitterLifeTime", mEmitterLifeTime) & nvp("mLooped", mLooped) & nvp("mEmitterDelay", mEmitterDelay) &
        nvp("mBlendMode", mBlendMode) & nvp("mGlobalCoords", mGlobalCoords) & nvp("mUseTails", mUseTails) &
        nvp("mHeadSizeTex", mTailParams.mHeadSizeTex) & nvp("mMaxSegments", mTailParams.mMaxSegments) &
        nvp("mFadeSpeed", mTailParams.mFadeSpeed) & nvp("mMinDistSegments", mTailParams.mMinDistSegments) &
        nvp("mHeadSize", mTailParams.mHeadSize);
}

} // namespace KX
