/*
 * Sets up the field's helpers, reads its configuration, stores the grid, answers questions about
 * position, light and progress, and passes effects on to the renderer. The constructor builds the
 * helpers through initialize. loadConfig has to set the grid size before allocateCells uses it,
 * and releaseLevelObjects empties what belongs to one level while keeping the helpers. Cells lie
 * row by row in mCells, at column + row * width. A null level or effects argument is replaced by a
 * default object, so calls through those pointers need no null check.
 */
#include "field/game_field.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "animation/animation.h"
#include "core/engine_assert.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "field/chip.h"
#include "field/chip_appearence.h"
#include "field/chip_manager.h"
#include "field/drawable.h"
#include "field/field_effects.h"
#include "field/hint_fx.h"
#include "field/level_context.h"
#include "field/light_map.h"
#include "field/particle_fx_drawable.h"
#include "field/standalone_level.h"
#include "field/script_values.h"
#include "field/task_manager.h"
#include "field/wall_image_loader.h"
#include "player/achievement_refs.h"
#include "player/profile_record.h"
#include "script/lua_script.h"
#include "sound_system/sound_manager.h"

namespace {

// Effects of a field that nobody draws.
class NoEffects : public FieldEffects {
public:
    void addPointText(std::int32_t, float, float, float) override {}
    void addDistortion(const FieldDistortion&) override {}
    void playComboEffect(int, float, float) override {}
    void spawnFieldFx(float, float) override {}
    void onNoMoves() override {}
    void clearDrawQueue() override {}
    void clearDistortions() override {}
    void spawnFlight(const KX::Vector2&, const KX::Vector2&) override {}
    void spawnFlightToGoal(const KX::Vector2&) override {}
    void spawnCurvedFlight(const KX::Vector2&, const KX::Vector2&, float) override {}
    void updateFlights(float) override {}
    void addFreezingRing(const FreezingRing&) override {}
    void clearFreezingRings() override {}
    // Negative means the pictures are unknown, which differs from a count of zero.
    int cellSpriteCount() const override { return -1; }
};

// A field that nobody plays is never clickable.
StandaloneLevel gDetachedLevel;
NoEffects gNoEffects;

constexpr int WOBBLE_OFFSETS = 40;

} // namespace

// The effects pointer is set before initialize runs, and the default object can be shared between
// fields because it holds no state.
GameField::GameField(LevelContext* level) : mLevel(level ? level : &gDetachedLevel), mEffects(&gNoEffects)
{
    initialize();
}

GameField::~GameField()
{
    // Saving comes first, while the cells, chips and helpers still exist.
    saveGame();
    mWobbleAnimation.reset();
    // Must run before the managers are reset: it clears the tasks and appearances and deletes the
    // chips through them.
    releaseLevelObjects();
    mEffectItems.clear();
    mHintFx.reset();
    mChipManager.reset();
    mTaskManager.reset();
    mChipAppearences.reset();
    mWallImageLoader.reset();
    mAchievementRefs.reset();
    mGroupDestroyerFx.reset();
    mCrossHorFx.reset();
    mCrossVerFx.reset();
}

void GameField::setEffects(FieldEffects* effects)
{
    // The field does not own the effects. Whoever sets them keeps them alive, or passes null
    // before they go.
    mEffects = effects ? effects : &gNoEffects;
}

void GameField::initialize()
{
    mChipManager = std::make_unique<ChipManager>();
    // The level is asked at the time of the call, so a later change of mode is seen. The callback
    // captures this, so the manager must not outlive the field.
    mChipManager->mRelaxMode = [this] { return mLevel->relaxMode(); };
    mTaskManager = std::make_unique<TaskManager>();
    mChipAppearences = std::make_unique<ChipAppearenceSet>(*this);
    mWallImageLoader = std::make_unique<WallImageLoader>();
    mHintFx = std::make_unique<HintFx>(*this);
    mAchievementRefs = std::make_unique<AchievementRefs>();
    ProfileRecord* profile = mLevel->profile();
    if (profile)
        mAchievementRefs->init(profile->mAchievements);
    mCells.clear();
    mSpawnMap.clear();
    mLightMap.reset();
    mTorchMap.clear();
    mEffectItems.reserve(100);
    // Without a profile both pointers stay null; otherwise they refer to achievements held by the
    // profile.
    mPerLevelAchievement = profile ? profile->mAchievements.find("PER_LEVEL") : nullptr;
    mCumulativeAchievement = profile ? profile->mAchievements.find("CUMULATIVE") : nullptr;
    mGroupDestroyerFx = std::make_unique<ParticleFXDrawable>("group_destroyer_fx", 10);
    mCrossHorFx = std::make_unique<ParticleFXDrawable>("cross_hor_fx", 10);
    mCrossVerFx = std::make_unique<ParticleFXDrawable>("cross_ver_fx", 10);
    buildWobble();
    lookUpSounds();
}

