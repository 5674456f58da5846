/*
 * Turns effect files into pooled instances and carries them through use, release and reuse. A name
 * is parsed once into a prototype; a request takes a matching effect from mReleased or else copies
 * the prototype and enters the copy in mLive and mInstances. Release takes an effect out of mLive
 * and files it under its name, while mInstances goes on holding it for the destructor. Calls that
 * touch the lists hold the pool's mutex throughout, and the pool locks it again inside them, so
 * the mutex must let its owning thread lock it twice.
 */
#include "particles/particle_system.h"

#include <algorithm>

#include "animation/animation.h"
#include "archives/object_factory.h"
#include "archives/xml_iarchive.h"
#include "core/engine_assert.h"
#include "core/resource_scope_stack.h"
#include "core/string_utils.h"
#include "core/timer_manager.h"
#include "particles/particle_affectors.h"
#include "particles/particle_emitters.h"
#include "particles/particle_fx.h"

namespace KX {

template <>
void CustomResource<ParticleFX>::release()
{
    if (ParticleSystem::instance)
        ParticleSystem::instance->releaseParticleFX(mObject);
}

namespace {

constexpr float MAX_STEP = 0.1f;

template <class T>
void eraseFirst(std::vector<T>& list, const T& value)
{
    const auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end())
        list.erase(it);
}

// The comparison is strict, so a path standing exactly at its total time still runs; a missing or
// looped path never runs out.
bool pathRanOut(const ParticleFX& effect)
{
    const Animation* path = effect.mAnimation.get();
    return path && !path->mLooped && path->mTime > path->mTotalTime;
}

} // namespace

ParticleSystem::ParticleSystem()
    : mEmitterClassNames{"ParticlePointEmitter", "ParticleBoxEmitter", "ParticleQuadEmitter",
                         "ParticleCircleEmitter"},
      mAffectorClassNames{"ParticleLinearMovementAffector", "ParticleGravityAffector",
                          "ParticleGravityPointAffector",   "ParticleRotateAffector",
                          "ParticleRotateSpriteAffector",   "ParticleAutoRotateAffector",
                          "ParticleGraphicMoveAffector"}
{
    if (ObjectFactory::instance)
        registerParticleClasses(*ObjectFactory::instance);
}

ParticleSystem::~ParticleSystem()
{
    MutexLock lock(mPool.mutex());
    for (auto& [name, prototype] : mPrototypes)
        destroyObject(prototype);
    mPrototypes.clear();
    // mInstances holds each copy once, whichever other list it is on, so those lists are only
    // cleared; destroying through them too would end an effect twice.
    for (ParticleFX* effect : mInstances)
        destroyObject(effect);
    mInstances.clear();
    mReleased.clear();
    mLive.clear();
    mLayered.clear();
}

void ParticleSystem::registerParticleClasses(ObjectFactory& factory)
{
    factory.registerCreator<ParticlePointEmitter>("ParticlePointEmitter");
    factory.registerCreator<ParticleBoxEmitter>("ParticleBoxEmitter");
    factory.registerCreator<ParticleQuadEmitter>("ParticleQuadEmitter");
    factory.registerCreator<ParticleCircleEmitter>("ParticleCircleEmitter");
    factory.registerCreator<ParticleLinearMovementAffector>("ParticleLinearMovementAffector");
    factory.registerCreator<ParticleGraphicMoveAffector>("ParticleGraphicMoveAffector");
    factory.registerCreator<ParticleRotateAffector>("ParticleRotateAffector");
    factory.registerCreator<ParticleRotateSpriteAffector>("ParticleRotateSpriteAffector");
    factory.registerCreator<ParticleGravityAffector>("ParticleGravityAffector");
    factory.registerCreator<ParticleGravityPointAffector>("ParticleGravityPointAffector");
    factory.registerCreator<ParticleAutoRotateAffector>("ParticleAutoRotateAffector");
}

ParticleFX* ParticleSystem::loadPrototype(const std::string& name)
{
    const auto found = mPrototypes.find(name);
    if (found != mPrototypes.end())
        return found->second;
    // A block refused deep inside the load does not show in the result, so the refusal count is
    // compared before and after.
    const uint64_t refusals = mPool.refusals();
    ParticleFX* prototype = nullptr;
    {
        XmlIArchive archive(name, "default");
        archive & nvp("ParticleFX", prototype);
    }
    prototype->mName = name;
    prototype->onLoaded();
    // Its records or arrays could not all be had: no instance could be made of it either.
    if (mPool.refusals() != refusals)
        KX_FATAL(formatString("The particle pool cannot hold the effect: %s", name.c_str()).c_str());
    mPrototypes.emplace(name, prototype);
    return prototype;
}

