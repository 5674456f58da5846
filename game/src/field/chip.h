#pragma once

#include <cstdint>

#include "field/behaviors_group.h"
#include "math/rect.h"
#include "math/vector2.h"

class ChipPrototype;
class ChipSelector;

// One chip of the field. Records come from the chip manager's pool, which reuses dead ones.
class Chip {
public:
    Chip();
    ~Chip();
    Chip(const Chip&) = delete;
    Chip& operator=(const Chip&) = delete;

    // Back to a plain record without behaviours; the target, colour group, corner lights and
    // clip rectangle keep their values.
    void reset();
    // Reset, then the prototype's colour, behaviours, selector and points; nothing for none.
    static void initFromPrototype(Chip& chip, const ChipPrototype* prototype);

    static constexpr std::int32_t RESTING = 0;
    static constexpr std::int32_t FALLING = 1;

    KX::Vector2 mPosition{0.5f, 0.5f}; // cell units
    std::int32_t mState = RESTING;
    bool mSelected = false;
    bool mDestroyed = false;
    KX::Vector2 mTarget;
    KX::Vector2 mShakePush;
    KX::Vector2 mShakeOffset;
    float mFallSpeed = 7.5f; // cells per second
    BehaviorsGroup mBehaviors;
    std::int32_t mColorGroup = 0;
    ChipSelector* mSelector = nullptr; // shared, owned by the selector cache
    std::int32_t mRadius = 1;
    bool mHitThisFrame = false;
    bool mInGroup = false;
    float mCornerLight[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t mPoints = 0;
    KX::Rect mClipRect;
    bool mClipped = false;
    bool mHasTorch = false;
};
