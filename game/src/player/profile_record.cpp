/*
 * Holds one player's progress and turns it into the record part of a profile file and back. Level
 * records sit in flat arrays, one for the campaign and one for the puzzle game, and an episode and
 * level pair is mapped to an index in them. Writing and reading walk the same arrays and fields in
 * the same order, with no tags between them, so a change to one side needs the same change on the
 * other. Reading also forces flags and star ratings into their valid ranges.
 */
#include "player/profile_record.h"

#include <algorithm>
#include <utility>

#include "player/byte_stream.h"
#include "core/engine_assert.h"

namespace {

// The counts add up to 50, the size of the campaign array, and 7 puzzle episodes of 7 levels give
// 49. Changing a count shifts the index of every level in later episodes, and so the meaning of
// existing files.
constexpr std::array<int, ProfileRecord::EPISODES> CAMPAIGN_EPISODE_LEVELS{8, 7, 8, 7, 7, 6, 7};
constexpr int PUZZLE_EPISODE_LEVELS = 7;

std::int32_t asFlag(std::int32_t value)
{
    return value != 0 ? 1 : 0;
}

// Nine words, 36 bytes, in the order readStats() takes them.
void writeStats(ByteWriter& out, const GameTypeStats& s)
{
    out.putI32(s.mScore);
    out.putFloat(s.mTotalTime);
    out.putI32(s.mChipsDestroyed);
    out.putI32(s.mBonusesDestroyed);
    out.putI32(s.mCombos);
    out.putI32(s.mPenalties);
    out.putI32(s.mClicks);
    out.putFloat(s.mFastestLevel);
    out.putFloat(s.mSlowestLevel);
}

void readStats(ByteReader& in, GameTypeStats& s)
{
    s.mScore = in.getI32();
    s.mTotalTime = in.getFloat();
    s.mChipsDestroyed = in.getI32();
    s.mBonusesDestroyed = in.getI32();
    s.mCombos = in.getI32();
    s.mPenalties = in.getI32();
    s.mClicks = in.getI32();
    s.mFastestLevel = in.getFloat();
    s.mSlowestLevel = in.getFloat();
}

void readLevelRecord(ByteReader& in, LevelRecord& r)
{
    // A stored 9 becomes 3, which matters because allLevelsHaveThreeStars() tests for exactly 3.
    r.mStars = std::clamp(in.getI32(), 0, 3);
    r.mOpened = asFlag(in.getI32());
}

} // namespace

int ProfileRecord::levelRecordIndex(int gameType, int episode, int level)
{
    if (episode < 1 || episode > EPISODES)
        KX_FATAL("Bad level episode specified");
    if (gameType == GAME_TYPE_CAMPAIGN) {
        const int count = CAMPAIGN_EPISODE_LEVELS[std::size_t(episode - 1)];
        if (level < 1 || level > count)
            KX_FATAL("Bad level specified");
        // Adds up the levels of the earlier episodes: campaign episode 3, level 2 gives 8 + 7 + 2
        // - 1 = 16.
        int index = 0;
        for (int e = 1; e < episode; ++e)
            index += CAMPAIGN_EPISODE_LEVELS[std::size_t(e - 1)];
        return index + level - 1;
    }
    if (level < 1 || level > PUZZLE_EPISODE_LEVELS)
        KX_FATAL("Bad level specified");
    // Puzzle episodes are equally long, so episode 3, level 2 gives 2 * 7 + 2 - 1 = 15.
    return (episode - 1) * PUZZLE_EPISODE_LEVELS + level - 1;
}

int ProfileRecord::episodeLevelCount(int gameType, int episode)
{
    if (episode < 1 || episode > EPISODES)
        return 0;
    return gameType == GAME_TYPE_CAMPAIGN ? CAMPAIGN_EPISODE_LEVELS[std::size_t(episode - 1)] : PUZZLE_EPISODE_LEVELS;
}

LevelRecord* ProfileRecord::getLevelRecord(const LevelInfo& level)
{
    // std::as_const selects the const overload; without it this method would call itself forever.
    // Casting const away is valid because this object is not const here.
    return const_cast<LevelRecord*>(std::as_const(*this).getLevelRecord(level));
}

