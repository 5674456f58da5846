#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/achievements.h"
#include "player/level_info.h"

struct LevelRecord {
    std::int32_t mStars = 0;  // best rating reached outside relax mode, 0..3
    std::int32_t mOpened = 0; // 1 once the level was finished
};

struct GameTypeStats {
    static constexpr float INITIAL_FASTEST_LEVEL = 1e-10f;

    std::int32_t mScore = 0;
    float mTotalTime = 0.0f;
    std::int32_t mChipsDestroyed = 0;
    std::int32_t mBonusesDestroyed = 0;
    std::int32_t mCombos = 0;
    std::int32_t mPenalties = 0;
    std::int32_t mClicks = 0;
    float mFastestLevel = INITIAL_FASTEST_LEVEL;
    float mSlowestLevel = 0.0f;

    void reset() { *this = GameTypeStats(); }
};

// A player's progress: statistics per game type, play flags, level records, achievements.
class ProfileRecord {
public:
    static constexpr int CAMPAIGN_LEVELS = 50;
    static constexpr int PUZZLE_LEVELS = 49;
    static constexpr int GAME_TYPES = 3;
    static constexpr int EPISODES = 7;
    static constexpr std::int32_t COMBO_HINT_SHOWN = 255;
    // Bytes of the record in a profile file before the achievement pairs.
    static constexpr std::size_t FIXED_SIZE = 916;

    Achievements mAchievements;
    std::array<GameTypeStats, GAME_TYPES> mStats{};
    std::int32_t mRelaxMode = 0;
    std::int32_t mShowHints = 1;
    std::int32_t mComboHintMarker = 0;
    std::array<LevelRecord, CAMPAIGN_LEVELS> mCampaignRecords{};
    std::array<LevelRecord, PUZZLE_LEVELS> mPuzzleRecords{};

    // The level's record; none for the unlimited game. Bad episodes and levels are fatal.
    LevelRecord* getLevelRecord(const LevelInfo& level);
    const LevelRecord* getLevelRecord(const LevelInfo& level) const;
    GameTypeStats& getGameTypeStats(int gameType);
    const GameTypeStats& getGameTypeStatsConst(int gameType) const;
    bool allCampaignLevelsOpened() const;
    bool allLevelsHaveThreeStars() const;

    // Appends the record's part of a profile file (from its offset 20 on); returns the
    // bytes written.
    std::size_t write(std::vector<std::uint8_t>& destination) const;
    // Reads that part; returns the bytes consumed, or 0 (record untouched) when size is
    // below FIXED_SIZE.
    std::size_t read(const std::uint8_t* source, std::size_t size);
    // Back to defaults; show hints keeps its value.
    void reset();

    // Index of a level's record among its game type's records; fatal when out of range.
    static int levelRecordIndex(int gameType, int episode, int level);
    // The levels of an episode of the campaign or the puzzle game; 0 outside episodes 1 to 7.
    static int episodeLevelCount(int gameType, int episode);
};
