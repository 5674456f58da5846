#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fieldplay/field_player.h"

// The figures of the player's runs over the game's levels: per level (and colour count in the
// unlimited game) the runs, wins, shares of the level time used and stars, with a summary per
// episode, written as Markdown tables.
class LevelFigures {
public:
    // A run of the player; colourCount is the unlimited game's, else 0.
    void add(const PlayResult& result, int colourCount = 0);
    // A puzzle's solution replayed.
    void addReplay(const PlayResult& result, int clicks);

    // Plays the levels and adds their runs: campaign levels and relax variants with each seed from
    // firstSeed to lastSeed, unlimited levels with 3, 4 and 5 colours too, and each puzzle by its
    // solution in solutionsDir (skipped when that is empty). Each run is also handed to onRun
    // with its unlimited colour count (else 0). Returns the puzzles whose solution is unreadable.
    std::vector<std::string> play(FieldPlayer& player, const std::vector<std::string>& levels, unsigned firstSeed,
                                  unsigned lastSeed, const std::string& solutionsDir,
                                  const std::function<void(const PlayResult&, int)>& onRun = {});

    std::string table() const;
    // One line per episode of each game: levels, runs, wins, median time share and the levels
    // with three stars on some run.
    std::string summary() const;
    // The levels that some run lost, and the campaign levels that no run won with three stars.
    std::vector<std::string> failures() const;

private:
    struct Row {
        std::string mLevel;
        int mColours = 0;
        int mClicks = -1; // a replay's solution length
        std::vector<PlayResult> mRuns;
    };
    struct Group {
        std::string mTitle;
        std::vector<const Row*> mRows;
    };
    static std::string groupOf(const Row& row);
    std::vector<Group> groups() const;

    std::map<std::string, Row> mRows; // by level, then colour count
};
