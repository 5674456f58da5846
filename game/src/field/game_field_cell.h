#pragma once

#include <cstdint>
#include <memory>

#include "animation/animation.h"
#include "math/color.h"
#include "math/vector2.h"

class Chip;

// One grid position of the field.
struct GameFieldCell {
    Chip* mChip = nullptr;  // resting in the cell or falling into it; not owned
    bool mReserved = false; // a falling chip has chosen this cell
    std::uint8_t mX = 0;
    std::uint8_t mY = 0;
    bool mSlideToggle = false; // which diagonal a chip blocked by this cell tries first
    // At most 0: no playable cell (below 0 also blocked); 1 plain; n >= 2: n - 1 layers to clear.
    std::int32_t mSolidity = 1;
    // The appearance or solidity-change animation, writing the four values below.
    std::unique_ptr<KX::Animation> mAnimation;
    KX::Vector2 mAnimPos; // pixels
    KX::Vector2 mAnimScale;
    float mAnimAngle = 0.0f; // degrees
    KX::Color mAnimColor;
};
