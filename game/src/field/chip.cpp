/*
 * Prepares pooled chip records for reuse and fills them from a prototype, cloning each behaviour
 * so that chips never share mutable ones.
 */
#include "field/chip.h"

#include "field/chip_prototype.h"

Chip::Chip() = default;

Chip::~Chip() = default;

void Chip::reset()
{
    mPosition = {0.5f, 0.5f};
    mState = RESTING;
    mSelected = false;
    mDestroyed = false;
    mShakePush = {};
    mShakeOffset = {};
    mSelector = nullptr;
    mHitThisFrame = false;
    mInGroup = false;
    mPoints = 0;
    mFallSpeed = 7.5f;
    mClipped = false;
    mHasTorch = false;
    mRadius = 1;
    // The old behaviours are only moved aside, so a reset during one of their actions does not
    // free them.
    mBehaviors.clear();
}

void Chip::initFromPrototype(Chip& chip, const ChipPrototype* prototype)
{
    if (!prototype)
        return;
    chip.reset();
    chip.mColorGroup = prototype->mColorGroup;
    for (const Behavior& behavior : prototype->mBehaviors)
        chip.mBehaviors.add(behavior.clone());
    chip.mSelector = prototype->mSelector;
    chip.mPoints = std::int32_t(prototype->mGamePoints);
    // Derived from the stack, so it must follow the loop that fills it.
    chip.mHasTorch = chip.mBehaviors.has(BT_TORCH) || chip.mBehaviors.has(BT_FAKE_TORCH);
}
