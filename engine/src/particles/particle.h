#pragma once

#include <cstdint>

#include "math/color.h"
#include "math/vector2.h"

namespace KX {

class ParticleTail;

// pi / 180 rounded to a float: how every particle angle in degrees is turned.
constexpr float DEGREES_TO_RADIANS = 0.017453292f;

// One particle slot of an emitter. A fresh record is a free slot at (0, 0) with scale (1, 1).
struct Particle {
    uint8_t mDead = 1;
    Vector2 mPosition;    // relative to the emitter unless it keeps world coordinates
    float mAngle = 0.0f;  // degrees, the sprite's rotation
    float mLife = 0.0f;   // seconds left
    float mAge = 0.0f;    // seconds lived
    Color mColor;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    ParticleTail* mTail = nullptr; // owned by the emitter

    // truncate(age / (age + life) * 100); 0 for a record that never lived.
    int lifePercent() const;
};

// A float truncated to an int; values past the int range (and NaN) cannot come from sound data
// and give the nearest bound (0 for NaN) instead of undefined behaviour.
int truncateToInt(float value);

} // namespace KX
