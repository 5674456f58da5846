// Building a level from its script: cells, chips, maps, goal and the appearance.
#include <algorithm>
#include <cmath>

#include "animation/animation.h"
#include "core/engine_assert.h"
#include "core/log_system.h"
#include "core/string_utils.h"
#include "field/chip.h"
#include "field/chip_appearence.h"
#include "field/chip_manager.h"
#include "field/field_effects.h"
#include "field/game_field.h"
#include "field/hint_fx.h"
#include "field/level_context.h"
#include "field/light_map.h"
#include "field/script_values.h"
#include "player/profile_record.h"
#include "script/lua_script.h"

namespace {

// Loading runs in a fixed order: the old level is released and the tuning read, then the script
// fills cells, available prototypes and chips. The spawn map, landing bounce, torch map and goal
// are derived from those, so they have to follow the reads. After that the chip and cell
// appearances start and the counters go back to zero. The spawn and torch maps share the index
// column + row * mGridWidth, with the spawn row counted as row 0.
constexpr float APPEARANCE_TIME_SCALE = 0.85f;

const char* gameTypeLetter(int gameType)
{
    if (gameType == GAME_TYPE_PUZZLE)
        return "p";
    if (gameType == GAME_TYPE_UNLIMITED)
        return "u";
    return "c";
}

// Numbers come out of the script as floats and are cut to integers here. When the key can't be
// read, the fallback is returned as it is.
int readTruncated(KX::LuaScript& script, const char* key, int fallback)
{
    float value = 0.0f;
    return script.get(key, &value) ? truncatedInt32(value) : fallback;
}

} // namespace

std::string GameField::levelScriptName(const LevelInfo& level, bool relax)
{
    return KX::formatString(relax ? "level_%s_%i_%i_relax_lua" : "level_%s_%i_%i_lua", gameTypeLetter(level.mGameType),
                            level.mEpisode, level.mLevel);
}

void GameField::loadCurrentLevel(const LevelInfo& level)
{
    if (mLevel->relaxMode()) {
        const std::string relaxName = levelScriptName(level, true);
        KX::LuaScript probe;
        // Loading into a probe answers whether the relax script exists. loadLevel can't be used to
        // find out, because a script that fails to load is fatal there; it loads the script a
        // second time itself.
        if (probe.load(relaxName, "default")) {
            loadLevel(relaxName);
            return;
        }
    }
    loadLevel(levelScriptName(level, false));
}

void GameField::loadLevel(const std::string& scriptName)
{
    KX::logLine("Loading level '%s'", scriptName.c_str());
    mLevelInfo = mLevel->currentLevel();
    mProfileId = mLevel->profileId();
    mRelaxMode = mLevel->relaxMode();
    // Everything of the old level goes before anything new is read, since the steps below rebuild
    // the grid and the chips from nothing.
    releaseLevelObjects();
    mEffects->clearDrawQueue();
    mEffectItems.clear();
    loadConfig();

    KX::LuaScript script;
    if (!script.load(scriptName, "default"))
        KX_FATAL(KX::formatString("Failed to load level script %s", scriptName.c_str()).c_str());
    if (!script.openTable("GameField"))
        KX_FATAL(KX::formatString("Level script %s has no table GameField", scriptName.c_str()).c_str());
    // Zeroed first, so that a script without "LevelTime" doesn't inherit the time of the level
    // before.
    mLevelTime = 0.0f;
    readOptional(script, "LevelTime", &mLevelTime);
    float logic = 0.0f;
    mIsLogicLevel = script.get("IsLogicLevel", &logic) && logic > 0.0f;
    // The order matters from here on: readChips puts chips into the cells made by readGrid, and it
    // looks at mIsLogicLevel, set just above.
    readGrid(script, scriptName);
    readAvailableChips(script);
    mChipManager->buildSimpleList();
    readChips(script);
    readWallImages(script);
    script.closeTable();

    mLightMap = std::make_unique<LightMap>(*this, mGridWidth, rows());
    // Row 0 keeps this zero, because computeSpawnMap starts writing at row 1.
    mSpawnMap.assign(mCells.size(), 0);
    computeSpawnMap();
    computeLandingBounce();
    computeTorchMap();
    mLightMap->update(0.0f);
    computeGoal();
    mLevelName = scriptName;
    KX::logLine("Loading done.");

    startChipAppearance();
    mChipHotspotTime = mChipHotspotPeriod;
    mShakeIntensity = 0.0f;
    mIdleTime = 0.0f;
    startCellAppearance();
    // A step of zero length lets the chosen appearance act on the chips before the first frame has
    // passed.
    if (ChipAppearence* appearence = mChipAppearences->current())
        appearence->update(0.0f);
    mHintFx->reset();
    mEffects->clearFreezingRings();

    mComboTimer = 0.0f;
    mComboCount = 0;
    if (ProfileRecord* profile = mLevel->profile())
        profile->mAchievements.resetPerLevel();
    mShakeJitterTime = 0.0f;
    mCompletedTime = 0.0f;
    mSuccessfulClicks = 0;
    mMisses = 0;
    mPenaltyGiven = false;
    mCompletionBonusGiven = false;
    // Play time and score carry over into a level that isn't a fresh start. mTotalScore is left
    // alone in both cases.
    if (mLevel->currentLevel().mFreshStart) {
        mPlayTime = 0.0f;
        mScore = 0;
    }
    mCompletionRecorded = false;
    mEffects->clearDistortions();
    mLevelAge = 0.0f;
}

