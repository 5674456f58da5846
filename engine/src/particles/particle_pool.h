#pragma once

#include <cstddef>
#include <cstdint>

#include "core/mutex.h"
#include "core/singleton.h"

namespace KX {

// The memory of every particle object: effects, emitters, affectors, particle records,
// per-particle affector arrays and curve keys. Blocks are handed out back to back and never
// freed one by one; the whole buffer goes when the pool does. Objects in it end by an explicit
// destructor call (destroyObject), never by delete.
//
// Its mutex is the particle system's one lock: a loading worker creates effects while the main
// thread updates, resizes and draws them.
class ParticlePool : public Singleton<ParticlePool> {
public:
    static constexpr size_t CAPACITY = 52428800;
    // Every block starts on this boundary, so pointers, floats and containers in it are aligned.
    static constexpr size_t ALIGNMENT = 16;

    // Reserves the buffer; its pages stay untouched until blocks are used.
    ParticlePool();
    ~ParticlePool() override;

    // A block of at least `bytes` bytes, or null when the pool is disabled or has less left;
    // a refused request changes nothing but the refusal count.
    void* allocate(size_t bytes);

    size_t used();
    size_t capacity() const { return CAPACITY; }
    // Requests refused so far; a copy that saw this grow did not get all of its blocks.
    uint64_t refusals();
    void setEnabled(bool enabled);

    Mutex& mutex() { return mMutex; }

private:
    uint8_t* mBuffer = nullptr;
    size_t mUsed = 0;
    bool mEnabled = true;
    uint64_t mRefusals = 0;
    Mutex mMutex{true};
};

} // namespace KX
