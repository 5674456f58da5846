#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "archives/archives.h"
#include "archives/object_factory.h"
#include "particles/particle_emitter.h"

namespace KX {

// Moves or turns the live particles of one emitter. The base does nothing; the seven kinds are in
// particle_affectors.h. An affector lives in the particle pool with its per-particle array.
class ParticleAffector {
public:
    using FactoryBase = ParticleAffector;

    ParticleAffector() = default;
    ParticleAffector(const ParticleAffector& other) : mEmitter(other.mEmitter) {}
    ParticleAffector& operator=(const ParticleAffector&) = delete;
    virtual ~ParticleAffector() = default;

    // Once per emitter step, after the emitter aged its particles.
    virtual void update(float) {}
    // After the emitter started and placed particle i.
    virtual void initParticle(int) {}
    // Once the emitter's records exist: one element per slot.
    virtual void attach(ParticleEmitter*) {}
    // The emitter's records were reallocated for this many slots.
    virtual void resize(int) {}
    template <class Archive>
    void serializeMembers(Archive&)
    {
    }
    KX_SERIALIZE_VIRTUALS
    virtual std::string className() const { return "ParticleAffector"; }

    ParticleEmitter* mEmitter = nullptr;
};

// An affector's per-particle array in the pool, indexed by the particle's slot. A copy starts
// without one; a refused array holds no elements, so nothing indexes past it.
template <class T>
class ParticleSlots {
public:
    ParticleSlots() = default;
    ParticleSlots(const ParticleSlots&) {}
    ParticleSlots& operator=(const ParticleSlots&) = delete;

    void attach(int count, const T& initial)
    {
        T* data = allocate(count, initial);
        mData = data;
        mCount = data ? count : 0;
    }

    // Keeps min(old, new) elements; a refused array keeps the old one.
    void resize(int count, const T& initial)
    {
        if (count <= 0) {
            mCount = 0;
            return;
        }
        T* data = allocate(count, initial);
        if (!data)
            return;
        if (mData)
            std::memcpy(static_cast<void*>(data), mData, sizeof(T) * size_t(std::min(mCount, count)));
        mData = data;
        mCount = count;
    }

    int count() const { return mCount; }
    T& operator[](int i) { return mData[i]; }

private:
    static T* allocate(int count, const T& initial)
    {
        if (count <= 0 || !ParticlePool::instance)
            return nullptr;
        T* data = static_cast<T*>(ParticlePool::instance->allocate(sizeof(T) * size_t(count)));
        if (data)
            std::fill(data, data + count, initial);
        return data;
    }

    T* mData = nullptr;
    int mCount = 0;
};

// An affector that keeps one State per particle slot (a fresh State is the initial value).
template <class State>
class ParticleSlotAffector : public ParticleAffector {
public:
    void attach(ParticleEmitter* emitter) override
    {
        mEmitter = emitter;
        mSlots.attach(emitter ? emitter->mMaxParticlesCount : 0, State());
    }
    void resize(int count) override { mSlots.resize(count, State()); }

protected:
    // f(particle, state) for every live particle of a slot that the emitter's records, its count
    // and this array all hold.
    template <class F>
    void forEachLive(F&& f)
    {
        if (!mEmitter)
            return;
        Particle* particles = mEmitter->particles();
        const int n = std::min(mEmitter->slotCount(), mSlots.count());
        for (int i = 0; i < n; ++i) {
            if (!particles[i].mDead)
                f(particles[i], mSlots[i]);
        }
    }

    // The state of new particle i; null when the walk would not reach it.
    State* slotOf(int i)
    {
        if (!mEmitter || i < 0 || i >= std::min(mEmitter->slotCount(), mSlots.count()))
            return nullptr;
        return &mSlots[i];
    }

    ParticleSlots<State> mSlots;
};

} // namespace KX
