#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "field/behavior_type.h"
#include "math/vector2.h"
#include "player/level_info.h"

class Chip;

// A chip as a saved level stores it.
struct SavedChip {
    // What of the chip a save keeps.
    static SavedChip of(const Chip& chip);

    KX::Vector2 mPosition;
    std::int32_t mState = 0;
    KX::Vector2 mTarget;
    KX::Vector2 mShakePush;
    KX::Vector2 mShakeOffset;
    float mFallSpeed = 0.0f;
    std::uint8_t mColorGroup = 0;
    std::int32_t mRadius = 1;
    std::int32_t mSelectorTypeId = 0;
    std::int32_t mPoints = 0;
    std::vector<BehaviorType> mBehaviors; // base first

    bool operator==(const SavedChip&) const = default;
};

struct SavedCell {
    std::int32_t mSolidity = 1;
    bool mReserved = false;

    bool operator==(const SavedCell&) const = default;
};

// The level in progress as its save file holds it: the level, its counters, every cell of the
// grid and every live chip with its behaviour stack, in little-endian 32-bit words.
//
// Reading checks the whole payload before anything uses it, and writing refuses what reading
// would refuse, so a file written here always reads back.
struct SavedLevel {
    static constexpr std::size_t HEADER_SIZE = 52;     // up to the first cell
    static constexpr std::size_t CELL_SIZE = 8;
    static constexpr std::size_t CHIP_SIZE = 60;       // before its behaviour types
    static constexpr std::size_t MAX_BEHAVIORS = 8;
    // Beyond these a value is damage: the grid is at most 255 x 256 cells, and a radius past
    // its diagonal acts like one at it.
    static constexpr float MAX_COORDINATE = 65536.0f;
    static constexpr std::int32_t MAX_RADIUS = 512;

    LevelInfo mLevel;
    std::int32_t mGoalTotal = 0;
    std::int32_t mGoalCleared = 0;
    float mPlayTime = 0.0f;
    std::int32_t mScore = 0;
    float mShakeJitterTime = 0.0f;
    std::uint8_t mWidth = 0;
    std::uint8_t mHeight = 0;
    std::vector<SavedCell> mCells; // row by row from row 0: width x (height + 1)
    std::vector<SavedChip> mChips; // pool order

    bool operator==(const SavedLevel&) const = default;

    // The payload; false (out untouched) when the level holds something a file cannot: a chip
    // with more than MAX_BEHAVIORS behaviours, a cell count that is not the grid's, or a value
    // that reading refuses.
    bool write(std::vector<std::uint8_t>& out) const;

    // A whole payload: false for a short or overlong one, counts that do not fit, a level that
    // is never saved (another game type, episode or level below 1), a behaviour count above
    // MAX_BEHAVIORS, a state other than resting or falling, and numbers that are not finite or
    // lie out of range. On false, out is unspecified.
    static bool parse(const std::uint8_t* data, std::size_t size, SavedLevel& out);

    // "savegame_campaign3.sav": the game type's prefix and the profile's id; empty for a game
    // type without a file.
    static std::string fileName(std::int32_t gameType, std::int32_t profileId);
};