ParticleFX* ParticleSystem::copyEffect(const ParticleFX& source)
{
    const uint64_t refusals = mPool.refusals();
    ParticleFX* effect = constructObject<ParticleFX>(source);
    // A count that went from 4 to 5 during the copy means a part is missing even though the effect
    // itself exists. Its destructor runs, but the pool does not take the blocks back.
    if (effect && mPool.refusals() != refusals) {
        // A part of it did not fit: an effect with missing emitters, keys or records is none.
        destroyObject(effect);
        effect = nullptr;
    }
    if (!effect)
        return nullptr;
    if (std::find(mLive.begin(), mLive.end(), effect) == mLive.end())
        mLive.push_back(effect);
    mInstances.push_back(effect);
    return effect;
}

ParticleFX* ParticleSystem::takeReleased(const std::string& name, int emitterCount, const ParticleFX* except)
{
    const auto range = mReleased.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        ParticleFX* effect = it->second;
        // A clone's source can itself be on the released list and must not come back as its own
        // copy.
        if (effect == except)
            continue;
        if (emitterCount >= 0 && int(effect->mParticleEmitters.size()) != emitterCount)
            continue;
        mReleased.erase(it);
        return effect;
    }
    return nullptr;
}

// A null source leaves the emitter settings as they are; rate factor, alpha and the restart still
// apply.
void ParticleSystem::prepareForReuse(ParticleFX& effect, const ParticleFX* source)
{
    // Owners change these on the effects they hold; the next owner gets them as the source has
    // them.
    if (source) {
        const size_t count = std::min(effect.mParticleEmitters.size(), source->mParticleEmitters.size());
        for (size_t i = 0; i < count; ++i) {
            ParticleEmitter& emitter = *effect.mParticleEmitters[i];
            const ParticleEmitter& from = *source->mParticleEmitters[i];
            emitter.mLooped = from.mLooped;
            emitter.mGlobalCoords = from.mGlobalCoords;
            emitter.mEmitterDelay = from.mEmitterDelay;
            emitter.mEmitterLifeTime = from.mEmitterLifeTime;
            auto* box = dynamic_cast<ParticleBoxEmitter*>(&emitter);
            auto* fromBox = dynamic_cast<const ParticleBoxEmitter*>(&from);
            if (box && fromBox)
                box->mRect = fromBox->mRect;
        }
    }
    for (ParticleEmitter* emitter : effect.mParticleEmitters) {
        emitter->mRateFactor = 1.0f;
        emitter->setAlpha(1.0f);
    }
    effect.restart();
}

ParticleFX* ParticleSystem::createParticleFX(const std::string& name)
{
    MutexLock lock(mPool.mutex());
    if (ParticleFX* reused = takeReleased(name, -1, nullptr)) {
        const auto prototype = mPrototypes.find(name);
        prepareForReuse(*reused, prototype != mPrototypes.end() ? prototype->second : nullptr);
        return reused;
    }
    // A full pool makes this null; the handle is then made all the same, and releasing null does
    // nothing.
    ParticleFX* effect = copyEffect(*loadPrototype(name));
    // Nothing opens a resource scope, so the handle goes at once and the effect stays here.
    auto* resource = new CustomResource<ParticleFX>(effect);
    if (ResourceScopeStack::instance)
        ResourceScopeStack::instance->registerResource(resource);
    else
        delete resource;
    return effect;
}

ParticleFX* ParticleSystem::cloneParticleFX(ParticleFX* source)
{
    if (!source)
        return nullptr;
    MutexLock lock(mPool.mutex());
    // Asking for the same emitter count lets prepareForReuse pair every emitter with one of the
    // source's.
    if (ParticleFX* reused = takeReleased(source->mName, int(source->mParticleEmitters.size()), source)) {
        // A reused effect is not copied from the source, so its position and flag are set by hand.
        reused->mPosition = source->mPosition;
        reused->mDestroyIfDead = source->mDestroyIfDead;
        prepareForReuse(*reused, source);
        return reused;
    }
    ParticleFX* effect = copyEffect(*source);
    if (effect)
        effect->restart();
    return effect;
}

