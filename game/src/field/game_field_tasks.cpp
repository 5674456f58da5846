// Scheduling the field's delayed tasks, the two shakes and the ice operations.
#include <algorithm>
#include <cmath>

#include "animation/animation.h"
#include "core/random.h"
#include "field/behavior_prototypes.h"
#include "field/chip.h"
#include "field/chip_manager.h"
#include "field/game_field.h"
#include "field/task_manager.h"

namespace {

// A freezing source counts as ice here, which keeps addSingleIce from putting a layer on it.
bool hasAnyIce(const Chip& chip)
{
    const BehaviorsGroup& b = chip.mBehaviors;
    return b.has(BT_SINGLE_ICE) || b.has(BT_MEDIUM_ICE) || b.has(BT_DOUBLE_ICE) || b.has(BT_FREEZING_SOURCE);
}

} // namespace

// The chip is looked up now just to decide whether a task is worth adding. The task receives the
// column and row, not the chip, so it is tied to the place and not to the chip found here.
void GameField::addDestroyChipInCellTask(int column, int row, float delay)
{
    if (row < 1)
        return;
    const GameFieldCell* c = cell(column, row);
    if (!c || !c->mChip)
        return;
    // Falling goals and hole fillers go only their own way.
    const BehaviorsGroup& b = c->mChip->mBehaviors;
    if (b.has(BT_FALLING_LEVEL_GOAL) || b.has(BT_FIELD_SOLIDITY))
        return;
    mTaskManager->add(std::make_unique<DestroyChipInCellTask>(delay, *this, column, row));
}

// Positions off the grid are dropped without a report. shakeWave relies on this, since the square
// it walks may reach over the edge.
void GameField::addShakeChipsTask(float delay, int column, int row, float dx, float dy)
{
    if (row >= 1 && cell(column, row))
        mTaskManager->add(std::make_unique<ShakeChips>(delay, *this, dx, dy, float(column), float(row)));
}

void GameField::addSetFieldCellSolidityTask(float delay, int column, int row, int solidity)
{
    if (row >= 1 && cell(column, row))
        mTaskManager->add(std::make_unique<SetFieldCellSolidityTask>(delay, column, row, solidity, *this));
}

// Needs an existing cell but not a chip in it, unlike the destroy task.
void GameField::addFreezeChipInCellTask(float delay, int column, int row, float strength)
{
    if (row >= 1 && cell(column, row))
        mTaskManager->add(std::make_unique<FreezeChipInCellTask>(delay, *this, column, row, strength));
}

void GameField::addAddTimeTask(float delay, float seconds)
{
    mTaskManager->add(std::make_unique<AddTimeTask>(delay, *this, seconds));
}

void GameField::addSpawnCrossEffectsTask(float delay, GameFieldCell* c, bool horizontal)
{
    mTaskManager->add(std::make_unique<SpawnCrossEffectsTask>(delay, *this, c, horizontal));
}

// Walks the square round the centre and adds one delayed push per cell. With radius 4 and strength
// 2, a cell 2 away is pushed by 2 - 2 * 2 / 4 = 1 after 0.04 s. The radius must not be 0, as the
// falloff divides by it.
void GameField::shakeWave(float radius, float strength, float x, float y)
{
    // The push falls off to nothing at the radius and travels out at 50 cells a second.
    for (int column = int(x - radius); column <= int(x + radius); ++column) {
        for (int row = int(y - radius); row <= int(y + radius); ++row) {
            KX::Vector2 away(float(column) + 0.5f - x, float(row) + 0.5f - y);
            const float d = away.length();
            // A cell centre exactly at the source has no direction; it keeps the zero vector and
            // so gets no push.
            if (d > 0.0f)
                away = away / d;
            // The corners of the square lie beyond the radius, where the difference turns negative
            // and would pull chips inwards without the clamp.
            const float push = std::max(strength - d * strength / radius, 0.0f);
            addShakeChipsTask(d / 50.0f, column, row, away.x * push, away.y * push);
        }
    }
}

// Pushes add up when several waves meet. The chip is not moved here: updateShakeSprings lets its
// offset follow the push and wears the push down.
void GameField::shakeChip(int column, int row, float dx, float dy)
{
    if (row < 1)
        return;
    const GameFieldCell* c = cell(column, row);
    if (c && c->mChip && !isTorch(*c->mChip))
        c->mChip->mShakePush += KX::Vector2(dx, dy);
}

