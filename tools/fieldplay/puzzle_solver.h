#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "field/chip_manager.h"
#include "fieldplay/field_player.h"

// The state of a still field, to come back to while the solver tries one click after another:
// the cells' solidity and slide toggles, every live chip as a saved level keeps it, and the goal
// counts.
struct FieldSnapshot {
    std::vector<std::int32_t> mSolidity;
    std::vector<bool> mSlideToggles;
    std::vector<SavedChip> mChips;
    std::int32_t mGoalTotal = 0;
    std::int32_t mGoalCleared = 0;
    std::int32_t mScore = 0;
    float mPlayTime = 0.0f;

    static FieldSnapshot take(const GameField& field);
    void restore(GameField& field) const;
    // Equal for fields with the same cells and chips, whatever the order of the chip pool.
    std::uint64_t hash() const;
};

// Finds a click order that clears a logic level, by a depth-first search over the groups of each
// still field on the real field code; fields already found hopeless are not searched again.
class PuzzleSolver {
public:
    struct Result {
        bool mSolved = false;
        std::vector<Click> mClicks;
        int mNodes = 0;          // fields reached by a click
        bool mGaveUp = false;    // the node budget ran out
    };

    explicit PuzzleSolver(FieldPlayer& player) : mPlayer(player) {}

    // Searches the level script; the field is left as the search left it.
    Result solve(const std::string& levelScript, int nodeBudget);
    // The same from the field as it stands (still, with its level loaded).
    Result solveField(int nodeBudget);

    // Every group of three or more on the field, one click each (the cell of its first chip from
    // the bottom left).
    static std::vector<Click> groups(GameField& field);
    // Clicks the cell, then runs frames until the field is still; false when the click took no
    // group.
    static bool clickAndSettle(GameField& field, FieldPlayer& player, const Click& click);
    // A colour whose chips that only a group can take number one or two, with no blast left to
    // help: the field can never be cleared.
    static bool hopeless(const GameField& field);

private:
    bool search();

    FieldPlayer& mPlayer;
    std::unordered_set<std::uint64_t> mFailed;
    std::vector<Click> mPath;
    int mNodes = 0;
    int mBudget = 0;
};
