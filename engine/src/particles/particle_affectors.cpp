/*
 * Moves and turns an emitter's live particles, one small state record per slot. initParticle seeds
 * the slot when a particle starts, overwriting what the slot's last particle left, and update then
 * walks the live slots through forEachLive and changes position or angle in place. When several
 * affectors run on one emitter, each sees what the ones before it did, so their order matters.
 */
#include "particles/particle_affectors.h"

#include <cmath>

#include "core/random.h"
#include "particles/particle_fx.h"

namespace KX {

namespace {

constexpr float PI = 3.1415927f;

// low + rand() * (high - low) / 32767, worked out in double precision.
float between(float low, float high)
{
    return float(double(low) + double(KX::rand()) * (double(high) - double(low)) / double(RAND_MAXIMUM));
}

// The point that world-coordinate particles turn about or fall towards.
Vector2 effectPoint(const ParticleEmitter& emitter)
{
    return emitter.mPosition + emitter.ownerPosition();
}

} // namespace

// Gravity

ParticleGravityAffector::ParticleGravityAffector() : mForce(0.0f, 5.0f)
{
}

void ParticleGravityAffector::initParticle(int i)
{
    if (GravityState* state = slotOf(i))
        state->speed = 0.0f;
}

void ParticleGravityAffector::update(float dt)
{
    if (!mEmitter)
        return;
    const float a = mForce.value(mEmitter->timePercent());
    forEachLive([&](Particle& p, GravityState& state) {
        // Distance uses the speed from before this step, then the speed grows, which is exact for
        // a constant force. With a = 10 and dt = 0.1 the first two steps move 0.05 and 0.15,
        // together 0.2 = 10 * 0.2 * 0.2 / 2.
        const float s = state.speed * dt + a * dt * dt / 2.0f;
        p.mPosition += mDirection * s;
        state.speed += a * dt;
    });
}

// Rotate

ParticleRotateAffector::ParticleRotateAffector() : mInitialAngleVelocity(0.0f, PI)
{
}

void ParticleRotateAffector::initParticle(int i)
{
    RotateState* state = slotOf(i);
    if (!state)
        return;
    // Velocity and centre are fixed at birth: a world-coordinate particle keeps turning about the
    // point where the effect was then, even if the effect moves on. With local coordinates update
    // ignores this centre.
    state->angleVelocity = mInitialAngleVelocity.value(mEmitter->timePercent());
    state->centre = effectPoint(*mEmitter);
    state->coefficient = between(mInitialRotateCoeffMin, mInitialRotateCoeffMax);
}

void ParticleRotateAffector::update(float dt)
{
    if (!mEmitter)
        return;
    const bool global = mEmitter->mGlobalCoords;
    forEachLive([&](Particle& p, RotateState& state) {
        const float a = state.angleVelocity * dt * state.coefficient;
        // Cosine and sine are recomputed only when the step's angle changes. initParticle need not
        // reset the three cached values, since they always match one another whichever particle
        // holds the slot.
        if (a != state.turn) {
            state.turn = a;
            state.cosTurn = std::cos(a);
            state.sinTurn = std::sin(a);
        }
        const float c = state.cosTurn;
        const float s = state.sinTurn;
        const Vector2 centre = global ? state.centre : Vector2();
        const Vector2 d = p.mPosition - centre;
        // A quarter turn takes the offset (1, 0) to (0, 1).
        p.mPosition = centre + Vector2(d.x * c - d.y * s, d.x * s + d.y * c);
    });
}

// RotateSprite

ParticleRotateSpriteAffector::ParticleRotateSpriteAffector() : mInitialAngleVelocity(0.0f, PI)
{
}

void ParticleRotateSpriteAffector::initParticle(int i)
{
    RotateSpriteState* state = slotOf(i);
    if (!state)
        return;
    // Added to the angle the particle already has, not put in its place.
    mEmitter->particles()[i].mAngle += between(mInitialMinAngle, mInitialMaxAngle);
    state->coefficient = between(mInitialRotateCoeffMin, mInitialRotateCoeffMax);
}

void ParticleRotateSpriteAffector::update(float dt)
{
    if (!mEmitter)
        return;
    // One velocity serves all particles in this step, so they differ only by their coefficient;
    // ParticleRotateAffector instead fixes a velocity per particle at birth.
    const float velocity = mInitialAngleVelocity.value(mEmitter->timePercent());
    forEachLive([&](Particle& p, RotateSpriteState& state) { p.mAngle += state.coefficient * dt * velocity; });
}

// GravityPoint

ParticleGravityPointAffector::ParticleGravityPointAffector() : mForce(-10.0f, 10.0f)
{
}

void ParticleGravityPointAffector::initParticle(int i)
{
    GravityPointState* state = slotOf(i);
    if (!state)
        return;
    state->speed = 0.0f;
    state->point = mEmitter->mGlobalCoords ? effectPoint(*mEmitter) : Vector2();
}

void ParticleGravityPointAffector::update(float dt)
{
    if (!mEmitter)
        return;
    const float a = mForce.value(mEmitter->timePercent());
    forEachLive([&](Particle& p, GravityPointState& state) {
        // The direction is found anew each step while the speed is a plain number along it, so a
        // particle that passes the point is turned straight back with its speed kept.
        Vector2 d = state.point - p.mPosition;
        d.normalize();
        // Both draws are made for each live particle, even when their direction ends up with no
        // weight, so the use of random numbers does not depend on positions.
        const float jx = 2.0f * randUnit() - 1.0f;
        const float jy = 2.0f * randUnit() - 1.0f;
        Vector2 j(jx, jy);
        j.normalize();
        // On the point itself d is zero and the random direction decides.
        const float w = d.length();
        // After normalising, w is 1 up to rounding, or 0 on the point itself, so this in effect
        // picks d or j rather than blending them.
        Vector2 direction = d * w + j * (1.0f - w);
        direction.normalize();
        const float s = state.speed * dt + a * dt * dt / 2.0f;
        p.mPosition += direction * s;
        state.speed += a * dt;
    });
}

// AutoRotate

void ParticleAutoRotateAffector::initParticle(int i)
{
    // Starting from the spawn position keeps the first step from measuring a jump from the slot's
    // last particle.
    if (AutoRotateState* state = slotOf(i))
        state->previous = mEmitter->particles()[i].mPosition;
}

void ParticleAutoRotateAffector::update(float)
{
    forEachLive([&](Particle& p, AutoRotateState& state) {
        const Vector2 d = p.mPosition - state.previous;
        const float length = d.length();
        // A particle that has barely moved keeps its angle; the test also keeps the division below
        // away from zero.
        if (length > 0.0005f) {
            // The arc cosine covers only 0 to 180 degrees, so the sign of y picks the half: (0, 1)
            // gives 90, while (0, -1) gives 90 and then 270.
            float h = clampedAcos(d.x / length) * 180.0f / PI;
            if (d.y < 0.0f)
                h = 360.0f - h;
            p.mAngle = mDiffAngle + h;
        }
        state.previous = p.mPosition;
    });
}

// LinearMovement

ParticleLinearMovementAffector::ParticleLinearMovementAffector() : mInitialVelocity(0.0f, 100.0f)
{
}

void ParticleLinearMovementAffector::initParticle(int i)
{
    LinearMovementState* state = slotOf(i);
    if (!state)
        return;
    // One draw serves both components, which keeps the direction on the segment: from (0, 0) to
    // (1, 2), u = 0.5 gives (0.5, 1). It is not normalised, so its length scales the speed.
    const float u = randUnit();
    state->direction = mInitialDirection.mMinVal + (mInitialDirection.mMaxVal - mInitialDirection.mMinVal) * u;
    state->speed = mInitialVelocity.value(mEmitter->timePercent());
}

void ParticleLinearMovementAffector::update(float dt)
{
    // No emitter check is needed here, as forEachLive makes it.
    forEachLive([&](Particle& p, LinearMovementState& state) {
        const Vector2 velocity = state.direction * state.speed;
        p.mPosition += velocity * dt;
    });
}

// GraphicMove

ParticleGraphicMoveAffector::ParticleGraphicMoveAffector()
    : mAngleGraphic(-500.0f, 500.0f), mVelocityGraphic(-500.0f, 500.0f)
{
}

void ParticleGraphicMoveAffector::initParticle(int i)
{
    if (GraphicMoveState* state = slotOf(i))
        state->angle = float(KX::rand() % 360);
}

void ParticleGraphicMoveAffector::update(float dt)
{
    forEachLive([&](Particle& p, GraphicMoveState& state) {
        // The curves are read inside the walk because each particle has its own life percent.
        const int percent = p.lifePercent();
        const float v = mVelocityGraphic.value(percent) * dt;
        state.angle = mAngleGraphic.value(percent);
        // The heading is the curve's angle plus the sprite's: 30 and 60 move the particle along 90
        // degrees.
        const float s = state.angle + p.mAngle;
        // Once no life is left the heading is written back to the sprite, so a further step would
        // start from the turned angle.
        if (percent >= 100) {
            p.mAngle = s;
            state.angle = s;
        }
        const float radians = s * DEGREES_TO_RADIANS;
        // v already includes dt, so this is a distance.
        p.mPosition += Vector2(v * std::cos(radians), v * std::sin(radians));
    });
}

} // namespace KX
