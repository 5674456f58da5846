#include "particles/particle_pool.h"

#include <new>

namespace KX {

ParticlePool::ParticlePool()
    : mBuffer(static_cast<uint8_t*>(::operator new(CAPACITY, std::align_val_t{ALIGNMENT})))
{
}

ParticlePool::~ParticlePool()
{
    ::operator delete(mBuffer, std::align_val_t{ALIGNMENT});
}

void* ParticlePool::allocate(size_t bytes)
{
    MutexLock lock(mMutex);
    // Sizes are compared with what is left, so no request can wrap round or pass the end.
    const size_t left = CAPACITY - mUsed;
    const size_t rounded = bytes <= left ? (bytes + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT : 0;
    if (!mEnabled || bytes > left || rounded > left) {
        ++mRefusals;
        return nullptr;
    }
    void* block = mBuffer + mUsed;
    mUsed += rounded;
    return block;
}

size_t ParticlePool::used()
{
    MutexLock lock(mMutex);
    return mUsed;
}

uint64_t ParticlePool::refusals()
{
    MutexLock lock(mMutex);
    return mRefusals;
}

void ParticlePool::setEnabled(bool enabled)
{
    MutexLock lock(mMutex);
    mEnabled = enabled;
}

} // namespace KX
