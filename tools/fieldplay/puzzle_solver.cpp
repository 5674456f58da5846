/*
 * Searches for a winning click order by playing on the real field and rewinding it with snapshots.
 * A step lists the groups, clicks one, lets the field settle and goes deeper; on failure it
 * restores the field and tries the next group. Hashes of settled fields that led nowhere are
 * shared by the whole search, so click orders that meet in the same field cost one search between
 * them. Snapshots describe a still field, so they must be taken after settling.
 */
#include "fieldplay/puzzle_solver.h"

#include <algorithm>
#include <map>

#include "field/behavior.h"
#include "field/chip.h"
#include "field/chip_selector.h"
#include "field/game_field.h"
#include "field/hint_fx.h"
#include "field/light_map.h"
#include "field/task_manager.h"

namespace {

// The result depends on the order in which values are mixed in, so callers must feed them in a
// fixed order.
std::uint64_t mix(std::uint64_t h, std::uint64_t value)
{
    h ^= value + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0x100000001B3ull;
}

bool blasts(BehaviorType type)
{
    return type == BT_BOMB || type == BT_CROSS || type == BT_SPECIAL || type == BT_GROUP_DESTROYER;
}

// The behaviours that go only with a group of the chip's colour (or a blast).
bool takenByGroups(BehaviorType type)
{
    return type == BT_REGULAR || type == BT_TIME || blasts(type);
}

} // namespace

// Destroyed chips and chips without behaviours are left out, so they are gone after a restore.
FieldSnapshot FieldSnapshot::take(const GameField& field)
{
    FieldSnapshot snapshot;
    for (const GameFieldCell& cell : field.mCells) {
        snapshot.mSolidity.push_back(cell.mSolidity);
        snapshot.mSlideToggles.push_back(cell.mSlideToggle);
    }
    for (const auto& owned : field.mChipManager->mChips) {
        const Chip& chip = *owned;
        if (chip.mDestroyed || chip.mBehaviors.empty())
            continue;
        snapshot.mChips.push_back(SavedChip::of(chip));
    }
    snapshot.mGoalTotal = field.mGoalTotal;
    snapshot.mGoalCleared = field.mGoalCleared;
    snapshot.mScore = field.mScore;
    snapshot.mPlayTime = field.mPlayTime;
    return snapshot;
}

// The field must have as many cells as the one the snapshot came from, since the lists are read by
// cell index. Pending tasks and old chips go first, then the new chips are made, and the links and
// maps that depend on them are rebuilt last.
void FieldSnapshot::restore(GameField& field) const
{
    field.mTaskManager->clear();
    field.mChipManager->deleteChips();
    for (size_t i = 0; i < field.mCells.size(); ++i) {
        GameFieldCell& cell = field.mCells[i];
        cell.mSolidity = mSolidity[i];
        cell.mSlideToggle = mSlideToggles[i];
        cell.mReserved = false;
        // The chips were deleted just above, so an old pointer kept here would dangle until
        // relinking.
        cell.mChip = nullptr;
    }
    for (const SavedChip& saved : mChips) {
        // A saved chip lists only behaviour types, so the goal marks have to be set again after
        // each restore.
        Chip* chip = field.mChipManager->createChipFromSave(saved);
        // What a logic level places is all goal.
        if (field.mIsLogicLevel)
            for (Behavior& behavior : chip->mBehaviors)
                behavior.mLevelGoal = true;
    }
    field.mGoalTotal = mGoalTotal;
    field.mGoalCleared = mGoalCleared;
    field.mScore = mScore;
    field.mPlayTime = mPlayTime;
    field.mComboCount = 0;
    field.mComboTimer = 0.0f;
    field.mSuspendTime = 0.0f;
    field.mIdleTime = 0.0f;
    field.mChipsFalling = false;
    field.mEffectItems.clear();
    field.relinkChips();
    field.computeSpawnMap();
    field.computeTorchMap();
    field.mLightMap->update(0.0f);
    field.mHintFx->reset();
}

// Score, play time and goal counts take no part, so different click orders that end in the same
// layout give the same value.
std::uint64_t FieldSnapshot::hash() const
{
    std::uint64_t h = 1469598103934665603ull;
    for (const std::int32_t solidity : mSolidity)
        h = mix(h, std::uint64_t(std::uint32_t(solidity)));
    // The pool's order is not the field's: chips count by the cell they rest in.
    std::map<std::pair<int, int>, std::uint64_t> chips;
    for (const SavedChip& chip : mChips) {
        std::uint64_t c = mix(0, chip.mColorGroup);
        for (const BehaviorType type : chip.mBehaviors)
            c = mix(c, std::uint64_t(type) + 1);
        // The map sorts by row and then column, which gives the fixed order that mixing needs.
        chips[{int(chip.mPosition.y), int(chip.mPosition.x)}] = c;
    }
    for (const auto& [cell, value] : chips)
        h = mix(mix(mix(h, std::uint64_t(cell.first)), std::uint64_t(cell.second)), value);
    return h;
}

