#pragma once

#include <string>

#include "animation/timed_value_interval.h"
#include "math/value_range.h"
#include "math/vector2.h"
#include "particles/particle_affector.h"

namespace KX {

// The seven affector kinds. Curves over time are read at the emitter time percent unless said
// otherwise; u is a uniform draw of KX::rand.

// Accelerates particles along mDirection (not normalised) by mForce.
struct GravityState {
    float speed = 0.0f;
};

class ParticleGravityAffector : public ParticleSlotAffector<GravityState> {
public:
    ParticleGravityAffector();
    template <class Archive>
    void serializeMembers(Archive& archive)
    {
        archive & nvp("mForce", mForce) & nvp("mDirection", mDirection);
    }
    KX_SERIALIZE_OVERRIDES
    void update(float dt) override;
    void initParticle(int i) override;
    std::string className() const override { return "ParticleGravityAffector"; }

    TimedValueInterval<float> mForce;
    Vector2 mDirection{0.0f, 1.0f};
};

// Turns particles about the effect's point (world coordinates) or the emitter's origin, in
// radians per second times a per-particle coefficient.
struct RotateState {
    float angleVelocity = 0.0f;
    Vector2 centre;
    float coefficient = 1.0f;
    // The turn of the last step and its cosine and sine: steps of one length turn by the same.
    float turn = 0.0f;
    float cosTurn = 1.0f;
    float sinTurn = 0.0f;
};

class ParticleRotateAffector : public ParticleSlotAffector<RotateState> {
public:

    ParticleRotateAffector();
    template <class Archive>
    void serializeMembers(Archive& archive)
    {
        archive & nvp("mInitialAngleVelocity", mInitialAngleVelocity) &
            nvp("mInitialRotateCoeffMin", mInitialRotateCoeffMin) & nvp("mInitialRotateCoeffMax", mInitialRotateCoeffMax);
    }
    KX_SERIALIZE_OVERRIDES
    void update(float dt) override;
    void initParticle(int i) override;
    std::string className() const override { return "ParticleRotateAffector"; }

    TimedValueInterval<float> mInitialAngleVelocity;
    float mInitialRotateCoeffMin = -1.0f;
    float mInitialRotateCoeffMax = 1.0f;
};

// Spins each particle's sprite, in degrees, from a random start angle.
struct RotateSpriteState {
    float coefficient = 1.0f;
};

class ParticleRotateSpriteAffector : public ParticleSlotAffector<RotateSpriteState> {
public:
    ParticleRotateSpriteAffector();
    template <class Archive>
    void serializeMembers(Archive& archive)
    {
        archive & nvp("mInitialAngleVelocity", mInitialAngleVelocity) & nvp("mInitialMinAngle", mInitialMinAngle) &
            nvp("mInitialMaxAngle", mInitialMaxAngle) & nvp("mInitialRotateCoeffMin", mInitialRotateCoeffMin) &
            nvp("mInitialRotateCoeffMax", mInitialRotateCoeffMax);
    }
    KX_SERIALIZE_OVERRIDES
    void update(float dt) override;
    void initParticle(int i) override;
    std::string className() const override { return "ParticleRotateSpriteAffector"; }

    float mInitialMinAngle = 0.0f;
    float mInitialMaxAngle = 360.0f;
    float mInitialRotateCoeffMin = -1.0f;
    float mInitialRotateCoeffMax = 1.0f;
    TimedValueInterval<float> mInitialAngleVelocity;
};

// Pulls particles towards the effect's point (world coordinates) or the emitter's origin; a
// negative force pushes them away. mMaxVelocity is kept with the file and limits nothing.
struct GravityPointState {
    float speed = 0.0f;
    Vector2 point;
};

class ParticleGravityPointAffector : public ParticleSlotAffector<GravityPointState> {
public:

    ParticleGravityPointAffector();
    template <class Archive>
    void serializeMembers(Archive& archive)
    {
        archive & nvp("mForce", mForce) & nvp("mMaxVelocity", mMaxVelocity);
    }
    KX_SERIALIZE_OVERRIDES
    void update(float dt) override;
    void initParticle(int i) override;
    std::string className() const override { return "ParticleGravityPointAffector"; }

    TimedValueInterval<float> mForce;
    float mMaxVelocity = 5.0f;
};

// Points each particle's sprite along its motion, plus mDiffAngle degrees.
struct AutoRotateState {
    Vector2 previous;
};

class ParticleAutoRotateAffector : public ParticleSlotAffector<AutoRotateState> {
public:
    template <class Archive>
    void serializeMembers(Archive& archive)
    {
        archive & nvp("mDiffAngle", mDiffAngle);
    }
    KX_SERIALIZE_OVERRIDES
    void update(float dt) override;
    void initParticle(int i) override;
    std::string className() const override { return "ParticleAutoRotateAffector"; }

    float mDiffAngle = 0.0f;
};

// Moves each particle in a straight line: a direction on the segment between the range's two
// vectors, at mInitialVelocity.
struct LinearMovementState {
    Vector2 direction;
    float speed = 0.0f;
};

class ParticleLinearMovementAffector : public ParticleSlotAffector<LinearMovementState> {
public:

    ParticleLinearMovementAffector();
    template <class Archive>
    void serializeMembers(Archive& archive)
    {
        archive & nvp("mInitialDirection", mInitialDirection) & nvp("mInitialVelocity", mInitialVelocity);
    }
    KX_SERIALIZE_OVERRIDES
    void update(float dt) override;
    void initParticle(int i) override;
    std::string className() const override { return "ParticleLinearMovementAffector"; }

    ValueRange<Vector2> mInitialDirection;
    TimedValueInterval<float> mInitialVelocity;
};

// Steers each particle by an angle (degrees) and a speed, both curves over its life percent.
struct GraphicMoveState {
    float angle = 0.0f;
};

class ParticleGraphicMoveAffector : public ParticleSlotAffector<GraphicMoveState> {
public:
    ParticleGraphicMoveAffector();
    template <class Archive>
    void serializeMembers(Archive& archive)
    {
        archive & nvp("mAngleGraphic", mAngleGraphic) & nvp("mVelocityGraphic", mVelocityGraphic);
    }
    KX_SERIALIZE_OVERRIDES
    void update(float dt) override;
    void initParticle(int i) override;
    std::string className() const override { return "ParticleGraphicMoveAffector"; }

    TimedValueInterval<float> mAngleGraphic;
    TimedValueInterval<float> mVelocityGraphic;
};

} // namespace KX
