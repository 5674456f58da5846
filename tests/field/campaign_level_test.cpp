// The shipped campaign levels, played headless on the game's media by the field player.
#include <gtest/gtest.h>

#include "fieldplay/field_player.h"

namespace {

TEST(CampaignLevels, TheFirstLevelsOfEpisodeOneAreWonWithinTheirTime)
{
    HeadlessEngine engine(std::string(KX_RUN_DIR) + "/media/", false);
    FieldPlayer player;
    for (const char* level : {"level_c_1_1_lua", "level_c_1_2_lua", "level_c_1_3_lua"}) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const PlayResult result = player.play(level, seed);
            EXPECT_TRUE(result.mWon) << level << " seed " << seed << ": " << result.mGoalCleared << " of "
                                     << result.mGoalTotal << " goals in " << result.mTimeUsed << " s";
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
    player.play("level_c_1_3_lua", 3);
    const PlayResult again = player.play("level_c_1_2_lua", 7);
    EXPECT_EQ(again.mScore, first.mScore);
    EXPECT_EQ(again.mGroups, first.mGroups);
    EXPECT_FLOAT_EQ(again.mTimeUsed, first.mTimeUsed);
}

} // namespace