void GameField::readGrid(KX::LuaScript& script, const std::string& scriptName)
{
    // A level without "Grid" plays on the plain grid.
    allocateCells();
    if (script.openTable("Grid")) {
        if (script.openTable("Cells")) {
            for (KX::LuaTableIterator entry(script); entry; entry.next()) {
                // An entry that is not a table is passed over, and the loop goes on with the next
                // one.
                if (!script.openCurrentTable())
                    continue;
                const int column = readTruncated(script, "PosX", 0);
                const int row = readTruncated(script, "PosY", 0);
                const int solidity = readTruncated(script, "Solidity", 1);
                script.closeTable();
                // A missing "PosY" reads as 0 and row 0 is refused, so such an entry changes
                // nothing. When two entries name the same cell, the later one wins.
                if (column >= 0 && column < mGridWidth && row >= 1 && row <= mGridHeight)
                    cell(column, row)->mSolidity = solidity;
            }
            script.closeTable();
        }
        script.closeTable();
    }
    // Checked here rather than mid-frame when the cell is drawn.
    const int pictures = mEffects->cellSpriteCount();
    // A negative count switches the check off. With 4 pictures a solidity of 4 passes and 5 is
    // fatal.
    if (pictures >= 0) {
        for (const GameFieldCell& c : mCells) {
            if (c.mSolidity > pictures)
                KX_FATAL(KX::formatString("Level script %s: cell (%i, %i) has solidity %i, above the %i cell pictures",
                                          scriptName.c_str(), c.mX, c.mY, c.mSolidity, pictures)
                             .c_str());
        }
    }
    relinkChips();
}

void GameField::readAvailableChips(KX::LuaScript& script)
{
    if (!script.openTable("AvailableChips"))
        return;
    const LevelInfo& level = mLevel->currentLevel();
    // In the unlimited game this is how many colours each green name is spread over, capped at 5
    // because COLORS has five entries. In the other game types -1 turns the spreading off.
    const int colors = level.mGameType == GAME_TYPE_UNLIMITED ? std::min(level.mColorCount, 5) : -1;
    auto makeAvailable = [this](const std::string& name) {
        // A name without a prototype can never be drawn.
        const auto found = mChipManager->mPrototypes.find(name);
        // The map stores a plain pointer to a prototype that mPrototypes goes on owning. A name
        // listed twice just writes the same entry again.
        if (found != mChipManager->mPrototypes.end())
            mChipManager->mAvailablePrototypes[name] = found->second.get();
    };
    for (KX::LuaTableIterator entry(script); entry; entry.next()) {
        std::string name;
        if (!script.readTop(&name))
            continue;
        makeAvailable(name);
        // The part before the first "_G" is the base, and whatever follows it is dropped. With
        // three colours "chip_G" makes chip_G, chip_R and chip_B available, as far as they have
        // prototypes.
        const size_t green = name.find("_G");
        if (colors < 0 || green == std::string::npos)
            continue;
        const std::string base = name.substr(0, green);
        static const char* const COLORS[] = {"_G", "_R", "_B", "_Y", "_M"};
        for (int i = 0; i < colors; ++i)
            makeAvailable(base + COLORS[i]);
    }
    script.closeTable();
}

