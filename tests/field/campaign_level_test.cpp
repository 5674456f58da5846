// The shipped campaign levels, played headless on the game's media by the field player.
#include <gtest/gtest.h>

#include "field/chip_appearence.h"
#include "field/game_field.h"
#include "field/saved_level.h"
#include "fieldplay/field_player.h"
#include "saves/temp_user_folder.h"

namespace {

// One player runs all fifteen plays, three levels by five seeds, so state left behind by one play
// could upset a later one.
TEST(CampaignLevels, TheFirstLevelsOfEpisodeOneAreWonWithinTheirTime)
{
    HeadlessEngine engine(std::string(KX_RUN_DIR) + "/media/", false);
    FieldPlayer player;
    for (const char* level : {"level_c_1_1_lua", "level_c_1_2_lua", "level_c_1_3_lua"}) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const PlayResult result = player.play(level, seed);
            EXPECT_TRUE(result.mWon) << level << " seed " << seed << ": " << result.mGoalCleared << " of "
                                     << result.mGoalTotal << " goals in " << result.mTimeUsed << " s";
            // Winning proves little if there was nothing to clear or no time limit, so both totals
            // have to be above zero.
            EXPECT_GT(result.mGoalTotal, 0) << level;
            EXPECT_GT(result.mLevelTime, 0.0f) << level;
            EXPECT_GE(result.mStars, 1) << level << " seed " << seed;
        }
    }
}

TEST(CampaignLevels, ALevelAndASeedAlwaysPlayTheSameWay)
{
    HeadlessEngine engine(std::string(KX_RUN_DIR) + "/media/", false);
    FieldPlayer player;
    const PlayResult first = player.play("level_c_1_2_lua", 7);
    // Another level is played in between, so anything that leaks from one play into the next has a
    // chance to change the replay.
    player.play("level_c_1_3_lua", 3);
    const PlayResult again = player.play("level_c_1_2_lua", 7);
    EXPECT_EQ(again.mScore, first.mScore);
    EXPECT_EQ(again.mGroups, first.mGroups);
    EXPECT_FLOAT_EQ(again.mTimeUsed, first.mTimeUsed);
}

TEST(CampaignLevels, ALevelSavedMidPlayContinuesWithTheSameGridScoreAndTime)
{
    // Locals are destroyed in reverse order, so the folder outlives the engine and both fields,
    // the first of which still saves on its way out.
    ScopedUserFolder folder;
    HeadlessEngine engine(std::string(KX_RUN_DIR) + "/media/", false);
    SavedLevel before;
    {
        FieldPlayer player;
        player.level().mProfileId = 1;
        const PlayResult part = player.play("level_c_1_3_lua", 4, 12.0f);
        ASSERT_FALSE(part.mWon);
        ASSERT_GT(part.mGroups, 0);
        GameField& field = player.field();
        field.saveGame();
        field.captureSavedLevel(before);
        // A score above 0 and more than 5 s played set this snapshot apart from a freshly started
        // level, which might otherwise pass for a restored one.
        ASSERT_GT(before.mScore, 0);
        ASSERT_GT(before.mPlayTime, 5.0f);
    } // the field's own save on the way out writes the same

    StandaloneLevel level;
    ProfileRecord profile;
    level.mProfile = &profile;
    level.mProfileId = 1;
    GameField again(&level);
    level.mField = &again;
    // Only the game type is filled in, so the level name checked below has to come from the save.
    LevelInfo campaign;
    campaign.mGameType = GAME_TYPE_CAMPAIGN;
    level.loadLevel(campaign, true, true);
    EXPECT_EQ(again.mLevelName, "level_c_1_3_lua");
    // The chips fly in from elsewhere while the level appears.
    ChipAppearence* appearance = again.mChipAppearences->current();
    ASSERT_NE(appearance, nullptr);
    for (int pass = 0; pass < 2; ++pass)
        appearance->update(100.0f);
    SavedLevel after;
    again.captureSavedLevel(after);
    // The parts are compared before the whole, so a failure names what differs.
    EXPECT_EQ(after.mCells, before.mCells);
    EXPECT_EQ(after.mChips, before.mChips);
    EXPECT_EQ(after.mScore, before.mScore);
    EXPECT_EQ(after.mPlayTime, before.mPlayTime);
    EXPECT_EQ(after, before);
}

} // namespace
