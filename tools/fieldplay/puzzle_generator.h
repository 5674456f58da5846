#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fieldplay/puzzle_solver.h"

// One line of the puzzle plan (media/levels/puzzles.plan): the level's name, then key=value
// pairs. "seed" and "shape" are required; see media/levels/README.md for the keys.
struct PuzzlePlan {
    std::string mName;
    std::string mLine;
    std::uint64_t mSeed = 0;
    std::string mShape = "rect";
    int mWidth = 5;
    int mHeight = 4;
    int mGap = 0;
    std::string mColours = "RGB";
    std::map<std::string, int> mCounts; // decorations: ice=3, chains=2, ...
    float mTarget = 0.3f;               // the share of random click orders that should win
    int mTries = 24;

    static bool parse(const std::string& line, PuzzlePlan& out, std::string& error);
};

// Makes logic levels from a plan: fills the plan's shape with chips by groups laid in one after
// another (so that taking them out again in the other order would clear it), decorates it,
// keeps the boards the solver clears, and of those the one whose share of won random click
// orders comes nearest the plan's target.
class PuzzleGenerator {
public:
    struct Result {
        bool mMade = false;
        std::string mDescription; // the level description's text
        std::vector<Click> mSolution;
        float mRandomWins = 0.0f;
        int mTriesSolved = 0;
    };

    // The player's field must have a level loaded; any will do, its cells are overwritten.
    PuzzleGenerator(FieldPlayer& player, const std::string& templateLevel);

    Result make(const PuzzlePlan& plan, int nodeBudget);

private:
    struct Board {
        std::vector<int> mSolidity;            // per cell, rows 0 to height
        std::vector<std::string> mPrototypes;  // per cell, "" for none
    };
    bool fill(const PuzzlePlan& plan, std::uint64_t& rng, Board& board) const;
    void decorate(const PuzzlePlan& plan, std::uint64_t& rng, Board& board) const;
    void place(const Board& board);
    float randomWins(const FieldSnapshot& start, std::uint64_t& rng, int playouts);
    std::string describe(const PuzzlePlan& plan, const Board& board, int clicks) const;

    FieldPlayer& mPlayer;
    std::string mTemplate;
    int mWidth = 0;
    int mHeight = 0;
};
