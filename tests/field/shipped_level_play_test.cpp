// The headless player over every shipped level: each campaign and unlimited level won on fixed
// seeds, with three stars on at least one, and each puzzle's solution replayed to the end. A test
// a level (with its relax variant) or a puzzle episode, so that none runs long under load; each
// leaves its figures in level-figures/ of the build tree.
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

// "level_c_3_2_" -> "c_3_2"
std::string shortName(const std::string& prefix)
{
    return prefix.substr(6, prefix.size() - 7);
}

// The levels whose names start with the parameter ("level_c_3_2_": a campaign level and its relax
// variant; "level_p_3_": puzzle episode 3).
class ShippedLevels : public testing::TestWithParam<std::string> {};

TEST_P(ShippedLevels, AreWonOnEverySeedWithThreeStarsOnOne)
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
    std::ofstream out(folder / (shortName(GetParam()) + ".md"), std::ios::trunc);
    out << figures.summary() << "\n" << figures.table();
    EXPECT_TRUE(out.good());
}

// Every level of the game's episodes, or with no level counts every episode.
std::vector<std::string> prefixes(char game, const std::vector<int>& levelsPerEpisode)
{
    std::vector<std::string> out;
    for (size_t e = 0; e < levelsPerEpisode.size(); ++e) {
        const std::string episode = "level_" + std::string(1, game) + "_" + std::to_string(e + 1) + "_";
        if (levelsPerEpisode[e] == 0)
            out.push_back(episode);
        for (int l = 1; l <= levelsPerEpisode[e]; ++l)
            out.push_back(episode + std::to_string(l) + "_");
    }
    return out;
}

std::string testName(const testing::TestParamInfo<std::string>& info)
{
    return shortName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Campaign, ShippedLevels, testing::ValuesIn(prefixes('c', {8, 7, 8, 7, 7, 6, 7})), testName);
INSTANTIATE_TEST_SUITE_P(Unlimited, ShippedLevels, testing::ValuesIn(prefixes('u', {5})), testName);
INSTANTIATE_TEST_SUITE_P(Puzzle, ShippedLevels, testing::ValuesIn(prefixes('p', std::vector<int>(7, 0))),
                         testName);

} // namespace
