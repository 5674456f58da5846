#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "field/behavior_type.h"
#include "field/field_operations.h"
#include "field/game_field_cell.h"
#include "field/wall_image.h"
#include "math/vector2.h"
#include "player/level_info.h"

namespace KX {
class Animation;
class LuaScript;
}

class Achievement;
class AchievementRefs;
class Chip;
class ChipAppearenceSet;
class ChipManager;
class Drawable;
class FieldEffects;
struct GameTypeStats;
class HintFx;
class LevelContext;
class LightMap;
class ParticleFXDrawable;
class TaskManager;
struct SavedLevel;
class WallImageLoader;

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
// The level state that plays the field is its LevelContext; what the field shows beyond its
// cells and chips goes to its FieldEffects. Without either the field plays detached: never
// clickable, no player, no effects.
class GameField : public FieldOperations {
public:
    // Builds the lasting components (initialize). There is no level yet.
    explicit GameField(LevelContext* level = nullptr);
    ~GameField() override;
    GameField(const GameField&) = delete;
    GameField& operator=(const GameField&) = delete;

    // Not owned; none for no effects.
    void setEffects(FieldEffects* effects);
    LevelContext& level() const { return *mLevel; }

    // --- Building a level ---

    void initialize();
    // The tuning from the table "Parameters" of "gamefield_lua"; missing keys keep
    // their defaults. A missing script or table is a fatal report.
    void loadConfig();
    // A fresh grid of plain cells, mGridWidth x (mGridHeight + 1), with their column and row.
    void allocateCells();
    // Cells, maps, light map, pending tasks, appearances, the available prototypes and every
    // pooled chip.
    void releaseLevelObjects();
    // "level_c_1_2_lua", or "level_c_1_2_relax_lua": "p" for the puzzle, "u" for the unlimited
    // game, "c" for any other game type.
    static std::string levelScriptName(const LevelInfo& level, bool relax);
    // The script that loading the level would run loads: the relax one in relax mode when there
    // is one, else the normal one.
    static bool levelScriptExists(const LevelInfo& level, bool relax);
    // The relax script of the level when relax mode is on and it exists, else the normal one.
    void loadCurrentLevel(const LevelInfo& level);
    // Builds the level of the script's table "GameField". A script that does not run or has no
    // such table, and a cell more solid than there are cell pictures, are fatal reports naming
    // the script.
    void loadLevel(const std::string& scriptName);
    void computeSpawnMap();
    void computeTorchMap();
    void computeGoal();
    void computeLandingBounce();
    // The cells swing in from the upper left, the bottom-right corner first.
    void startCellAppearance();
    // A fresh set with the cross and the line appearance, one of them started.
    void startChipAppearance();
    // The level's "WallImages" onto its wall chips (readWallImages), or the ones read last
    // again onto the chips there are now (applyWallImages).
    void readWallImages(KX::LuaScript& script);
    void applyWallImages();
    void deleteWallImages();
    bool isCellAppearanceRunning() const { return mCellAppearanceRunning; }
    // 0 to 1 through the cells' appearance; 1 when there is none.
    float cellAppearanceProgress() const;

    // --- The saved level in progress, one file per profile and game type ---

