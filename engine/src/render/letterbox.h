#pragma once

#include "math/vector2.h"

namespace KX {

// The virtual screen fitted into the window at its own aspect ratio and centred.
struct Letterbox {
    Vector2 mSize;   // fitted size in window pixels
    Vector2 mOffset; // top-left corner in window pixels
    float mScale = 0.0f; // window pixels per virtual pixel
};

Letterbox computeLetterbox(float virtualWidth, float virtualHeight, float windowWidth,
                           float windowHeight);

} // namespace KX
