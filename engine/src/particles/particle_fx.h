#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archives/archives.h"
#include "math/vector2.h"

namespace KX {

class Animation;
class ParticleEmitter;

// One particle effect: emitters placed at one position, optionally moved along a path
// animation. Effects are made by file name through the particle system, live in its pool and
// are handed back to it (releaseParticleFX), never deleted by their users.
class ParticleFX {
public:
    ParticleFX();
    // An instance of a prototype: clones of its emitters (each owned by this effect and
    // initialised), its position, destroy flag and name. The path animation is not taken over.
    ParticleFX(const ParticleFX& other);
    ParticleFX& operator=(const ParticleFX&) = delete;

    // Prepares a prototype that has just been read: its path animation, then every emitter.
    virtual void onLoaded();
    template <class Archive>
    void serializeMembers(Archive& archive);
    KX_SERIALIZE_DECLARE_VIRTUALS
    virtual ~ParticleFX();

    // One step; an inactive effect steps by 0. True when this step found the path animation run
    // out.
    bool update(float dt);
    // The path animation ran out, or no emitter has anything left to do.
    bool isDead() const;
    // The path animation rewound (and not finished), every emitter restarted, active again.
    void restart();
    void setLooped(bool looped);
    bool isLooped() const;
    // The path animation of mAnimationFilename; none when the name is empty or will not load.
    void loadAnimation();
    // Binds the animation's "pos" parameter to mPosition.
    void bindAnimation(Animation& animation);

    Vector2 mPosition;
    bool mDestroyIfDead = false;
    std::string mAnimationFilename;
    bool mFinished = false; // the path animation has run out
    bool mLoopedAnimation = true;
    std::string mName;      // the file it was loaded from: the key for reuse
    bool mActive = true;
    std::vector<ParticleEmitter*> mParticleEmitters; // owned, in the pool
    // Owners may install their own animation bound to "pos" (bindAnimation).
    std::unique_ptr<Animation> mAnimation;
};

template <class Archive>
void ParticleFX::serializeMembers(Archive& archive)
{
    archive & nvp("mPosition", mPosition) & nvp("mParticleEmitters", mParticleEmitters) &
        nvp("mDestroyIfDead", mDestroyIfDead) & nvp("mAnimationFilename", mAnimationFilename) &
        nvp("mLoopedAnimation", mLoopedAnimation);
}

} // namespace KX