    // Writes the level being played, unless it is still appearing, has no episode or level,
    // is over (complete, or out of time in timed play) or has no player; a level that cannot
    // be saved leaves no file of its game type behind (except while it appears).
    void saveGame();
    // Starts the saved level of the level state's game type from its script and restores it;
    // without a usable file, starts the first campaign level instead.
    void loadGame();
    void deleteSaveGame();
    // The level a saved game of the current profile (of gGameProperties) holds, for the menu's
    // "continue"; episode and level -1 when there is none it could continue.
    static LevelInfo readSaveHeader(std::int32_t gameType);
    static LevelInfo readSaveHeader(std::int32_t gameType, std::int32_t profileId, bool relax);
    // The saved level of that game type and profile when it can be continued with this media:
    // a valid payload of that game type, the grid of "gamefield_lua", a level script that loads.
    static bool readSavedLevel(std::int32_t gameType, std::int32_t profileId, bool relax, SavedLevel& out);
    // What the file of the level being played holds.
    void captureSavedLevel(SavedLevel& out) const;
    // Empties the cells that hold chips and deletes every chip, before a restore.
    void reset();
    // Complete, or out of time past the level screen's grace in timed play.
    bool isLevelOver() const;
    // Out of time past the grace: the level screen's time-out. Timed play is the unlimited game
    // or relax mode off.
    static constexpr float TIME_OUT_GRACE = 4.0f;
    static bool isTimedOut(float playTime, float levelTime, bool timedPlay)
    {
        return timedPlay && playTime > levelTime + TIME_OUT_GRACE;
    }

    // --- Queries ---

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
    // Not blocked, not reserved, and empty or only passed by a falling chip.
    bool isCellFree(const GameFieldCell& cell) const;
    // Every goal of a non-empty goal total is cleared. Goals that appear after the count was
    // made can take the cleared number past the total.
    bool isLevelComplete() const { return mGoalTotal != 0 && mGoalCleared >= mGoalTotal; }
    // The share of the goal cleared, 0 to 1 (0 without goals).
    float goalProgress() const;
    // 0 to 3 by the share of the level time used.
    int starRating() const;
    bool isAppearanceFinished() const;

    static bool chipHasBehavior(const Chip& chip, BehaviorType type);
    static bool isTorch(const Chip& chip);
    static bool hasIce(const Chip& chip);
    // 0 to 3 from the combo count.
    static int comboTier(std::uint32_t comboCount);

    // --- Every frame ---

    void update(float dt);
    void relinkChips();
    void updateChipFall(Chip& chip, float dt);
    // One leg towards the target; the time left when the chip arrived before dt ran out.
    float moveChip(Chip& chip, float dt);
    GameFieldCell* findNextCell(Chip& chip);
    bool columnFeedsFromAbove(int column, int row) const;
    void respawnChip(int column, GameFieldCell& cell, int row);
    void updateShakeSprings(float dt);
    void updateCellAnimations(float dt);
    void updateEffectItems(float dt);

    // --- Play ---

    void onClick();
    void updateSelection(bool allMode);
    // Marks the group of the cell's chip; the number of live chips marked.
    int selectGroup(GameFieldCell* cell, bool allMode);
    // Selectors mark chips through this.
    void markSelected(Chip& chip);
    void clearSelection();
    void hitNeighbours(Chip& chip);
    void hitNeighbourChip(Chip& neighbour, const Chip& source);
    void reduceCellSolidity(GameFieldCell* cell);
    void spawnDestroyEffects(Chip& chip);
    void spawnTimeBonusEffect(Chip& chip);
    void spawnCrossEffects(GameFieldCell& cell, bool horizontal);
    void advanceCombo();
    void applyComboExplosion(int radius);
    void updateComboTimer(float dt);
    void lowerDropCounters(float factor);
    void addTime(float seconds);
    void applyTimePenalty(float seconds);
    void updateCounters();
    void updateStats(float dt);
    void updateWobble(float dt);
    // Reshuffles the chips once the field is still.
    void mixChips();

    // --- Shakes and ice ---

    void shakeChip(int column, int row, float dx, float dy);
    void updateShake(float dt);
    void applyFreezeStep(Chip& chip, float strength);
    // The raised cell fades in.
    void animateCellSolidityChange(GameFieldCell& cell);

    // --- FieldOperations ---

