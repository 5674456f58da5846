// Every level the game ships passes the validator, and every hint belongs to a level.
#include <gtest/gtest.h>

#include <algorithm>

#include "fieldplay/field_player.h"
#include "fieldplay/level_validator.h"
#include "script/lua_script.h"
#include "ui/text_manager.h"

namespace {

// Checks the shipped level set and the hint script against each other. The first test runs the
// validator over the listed levels, once for the set and once per level. The second rebuilds a
// level name from each entry of the Hints table and looks it up in the same list. Both construct a
// HeadlessEngine over the media folder before they touch levels, texts or scripts.
const std::string MEDIA = std::string(KX_RUN_DIR) + "/media/";

TEST(ShippedLevels, TheSetIsCompleteAndEveryLevelPassesTheValidator)
{
    HeadlessEngine engine(MEDIA, false);
    const std::vector<std::string> levels = LevelValidator::listedLevels();
    for (const std::string& problem : LevelValidator::checkSet(levels))
        ADD_FAILURE() << problem;
    LevelValidator validator;
    int checked = 0;
    for (const std::string& level : levels) {
        for (const std::string& problem : validator.check(level))
            ADD_FAILURE() << level << ": " << problem;
        ++checked;
    }
    // The floor stops an empty or shortened list from passing merely because it had no problems to
    // report.
    EXPECT_GE(checked, 50 + 49 + 1);
}

// Anything but the marker text counts as a translation. The lookup goes through the TextManager
// instance, so a test must create and load one first.
bool translated(const std::string& key)
{
    return KX::TextManager::instance->translate(key) != u"!ERROR!";
}

TEST(ShippedLevels, EveryHintBelongsToALevelAndItsTextIsTranslated)
{
    HeadlessEngine engine(MEDIA, false);
    KX::TextManager texts;
    texts.load();
    for (const char* key : {"CLICK_TO_CONTINUE", "TIME_PENALTY_HINT", "COMBO_HINT", "DEFAULT_PLAYER_NAME",
                            "YOU_HAVE_COMPLETE_CAMPAIGN_GAME", "YOU_HAVE_COMPLETE_PUZZLE_GAME", "UNLIMITED_GAME_RESULTS"})
        EXPECT_TRUE(translated(key)) << key;

    const std::vector<std::string> levels = LevelValidator::listedLevels();
    KX::LuaScript script;
    ASSERT_TRUE(script.load("hints_lua"));
    ASSERT_TRUE(script.openTable("Hints"));
    int hints = 0;
    for (KX::LuaTableIterator entry(script); entry; entry.next()) {
        ASSERT_TRUE(script.openCurrentTable());
        // An entry that leaves episode and level at -1 yields a name such as level_c_-1_-1_lua,
        // which the search below reports as belonging to no level.
        int gameType = 0, episode = -1, level = -1, arrow = 0, order = -1;
        std::string text, maskFile, maskTable;
        script.get("gameType", &gameType);
        script.get("episode", &episode);
        script.get("level", &level);
        EXPECT_TRUE(script.get("hasArrow", &arrow));
        EXPECT_TRUE(script.get("orderNumber", &order));
        script.getString("text", &text);
        script.getString("maskfile", &maskFile);
        script.getString("masktable", &maskTable);
        script.closeTable();
        ++hints;
        // Type 1, episode 3, level 2 gives level_p_3_2_lua; any type other than 0 and 1 falls to
        // u.
        const std::string letter = gameType == 0 ? "c" : gameType == 1 ? "p" : "u";
        const std::string name = "level_" + letter + "_" + std::to_string(episode) + "_" + std::to_string(level) + "_lua";
        EXPECT_NE(std::find(levels.begin(), levels.end(), name), levels.end()) << text << " belongs to no level";
        ASSERT_FALSE(text.empty());
        // A leading # marks a translation key, and text without it passes as literal. The
        // emptiness assert above must come first, because text[0] is read here.
        EXPECT_TRUE(text[0] != '#' || translated(text.substr(1))) << text;
        if (arrow != 0) {
            EXPECT_TRUE(!maskFile.empty() && !maskTable.empty()) << text << " has an arrow but no mask";
        }
    }
    script.closeTable();
    EXPECT_GT(hints, 0);
}

} // namespace
