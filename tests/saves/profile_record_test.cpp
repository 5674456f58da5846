/*
 * Checks how episode and level numbers turn into record slots, which arguments end the process,
 * what a reset keeps, and the queries over all levels. Episodes and levels count from 1, the
 * arrays from 0. Records are compared by address, so a lookup has to return the member itself and
 * not a copy.
 */
#include "player/game_properties.h"
#include "player/profile_record.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

LevelInfo level(int gameType, int episode, int number)
{
    LevelInfo info;
    info.mGameType = gameType;
    info.mEpisode = episode;
    info.mLevel = number;
    return info;
}

} // namespace

// Campaign episodes differ in length, so a slot is the total of the earlier episodes plus level -
// 1. Episode 1 has eight levels, so 2/1 is slot 8; episode 6 has six, so 6/6 is 42 and 7/1 is 43.
// For puzzles, 2/3 is 7 + 2 = 9. Other game types give null whatever the numbers, even -1/-1.
TEST(ProfileRecordTest, LevelRecordsAreIndexedThroughTheEpisodeTables)
{
    ProfileRecord record;
    const struct {
        int gameType, episode, level;
        const LevelRecord* expected;
    } cases[] = {
        {GAME_TYPE_CAMPAIGN, 1, 1, &record.mCampaignRecords[0]},
        {GAME_TYPE_CAMPAIGN, 1, 8, &record.mCampaignRecords[7]},
        {GAME_TYPE_CAMPAIGN, 2, 1, &record.mCampaignRecords[8]},
        {GAME_TYPE_CAMPAIGN, 6, 6, &record.mCampaignRecords[42]},
        {GAME_TYPE_CAMPAIGN, 7, 1, &record.mCampaignRecords[43]},
        {GAME_TYPE_CAMPAIGN, 7, 7, &record.mCampaignRecords[49]},
        {GAME_TYPE_PUZZLE, 1, 1, &record.mPuzzleRecords[0]},
        {GAME_TYPE_PUZZLE, 2, 3, &record.mPuzzleRecords[9]},
        {GAME_TYPE_PUZZLE, 7, 7, &record.mPuzzleRecords[48]},
        {GAME_TYPE_UNLIMITED, 1, 1, nullptr},
        {GAME_TYPE_UNLIMITED, -1, -1, nullptr},
        {5, 1, 1, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(record.getLevelRecord(level(c.gameType, c.episode, c.level)), c.expected)
            << c.gameType << " " << c.episode << "/" << c.level;
}

// EXPECT_EXIT runs each call in a child process, so an exit with code 255 does not end the test,
// and matches the message against the child's error output. The level limit depends on the
// episode: campaign level 7 is bad in episode 6 but good in episode 7.
TEST(ProfileRecordTest, BadLevelsAndGameTypesAreFatal)
{
    ::setenv("KX_FATAL_ANSWER", "cancel", 1);
    ProfileRecord record;
    const struct {
        int gameType, episode, level;
        const char* message;
    } cases[] = {
        {GAME_TYPE_CAMPAIGN, 6, 7, "Bad level specified"},
        {GAME_TYPE_CAMPAIGN, 1, 9, "Bad level specified"},
        {GAME_TYPE_CAMPAIGN, 1, 0, "Bad level specified"},
        {GAME_TYPE_CAMPAIGN, 0, 1, "Bad level episode specified"},
        {GAME_TYPE_CAMPAIGN, 8, 1, "Bad level episode specified"},
        {GAME_TYPE_PUZZLE, 7, 8, "Bad level specified"},
        {GAME_TYPE_PUZZLE, -1, 1, "Bad level episode specified"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(record.getLevelRecord(level(c.gameType, c.episode, c.level)),
                    testing::ExitedWithCode(255), c.message);
    // An unknown game type is fatal here, where getLevelRecord returns null. The values 3 and -1
    // lie just outside the three blocks.
    EXPECT_EXIT(record.getGameTypeStats(3), testing::ExitedWithCode(255), "Bad game type specified");
    EXPECT_EXIT(record.getGameTypeStatsConst(-1), testing::ExitedWithCode(255), "Bad game type specified");
    EXPECT_EQ(&record.getGameTypeStats(GAME_TYPE_UNLIMITED), &record.mStats[2]);

    GameProperties properties;
    EXPECT_EXIT(properties.currentProfile(), testing::ExitedWithCode(255), "Failed to find profile descriptor");
}

// mShowHints stays 0 through the reset. The fastest level goes back to 1e-10f, not to 0.
TEST(ProfileRecordTest, ResetRestoresDefaultsButKeepsShowHints)
{
    ProfileRecord record;
    record.mShowHints = 0;
    record.mRelaxMode = 1;
    record.mComboHintMarker = 255;
    record.mCampaignRecords[3] = {2, 1};
    record.mPuzzleRecords[48] = {3, 1};
    record.mStats[1] = {5, 6.0f, 7, 8, 9, 10, 11, 12.0f, 13.0f};
    record.reset();
    EXPECT_EQ(record.mShowHints, 0);
    EXPECT_EQ(record.mRelaxMode, 0);
    EXPECT_EQ(record.mComboHintMarker, 0);
    EXPECT_EQ(record.mCampaignRecords[3].mStars, 0);
    EXPECT_EQ(record.mCampaignRecords[3].mOpened, 0);
    EXPECT_EQ(record.mPuzzleRecords[48].mStars, 0);
    EXPECT_EQ(record.mStats[1].mScore, 0);
    EXPECT_EQ(record.mStats[1].mFastestLevel, 1e-10f);
    EXPECT_EQ(record.mStats[1].mSlowestLevel, 0.0f);
}

// The opened query looks at campaign records only. The star query covers both arrays and ignores
// mOpened, so puzzle records of {3, 0} pass. A single record is enough to make either answer
// false.
TEST(ProfileRecordTest, CampaignOpenedAndThreeStarsOverAllLevels)
{
    ProfileRecord record;
    for (LevelRecord& r : record.mCampaignRecords)
        r = {3, 1};
    record.mCampaignRecords[49].mOpened = 0;
    EXPECT_FALSE(record.allCampaignLevelsOpened());
    record.mCampaignRecords[49].mOpened = 1;
    EXPECT_TRUE(record.allCampaignLevelsOpened());
    EXPECT_FALSE(record.allLevelsHaveThreeStars());
    for (LevelRecord& r : record.mPuzzleRecords)
        r = {3, 0};
    EXPECT_TRUE(record.allLevelsHaveThreeStars());
    record.mPuzzleRecords[0].mStars = 2;
    EXPECT_FALSE(record.allLevelsHaveThreeStars());
}