    void addDestroyChipInCellTask(int column, int row, float delay) override;
    void addShakeChipsTask(float delay, int column, int row, float dx, float dy) override;
    void addSetFieldCellSolidityTask(float delay, int column, int row, int solidity) override;
    void addFreezeChipInCellTask(float delay, int column, int row, float strength) override;
    void addAddTimeTask(float delay, float seconds) override;
    void addSpawnCrossEffectsTask(float delay, GameFieldCell* cell, bool horizontal) override;
    void addSingleIce(int column, int row) override;
    void addDoubleIce(int column, int row) override;
    void shakeWave(float radius, float strength, float x, float y) override;
    void addLight(int column, int row, float amount) override;
    void spawnCurved(const KX::Vector2& from, const KX::Vector2& to, float duration) override;
    void spawnToGoal(const KX::Vector2& from) override;
    void spawnGroupDestroyerEffect(Chip& chip) override;
    void addFreezingRing(const FreezingRing& ring) override;
    void destroyChip(Chip& chip, bool hitNeighbours, bool force) override;
    void onBehaviorDestroyed(BehaviorType type) override;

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
    // The level being played, its player's id and relax mode, taken when it loads: the
    // destructor saves while the level state is being torn down.
    LevelInfo mLevelInfo;
    std::int32_t mProfileId = -1;
    bool mRelaxMode = false;
    // The level's wall pictures as read; the WallImages live only while they are applied.
    std::vector<WallImageSource> mWallImageSources;
    std::vector<std::unique_ptr<WallImage>> mWallImages;
    // The cells' appearance, timed on its own: a cell animated later (a raised cell fading in)
    // must not hold the field up.
    bool mCellAppearanceRunning = false;
    float mCellAppearanceTime = 0.0f;
    float mCellAppearanceLength = 0.0f;

    // Owned components.
    std::unique_ptr<ChipManager> mChipManager;
    std::unique_ptr<TaskManager> mTaskManager;
    std::unique_ptr<ChipAppearenceSet> mChipAppearences;
    std::unique_ptr<WallImageLoader> mWallImageLoader;
    std::unique_ptr<HintFx> mHintFx;
    std::unique_ptr<AchievementRefs> mAchievementRefs;
    std::unique_ptr<ParticleFXDrawable> mGroupDestroyerFx;
    std::unique_ptr<ParticleFXDrawable> mCrossHorFx;
    std::unique_ptr<ParticleFXDrawable> mCrossVerFx;
    std::vector<EffectItem> mEffectItems;

    // The current profile's achievements "PER_LEVEL" and "CUMULATIVE", or none.
    Achievement* mPerLevelAchievement = nullptr;
    Achievement* mCumulativeAchievement = nullptr;
    // Sound slots, 0 when missing or sound is off: combo counts 3 to 11, then two more.
    std::array<int, 9> mComboSounds{};
    int mSolidityReducedSound = 0;
    int mClickMissSound = 0;

private:
    void readGrid(KX::LuaScript& script, const std::string& scriptName);
    // A cell animation bound to the cell's position, scale, angle and colour, smooth, played once.
    static std::unique_ptr<KX::Animation> newCellAnimation(GameFieldCell& cell);
    void readAvailableChips(KX::LuaScript& script);
    void readChips(KX::LuaScript& script);
    void lookUpSounds();
    void buildWobble();
    // The in-group marks of every chip that shows them.
    void markGroups();
    void refillAndFall(float dt);
    void addEffectItem(const Drawable& drawable, float x, float y);
    void addDistortionAt(float x, float y, float scale, float life);
    void attachWallPiece(const WallImage& image, const WallPiece& piece);
    // Starts the level through the level state; false when it only became the pending one
    // (continued from its file when the level screen is built, with continueWhenLoaded).
    bool startLevel(const LevelInfo& level, bool continueWhenLoaded);
    // The player's statistics of the level's game type; none without a player.
    GameTypeStats* statistics();
    void playSlot(int slot) const;

    LevelContext* mLevel;
    FieldEffects* mEffects;
    // The chips marked since the selection was last cleared.
    std::vector<Chip*> mMarked;
    // Group sizes by cell while the in-group marks are made; kept to spare the frame an
    // allocation.
    std::vector<int> mGroupSizes;
};
