/*
 * Wraps one particle effect as a drawable. Drawing, updating and the alive test all fetch it
 * through effect(), which creates it on first need, so a clone takes nothing from the particle
 * system until it is used.
 */
#include "field/particle_fx_drawable.h"

#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"

ParticleFXDrawable::ParticleFXDrawable(const std::string& effectName, int layer)
    : ParticleFXDrawable(effectName, layer, Lazy{})
{
    effect();
}

ParticleFXDrawable::ParticleFXDrawable(const std::string& effectName, int layer, Lazy)
    : Drawable(layer), mEffectName(effectName)
{
}

ParticleFXDrawable::~ParticleFXDrawable()
{
    if (mEffect && KX::ParticleSystem::instance)
        KX::ParticleSystem::instance->releaseParticleFX(mEffect);
}

KX::ParticleFX* ParticleFXDrawable::effect()
{
    // A refused creation leaves mEffect null, so the next call tries again.
    if (!mEffect && KX::ParticleSystem::instance)
        mEffect = KX::ParticleSystem::instance->createParticleFX(mEffectName);
    return mEffect;
}

void ParticleFXDrawable::render(int x, int y)
{
    KX::ParticleFX* fx = effect();
    if (!fx)
        return;
    // Restarts on the change from hidden to shown, not on every draw.
    if (mVisible && mVisible != mWasVisible)
        fx->restart();
    fx->mPosition = {float(x), float(y)};
    for (KX::ParticleEmitter* emitter : fx->mParticleEmitters) {
        emitter->setAlpha(mAlpha);
        emitter->draw(fx->mPosition);
    }
}

std::unique_ptr<Drawable> ParticleFXDrawable::clone() const
{
    // make_unique cannot reach the private constructor, and the public one would create an effect
    // at once.
    auto copy = std::unique_ptr<ParticleFXDrawable>(new ParticleFXDrawable(mEffectName, mLayer, Lazy{}));
    copy->mRestartOnShow = mRestartOnShow;
    return copy;
}

bool ParticleFXDrawable::isAlive()
{
    KX::ParticleFX* fx = effect();
    return fx && !fx->isDead();
}

void ParticleFXDrawable::update(float dt)
{
    if (!mVisible)
        return;
    if (KX::ParticleFX* fx = effect())
        fx->update(dt);
}
