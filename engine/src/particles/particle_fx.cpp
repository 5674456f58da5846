/*
 * Groups emitters into one effect and steps them together. A prototype is prepared by onLoaded and
 * an instance by the copy constructor; both set mOwner before init. In update the path animation
 * writes mPosition first, so the emitters then read this step's position through their owner. They
 * also ask isDead before emitting, so a path that has run out stops new particles while the live
 * ones go on ageing.
 */
#include "particles/particle_fx.h"

#include "animation/animation.h"
#include "archives/object_factory.h"
#include "particles/particle_emitter.h"

namespace KX {

KX_SERIALIZE_DEFINE(ParticleFX)

ParticleFX::ParticleFX() = default;

ParticleFX::ParticleFX(const ParticleFX& other)
    : mPosition(other.mPosition), mDestroyIfDead(other.mDestroyIfDead), mName(other.mName)
{
    mParticleEmitters.reserve(other.mParticleEmitters.size());
    for (const ParticleEmitter* emitter : other.mParticleEmitters) {
        ParticleEmitter* copy = emitter && ObjectFactory::instance
                                    ? ObjectFactory::instance->clone<ParticleEmitter>(*emitter)
                                    : nullptr;
        if (copy) {
            copy->mOwner = this;
            mParticleEmitters.push_back(copy);
        }
    }
    for (ParticleEmitter* emitter : mParticleEmitters)
        emitter->init();
}

ParticleFX::~ParticleFX()
{
    for (ParticleEmitter* emitter : mParticleEmitters)
        destroyObject(emitter);
}

void ParticleFX::onLoaded()
{
    loadAnimation();
    for (ParticleEmitter* emitter : mParticleEmitters) {
        emitter->mOwner = this;
        emitter->init();
    }
}

void ParticleFX::loadAnimation()
{
    mAnimation.reset();
    if (mAnimationFilename.empty())
        return;
    auto animation = std::make_unique<Animation>();
    // Bound before loading and kept in a local until load succeeds, so a failed load leaves
    // mAnimation null.
    bindAnimation(*animation);
    if (animation->load(mAnimationFilename, "default", ""))
        mAnimation = std::move(animation);
}

void ParticleFX::bindAnimation(Animation& animation)
{
    animation.addParameter<Vector2>("pos", &mPosition);
}

bool ParticleFX::update(float dt)
{
    // The emitters still run at a step of 0, so a changed particle count is applied even while the
    // effect is inactive.
    if (!mActive)
        dt = 0.0f;
    if (mAnimation) {
        mAnimation->mLooped = mLoopedAnimation;
        mAnimation->update(dt);
    }
    for (ParticleEmitter* emitter : mParticleEmitters)
        emitter->update(dt);
    if (!mAnimation)
        return false;
    // A path of 2 s without looping finishes on the first step that takes its time past 2, not at
    // exactly 2.
    mFinished = !mAnimation->mLooped && mAnimation->mTime > mAnimation->mTotalTime;
    return mFinished;
}

bool ParticleFX::isDead() const
{
    if (mFinished)
        return true;
    for (const ParticleEmitter* emitter : mParticleEmitters) {
        if (!emitter->isFinished())
            return false;
    }
    // An effect without emitters also ends up here and counts as dead.
    return true;
}

void ParticleFX::restart()
{
    if (mAnimation)
        mAnimation->mTime = 0.0f;
    for (ParticleEmitter* emitter : mParticleEmitters)
        emitter->restart();
    mActive = true;
    // A rewound path has not run out. Without this, an effect released at the end of its path
    // (which goes with the release) would come back dead for good.
    mFinished = false;
}

void ParticleFX::setLooped(bool looped)
{
    // The path animation is not touched; it loops by mLoopedAnimation.
    for (ParticleEmitter* emitter : mParticleEmitters)
        emitter->mLooped = looped;
}

bool ParticleFX::isLooped() const
{
    for (const ParticleEmitter* emitter : mParticleEmitters) {
        if (emitter->mLooped)
            return true;
    }
    return false;
}

} // namespace KX
