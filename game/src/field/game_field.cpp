#include "field/game_field.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "animation/animation.h"
#include "core/engine_assert.h"
#include "field/chip.h"
#include "field/chip_manager.h"
#include "field/drawable.h"
#include "field/light_map.h"
#include "field/script_values.h"
#include "script/lua_script.h"

GameField::GameField()
{
    initialize();
}

GameField::~GameField()
{
    releaseLevelObjects();
    mEffectItems.clear();
    mWobbleAnimation.reset();
    mChipManager.reset();
}

void GameField::initialize()
{
    mChipManager = std::make_unique<ChipManager>();
    mCells.clear();
    mSpawnMap.clear();
    mTorchMap.clear();
    mLightMap.reset();
    mEffectItems.reserve(100);
}

void GameField::loadConfig()
{
    KX::LuaScript script;
    if (!script.load("gamefield_lua", "default"))
        KX_FATAL("Failed to load config file");
    if (!script.openTable("Parameters"))
        KX_FATAL("");

    mGridWidth = 21;
    readOptional(script, "gridWidth", &mGridWidth);
    mGridHeight = 15;
    readOptional(script, "gridHeight", &mGridHeight);
    mCellSize = 43;
    readOptional(script, "cellSize", &mCellSize);
    mChipInitialMovingSpeed = 7.5f;
    readOptional(script, "chipInitialMovingSpeed", &mChipInitialMovingSpeed);
    mSuspendTime = 0.0f;
    readOptional(script, "estimateSuspendTime", &mSuspendTime);
    mShakingAttenuation = 1.75f;
    readOptional(script, "shakingAttenuation", &mShakingAttenuation);
    mChipAcceleration = 20.0f;
    readOptional(script, "chipAcceleration", &mChipAcceleration);
    mDrawBehaviors = true;
    readOptional(script, "drawBehaviors", &mDrawBehaviors);
    mGridOffsetX = 26;
    readOptional(script, "gridOffsetX", &mGridOffsetX);
    mGridOffsetY = 103 - mCellSize;
    readOptional(script, "gridOffsetY", &mGridOffsetY);
    mOffsetX = mGridOffsetX;
    mOffsetY = mGridOffsetY;
    mMaxChipOffset = 0.5f;
    readOptional(script, "maxChipOffset", &mMaxChipOffset);
    mChipHotspotPeriod = 5.0f;
    readOptional(script, "chipHotspotPeriod", &mChipHotspotPeriod);
    mChipHotspotAnimationSpeed = 1.0f;
    readOptional(script, "chipHotspotAnimationSpeed", &mChipHotspotAnimationSpeed);
    mCellHotspotPeriod = 5.0f;
    readOptional(script, "cellHotspotPeriod", &mCellHotspotPeriod);
    mProgressbarFlaskHeight = 440.0f;
    readOptional(script, "progressbarFlaskHeight", &mProgressbarFlaskHeight);
    mHintPeriod = 5.0f;
    readOptional(script, "hintPeriod", &mHintPeriod);
    mChipHotspotDelayCoeff = 1.0f;
    readOptional(script, "chipHotspotDelayCoeff", &mChipHotspotDelayCoeff);
    mComboTimerAttenuation = 1.0f;
    readOptional(script, "comboTimerAttenuation", &mComboTimerAttenuation);
    mComboTimerInitialValue = 1.0f;
    readOptional(script, "comboTimerInitialValue", &mComboTimerInitialValue);
    script.closeTable();
}

void GameField::allocateCells()
{
    std::vector<GameFieldCell> cells(size_t(mGridWidth) * size_t(rows()));
    for (int row = 0; row < rows(); ++row) {
        for (int column = 0; column < mGridWidth; ++column) {
            GameFieldCell& cell = cells[size_t(column) + size_t(row) * mGridWidth];
            cell.mX = std::uint8_t(column);
            cell.mY = std::uint8_t(row);
        }
    }
    mCells = std::move(cells);
}