void ParticleSystem::releaseParticleFX(ParticleFX* effect)
{
    MutexLock lock(mPool.mutex());
    releaseLocked(effect);
}

void ParticleSystem::releaseLocked(ParticleFX* effect)
{
    if (!effect || mLive.empty())
        return;
    // A second release would hand one effect to two later owners.
    const auto range = mReleased.equal_range(effect->mName);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == effect)
            return;
    }
    eraseFirst(mLive, effect);
    // With a limit of 2 and two effects waiting under the name, a third is not filed and stays in
    // mInstances. A limit of 0 keeps none.
    if (mLimitPerName >= 0 && mReleased.count(effect->mName) >= size_t(mLimitPerName))
        return; // dropped: destroyed with the others at shut-down
    mReleased.emplace(effect->mName, effect);
}

void ParticleSystem::attachParticleFX(ParticleFX* effect, int layer)
{
    if (!effect)
        return;
    MutexLock lock(mPool.mutex());
    mLayered.push_back({effect, layer});
}

// The caller has already taken the effect out of mLive. mReleased cannot hold it, because
// releaseLocked removes an effect from mLive before filing it there.
void ParticleSystem::destroyInPlace(ParticleFX* effect)
{
    eraseFirst(mInstances, effect);
    // Attaching does not check for repeats, so every entry goes; one left behind would point at a
    // destroyed effect.
    mLayered.erase(std::remove_if(mLayered.begin(), mLayered.end(),
                                  [effect](const LayeredEffect& entry) { return entry.effect == effect; }),
                   mLayered.end());
    destroyObject(effect);
}

void ParticleSystem::update()
{
    update(TimerManager::instance ? TimerManager::instance->mFrameTime : 0.0f);
}

void ParticleSystem::update(float frameTime)
{
    // After a stall of 0.25 s the effects advance by 0.1 s, and the rest is dropped.
    const float dt = std::min(frameTime, MAX_STEP);
    MutexLock lock(mPool.mutex());
    for (size_t i = 0; i < mLayered.size();) {
        ParticleFX* effect = mLayered[i].effect;
        // With auto-update on, the mLive loop below does the stepping; doing it here as well would
        // move a live effect twice per tick.
        if (!mAutoUpdate)
            effect->update(dt);
        // A path that has run out lets the effect die.
        if (pathRanOut(*effect))
            effect->setLooped(false);
        if (effect->isDead()) {
            // The path is dropped before the release, so the next owner does not inherit it.
            effect->mAnimation.reset();
            releaseLocked(effect);
            mLayered.erase(mLayered.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    if (!mAutoUpdate)
        return;
    // Effects released in the loop above have left mLive, so none is destroyed here while it waits
    // for reuse. Dead effects without mDestroyIfDead stay listed and keep being updated.
    for (size_t i = 0; i < mLive.size();) {
        ParticleFX* effect = mLive[i];
        effect->update(dt);
        if (effect->isDead() && effect->mDestroyIfDead) {
            mLive.erase(mLive.begin() + std::ptrdiff_t(i));
            destroyInPlace(effect);
        } else {
            ++i;
        }
    }
}

void ParticleSystem::renderAttached(int layer, float alpha)
{
    MutexLock lock(mPool.mutex());
    for (const LayeredEffect& entry : mLayered) {
        if (entry.layer != layer)
            continue;
        for (ParticleEmitter* emitter : entry.effect->mParticleEmitters) {
            // The alpha stays set on the emitter after the draw; prepareForReuse puts it back to
            // 1.
            emitter->setAlpha(alpha);
            emitter->draw(entry.effect->mPosition);
        }
    }
}

size_t ParticleSystem::liveCount()
{
    MutexLock lock(mPool.mutex());
    return mLive.size();
}

size_t ParticleSystem::releasedCount()
{
    MutexLock lock(mPool.mutex());
    return mReleased.size();
}

size_t ParticleSystem::layeredCount()
{
    MutexLock lock(mPool.mutex());
    return mLayered.size();
}

// Counts copies in use, released and dropped over the limit; prototypes and destroyed effects are
// not in it.
size_t ParticleSystem::instanceCount()
{
    MutexLock lock(mPool.mutex());
    return mInstances.size();
}

} // namespace KX