std::vector<Click> PuzzleSolver::groups(GameField& field)
{
    std::vector<Click> out;
    std::vector<bool> seen(field.mCells.size(), false);
    const int width = field.mGridWidth;
    for (int row = field.mGridHeight; row >= 1; --row) {
        for (int column = 0; column < width; ++column) {
            GameFieldCell* cell = field.cell(column, row);
            if (seen[size_t(column) + size_t(row) * size_t(width)] || !cell->mChip)
                continue;
            const int size = field.selectGroup(cell, true);
            // Marks the whole group as seen, including groups too small to click, so its other
            // cells do not report it again.
            for (const auto& chip : field.mChipManager->mChips)
                if (chip->mSelected)
                    if (const GameFieldCell* home = field.getCell(chip->mPosition.x, chip->mPosition.y))
                        seen[size_t(home->mX) + size_t(home->mY) * size_t(width)] = true;
            if (size >= 3)
                out.push_back({column, row});
        }
    }
    field.clearSelection();
    return out;
}

bool PuzzleSolver::clickAndSettle(GameField& field, FieldPlayer& player, const Click& click)
{
    if (!player.click(click))
        return false;
    player.settle(FieldPlayer::FRAME, false);
    // The replay waits for the combo to run out; its frames change nothing on a still field.
    field.mComboCount = 0;
    field.mComboTimer = 0.0f;
    return true;
}

// A quick test that cuts branches early. A false result promises nothing: three chips of a colour
// that can never meet still pass it.
bool PuzzleSolver::hopeless(const GameField& field)
{
    std::map<int, int> needGroups;
    for (const auto& owned : field.mChipManager->mChips) {
        const Chip& chip = *owned;
        if (chip.mDestroyed)
            continue;
        bool grouped = false;
        for (const Behavior& behavior : chip.mBehaviors) {
            if (blasts(behavior.mType))
                return false;
            grouped = grouped || takenByGroups(behavior.mType);
        }
        if (chip.mBehaviors.has(BT_METAL))
            return true; // only blasts take metal, and none is left
        if (grouped)
            needGroups[chip.mColorGroup] += 1;
    }
    // Five red chips and two green ones make this true, because the green pair can never become a
    // group of three.
    return std::any_of(needGroups.begin(), needGroups.end(),
                       [](const auto& entry) { return entry.second > 0 && entry.second < 3; });
}

PuzzleSolver::Result PuzzleSolver::solve(const std::string& levelScript, int nodeBudget)
{
    mPlayer.load(levelScript);
    return solveField(nodeBudget);
}

PuzzleSolver::Result PuzzleSolver::solveField(int nodeBudget)
{
    // Fields that failed merely because the budget ran out are remembered too, so the set must not
    // carry over into another run.
    mFailed.clear();
    mPath.clear();
    mNodes = 0;
    mBudget = nodeBudget;
    Result result;
    result.mSolved = search();
    // Empty after a failed search, since each click is taken off the path again when its branch
    // fails.
    result.mClicks = mPath;
    result.mNodes = mNodes;
    result.mGaveUp = !result.mSolved && mNodes >= mBudget;
    return result;
}

// On success the path holds the clicks and the field stays cleared. On failure the field is left
// wherever the last try ended, so the caller restores it before going on.
bool PuzzleSolver::search()
{
    GameField& field = mPlayer.field();
    if (field.isLevelComplete())
        return true;
    if (mNodes >= mBudget || hopeless(field))
        return false;
    const std::vector<Click> choices = groups(field);
    if (choices.empty())
        return false;
    const FieldSnapshot here = FieldSnapshot::take(field);
    for (const Click& choice : choices) {
        if (mNodes >= mBudget)
            return false;
        // The previous choice and everything searched below it have changed the field.
        here.restore(field);
        // Counts before the outcome is known, so refused clicks and fields already known to fail
        // use up budget too.
        ++mNodes;
        if (!clickAndSettle(field, mPlayer, choice))
            continue;
        const std::uint64_t key = FieldSnapshot::take(field).hash();
        if (mFailed.count(key))
            continue;
        mPath.push_back(choice);
        if (search())
            return true;
        mPath.pop_back();
        mFailed.insert(key);
    }
    return false;
}
