#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "field/behavior_type.h"
#include "field/field_operations.h"
#include "field/game_field_cell.h"
#include "math/vector2.h"

namespace KX {
class Animation;
}

class Chip;
class ChipManager;
class Drawable;
class LightMap;

// A drawable that plays once at a place on the field (pixels, current origin).
struct EffectItem {
    std::unique_ptr<Drawable> mDrawable;
    float mX = 0.0f;
    float mY = 0.0f;
    std::int32_t mLayer = 0;
};

// The playing field of one level: the grid of cells with their solidity, the chips (in the
// chip manager's pool), the light map, the counters of the level and the effects on it.
//
// Positions are floats in cell units: a chip resting in column c, row r is at (c + 0.5, r + 0.5).
// Row 0 is the spawn row above the visible field and never playable. Pixels are
// origin + mCellSize * position, with the current origin (mOffsetX, mOffsetY) that the shake
// moves, or the configured one (mGridOffsetX, mGridOffsetY).
//
// The operations behaviours and actions call are those of FieldOperations.
class GameField : public FieldOperations {
public:
    // Builds the chip manager, which reads the chip prototypes. There is no level yet.
    GameField();
    ~GameField() override;
    GameField(const GameField&) = delete;
    GameField& operator=(const GameField&) = delete;

    void initialize();
    // The tuning from the table "Parameters" of "gamefield_lua"; missing keys keep
    // their defaults. A missing script or table is a fatal report.
    void loadConfig();
    // A fresh grid of plain cells, mGridWidth x (mGridHeight + 1), with their column and row.
    void allocateCells();
    // Cells, maps, light map, the available prototypes and every pooled chip.
    void releaseLevelObjects();

    bool hasCells() const { return !mCells.empty(); }
    int rows() const { return int(mGridHeight) + 1; }
    // The cell at the truncated position, when 0 <= column < width and 0 <= row <= height.
    GameFieldCell* getCell(float x, float y);
    const GameFieldCell* getCell(float x, float y) const;
    // The cell under a virtual screen point, by the current origin.
    GameFieldCell* cellAt(int px, int py);
    // The cell of a column and row, or none outside the grid.
    GameFieldCell* cell(int column, int row);
    const GameFieldCell* cell(int column, int row) const;
    // Some cell of the 3x3 block is lit (false without a level).
    bool isLit(int column, int row) const;
    // Pixels of a cell-unit point by the configured origin.
    KX::Vector2 gridPixel(const KX::Vector2& position) const;
    // The light at the corners of the unit square centred on (x, y): top left, top right,
    // bottom left, bottom right.
    void cellLight(float x, float y, float out[4]) const;

    static bool chipHasBehavior(const Chip& chip, BehaviorType type);
    static bool isTorch(const Chip& chip);
    static bool hasIce(const Chip& chip);

    void addLight(int column, int row, float amount) override;

    // Tuning.
    bool mDrawBehaviors = false;
    std::uint8_t mGridWidth = 0;
    std::uint8_t mGridHeight = 0;
    std::int32_t mGridOffsetX = 0;
    std::int32_t mGridOffsetY = 0;
    std::int32_t mCellSize = 0;
    float mChipInitialMovingSpeed = 0.0f;
    float mShakingAttenuation = 0.0f;
    float mChipAcceleration = 0.0f;
    float mMaxChipOffset = 0.0f;
    float mChipHotspotPeriod = 0.0f;
    float mChipHotspotAnimationSpeed = 0.0f;
    float mCellHotspotPeriod = 0.0f;
    float mProgressbarFlaskHeight = 0.0f;
    float mHintPeriod = 0.0f;
    float mChipHotspotDelayCoeff = 0.0f;
    float mComboTimerAttenuation = 0.0f;
    float mComboTimerInitialValue = 0.0f;
    const std::int32_t mTorchRadius = 3;

    // Grid and maps.
    std::vector<GameFieldCell> mCells; // row by row; empty while there is no level
    std::int32_t mOffsetX = 0;
    std::int32_t mOffsetY = 0;
    std::vector<std::uint8_t> mSpawnMap; // 0 none, 1 new chips, 2 metal blocks
    std::vector<std::uint8_t> mTorchMap; // 0, or the 1-based index into mTorches
    std::vector<Chip*> mTorches;
    std::unique_ptr<LightMap> mLightMap;
    float mLandingBounce = 0.0f;

    // Counters and timers of the level.
    std::int32_t mGoalTotal = 0;
    std::int32_t mGoalCleared = 0;
    float mLevelTime = 0.0f;
    float mPlayTime = 0.0f;
    float mCompletedTime = 0.0f;
    std::int32_t mScore = 0;
    std::int32_t mTotalScore = 0;
    std::uint32_t mComboCount = 0;
    float mComboTimer = 0.0f;
    std::int32_t mSelectedCount = 0;
    std::int32_t mSuccessfulClicks = 0;
    std::int32_t mMisses = 0;
    bool mPenaltyGiven = false;
    bool mCompletionBonusGiven = false;
    bool mCompletionRecorded = false;
    bool mIsLogicLevel = false;
    float mSuspendTime = 0.0f; // also the tuning key "estimateSuspendTime"
    float mIdleTime = 0.0f;
    float mChipHotspotTime = 0.0f;
    bool mChipsFalling = false;
    KX::Vector2 mClickPosition;
    float mShakeIntensity = 0.0f;
    float mShakeJitterTime = 0.0f;
    float mLevelAge = 0.0f;
    std::unique_ptr<KX::Animation> mWobbleAnimation;
    KX::Vector2 mWobbleOffset;
    std::string mLevelName;

    // Owned components.
    std::unique_ptr<ChipManager> mChipManager;
    std::vector<EffectItem> mEffectItems;
};
