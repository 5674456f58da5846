/*
 * Chooses where a new particle starts for each emitter shape. The base emitter calls startPosition
 * right after initParticle, and these versions replace the position set there with one relative to
 * the emitter; mPosition is added back in draw, or in emit for global coordinates.
 */
#include "particles/particle_emitters.h"

#include <cmath>

#include "core/random.h"
#include "particles/particle_affector.h"

namespace KX {

namespace {

constexpr float TWO_PI = 6.2831853f;

// Zero when the two directions are parallel, which the quad emitter tests before dividing.
float cross(const Vector2& a, const Vector2& b)
{
    return a.x * b.y - a.y * b.x;
}

} // namespace

KX_SERIALIZE_DEFINE(ParticlePointEmitter)
KX_SERIALIZE_DEFINE(ParticleBoxEmitter)
KX_SERIALIZE_DEFINE(ParticleQuadEmitter)
KX_SERIALIZE_DEFINE(ParticleCircleEmitter)

void ParticlePointEmitter::startPosition(int i)
{
    mParticles[i].mPosition = Vector2();
}

void ParticleBoxEmitter::startPosition(int i)
{
    const float angle = mRectAngle * DEGREES_TO_RADIANS;
    const float u1 = randUnit();
    const float u2 = randUnit();
    const float x = mRect.mLeft + u1 * (mRect.mRight - mRect.mLeft);
    const float y = mRect.mTop + u2 * (mRect.mBottom - mRect.mTop);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // The turn is about (0, 0), not the middle of mRect: at 90 degrees the point (10, 0) lands on
    // (0, 10).
    mParticles[i].mPosition = Vector2(x * c - y * s, x * s + y * c);
}

void ParticleQuadEmitter::startPosition(int i)
{
    const Vector2& a = mPointLeftTop;
    const Vector2& b = mPointLeftBottom;
    const Vector2& c = mPointRightTop;
    const Vector2& d = mPointRightBottom;
    const float u1 = randUnit();
    const float u2 = randUnit();
    const Vector2 p1 = b + (d - b) * u1;
    const Vector2 q1 = a + (c - a) * u1;
    const Vector2 p2 = b + (a - b) * u2;
    const Vector2 q2 = d + (c - d) * u2;
    // On a unit square with its top left at (0, 0), draws of 0.25 and 0.5 give a denominator of 1
    // and s = 0.5, so the particle starts at (0.25, 0.5).
    const float denominator = cross(q1 - p1, q2 - p2);
    // Parallel lines (a degenerate quad) meet nowhere: the particle starts on the first line.
    const float s = denominator != 0.0f ? cross(p2 - p1, q2 - p2) / denominator : 0.0f;
    mParticles[i].mPosition = p1 + (q1 - p1) * s;
}

void ParticleCircleEmitter::startPosition(int i)
{
    const float angle = randUnit() * TWO_PI;
    const float r = randUnit() * mRadius;
    mParticles[i].mPosition = Vector2(std::cos(angle) * r, std::sin(angle) * r);
}

} // namespace KX
