#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "animation/timed_value_interval.h"
#include "archives/object_factory.h"
#include "core/random.h"
#include "math/vector2.h"
#include "particles/particle_pool.h"
#include "particles/particle_system.h"

// The particle pool and a factory that knows the particle classes, with the random sequence
// restarted for every test.
class ParticleTest : public ::testing::Test {
protected:
    ParticleTest()
    {
        KX::ParticleSystem::registerParticleClasses(mFactory);
        KX::srand(1);
    }

    // A curve that is `value` at every time.
    static KX::TimedValueInterval<float> constant(float value) { return KX::TimedValueInterval<float>(value, value); }
    static KX::TimedValueInterval<KX::Color> constant(KX::Color value)
    {
        return KX::TimedValueInterval<KX::Color>(value, value);
    }
    // A single line from `from` at time 0 to `to` at time 100.
    template <class T>
    static KX::TimedValueInterval<T> ramp(T from, T to)
    {
        KX::TimedValueInterval<T> curve;
        curve.addKey(0, 0, from);
        curve.addKey(0, 100, to);
        return curve;
    }

    static bool finite(const KX::Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

    KX::ParticlePool mPool;
    KX::ObjectFactory mFactory;
};
