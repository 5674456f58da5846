#pragma once

#include <string>

#include "math/rect.h"
#include "math/vector2.h"
#include "particles/particle_emitter.h"

namespace KX {

// The four emitter shapes: each places a new particle somewhere else and serialises its own
// members before the base ones.

// Particles start at the emitter's origin.
class ParticlePointEmitter : public ParticleEmitter {
public:
    template <class Archive>
    void serializeMembers(Archive& archive)
    {
        ParticleEmitter::serializeMembers(archive);
    }
    KX_SERIALIZE_DECLARE_OVERRIDES
    std::string className() const override { return "ParticlePointEmitter"; }
    void startPosition(int i) override;
};

// A uniform point of mRect, turned about the origin by mRectAngle degrees.
class ParticleBoxEmitter : public ParticleEmitter {
public:
    template <class Archive>
    void serializeMembers(Archive& archive)
    {
        archive & nvp("mRect", mRect) & nvp("mRectAngle", mRectAngle);
        ParticleEmitter::serializeMembers(archive);
    }
    KX_SERIALIZE_DECLARE_OVERRIDES
    std::string className() const override { return "ParticleBoxEmitter"; }
    void startPosition(int i) override;

    Rect mRect;
    float mRectAngle = 0.0f;
};

// A point of the quadrilateral: where the line across at one draw meets the line down at the
// next.
class ParticleQuadEmitter : public ParticleEmitter {
public:
    template <class Archive>
    void serializeMembers(Archive& archive)
    {
        archive & nvp("mPointLeftTop", mPointLeftTop) & nvp("mPointLeftBottom", mPointLeftBottom) &
            nvp("mPointRightTop", mPointRightTop) & nvp("mPointRightBottom", mPointRightBottom);
        ParticleEmitter::serializeMembers(archive);
    }
    KX_SERIALIZE_DECLARE_OVERRIDES
    std::string className() const override { return "ParticleQuadEmitter"; }
    void startPosition(int i) override;

    Vector2 mPointLeftTop;
    Vector2 mPointLeftBottom;
    Vector2 mPointRightTop;
    Vector2 mPointRightBottom;
};

// A point of the disc, uniform in angle and in radius (so crowding the centre).
class ParticleCircleEmitter : public ParticleEmitter {
public:
    template <class Archive>
    void serializeMembers(Archive& archive)
    {
        archive & nvp("mRadius", mRadius);
        ParticleEmitter::serializeMembers(archive);
    }
    KX_SERIALIZE_DECLARE_OVERRIDES
    std::string className() const override { return "ParticleCircleEmitter"; }
    void startPosition(int i) override;

    float mRadius = 0.0f;
};

} // namespace KX