void GameField::buildWobble()
{
    KX::Vector2 offsets[WOBBLE_OFFSETS];
    for (KX::Vector2& offset : offsets) {
        // Maps a unit draw to between -0.1 and 0.1: 0 gives -0.1 and 0.75 gives 0.05.
        offset.x = (2.0f * KX::randUnit() - 1.0f) * 0.1f;
        offset.y = (2.0f * KX::randUnit() - 1.0f) * 0.1f;
    }
    mWobbleAnimation = std::make_unique<KX::Animation>();
    mWobbleAnimation->mLooped = true;
    mWobbleAnimation->addParameter<KX::Vector2>("offset", &mWobbleOffset);
    // Two seconds of jitter, then rest.
    for (int i = 0; i < WOBBLE_OFFSETS; ++i)
        mWobbleAnimation->addFrame(0.05f);
    // Two resting frames follow the 40 jitter frames, one of 0.05 seconds and one of 5, so a loop
    // lasts 2 + 0.05 + 5 = 7.05 seconds.
    mWobbleAnimation->addFrame(0.05f);
    mWobbleAnimation->addFrame(5.0f);
    for (int i = 0; i < WOBBLE_OFFSETS; ++i)
        mWobbleAnimation->getKeyValue<KX::Vector2>("offset", i) = offsets[i];
    // Indices 40 and 41, the two resting frames, hold a zero offset.
    mWobbleAnimation->getKeyValue<KX::Vector2>("offset", WOBBLE_OFFSETS) = {};
    mWobbleAnimation->getKeyValue<KX::Vector2>("offset", WOBBLE_OFFSETS + 1) = {};
}

void GameField::lookUpSounds()
{
    const KX::SoundManager* sounds = gSoundManager;
    auto slot = [sounds](const std::string& name) {
        // Slot 0 stands for no sound, whether the manager is absent, sound is off or the name is
        // unknown; playSlot ignores it.
        if (!sounds || !sounds->mEnabled)
            return 0;
        const auto found = sounds->mNames.find(name);
        return found == sounds->mNames.end() ? 0 : found->second;
    };
    // Index 0 is the sound for a combo of three, combo3_ogg, the same shift by 3 that
    // playComboEffect uses.
    for (size_t i = 0; i < mComboSounds.size(); ++i)
        mComboSounds[i] = slot(KX::formatString("combo%i_ogg", int(i) + 3));
    mSolidityReducedSound = slot("field_solidity_reduced_ogg");
    mClickMissSound = slot("click_miss_ogg");
}

void GameField::playSlot(int slot) const
{
    KX::SoundManager* sounds = gSoundManager;
    // The enabled flag is tested again because sound may have been switched off since the slots
    // were looked up.
    if (sounds && sounds->mEnabled && slot >= 1 && slot <= 1023)
        sounds->playSlot(slot);
}

GameTypeStats* GameField::statistics()
{
    ProfileRecord* profile = mLevel->profile();
    // Points into the profile, at the entry for the current level's game type, and is null when
    // the level has no profile.
    return profile ? &profile->getGameTypeStats(mLevel->currentLevel().mGameType) : nullptr;
}

