// The saved level in progress: written when the player leaves a level, read back when they
// continue it.
#include <algorithm>
#include <vector>

#include "core/log_system.h"
#include "field/chip.h"
#include "field/chip_appearence.h"
#include "field/chip_manager.h"
#include "field/chip_selector.h"
#include "field/field_effects.h"
#include "field/game_field.h"
#include "field/level_context.h"
#include "field/light_map.h"
#include "field/saved_level.h"
#include "field/script_values.h"
#include "player/game_properties.h"
#include "player/save_file.h"
#include "script/lua_script.h"

namespace {

bool configuredGrid(std::uint8_t& width, std::uint8_t& height)
{
    KX::LuaScript script;
    if (!script.load("gamefield_lua", "default") || !script.openTable("Parameters"))
        return false;
    width = 21;
    height = 15;
    readOptional(script, "gridWidth", &width);
    readOptional(script, "gridHeight", &height);
    script.closeTable();
    return true;
}

bool scriptLoads(const std::string& name)
{
    KX::LuaScript script;
    return script.load(name, "default");
}

} // namespace

bool GameField::levelScriptExists(const LevelInfo& level, bool relax)
{
    return (relax && scriptLoads(levelScriptName(level, true))) || scriptLoads(levelScriptName(level, false));
}

bool GameField::isLevelOver() const
{
    const bool timed = mLevelInfo.mGameType == GAME_TYPE_UNLIMITED || !mRelaxMode;
    return isLevelComplete() || isTimedOut(mPlayTime, mLevelTime, timed);
}

void GameField::captureSavedLevel(SavedLevel& out) const
{
    out = SavedLevel();
    out.mLevel = mLevelInfo;
    out.mGoalTotal = mGoalTotal;
    out.mGoalCleared = mGoalCleared;
    out.mPlayTime = mPlayTime;
    out.mScore = mScore;
    out.mShakeJitterTime = mShakeJitterTime;
    out.mWidth = mGridWidth;
    out.mHeight = mGridHeight;
    out.mCells.reserve(mCells.size());
    for (const GameFieldCell& cell : mCells)
        out.mCells.push_back({cell.mSolidity, cell.mReserved});
    for (const auto& owned : mChipManager->mChips) {
        const Chip& chip = *owned;
        if (chip.mDestroyed)
            continue;
        out.mChips.push_back(SavedChip::of(chip));
    }
}

void GameField::saveGame()
{
    // Still being set up (or reshuffled): the previous file stays.
    if (!mChipAppearences || !isAppearanceFinished())
        return;
    if (mLevelInfo.mEpisode < 1 || mLevelInfo.mLevel < 1 || mProfileId < 0 || mCells.empty())
        return;
    // A finished level or a lost game is not offered for "continue".
    if (isLevelOver()) {
        deleteSaveGame();
        return;
    }
    SavedLevel saved;
    captureSavedLevel(saved);
    std::vector<std::uint8_t> payload;
    if (!saved.write(payload) || payload.size() > SaveFile::MAX_PAYLOAD_SIZE) {
        // Never a crash on leaving the level: an older state of it must not be continued either.
        KX::logLine("WARNING: level '%s' not saved: a chip with more than %i behaviours, a value out of range or over %i bytes",
                    mLevelName.c_str(), int(SavedLevel::MAX_BEHAVIORS), int(SaveFile::MAX_PAYLOAD_SIZE));
        deleteSaveGame();
        return;
    }
    // A failed write leaves the old file as it was.
    SaveFile::write(SavedLevel::fileName(mLevelInfo.mGameType, mProfileId), payload.data(), payload.size());
}

void GameField::deleteSaveGame()
{
    if (mLevelInfo.mEpisode > 0 && mLevelInfo.mLevel > 0 && mProfileId >= 0)
        SaveFile::remove(SavedLevel::fileName(mLevelInfo.mGameType, mProfileId));
}

bool GameField::readSavedLevel(std::int32_t gameType, std::int32_t profileId, bool relax, SavedLevel& out)
{
    const std::string name = SavedLevel::fileName(gameType, profileId);
    if (name.empty() || profileId < 0 || SaveFile::payloadSize(name) < 1)
        return false;
    std::vector<std::uint8_t> payload(SaveFile::MAX_PAYLOAD_SIZE);
    const int size = SaveFile::read(name, payload.data(), payload.size());
    if (size < 1 || !SavedLevel::parse(payload.data(), std::size_t(size), out) || out.mLevel.mGameType != gameType)
        return false;
    // A file from another grid, or of a level the media no longer has, cannot be continued.
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    return configuredGrid(width, height) && out.mWidth == width && out.mHeight == height &&
           levelScriptExists(out.mLevel, relax);
}