void GameField::releaseLevelObjects()
{
    mCells.clear();
    mSpawnMap.clear();
    mTorchMap.clear();
    mTorches.clear();
    mLightMap.reset();
    if (mChipManager) {
        mChipManager->mAvailablePrototypes.clear();
        mChipManager->mSimplePrototypes.clear();
        mChipManager->deleteChips();
    }
}

GameFieldCell* GameField::getCell(float x, float y)
{
    return const_cast<GameFieldCell*>(std::as_const(*this).getCell(x, y));
}

const GameFieldCell* GameField::getCell(float x, float y) const
{
    // Truncation toward zero, so -0.5 is still column or row 0; NaN is outside.
    if (!(x > -1.0f && x < float(mGridWidth) && y > -1.0f && y < float(rows())))
        return nullptr;
    return cell(int(x), int(y));
}

GameFieldCell* GameField::cellAt(int px, int py)
{
    const float x = float(px - mOffsetX) / float(mCellSize);
    const float y = float(py - mOffsetY) / float(mCellSize);
    if (x < 0.0f || y < 0.0f)
        return nullptr;
    return getCell(x, y);
}

GameFieldCell* GameField::cell(int column, int row)
{
    return const_cast<GameFieldCell*>(std::as_const(*this).cell(column, row));
}

const GameFieldCell* GameField::cell(int column, int row) const
{
    if (column < 0 || column >= mGridWidth || row < 0 || row >= rows() || mCells.empty())
        return nullptr;
    return &mCells[size_t(column) + size_t(row) * mGridWidth];
}

bool GameField::isLit(int column, int row) const
{
    return mLightMap && mLightMap->isLit(column, row) > 0;
}

KX::Vector2 GameField::gridPixel(const KX::Vector2& position) const
{
    return {float(mCellSize) * position.x + float(mGridOffsetX), float(mCellSize) * position.y + float(mGridOffsetY)};
}

void GameField::cellLight(float x, float y, float out[4]) const
{
    if (!mLightMap || mLightMap->mSources.empty()) {
        std::fill(out, out + 4, 1.0f);
        return;
    }
    const KX::Vector2 corners[4] = {{x - 0.5f, y - 0.5f}, {x + 0.5f, y - 0.5f}, {x - 0.5f, y + 0.5f},
                                    {x + 0.5f, y + 0.5f}};
    float sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (const LightSource& source : mLightMap->mSources) {
        const KX::Vector2 centre(float(source.mColumn) + 0.5f, float(source.mRow) + 0.5f);
        const float radius = source.mRadius;
        const float distance = (centre - KX::Vector2(x, y)).length();
        if (distance < radius - 1.0f) {
            std::fill(out, out + 4, 1.0f);
            return;
        }
        if (distance > radius - 1.0f && distance < radius + 2.0f) {
            for (int k = 0; k < 4; ++k)
                sums[k] += std::max(0.0f, 1.0f - ((centre - corners[k]).length() - radius));
        }
    }
    // Full light fading out over the first two seconds of play.
    const float ambient = std::max(0.0f, (2.0f - mPlayTime) * 0.5f);
    for (int k = 0; k < 4; ++k)
        out[k] = std::min(sums[k] + ambient, 1.0f);
}

bool GameField::chipHasBehavior(const Chip& chip, BehaviorType type)
{
    return chip.mBehaviors.has(type);
}

bool GameField::isTorch(const Chip& chip)
{
    return chipHasBehavior(chip, BT_TORCH);
}

bool GameField::hasIce(const Chip& chip)
{
    return chipHasBehavior(chip, BT_DOUBLE_ICE) || chipHasBehavior(chip, BT_FREEZING_SOURCE);
}

void GameField::addLight(int column, int row, float amount)
{
    if (mLightMap)
        mLightMap->addLight(column, row, amount);
}
