#pragma once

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
