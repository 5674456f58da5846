#pragma once

#include <cstdint>

enum GameType : std::int32_t {
    GAME_TYPE_CAMPAIGN = 0,
    GAME_TYPE_PUZZLE = 1,
    GAME_TYPE_UNLIMITED = 2,
};

// A level descriptor, copied by value; the same 24 bytes head a saved level.
struct LevelInfo {
    std::int32_t mGameType = GAME_TYPE_CAMPAIGN;
    std::int32_t mMovieMode = 0;
    std::int32_t mEpisode = -1;
    std::int32_t mLevel = -1;
    std::int32_t mFreshStart = 0;
    std::int32_t mColorCount = -1;

    // Every word alike.
    bool operator==(const LevelInfo&) const = default;
};

static_assert(sizeof(LevelInfo) == 24);
