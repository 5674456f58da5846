/*
 * Rebuilds the lit grid on each update and carries only the light sources, with their radii, over
 * to the next. update() counts live torches, adds sources for torches in new cells, marks the
 * cells in reach and then lets the radii shrink; addLight() raises them between updates, and
 * isLit() reads the grid as last built.
 */
#include "field/light_map.h"

#include <algorithm>
#include <cmath>

#include "field/chip.h"
#include "field/chip_manager.h"
#include "field/game_field.h"

LightMap::LightMap(const GameField& field, int width, int rows)
    : mLit(size_t(std::max(width, 0)) * size_t(std::max(rows, 0)), 0), mWidth(width), mRows(rows), mField(field)
{
}

LightMap::~LightMap() = default;

void LightMap::update(float dt)
{
    int torches = 0;
    if (mField.mChipManager) {
        for (const auto& chip : mField.mChipManager->mChips)
            if (!chip->mDestroyed && chip->mBehaviors.has(BT_TORCH))
                ++torches;
    }
    mLiveTorches = torches;
    // With no live torch the grid starts fully lit, and it stays so because updateCell() can only
    // set cells.
    std::fill(mLit.begin(), mLit.end(), torches == 0 ? 1 : 0);
    collectSources();
    for (int row = 0; row < mRows; ++row)
        for (int column = 0; column < mWidth; ++column)
            updateCell(column, row);
    for (LightSource& source : mSources)
        source.mRadius = std::max(source.mRadius - mDecay * dt, source.mMinRadius);
}

void LightMap::collectSources()
{
    if (!mField.mChipManager)
        return;
    for (const auto& chip : mField.mChipManager->mChips) {
        if (!chip->mBehaviors.has(BT_TORCH))
            continue;
        const float x = chip->mPosition.x;
        const float y = chip->mPosition.y;
        // The cast below truncates towards zero, so -0.5 lands in column 0. The negated test also
        // turns away NaN, which must not reach the cast.
        if (!(x > -1.0f && x < float(mWidth) && y > -1.0f && y < float(mRows)))
            continue;
        const int column = int(x);
        const int row = int(y);
        const bool known = std::any_of(mSources.begin(), mSources.end(), [&](const LightSource& source) {
            return source.mColumn == column && source.mRow == row;
        });
        if (known)
            continue;
        // A torch's own radius below the start radius would dim it when fed.
        const float maximum = std::max(float(chip->mRadius), mDefaultRadius);
        // Start and minimum are both the default, so shrinking takes back only what was fed: a
        // radius raised to 4 is back at 3 after 5 units of time at 0.2 each.
        mSources.push_back({column, row, mDefaultRadius, mDefaultRadius, maximum});
    }
}

void LightMap::updateCell(int column, int row)
{
    for (const LightSource& source : mSources) {
        const float dx = float(source.mColumn) + 0.5f - float(column);
        const float dy = float(source.mRow) + 0.5f - float(row);
        const float distance = std::sqrt(dx * dx + dy * dy);
        // Holds when the distance is below the radius: 2.5 against 3 lights the cell, exactly 3
        // does not.
        if (1.0f - distance / source.mRadius > 0.0f) {
            mLit[size_t(column) + size_t(row) * size_t(mWidth)] = 1;
            return;
        }
    }
}

int LightMap::isLit(int column, int row) const
{
    int count = 0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const int c = column + i;
            const int r = row + j;
            // Cells outside the grid add nothing, so the corner at column 0, row 1 reaches 4 at
            // most, not 9.
            if (c >= 0 && c < mWidth && r >= 1 && r < mRows && mLit[size_t(c) + size_t(r) * size_t(mWidth)])
                ++count;
        }
    }
    return count;
}

void LightMap::addLight(int column, int row, float amount)
{
    LightSource* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (LightSource& source : mSources) {
        const float dx = float(source.mColumn) + 0.5f - float(column);
        const float dy = float(source.mRow) + 0.5f - float(row);
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (!nearest || distance < nearestDistance) {
            nearest = &source;
            nearestDistance = distance;
        }
    }
    // Only the nearest source is fed; what exceeds its maximum is lost, not passed on to another.
    if (nearest)
        nearest->mRadius = std::min(nearest->mRadius + amount, nearest->mMaxRadius);
}
