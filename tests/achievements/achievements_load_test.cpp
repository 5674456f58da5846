// The achievement definitions read from "achievements_lua": fixture scripts, their faults, and
// the game's own script with its texts and images.
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/string_utils.h"
#include "player/achievement_refs.h"
#include "player/achievements.h"
#include "render/sprite.h"
#include "script/config_manager.h"
#include "sprites/sprite_fixture.h"
#include "ui/text_manager.h"

using KX::Vector2;

namespace {

// Every name the game raises as a minimal entry with ids from 100, after the extra entries (so
// that an extra entry of one of these names comes first).
std::string scriptWith(const std::string& extra, const char* without = nullptr)
{
    // The extra entries go straight after the opening brace, so the loader meets them before the
    // generated ones.
    std::string text = "Achievements = {\n" + extra;
    for (int i = 0; i < AchievementRefs::REF_COUNT; ++i) {
        const char* name = AchievementRefs::NAMES[std::size_t(i)];
        // Leaving out one name doesn't renumber the others: the id comes from the place in NAMES,
        // not from the number of entries written. AGILITY is at place 5, so it is always id 105
        // here.
        if (!without || std::strcmp(name, without) != 0)
            text += KX::formatString("{ id = %d, name = '%s', brief = 'b', levelThresholds = { 1 } },\n", 100 + i, name);
    }
    return text + "}\n";
}

// A piece of an entry, without braces or a closing comma, to be spliced in as its last fields. It
// names the 'on' and 'off' tables of the "icons_lua" script that SetUp adds.
const char* const IMAGES = "activeImageName = 'icons_lua', activeImageTable = 'on', "
                           "inactiveImageName = 'icons_lua', inactiveImageTable = 'off'";

// Gives each test a small icon script, a text file with two strings and an empty table of
// achievements. Sprites are counted from a baseline taken at the end of the set-up, so a test can
// tell exactly how many the loader made or gave back.
class AchievementsLoadTest : public SpriteTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: the sprite manager used for the baseline below belongs to
        // it.
        SpriteTest::SetUp();
        addScript("icons_lua", "on = { Size = { 94, 94 } }\noff = { Size = { 94, 94 } }\n");
        // Only these two keys exist, FULL_BRIEF and D1. The definitions refer to them with a
        // leading '#'.
        addScript("strings_xml", "<root><s><text>FULL_BRIEF</text><translate>Full</translate></s>"
                                 "<s><text>D1</text><translate>First</translate></s></root>");
        mTexts = std::make_unique<KX::TextManager>();
        mTexts->loadFile("strings_xml", "default");
        // Taken last, so that sprites made by the set-up itself don't count as the loader's.
        mRenderSprites = mSprites->spriteCount();
    }

    // The sprites made since the set-up (the render system has its own).
    std::size_t spritesMade() { return mSprites->spriteCount() - mRenderSprites; }

    void TearDown() override
    {
        mTable.clear(); // while the sprite manager is there
        mTexts.reset();
        SpriteTest::TearDown();
    }

    std::unique_ptr<KX::TextManager> mTexts;
    Achievements mTable;
    std::size_t mRenderSprites = 0;
};

} // namespace

