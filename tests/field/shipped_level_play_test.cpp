// The headless player over every shipped level: each campaign and unlimited level won on fixed
// seeds, with three stars on at least one, and each puzzle's solution replayed to the end. Each
// episode's figures go to level-figures/ in the build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fieldplay/field_player.h"
#include "fieldplay/level_figures.h"
#include "fieldplay/level_validator.h"

namespace {

const std::string MEDIA = std::string(KX_RUN_DIR) + "/media/";
const std::string DESCRIPTIONS = std::string(KX_TEST_SOURCE_DIR) + "/media/levels";
constexpr unsigned LAST_SEED = 5;

std::vector<std::string> levelsStarting(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& level : LevelValidator::listedLevels())
        if (level.rfind(prefix, 0) == 0)
            out.push_back(level);
    return out;
}

// The levels whose names start with the parameter ("level_c_3_": campaign episode 3 and its
// relax variants).
class ShippedEpisode : public testing::TestWithParam<const char*> {};

TEST_P(ShippedEpisode, IsWonOnEverySeedAndReachesThreeStarsOnOne)
{
    HeadlessEngine engine(MEDIA, false);
    const std::vector<std::string> levels = levelsStarting(GetParam());
    ASSERT_FALSE(levels.empty()) << GetParam();
    FieldPlayer player;
    LevelFigures figures;
    for (const std::string& problem : figures.play(player, levels, 1, LAST_SEED, DESCRIPTIONS))
        ADD_FAILURE() << problem;
    for (const std::string& failure : figures.failures())
        ADD_FAILURE() << failure;

    const std::filesystem::path folder = std::filesystem::path(KX_TEST_BINARY_DIR) / "level-figures";
    std::filesystem::create_directories(folder);
    std::string name = GetParam();
    name = name.substr(6, name.size() - 7); // "level_c_3_" -> "c_3"
    std::ofstream out(folder / (name + ".md"), std::ios::trunc);
    out << figures.summary() << "\n" << figures.table();
    EXPECT_TRUE(out.good());
}

INSTANTIATE_TEST_SUITE_P(Campaign, ShippedEpisode,
                         testing::Values("level_c_1_", "level_c_2_", "level_c_3_", "level_c_4_", "level_c_5_",
                                         "level_c_6_", "level_c_7_"));
INSTANTIATE_TEST_SUITE_P(Puzzle, ShippedEpisode,
                         testing::Values("level_p_1_", "level_p_2_", "level_p_3_", "level_p_4_", "level_p_5_",
                                         "level_p_6_", "level_p_7_"));
INSTANTIATE_TEST_SUITE_P(Unlimited, ShippedEpisode, testing::Values("level_u_1_"));

} // namespace