// The intensity is also the time left in seconds, as it drops by 1 a second. Starting from 3, the
// field shakes at full width for two seconds and calms down during the last one.
void GameField::updateShake(float dt)
{
    mShakeJitterTime -= dt;
    // At rest the offsets are set back to the grid's own, so no leftover jitter shifts the field.
    if (mShakeIntensity <= 0.0f) {
        mOffsetX = mGridOffsetX;
        mOffsetY = mGridOffsetY;
        mShakeJitterTime = 0.002f;
        return;
    }
    mShakeIntensity = std::max(mShakeIntensity - dt, 0.0f);
    if (mShakeJitterTime > 0.0f)
        return;
    // Up to 16 pixels each way, scaled by the intensity.
    const float k = std::min(mShakeIntensity, 1.0f);
    // At intensity 0.25 the offset stays within 0.5 * 32 * 0.25 = 4 pixels. It is taken from the
    // grid offset and not from the last jitter, so the field cannot wander off.
    mOffsetX = mGridOffsetX + int((KX::randUnit() - 0.5f) * 32.0f * k);
    mOffsetY = mGridOffsetY + int((KX::randUnit() - 0.5f) * 32.0f * k);
    mShakeJitterTime = 0.002f;
}

void GameField::addSingleIce(int column, int row)
{
    if (row < 1)
        return;
    const GameFieldCell* c = cell(column, row);
    if (!c || !c->mChip || hasAnyIce(*c->mChip))
        return;
    Chip& chip = *c->mChip;
    chip.mBehaviors.add(mChipManager->mBehaviorPrototypes.create(BT_SINGLE_ICE, chip.mColorGroup));
}

// Thinner ice is taken off at once, without a fade, before the thick layer goes on.
void GameField::addDoubleIce(int column, int row)
{
    if (row < 1)
        return;
    const GameFieldCell* c = cell(column, row);
    if (!c || !c->mChip)
        return;
    Chip& chip = *c->mChip;
    // The search starts afresh after each removal, so several layers of one type all go and no
    // pointer is used after its behaviour was removed.
    for (BehaviorType thin : {BT_SINGLE_ICE, BT_MEDIUM_ICE})
        while (const Behavior* ice = chip.mBehaviors.find(thin))
            chip.mBehaviors.remove(ice);
    if (!chip.mBehaviors.has(BT_DOUBLE_ICE) && !chip.mBehaviors.has(BT_FREEZING_SOURCE))
        chip.mBehaviors.add(mChipManager->mBehaviorPrototypes.create(BT_DOUBLE_ICE, chip.mColorGroup));
}

// A strength of exactly 0.85 does nothing. The old layer is not removed here but set fading out
// while the thicker one fades in, so both are on the stack for a while.
void GameField::applyFreezeStep(Chip& chip, float strength)
{
    if (strength <= 0.85f)
        return;
    bool single = false;
    bool medium = false;
    for (Behavior& behavior : chip.mBehaviors) {
        if (behavior.mType != BT_SINGLE_ICE && behavior.mType != BT_MEDIUM_ICE)
            continue;
        single = single || behavior.mType == BT_SINGLE_ICE;
        medium = medium || behavior.mType == BT_MEDIUM_ICE;
        // A layer already fading keeps its time; restarting it on every freeze would hold it on
        // the chip.
        if (!behavior.mFadingOut) {
            behavior.mFadingOut = true;
            behavior.mFadeTime = 0.0f;
        }
    }
    // None, single, medium, double: one step per freeze.
    if (single && medium)
        return;
    const BehaviorType next = single ? BT_MEDIUM_ICE : medium ? BT_DOUBLE_ICE : BT_SINGLE_ICE;
    std::unique_ptr<Behavior> ice = mChipManager->mBehaviorPrototypes.create(next, chip.mColorGroup);
    ice->mFadingIn = true;
    ice->mFadeTime = 0.0f;
    // Added after the loop, because the loop would otherwise walk a list that changes under it and
    // could mark the new layer as fading out.
    chip.mBehaviors.add(std::move(ice));
}

// Fades the cell's picture in over half a second with place, scale and angle held still: the
// colour's alpha is the frame number, 0 and then 1. The second frame has no length and just marks
// the end state.
void GameField::animateCellSolidityChange(GameFieldCell& c)
{
    std::unique_ptr<KX::Animation> animation = newCellAnimation(c);
    animation->addFrame(0.5f);
    animation->addFrame(0.0f);
    const KX::Vector2 place(float(mCellSize * c.mX + mGridOffsetX), float(mCellSize * c.mY + mGridOffsetY));
    for (int i = 0; i < 2; ++i) {
        animation->getKeyValue<KX::Vector2>("pos", i) = place;
        animation->getKeyValue<KX::Vector2>("scale", i) = {1.0f, 1.0f};
        animation->getKeyValue<float>("angle", i) = 0.0f;
        animation->getKeyValue<KX::Color>("color", i) = KX::Color(1.0f, 1.0f, 1.0f, float(i));
    }
    // Replaces and frees an animation still running on the cell; updateCellAnimations then
    // advances the new one.
    c.mAnimation = std::move(animation);
}
