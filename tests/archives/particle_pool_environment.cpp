// Every object the archives and the factory make comes from the particle pool: one for the
// whole test binary.
#include <gtest/gtest.h>

#include <memory>

#include "particles/particle_pool.h"

namespace {

class PoolEnvironment : public testing::Environment {
public:
    void SetUp() override { mPool = std::make_unique<KX::ParticlePool>(); }
    void TearDown() override { mPool.reset(); }

private:
    std::unique_ptr<KX::ParticlePool> mPool;
};

const testing::Environment* const gPool = testing::AddGlobalTestEnvironment(new PoolEnvironment);

} // namespace
