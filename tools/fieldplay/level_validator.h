#pragma once

#include <memory>
#include <string>
#include <vector>

#include "field/behavior_type.h"
#include "field/standalone_level.h"

class ChipPrototype;
class GameField;

// Checks level scripts of the game's media against what the field code needs of them for a
// level to load, play and be won; see check. Needs a HeadlessEngine.
class LevelValidator {
public:
    LevelValidator();
    ~LevelValidator();
    LevelValidator(const LevelValidator&) = delete;
    LevelValidator& operator=(const LevelValidator&) = delete;

    // The problems of one level script ("level_c_2_3_lua", or a relax variant); none when it
    // passes:
    // - it runs and has a table "GameField" with a LevelTime above 0;
    // - every name in AvailableChips and every chip type is a prototype (or "Random", not in a
    //   logic level); an unlimited level names the colours of a family by its "_G" prototype;
    // - no prototype on offer counts as a goal, and each has a drop rate from 2 to 32768;
    // - no prototype used has a stack of more than 8 behaviours;
    // - torches light more than the least light (radius above 3), freezing sources reach
    //   (radius 2 or more); a logic level has no torch, which nothing destroys;
    // - the goal is above 0; no cell has more layers than there are cell pictures;
    // - no two chips share a cell and none stands off the cells;
    // - every cell with layers can be reached by as many chips as it has layers: from a spawn
    //   point in a timed level, else by the chips placed above it; a torch never leaves one;
    // - every falling jewel and hole filler can fall to a floor.
    std::vector<std::string> check(const std::string& levelScript);

    // The problems of the level set in the package list: the campaign's episodes hold 8, 7, 8,
    // 7, 7, 6 and 7 levels, the puzzle's 7 of 7, the unlimited game levels 1 to n; a relax
    // variant has its level; no other level scripts.
    static std::vector<std::string> checkSet(const std::vector<std::string>& levelScripts);

    // Every "level_..._lua" name of the media's package lists, sorted.
    static std::vector<std::string> listedLevels();

private:
    // A chip as the script places it; no prototype for a plain chip of a random colour.
    struct Placed {
        int mColumn = 0;
        int mRow = 0;
        const ChipPrototype* mPrototype = nullptr;
        bool has(BehaviorType type) const;
    };

    void checkScript(const std::string& levelScript, bool logic, bool unlimited, std::vector<std::string>& problems);
    void checkField(bool logic, std::vector<std::string>& problems);
    int cellPictures();

    StandaloneLevel mLevel;
    std::unique_ptr<GameField> mField;
    int mCellPictures = -1;
    std::vector<Placed> mPlaced;
};