void GameField::readChips(KX::LuaScript& script)
{
    if (!script.openTable("Chips"))
        return;
    for (KX::LuaTableIterator entry(script); entry; entry.next()) {
        Chip* chip = mChipManager->createChipFromTable(script, -1);
        if (!chip)
            continue;
        // On a logic level each behaviour of each chip from the script becomes a goal. This has to
        // happen before computeGoal counts the marks.
        if (mIsLogicLevel) {
            for (Behavior& behavior : chip->mBehaviors)
                behavior.mLevelGoal = true;
        }
        if (GameFieldCell* target = getCell(chip->mPosition.x, chip->mPosition.y))
            target->mChip = chip;
        else
            KX::logLine("Warning: skipping chip at [%.2f; %.2f]", chip->mPosition.x, chip->mPosition.y);
    }
    script.closeTable();
}

// New chips enter at a playable cell that nothing can fall into from above, so the three cells
// over it decide. If those have solidity 0, 0, 0 the value is 1; with 0, -1, 0 it is 2; with 1,
// -1, 0 it is 0, since the upper left cell can feed it.
void GameField::computeSpawnMap()
{
    if (mSpawnMap.size() != mCells.size())
        mSpawnMap.assign(mCells.size(), 0);
    // Rows below 1 and columns beside the grid count as not solid, so a playable cell in row 1
    // gets the value 1.
    auto solid = [this](int column, int row) {
        const GameFieldCell* c = row >= 1 ? cell(column, row) : nullptr;
        return c && c->mSolidity > 0;
    };
    for (int row = 1; row <= mGridHeight; ++row) {
        for (int column = 0; column < mGridWidth; ++column) {
            std::uint8_t value = 1;
            const GameFieldCell* above = row > 1 ? cell(column, row - 1) : nullptr;
            if (cell(column, row)->mSolidity <= 0)
                value = 0;
            else if (solid(column - 1, row - 1) || solid(column, row - 1) || solid(column + 1, row - 1))
                value = 0;
            else if (above && above->mSolidity < 0)
                value = 2; // metal blocks enter below a blocked cell
            mSpawnMap[size_t(column) + size_t(row) * mGridWidth] = value;
        }
    }
}

void GameField::computeLandingBounce()
{
    const float v = mChipManager->mChipStartSpeed;
    // This is the speed of a chip that starts at v and accelerates over the full height of the
    // grid, from v² + 2 * acceleration * distance. With v = 2, acceleration 6 and height 8 it is
    // the root of 100, so 10.
    const float s = std::sqrt(v * v + 2.0f * mChipAcceleration * float(mGridHeight));
    const float fastest = 2.0f * v + s;
    // Scaled so that the bounce times the fastest speed gives mMaxChipOffset. With the fastest at
    // 14 and an offset of 0.7 the bounce is 0.05. A speed of zero gives no bounce instead of a
    // division by zero.
    mLandingBounce = fastest > 0.0f ? mMaxChipOffset / fastest : 0.0f;
}

void GameField::computeTorchMap()
{
    // The list holds plain pointers into the chip pool, and the map refers to them by position, so
    // the two have to be rebuilt together.
    mTorches.clear();
    for (const auto& chip : mChipManager->mChips)
        if (chip->mBehaviors.has(BT_TORCH))
            mTorches.push_back(chip.get());
    mTorchMap.assign(mCells.size(), 0);
    for (int row = 0; row <= mGridHeight; ++row) {
        for (int column = 0; column < mGridWidth; ++column) {
            const KX::Vector2 centre(float(column) + 0.5f, float(row) + 0.5f);
            for (size_t i = 0; i < mTorches.size(); ++i) {
                const Chip& torch = *mTorches[i];
                const float d = (centre - (torch.mPosition + KX::Vector2(0.5f, 0.5f))).length();
                // Marks a ring: both limits are strict, and cells within a distance of 1 stay out.
                // Where rings overlap, the later torch wins. The index is stored plus one because
                // 0 means no torch, and it is capped at 255 to fit the byte.
                if (float(mTorchRadius) > d && d > 1.0f)
                    mTorchMap[size_t(column) + size_t(row) * mGridWidth] = std::uint8_t(std::min<size_t>(i + 1, 255));
            }
        }
    }
}

