#pragma once

// An expanding ice ring dropped by a freezing source, in virtual pixels and seconds.
struct FreezingRing {
    float mX = 0.0f;
    float mY = 0.0f;
    float mLife = 0.0f;
    float mAge = 0.0f;
    float mRadius = 0.0f;
};