TEST_F(AchievementsLoadTest, ReadsEveryKeyAndTheDefaults)
{
    // FULL sets every key and overfills two lists: seven descriptions for six places and six
    // thresholds for five. BARE has the required keys and only half of each image's pair of names.
    // Its id is a string, and its brief holds the Lua escape \233, a single byte that isn't valid
    // UTF-8 on its own.
    addScript("achievements_lua",
              scriptWith(std::string("{ id = 1, name = 'FULL', achievementType = 1, brief = '#FULL_BRIEF', containerId = 7,\n"
                                     "  desc1 = { '#D1', 'plain', '#', '', 'e', 'f', 'dropped' }, desc2 = { 'x' },\n"
                                     "  levelThresholds = { 5, 10, 20, 40, 80, 160 }, ") +
                         IMAGES + " },\n"
                                  "{ id = '2', name = 'BARE', brief = 'caf\\233', levelThresholds = {},\n"
                                  "  activeImageName = 'icons_lua', inactiveImageTable = 'off' },\n"));
    mTable.load();
    // The 21 names the game raises, plus FULL and BARE.
    ASSERT_EQ(mTable.loadedCount(), 23u);

    const Achievement* full = mTable.find("FULL");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->mId, 1u);
    // From achievementType = 1. BARE has no such key and is not per level.
    EXPECT_TRUE(full->isPerLevel());
    EXPECT_EQ(full->mContainerId, 7);
    EXPECT_EQ(full->mBrief, u"Full");
    // '#D1' is looked up and becomes "First", while a lone '#' and an empty string stay as
    // written. The seventh text has no place and is dropped without a fault.
    const std::array<std::u16string, 6> desc1 = {u"First", u"plain", u"#", u"", u"e", u"f"};
    EXPECT_EQ(full->mFirstDescriptions, desc1);
    const std::array<std::u16string, 6> desc2 = {u"x", u"", u"", u"", u"", u""};
    EXPECT_EQ(full->mSecondDescriptions, desc2);
    // The sixth threshold, 160, is cut off.
    EXPECT_EQ(full->mLevelThresholds, (std::array<std::uint32_t, 5>{5, 10, 20, 40, 80}));
    EXPECT_EQ(full->mValue, 0u);
    ASSERT_NE(full->mActiveImage, nullptr);
    ASSERT_NE(full->mInactiveImage, nullptr);
    // Two tables of the same script give two separate sprites.
    EXPECT_NE(full->mActiveImage, full->mInactiveImage);
    EXPECT_EQ(full->mActiveImage->mSize, Vector2(94, 94));

    const Achievement* bare = mTable.find("BARE");
    ASSERT_NE(bare, nullptr);
    // The script has the string '2', and it is read as the number 2.
    EXPECT_EQ(bare->mId, 2u);
    EXPECT_FALSE(bare->isPerLevel());
    // Without a containerId the achievement gets -1, which can't be mistaken for slot 0.
    EXPECT_EQ(bare->mContainerId, -1);
    EXPECT_EQ(bare->mBrief, u"caf\u00e9"); // byte by byte
    // An empty threshold table is accepted and means no level can be reached. A missing table is
    // fatal, as the cases further down show.
    EXPECT_EQ(bare->getMaxLevel(), 0u);
    EXPECT_EQ(bare->mFirstDescriptions[0], u"");
    // Half of an image's names is no image.
    EXPECT_EQ(bare->mActiveImage, nullptr);
    EXPECT_EQ(bare->mInactiveImage, nullptr);
    // Both belong to FULL. The half-named images of BARE have left no sprite behind.
    EXPECT_EQ(spritesMade(), 2u);
}

TEST_F(AchievementsLoadTest, ADuplicateNameKeepsTheFirstAndGivesBackItsSprites)
{
    // Three entries are called LEADER: these two and the minimal one that scriptWith adds. Both of
    // these name images, so a dropped duplicate that kept its sprites would show in the count.
    addScript("achievements_lua", scriptWith(std::string("{ id = 1, name = 'LEADER', brief = 'first', levelThresholds = { 1 }, ") +
                                             IMAGES + " },\n{ id = 2, name = 'LEADER', brief = 'second', levelThresholds = { 1 }, " +
                                             IMAGES + " },\n"));
    mTable.load();
    // The two later LEADER entries add nothing, which leaves the 21 distinct names.
    EXPECT_EQ(mTable.loadedCount(), 21u);
    EXPECT_EQ(mTable.find("LEADER")->mId, 1u);
    EXPECT_EQ(mTable.find("LEADER")->mBrief, u"first");
    // Two and not four: the sprites of the second entry are gone again.
    EXPECT_EQ(spritesMade(), 2u);
    // The count alone can't tell whose sprites were given back. This checks that the kept entry
    // still points at a live one.
    EXPECT_TRUE(mSprites->owns(mTable.find("LEADER")->mActiveImage));

    // Loading again starts from an empty table.
    mTable.load();
    // Had the old entries stayed, the sprites of the first load would still be counted beside the
    // new ones.
    EXPECT_EQ(mTable.loadedCount(), 21u);
    EXPECT_EQ(spritesMade(), 2u);
    mTable.clear();
    EXPECT_EQ(mTable.loadedCount(), 0u);
    EXPECT_EQ(spritesMade(), 0u);
}

namespace {

using AchievementsLoadDeathTest = AchievementsLoadTest;

// Builds the regular expression for a fatal report that comes from achievements_load.cpp, in
// whatever folder it was built. The description goes in unescaped, so it must hold no special
// characters. An empty one matches only a report with a blank description, because the line has to
// end right after the two spaces.
std::string reportPattern(const std::string& description)
{
    return "Description:\n  " + description + "\n\nFile:\n  [^\n]*achievements_load\\.cpp";
}

// Neither the name nor id 1 clashes with the generated entries, whose ids start at 100.
const char* const COMPLETE_ENTRY = "{ id = 1, name = 'EXTRA', brief = 'b', levelThresholds = { 1 } },\n";

} // namespace