const LevelRecord* ProfileRecord::getLevelRecord(const LevelInfo& level) const
{
    if (level.mGameType == GAME_TYPE_CAMPAIGN)
        return &mCampaignRecords[std::size_t(levelRecordIndex(GAME_TYPE_CAMPAIGN, level.mEpisode, level.mLevel))];
    if (level.mGameType == GAME_TYPE_PUZZLE)
        return &mPuzzleRecords[std::size_t(levelRecordIndex(GAME_TYPE_PUZZLE, level.mEpisode, level.mLevel))];
    // Game types without level records end here, so callers must be ready for null.
    return nullptr;
}

GameTypeStats& ProfileRecord::getGameTypeStats(int gameType)
{
    return const_cast<GameTypeStats&>(getGameTypeStatsConst(gameType));
}

const GameTypeStats& ProfileRecord::getGameTypeStatsConst(int gameType) const
{
    if (gameType < 0 || gameType >= GAME_TYPES)
        KX_FATAL("Bad game type specified");
    return mStats[std::size_t(gameType)];
}

bool ProfileRecord::allCampaignLevelsOpened() const
{
    return std::all_of(mCampaignRecords.begin(), mCampaignRecords.end(),
                       [](const LevelRecord& r) { return r.mOpened != 0; });
}

bool ProfileRecord::allLevelsHaveThreeStars() const
{
    const auto three = [](const LevelRecord& r) { return r.mStars == 3; };
    return std::all_of(mCampaignRecords.begin(), mCampaignRecords.end(), three) &&
           std::all_of(mPuzzleRecords.begin(), mPuzzleRecords.end(), three);
}

std::size_t ProfileRecord::write(std::vector<std::uint8_t>& destination) const
{
    const std::size_t start = destination.size();
    ByteWriter out(destination);
    for (const LevelRecord& r : mCampaignRecords) {
        out.putI32(r.mStars);
        out.putI32(r.mOpened);
    }
    for (const LevelRecord& r : mPuzzleRecords) {
        out.putI32(r.mStars);
        out.putI32(r.mOpened);
    }
    for (const GameTypeStats& s : mStats)
        writeStats(out, s);
    out.putI32(mRelaxMode);
    out.putI32(mShowHints);
    out.putI32(mComboHintMarker);
    // The achievements go last because their length varies, while everything before them has a
    // fixed offset: 99 level records of 8 bytes, 3 statistics blocks of 36 and 3 words make 912
    // bytes.
    mAchievements.write(destination);
    return destination.size() - start;
}

std::size_t ProfileRecord::read(const std::uint8_t* source, std::size_t size)
{
    if (!source || size < FIXED_SIZE)
        return 0;
    // Comes after the size check, so a short source leaves the record untouched.
    reset();
    ByteReader in(source, size);
    for (LevelRecord& r : mCampaignRecords)
        readLevelRecord(in, r);
    for (LevelRecord& r : mPuzzleRecords)
        readLevelRecord(in, r);
    for (GameTypeStats& s : mStats)
        readStats(in, s);
    mRelaxMode = asFlag(in.getI32());
    mShowHints = asFlag(in.getI32());
    // Any non-zero marker is stored as COMBO_HINT_SHOWN, so only two values remain.
    mComboHintMarker = in.getI32() != 0 ? COMBO_HINT_SHOWN : 0;
    const std::size_t fixed = in.position();
    return fixed + mAchievements.read(source + fixed, size - fixed);
}

void ProfileRecord::reset()
{
    // mShowHints is not among the fields reset here; a caller that wants its default sets it
    // afterwards, as GameProperties::setProfileDefaults() does.
    for (GameTypeStats& s : mStats)
        s.reset();
    mRelaxMode = 0;
    mComboHintMarker = 0;
    mCampaignRecords.fill(LevelRecord());
    mPuzzleRecords.fill(LevelRecord());
    mAchievements.reset();
}