void GameField::loadConfig()
{
    KX::LuaScript script;
    if (!script.load("gamefield_lua", "default"))
        KX_FATAL("Failed to load config file");
    if (!script.openTable("Parameters"))
        KX_FATAL("");

    // Each default is assigned just before its optional read, so a second load starts from the
    // defaults and not from earlier values.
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
    // Depends on the cell size just read, so it must come after it. With a cell size of 43, row 0
    // starts at 60 and row 1 at 103, whatever the size.
    mGridOffsetY = 103 - mCellSize;
    readOptional(script, "gridOffsetY", &mGridOffsetY);
    // A second origin, used by cellAt for picking, while gridPixel uses the grid offsets. It is
    // copied after the reads so that both start out equal.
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
    // The new grid is built aside and then moved in. Pointers to cells of the previous grid are
    // invalid afterwards.
    std::vector<GameFieldCell> cells(size_t(mGridWidth) * size_t(rows()));
    for (int row = 0; row < rows(); ++row) {
        for (int column = 0; column < mGridWidth; ++column) {
            GameFieldCell& cell = cells[size_t(column) + size_t(row) * mGridWidth];
            // Coordinates are stored in 8 bits, so a column or row above 255 would wrap.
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
    mMarked.clear();
    if (mTaskManager)
        mTaskManager->clear();
    // Appearances point at the chips.
    if (mChipAppearences)
        mChipAppearences->clear();
    if (mChipManager) {
        mChipManager->mAvailablePrototypes.clear();
        mChipManager->mSimplePrototypes.clear();
        // Chips are deleted last, after the cells and appearances that point at them have been
        // cleared.
        mChipManager->deleteChips();
    }
}

GameFieldCell* GameField::getCell(float x, float y)
{
    // The const version does the lookup; casting const away is valid because this object is itself
    // non-const.
    return const_cast<GameFieldCell*>(std::as_const(*this).getCell(x, y));
}

const GameFieldCell* GameField::getCell(float x, float y) const
{
    // Truncation toward zero, so -0.5 is still column or row 0; NaN is outside.
    if (!(x > -1.0f && x < float(mGridWidth) && y > -1.0f && y < float(rows())))
        return nullptr;
    // The result is still null when the grid has not been allocated.
    return cell(int(x), int(y));
}

GameFieldCell* GameField::cellAt(int px, int py)
{
    const float x = float(px - mOffsetX) / float(mCellSize);
    const float y = float(py - mOffsetY) / float(mCellSize);
    // Negative values are turned away here because getCell would truncate -0.14 to column 0. With
    // cell size 43 and offset 26, pixel 20 gives -0.14 and no cell, while pixel 70 gives 1.02 and
    // column 1.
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
    // The empty check covers the time before allocation and after release, when the grid size is
    // set but no cells exist.
    if (column < 0 || column >= mGridWidth || row < 0 || row >= rows() || mCells.empty())
        return nullptr;
    return &mCells[size_t(column) + size_t(row) * mGridWidth];
}

bool GameField::isLit(int column, int row) const
{
    // Without a light map nothing counts as lit here, although cellLight then reports full light.
    return mLightMap && mLightMap->isLit(column, row) > 0;
}

KX::Vector2 GameField::gridPixel(const KX::Vector2& position) const
{
    // Whole coordinates give a cell's top left corner and adding 0.5 its centre. With cell size 43
    // and offsets 26 and 60, (2, 1) lands on (112, 103).
    return {float(mCellSize) * position.x + float(mGridOffsetX), float(mCellSize) * position.y + float(mGridOffsetY)};
}

void GameField::cellLight(float x, float y, float out[4]) const
{
    // A field without light sources is drawn at full brightness, not dark.
    if (!mLightMap || mLightMap->mSources.empty()) {
        std::fill(out, out + 4, 1.0f);
        return;
    }
    // Four points half a cell around (x, y), ordered top left, top right, bottom left, bottom
    // right; out uses the same order.
    const KX::Vector2 corners[4] = {{x - 0.5f, y - 0.5f}, {x + 0.5f, y - 0.5f}, {x - 0.5f, y + 0.5f},
                                    {x + 0.5f, y + 0.5f}};
    float sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (const LightSource& source : mLightMap->mSources) {
        const KX::Vector2 centre(float(source.mColumn) + 0.5f, float(source.mRow) + 0.5f);
        const float radius = source.mRadius;
        const float distance = (centre - KX::Vector2(x, y)).length();
        // More than one cell inside a source's radius every corner is within the light, so the
        // answer is full light and the remaining sources need no look.
        if (distance < radius - 1.0f) {
            std::fill(out, out + 4, 1.0f);
            return;
        }
        // A corner lies at most about 0.71 from the point and light ends one cell past the radius,
        // so nothing is lost by skipping sources at radius + 2 or further.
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

bool GameField::isCellFree(const GameFieldCell& cell) const
{
    // A falling chip does not block the cell, but a reservation does, even when no chip is there.
    return cell.mSolidity > 0 && !cell.mReserved && (!cell.mChip || cell.mChip->mState == Chip::FALLING);
}

float GameField::goalProgress() const
{
    // A level without a goal reports no progress, which also avoids dividing by zero.
    if (mGoalTotal <= 0)
        return 0.0f;
    return std::clamp(float(mGoalCleared) / float(mGoalTotal), 0.0f, 1.0f);
}

int GameField::starRating() const
{
    // Share of the level time used, capped at 1. 60 of 200 seconds is 0.3 and earns three stars,
    // 100 seconds is 0.5 and earns two. A level time of zero counts as nothing used, so three
    // stars.
    const float used = std::min(mLevelTime > 0.0f ? mPlayTime / mLevelTime : 0.0f, 1.0f);
    if (used < 0.305f)
        return 3;
    if (used < 0.68f)
        return 2;
    if (used < 0.9f)
        return 1;
    return 0;
}

bool GameField::isAppearanceFinished() const
{
    return mChipAppearences->isFinished();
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
    // Single and medium ice do not count here; a freezing source does, even without double ice.
    return chipHasBehavior(chip, BT_DOUBLE_ICE) || chipHasBehavior(chip, BT_FREEZING_SOURCE);
}

int GameField::comboTier(std::uint32_t comboCount)
{
    // Counts up to 5 are tier 0, 6 to 8 tier 1, 9 and 10 tier 2, and 11 or more tier 3. The
    // highest threshold has to be tested first.
    if (comboCount > 10)
        return 3;
    if (comboCount > 8)
        return 2;
    if (comboCount > 5)
        return 1;
    return 0;
}

void GameField::addLight(int column, int row, float amount)
{
    // Without a light map the light is dropped silently, so callers need not check.
    if (mLightMap)
        mLightMap->addLight(column, row, amount);
}

void GameField::spawnCurved(const KX::Vector2& from, const KX::Vector2& to, float duration)
{
    mEffects->spawnCurvedFlight(from, to, duration);
}

void GameField::spawnToGoal(const KX::Vector2& from)
{
    mEffects->spawnFlightToGoal(from);
}

void GameField::addFreezingRing(const FreezingRing& ring)
{
    mEffects->addFreezingRing(ring);
}