TEST_F(AchievementsLoadDeathTest, BrokenDefinitionsAreFatal)
{
    // In this style each death test starts the program anew and runs this test from the top to the
    // statement in question. Everything above an EXPECT_EXIT is therefore repeated in the child
    // process, including the answer set on the next line.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    answerFatalWithCancel();
    // Must stay ahead of the first addScript for "achievements_lua", since the case is that no
    // such script exists.
    EXPECT_EXIT(mTable.load(), testing::ExitedWithCode(255), reportPattern("")) << "no script";

    // The entry that every case breaks in one place loads as it stands.
    addScript("achievements_lua", scriptWith(COMPLETE_ENTRY));
    mTable.load();
    // The 21 generated names and EXTRA.
    EXPECT_EQ(mTable.loadedCount(), 22u);

    // Each script has one fault. Most are reported without a description, so only the file name in
    // the pattern ties the report to the loader. The last two carry a text that names the
    // achievements: id 105 is 100 + 5, the generated id of AGILITY, so EXTRA collides with it.
    const struct {
        const char* what;
        std::string script;
        std::string description;
    } cases[] = {
        {"script does not run", "Achievements = {", ""},
        {"no table", "Other = {}", ""},
        {"entry not a table", scriptWith("5,\n"), ""},
        {"no id", scriptWith("{ name = 'EXTRA', brief = 'b', levelThresholds = { 1 } },\n"), ""},
        {"no name", scriptWith("{ id = 1, brief = 'b', levelThresholds = { 1 } },\n"), ""},
        {"no brief", scriptWith("{ id = 1, name = 'EXTRA', levelThresholds = { 1 } },\n"), ""},
        {"no thresholds", scriptWith("{ id = 1, name = 'EXTRA', brief = 'b' },\n"), ""},
        {"thresholds not a table", scriptWith("{ id = 1, name = 'EXTRA', brief = 'b', levelThresholds = 1 },\n"), ""},
        {"a name the game raises is missing", scriptWith(COMPLETE_ENTRY, "SAGE"),
         "Achievement \"SAGE\" is not defined in achievements_lua"},
        {"two achievements share an id", scriptWith("{ id = 105, name = 'EXTRA', brief = 'b', levelThresholds = { 1 } },\n"),
         "Achievements \"AGILITY\" and \"EXTRA\" share the id 105"},
    };
    // Each script takes the place of the one before under the same name. The failing load runs in
    // the child process, so the table here keeps its 22 entries from case to case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        addScript("achievements_lua", c.script);
        EXPECT_EXIT(mTable.load(), testing::ExitedWithCode(255), reportPattern(c.description));
    }
}

namespace {

// The game's media as the game finds it: the run tree's package lists, the archive first.
class GameAchievementsTest : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        // The data root is a global, kept here so that TearDown can put it back for the tests that
        // follow.
        mOldRoot = gDataRootPath;
        gDataRootPath = std::string(KX_RUN_DIR) + "/media/";
        mFiles = std::make_unique<KX::FileSystem>();
        mConfig = std::make_unique<KX::ConfigManager>();
        // Needs the data root set above, and has to come before the texts are loaded, which are
        // found through these lists.
        mFiles->loadFileLists();
        mTexts = std::make_unique<KX::TextManager>();
        mTexts->load();
    }

    void TearDown() override
    {
        // Undone in the reverse order of the set-up. The achievements go first, while the sprite
        // manager that owns their images still exists.
        mTable.clear();
        mTexts.reset();
        mConfig.reset();
        mFiles.reset();
        gDataRootPath = mOldRoot;
        SpriteTest::TearDown();
    }

    // "!ERROR!" counts as no text, so a key missing from the text files fails the test just as an
    // empty string does.
    static bool isText(const std::u16string& text) { return !text.empty() && text != u"!ERROR!"; }

    std::string mOldRoot;
    std::unique_ptr<KX::FileSystem> mFiles;
    std::unique_ptr<KX::ConfigManager> mConfig;
    std::unique_ptr<KX::TextManager> mTexts;
    Achievements mTable;
};

} // namespace