LevelInfo GameField::readSaveHeader(std::int32_t gameType, std::int32_t profileId, bool relax)
{
    SavedLevel saved;
    if (!readSavedLevel(gameType, profileId, relax, saved))
        return LevelInfo();
    return saved.mLevel;
}

LevelInfo GameField::readSaveHeader(std::int32_t gameType)
{
    if (!gGameProperties)
        return LevelInfo();
    return readSaveHeader(gameType, gGameProperties->mCurrentProfileId,
                          gGameProperties->mCurrentRecord.mRelaxMode != 0);
}

bool GameField::startLevel(const LevelInfo& level, bool continueWhenLoaded)
{
    if (!mLevel->isLoaded()) {
        mLevel->setPendingLevel(level, continueWhenLoaded);
        return false;
    }
    mLevel->loadLevel(level, true, false);
    return true;
}

void GameField::reset()
{
    for (int row = 1; row <= mGridHeight; ++row) {
        for (int column = 0; column < mGridWidth; ++column) {
            GameFieldCell& c = *cell(column, row);
            if (!c.mChip)
                continue;
            c.mChip = nullptr;
            c.mReserved = false;
            c.mSlideToggle = false;
            c.mSolidity = 1;
            c.mAnimation.reset();
        }
    }
    // Everything that points at chips goes first.
    clearSelection();
    mTorches.clear();
    mChipAppearences->clear();
    mChipManager->deleteChips();
    mChipManager->mChipStartSpeed = 7.5f;
}

void GameField::loadGame()
{
    const LevelInfo requested = mLevel->currentLevel();
    SavedLevel saved;
    if (!readSavedLevel(requested.mGameType, mLevel->profileId(), mLevel->relaxMode(), saved)) {
        LevelInfo first;
        first.mGameType = GAME_TYPE_CAMPAIGN;
        first.mMovieMode = 0;
        first.mEpisode = 1;
        first.mLevel = 1;
        first.mFreshStart = 1;
        first.mColorCount = -1;
        startLevel(first, false);
        return;
    }
    // A level screen still being built continues the file once it is: started now from its
    // script alone, the level would be saved over its own file when left.
    if (!startLevel(saved.mLevel, true))
        return;
    // Only a level state that built the level from its script leaves something to restore onto.
    if (mCells.size() != saved.mCells.size() || mLevelInfo.mGameType != saved.mLevel.mGameType ||
        mLevelInfo.mEpisode != saved.mLevel.mEpisode || mLevelInfo.mLevel != saved.mLevel.mLevel)
        return;

    reset();
    mGoalTotal = saved.mGoalTotal;
    mGoalCleared = saved.mGoalCleared;
    mPlayTime = saved.mPlayTime;
    mScore = saved.mScore;
    mShakeJitterTime = saved.mShakeJitterTime;

    // More layers than there are cell pictures would stop the game when the cell is drawn.
    const int pictures = mEffects->cellSpriteCount();
    for (size_t i = 0; i < mCells.size(); ++i) {
        const SavedCell& from = saved.mCells[i];
        mCells[i].mSolidity = pictures >= 0 ? std::min(from.mSolidity, std::max(pictures, 1)) : from.mSolidity;
        mCells[i].mReserved = from.mReserved;
    }
    for (const SavedChip& chip : saved.mChips)
        mChipManager->createChipFromSave(chip);
    if (mIsLogicLevel) {
        // Restored behaviours come from the prototypes, without the goal flag the level gave
        // its chips: without it the level could never be finished.
        std::int32_t remaining = 0;
        for (const GameFieldCell& c : mCells)
            remaining += c.mSolidity > 1 ? c.mSolidity - 1 : 0;
        for (const auto& chip : mChipManager->mChips) {
            for (Behavior& behavior : chip->mBehaviors) {
                behavior.mLevelGoal = true;
                ++remaining;
            }
        }
        mGoalTotal = mGoalCleared + remaining;
    }

    relinkChips();
    // The wall pictures went with the level's own chips.
    applyWallImages();
    computeSpawnMap();
    computeTorchMap();
    mLightMap->update(0.0f);
    mChipHotspotTime = mChipHotspotPeriod;
    update(0.0f);

    startChipAppearance();
    startCellAppearance();
    if (ChipAppearence* appearence = mChipAppearences->current())
        appearence->update(0.0f);
}
