/*
 * Runs a two-step search off the field's idle time. Past a third of the hint period update() tries
 * the group at each chip on the grid to learn whether a move exists; past the whole period it
 * searches again, keeps the largest group's cell centres in mCells and restarts the effect that
 * render() draws there. reset() puts the idle time back to zero, so both steps start over.
 */
#include "field/hint_fx.h"

#include "field/chip.h"
#include "field/chip_appearence.h"
#include "field/chip_manager.h"
#include "field/game_field.h"
#include "field/level_context.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"

HintFx::HintFx(GameField& field) : mField(field)
{
    mCells.reserve(32);
    if (KX::ParticleSystem::instance)
        mEffect = KX::ParticleSystem::instance->createParticleFX("hint_fx");
    reset();
}

HintFx::~HintFx()
{
    if (mEffect && KX::ParticleSystem::instance)
        KX::ParticleSystem::instance->releaseParticleFX(mEffect);
}

void HintFx::reset()
{
    mCells.clear();
    mVisible = false;
    mField.mIdleTime = 0.0f;
    mSearched = false;
    mMoveExists = true;
}

bool HintFx::highlightLost() const
{
    for (const KX::Vector2& centre : mCells) {
        const int column = int(centre.x);
        const int row = int(centre.y);
        if (!mField.isLit(column, row))
            return true;
        // A cell whose chip has gone shows nothing worth pointing at.
        const GameFieldCell* cell = mField.cell(column, row);
        if (!cell || !cell->mChip || GameField::hasIce(*cell->mChip))
            return true;
    }
    return false;
}

void HintFx::update(float dt)
{
    if (!mField.mChipAppearences->isFinished())
        return;
    if (mVisible) {
        if (mEffect)
            mEffect->update(dt);
        // reset() zeroes the idle time, which is read just below, so no new search can start in
        // this update.
        if (!mField.mChipsFalling && highlightLost())
            reset();
    }

    const float idle = mField.mIdleTime;
    const float period = mField.mHintPeriod;
    const bool mayLook = idle > period / 3.0f && !mVisible && !mField.mChipsFalling && mField.mSuspendTime <= 0.0f;
    if (!mayLook) {
        if (idle < period / 3.0f) {
            mVisible = false;
            mSearched = false;
        }
        return;
    }
    // With a period of 9 the first search runs just past 3 and later updates stop here until 9,
    // which spares a search of the whole grid every frame.
    if (mSearched && idle < period)
        return;
    mSearched = true;

    GameFieldCell* best = nullptr;
    int bestCount = 0;
    for (int row = mField.mGridHeight; row >= 1; --row) {
        for (int column = 0; column < mField.mGridWidth; ++column) {
            GameFieldCell* cell = mField.cell(column, row);
            if (!cell || !cell->mChip)
                continue;
            const int count = mField.selectGroup(cell, false);
            // On a tie the first group found stays: highest row number, then leftmost column.
            if (!best || count > bestCount) {
                best = cell;
                bestCount = count;
            }
        }
    }
    mCells.clear();
    if (bestCount < 3) {
        if (!mField.mIsLogicLevel)
            mField.mixChips();
        // Has to come before mMoveExists is cleared, since reset() sets it to true.
        reset();
        mMoveExists = false;
        return;
    }
    mMoveExists = true;
    if (idle <= period)
        return;

    // The search may have tried other cells after the best one, so its group is selected again
    // before the mSelected flags are read.
    mField.selectGroup(best, false);
    // A logic level gets no marked cells, yet mVisible still turns true and holds off further
    // searches.
    if (!mField.mIsLogicLevel) {
        for (const auto& chip : mField.mChipManager->mChips)
            if (chip->mSelected)
                mCells.push_back({float(int(chip->mPosition.x)) + 0.5f, float(int(chip->mPosition.y)) + 0.5f});
    }
    mVisible = true;
    if (mEffect)
        mEffect->restart();
}

void HintFx::render()
{
    if (!mVisible || !mEffect)
        return;
    const float fade = mField.level().fieldVisibility();
    for (const KX::Vector2& centre : mCells) {
        // One effect serves all the cells, so it is moved before each draw.
        mEffect->mPosition = mField.gridPixel(centre);
        for (KX::ParticleEmitter* emitter : mEffect->mParticleEmitters) {
            emitter->setAlpha(fade);
            emitter->draw(mEffect->mPosition);
        }
    }
}
