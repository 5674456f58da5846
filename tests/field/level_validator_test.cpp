// The level validator on small broken level scripts, over the game's own chip prototypes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fieldplay/field_player.h"
#include "fieldplay/level_validator.h"
#include "files/file_system.h"

namespace {

const std::string MEDIA = std::string(KX_RUN_DIR) + "/media/";

// A level script that passes: three layered cells under a full start of plain chips.
std::string script(const std::string& time, const std::string& available, const std::string& cells,
                   const std::string& chips, const std::string& logic = "0")
{
    // The arguments are pasted into the Lua table as they are, so each list may hold several
    // entries joined by commas, or none. Only the level time, the offer, the cells, the chips and
    // the logic flag vary between tests.
    return "GameField = { LevelTime = " + time + ", IsLogicLevel = " + logic + ",\n" +
           "  Grid = { Cells = { " + cells + " } },\n" + "  AvailableChips = { " + available + " },\n" +
           "  Chips = { " + chips + " } }\n";
}

const std::string PLAIN = "\"Simple_R\", \"Simple_G\", \"Simple_B\"";
// A cell has one layer fewer than its solidity: solidity 2 gives one and solidity 3 gives two, so
// these cells hold three layers, enough to be the level's goal.
const std::string LAYERS = "{PosX=3,PosY=15,Solidity=2}, {PosX=4,PosY=15,Solidity=3}";

class LevelValidatorTest : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(mFolder); }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    std::vector<std::string> check(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = mFolder / (name + ".lua");
        // The stream is a temporary and closes at the end of this statement, so the whole text is
        // on disk before the validator reads it.
        std::ofstream(path, std::ios::trunc) << text;
        // The validator is given a name and not a path, so the name must lead to the new file
        // first. Cases that share a name rewrite the same file and set its entry again.
        KX::FileSystem::instance->setEntry("default", name, path.string());
        return mValidator.check(name);
    }

    // Members are built in the order they are declared and destroyed in reverse, so the engine is
    // up before the validator and outlives it. The folder's path is also ready before SetUp
    // creates the folder.
    HeadlessEngine mEngine{MEDIA, false};
    LevelValidator mValidator;
    // A folder of the test's own: CTest runs the tests of this fixture side by side.
    std::filesystem::path mFolder = std::filesystem::path(KX_TEST_BINARY_DIR) / "test-home" /
                                    (std::string("level-validator-") +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(LevelValidatorTest, ASoundLevelHasNoProblems)
{
    // No chips are placed by hand here: the layers alone are goal enough for a level that is not a
    // logic level.
    EXPECT_TRUE(check("level_c_1_1_lua", script("60", PLAIN, LAYERS, "")).empty());
    // A logic level whose layered cell gets enough chips from above.
    const std::string logic = script("60", PLAIN, "{PosX=3,PosY=15,Solidity=3}",
                                     "{Type=\"Simple_R\",PosX=3,PosY=14}, {Type=\"Simple_R\",PosX=3,PosY=15}", "1");
    // Solidity 3 means two layers, and two chips stand in that column at rows 14 and 15, just
    // enough. The same cell with a single chip is one of the broken cases in the next test.
    EXPECT_TRUE(check("level_p_1_1_lua", logic).empty());
}

TEST_F(LevelValidatorTest, EachBrokenRuleIsReported)
{
    struct Case {
        const char* what;
        const char* name;
        std::string text;
        const char* problem; // a part of the message expected
    };
    // Each script departs from a sound one in what its case names. In the out of reach case
    // solidity 3 makes two layers, but one chip stands in the column. In the jewel case the goal
    // is at column 9 of row 14, and columns 8 to 10 of the row below are all made no floor, so
    // neither a straight nor a slanting fall ends on one.
    const Case cases[] = {
        {"no level time", "level_c_1_1_lua", script("0", PLAIN, LAYERS, ""), "LevelTime is not above 0"},
        {"an unknown chip on offer", "level_c_1_1_lua", script("60", PLAIN + ", \"Simple_Q\"", LAYERS, ""),
         "which is no prototype"},
        {"a goal on offer", "level_c_1_1_lua", script("60", PLAIN + ", \"LevelGoal\"", LAYERS, ""),
         "a goal that the count would miss"},
        {"an unlimited level naming one colour", "level_u_1_1_lua", script("60", "\"Simple_G\", \"Bomb_R\"", LAYERS, ""),
         "instead of its family's \"_G\" prototype"},
        {"no goal", "level_c_1_1_lua", script("60", PLAIN, "", ""), "the level has no goal"},
        {"more layers than cell pictures", "level_c_1_1_lua", script("60", PLAIN, "{PosX=3,PosY=15,Solidity=9}", ""),
         "above the"},
        {"two chips in a cell", "level_c_1_1_lua",
         script("60", PLAIN, LAYERS, "{Type=\"Simple_R\",PosX=5,PosY=5}, {Type=\"Simple_G\",PosX=5,PosY=5}"),
         "two chips share cell (5, 5)"},
        {"a chip on a hole", "level_c_1_1_lua",
         script("60", PLAIN, LAYERS + ", {PosX=6,PosY=6,Solidity=0}", "{Type=\"Simple_R\",PosX=6,PosY=6}"),
         "which is no cell"},
        {"a dim torch", "level_c_1_1_lua", script("60", PLAIN, LAYERS, "{Type=\"Torch\",PosX=8,PosY=8,Radius=3}"),
         "not above the least light"},
        {"layers under a torch", "level_c_1_1_lua",
         script("60", PLAIN, LAYERS, "{Type=\"Torch\",PosX=3,PosY=15,Radius=6}"), "layers under a torch"},
        {"a random chip in a logic level", "level_p_1_1_lua",
         script("60", PLAIN, "{PosX=3,PosY=15,Solidity=2}", "{Type=\"Random\",PosX=3,PosY=15}", "1"),
         "random colour"},
        {"a logic level's layers out of reach", "level_p_1_1_lua",
         script("60", PLAIN, "{PosX=3,PosY=15,Solidity=3}", "{Type=\"Simple_R\",PosX=3,PosY=15}", "1"),
         "has 2 layers but only 1 chips can come to it"},
        {"a jewel with no floor to fall to", "level_c_1_1_lua",
         script("60", PLAIN,
                LAYERS + ", {PosX=8,PosY=15,Solidity=-1}, {PosX=9,PosY=15,Solidity=-1}, {PosX=10,PosY=15,Solidity=-1}",
                "{Type=\"LevelGoal\",PosX=9,PosY=14}"),
         "can fall to no floor"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> problems = check(c.name, c.text);
        // One broken rule may bring further messages with it, so the expected text only has to be
        // part of one of them.
        bool found = false;
        for (const std::string& problem : problems)
            found = found || problem.find(c.problem) != std::string::npos;
        // The messages are joined for the failure output, which then shows what was reported in
        // place of the expected text.
        std::string all;
        for (const std::string& problem : problems)
            all += "\n  " + problem;
        EXPECT_TRUE(found) << c.what << ": expected \"" << c.problem << "\" among:" << all;
    }
}

// No engine and no scripts are needed here, since checkSet is static and judges a list of names
// alone.
TEST(LevelValidatorSet, AMissingOrStrayLevelIsReported)
{
    std::vector<std::string> full;
    // Levels per campaign episode, with episode 1 at index 0. They add up to 50; with seven puzzle
    // levels in each of seven episodes, one unlimited and one relax level the full set has 101
    // names.
    const int campaign[] = {8, 7, 8, 7, 7, 6, 7};
    for (int e = 1; e <= 7; ++e) {
        for (int l = 1; l <= campaign[e - 1]; ++l)
            full.push_back("level_c_" + std::to_string(e) + "_" + std::to_string(l) + "_lua");
        for (int l = 1; l <= 7; ++l)
            full.push_back("level_p_" + std::to_string(e) + "_" + std::to_string(l) + "_lua");
    }
    full.push_back("level_u_1_1_lua");
    full.push_back("level_c_2_3_relax_lua");
    // The full set has to pass first, since each case below is this set with one name added or
    // removed.
    EXPECT_TRUE(LevelValidator::checkSet(full).empty());

    // Both helpers work on a copy, so the cases do not affect one another. An added name goes to
    // the end of the list, out of its episode's order.
    auto without = [&](const std::string& name) {
        std::vector<std::string> out;
        for (const std::string& level : full)
            if (level != name)
                out.push_back(level);
        return out;
    };
    auto with = [&](const std::string& name) {
        std::vector<std::string> out = full;
        out.push_back(name);
        return out;
    };
    struct Case {
        std::vector<std::string> levels;
        const char* problem;
    };
    // A relax name needs its ordinary level: 4-2 has one and is accepted, 9-9 has none. The
    // unlimited levels must run from 1 without a gap, so both taking away level 1 and adding level
    // 3 without a level 2 break the rule.
    const Case cases[] = {
        {without("level_c_6_6_lua"), "episode 6 of game 'c' does not hold levels 1 to 6"},
        {with("level_c_1_9_lua"), "episode 1 of game 'c' does not hold levels 1 to 8"},
        {with("level_p_8_1_lua"), "there is a level in episode 8 of game 'p'"},
        {without("level_u_1_1_lua"), "the unlimited game does not hold levels 1 to n"},
        {with("level_u_1_3_lua"), "the unlimited game does not hold levels 1 to n"},
        {with("level_c_4_2_relax_lua"), ""},
        {with("level_c_9_9_relax_lua"), "has no level"},
        {with("level_x_1_1_lua"), "is no level name"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> problems = LevelValidator::checkSet(c.levels);
        // A case without a message expects a set with no problems. It needs its own branch,
        // because searching for an empty text succeeds in any message and would turn the result
        // around.
        if (*c.problem == '\0') {
            EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
            continue;
        }
        bool found = false;
        for (const std::string& problem : problems)
            found = found || problem.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << c.problem;
    }
}

} // namespace