// Ids are the keys of the values in players' profile files: these must never change.
TEST_F(GameAchievementsTest, IdsStayAsPlayersProfilesHoldThem)
{
    mTable.load();
    const std::map<std::string, std::uint32_t> frozen = {
        {"LEADER", 1},       {"RESISTANT", 2},  {"ICE_GUARDIAN", 3}, {"LIBERATOR", 4},     {"DEMOLISHER", 5},
        {"AGILITY", 6},      {"FIRE_RAISER", 7}, {"FAN", 8},         {"JEWELLER", 9},      {"FIGHTER", 10},
        {"OBSERVER", 11},    {"EXPERT", 12},    {"STAMINA", 13},     {"LUCKY", 14},        {"PROFESSIONAL", 15},
        {"PERSISTENCE", 16}, {"COLLECTOR", 17}, {"WINNER", 18},      {"STAR_RAIN", 19},    {"SAGE", 20},
        {"IDEAL_PLAYER", 21}, {"PER_LEVEL", 22}, {"CUMULATIVE", 23},
    };
    // Comparing whole maps catches an added, removed or renamed achievement as well as a changed
    // id, whatever order the entries come in.
    std::map<std::string, std::uint32_t> ids;
    for (const auto& [name, achievement] : mTable.entries())
        ids[name] = achievement->mId;
    EXPECT_EQ(ids, frozen);
}

TEST_F(GameAchievementsTest, EveryAchievementHasItsSlotLevelsTextsAndImages)
{
    mTable.load();
    // The container id has to equal the place of the name in NAMES, so reordering that list means
    // changing the script too.
    for (int i = 0; i < AchievementRefs::REF_COUNT; ++i)
        EXPECT_EQ(mTable.find(AchievementRefs::NAMES[std::size_t(i)])->mContainerId, i);
    // One level, reached at a value of 1. The zeros after it mark the levels that don't exist.
    for (const char* single : {"WINNER", "SAGE", "IDEAL_PLAYER"})
        EXPECT_EQ(mTable.find(single)->mLevelThresholds, (std::array<std::uint32_t, 5>{1, 0, 0, 0, 0})) << single;
    // These two are not among NAMES and take no slot.
    EXPECT_EQ(mTable.find("PER_LEVEL")->mContainerId, -1);
    EXPECT_TRUE(mTable.find("PER_LEVEL")->isPerLevel());
    EXPECT_EQ(mTable.find("CUMULATIVE")->mContainerId, -1);

    for (const auto& [name, achievement] : mTable.entries()) {
        SCOPED_TRACE(name);
        const std::uint32_t maxLevel = achievement->getMaxLevel();
        EXPECT_GE(maxLevel, 1u);
        // Rising thresholds, and nothing after the first zero.
        for (std::uint32_t level = 1; level < std::uint32_t(Achievement::MAX_LEVELS); ++level) {
            const std::uint32_t below = achievement->mLevelThresholds[level - 1];
            const std::uint32_t at = achievement->mLevelThresholds[level];
            // With thresholds 5, 10, 20, 0, 0 the highest level is 3: 10 and 20 must each exceed
            // the one before, and the last two must be 0. The message counts thresholds from 1.
            EXPECT_TRUE(level < maxLevel ? at > below : at == 0) << "threshold " << level + 1;
        }
        EXPECT_TRUE(isText(achievement->mBrief));
        // The window shows the first description of the level (0 to the last), the pop-up the
        // second description of the level reached.
        for (std::uint32_t i = 0; i < std::uint32_t(Achievement::DESCRIPTIONS); ++i) {
            // A highest level of 3 needs first descriptions 0 to 3 and second descriptions 0 to 2.
            // The places after them must be empty, so a surplus text fails as well.
            EXPECT_EQ(isText(achievement->mFirstDescriptions[i]), i <= maxLevel) << "desc1 " << i;
            EXPECT_EQ(isText(achievement->mSecondDescriptions[i]), i < maxLevel) << "desc2 " << i;
        }
        for (KX::Sprite* image : {achievement->mActiveImage, achievement->mInactiveImage}) {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->mSize, Vector2(94, 94));
            // The size comes from the sprite's definition, so the texture is checked on its own.
            ASSERT_NE(image->firstTexture(), nullptr);
        }
    }
}

TEST_F(GameAchievementsTest, TheLevelBordersAreThere)
{
    // One border for each level from 0 (none reached) to 5, the same size as the achievement
    // images.
    for (int level = 0; level <= 5; ++level) {
        SCOPED_TRACE(level);
        KX::Sprite* border =
            mSprites->createSprite("achievs_sprites", KX::formatString("s_achiev_border_%i_png", level), "default");
        EXPECT_EQ(border->mSize, Vector2(94, 94));
        EXPECT_NE(border->firstTexture(), nullptr);
    }
}