// Counts one for each layer above plain and one for each behaviour marked as a goal. Two cells of
// solidity 3 and one chip with a single goal behaviour make 2 + 2 + 1 = 5. reduceCellSolidity
// clears cell layers in the same unit.
void GameField::computeGoal()
{
    mGoalTotal = 0;
    mGoalCleared = 0;
    for (const GameFieldCell& c : mCells)
        if (c.mSolidity > 1)
            mGoalTotal += c.mSolidity - 1;
    for (const auto& chip : mChipManager->mChips)
        for (const Behavior& behavior : chip->mBehaviors)
            mGoalTotal += behavior.mLevelGoal ? 1 : 0;
}

void GameField::startChipAppearance()
{
    // mixChips uses the same set and leaves its ChipMixing in it, which must not be picked for a
    // new level.
    mChipAppearences->clear();
    mChipAppearences->add(std::make_unique<ChipAppearenceCross>(APPEARANCE_TIME_SCALE));
    mChipAppearences->add(std::make_unique<ChipAppearenceLine>(APPEARANCE_TIME_SCALE));
    mChipAppearences->pickRandom();
    if (ChipAppearence* appearence = mChipAppearences->current())
        appearence->start(*this);
}

void GameField::startCellAppearance()
{
    const float width = float(mGridWidth);
    const float height = float(mGridHeight);
    for (int row = mGridHeight; row >= 1; --row) {
        for (int column = 0; column < mGridWidth; ++column) {
            GameFieldCell& c = *cell(column, row);
            std::unique_ptr<KX::Animation> animation = newCellAnimation(c);
            const KX::Vector2 place(float(mCellSize * column + mGridOffsetX), float(mCellSize * row + mGridOffsetY));
            const KX::Vector2 upperLeft = place - KX::Vector2(256.0f, 128.0f);
            const KX::Color clear(1.0f, 1.0f, 1.0f, 0.0f);
            // One key frame; its duration is the time until the next key. The first two keys hold
            // the same values, so the cell stays invisible in the upper left while it waits.
            struct Key {
                float duration;
                KX::Vector2 pos;
                float scale;
                float angle;
                KX::Color color;
            };
            // A wait that is shorter further right and down, so the grid builds from the
            // bottom-right corner; then a spin in from the upper left.
            const Key keys[] = {
                {1.0f - float(column + row) / (width + height), upperLeft, 0.0f, 180.0f, clear},
                {0.25f, upperLeft, 0.0f, 180.0f, clear},
                {0.25f, place - KX::Vector2(0.0f, 128.0f), 0.5f, 90.0f, clear},
                {0.0f, place, 1.0f, 0.0f, KX::Color(1.0f, 1.0f, 1.0f, 1.0f)},
            };
            for (const Key& key : keys)
                animation->addFrame(key.duration);
            for (int i = 0; i < 4; ++i) {
                animation->getKeyValue<KX::Vector2>("pos", i) = keys[i].pos;
                animation->getKeyValue<KX::Vector2>("scale", i) = {keys[i].scale, keys[i].scale};
                animation->getKeyValue<float>("angle", i) = keys[i].angle;
                animation->getKeyValue<KX::Color>("color", i) = keys[i].color;
            }
            c.mAnimation = std::move(animation);
        }
    }
    // The first cell of the top row waits longest, so it ends the appearance.
    mCellAppearanceRunning = mGridWidth > 0 && mGridHeight > 0;
    mCellAppearanceTime = 0.0f;
    // The wait of column 0, row 1 plus the two moves of 0.25. On an 8 by 8 grid that is 0.9375 +
    // 0.5 = 1.4375.
    mCellAppearanceLength = mCellAppearanceRunning ? 1.5f - 1.0f / (width + height) : 0.0f;
}

// The animation is given the addresses of the cell's own fields, so the cell must not move in
// memory while the animation lives. Growing or reordering mCells would break that.
std::unique_ptr<KX::Animation> GameField::newCellAnimation(GameFieldCell& c)
{
    auto animation = std::make_unique<KX::Animation>();
    animation->mSmooth = true;
    animation->mLooped = false;
    animation->addParameter<KX::Vector2>("pos", &c.mAnimPos);
    animation->addParameter<KX::Vector2>("scale", &c.mAnimScale);
    animation->addParameter<float>("angle", &c.mAnimAngle);
    animation->addParameter<KX::Color>("color", &c.mAnimColor);
    return animation;
}

float GameField::cellAppearanceProgress() const
{
    if (!mCellAppearanceRunning || mCellAppearanceLength <= 0.0f)
        return 1.0f;
    // The time may run past the length, hence the cap.
    return std::min(mCellAppearanceTime / mCellAppearanceLength, 1.0f);
}
