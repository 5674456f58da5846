/*
 * Loads small Lua configurations through ConfigManager and checks both the values it keeps and the
 * failures it treats as fatal. The tests write a script under the name "config" and then construct
 * a ConfigManager, whose constructor does the loading. Good scripts are checked through its
 * fields. Bad ones run inside EXPECT_EXIT, which constructs the manager in a child process and
 * matches exit code 255 and the report on stderr, so the test process survives.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "script/config_manager.h"
#include "../lua/script_fixture.h"

using KX::ConfigManager;

namespace {

const char* const TWO_PLATFORMS = R"(
config = {
    platforms = {
        { name = "pc", directories = { "pc", 7, { "nested" }, true, "extra" }, resolution = { "1024", " 768 " } },
        { name = "pc", directories = { "other" }, resolution = { 640, 480 } },
        { name = "tv", directories = {}, resolution = { 1920, 1080 } },
    },
    currentPlatform = "pc",
    currentLanguage = "de",
}
)";

using ConfigTest = ScriptFixture;

} // namespace

TEST_F(ConfigTest, FirstMatchingPlatformAndLooseValues)
{
    write("config", TWO_PLATFORMS);
    ConfigManager config;
    EXPECT_EQ(ConfigManager::instance, &config);
    EXPECT_EQ(config.mVertexFormat, 0u);
    ASSERT_EQ(config.mPlatforms.size(), 3u);
    EXPECT_EQ(config.mPlatforms[2].mName, "tv");
    EXPECT_EQ(config.mCurrentPlatformName, "pc");
    // Entries 0 and 1 are both named "pc". Comparing addresses shows that the first one wins and
    // that the pointer leads into mPlatforms, not to a copy.
    ASSERT_EQ(config.mCurrentPlatform, &config.mPlatforms[0]);
    EXPECT_EQ(config.mCurrentPlatform->mWidth, 1024);
    EXPECT_EQ(config.mCurrentPlatform->mHeight, 768);
    // A number reads as a string; a table and a boolean are skipped.
    EXPECT_EQ(config.mCurrentPlatform->mDirectories, (std::vector<std::string>{"pc", "7", "extra"}));
    EXPECT_EQ(config.mCurrentLanguage, "de");
    ASSERT_NE(config.currentPlatformDirectories(), nullptr);
    EXPECT_EQ(config.currentPlatformDirectories(), &config.mPlatforms[0].mDirectories);
    // The name is looked up at the call, not fixed at load: no platform is called "console", so
    // the result turns null.
    config.mCurrentPlatformName = "console";
    EXPECT_EQ(config.currentPlatformDirectories(), nullptr);
    // Loading must give back all the scratch memory it took.
    EXPECT_EQ(scratch().top(), 0u);
}

TEST_F(ConfigTest, LanguageDefaultsToEnglish)
{
    // currentLanguage is present but is a boolean, not a string: the default applies and nothing
    // fatal is reported.
    write("config", R"(config = { platforms = { { name = "tv", directories = { "tv" }, resolution = { 1, 2 } } },
                                  currentPlatform = "tv", currentLanguage = true })");
    ConfigManager config;
    EXPECT_EQ(config.mCurrentLanguage, "en");
    EXPECT_EQ(config.mCurrentPlatform->mWidth, 1);
}

namespace {

const char* const PLATFORM_OK = R"({ name = "pc", directories = { "pc" }, resolution = { 1024, 768 } })";

// Both parts are pasted in as Lua source. A given rest replaces the default whole, so leaving
// currentPlatform out of it yields a script without that key.
std::string configWith(const std::string& platform, const std::string& rest = "currentPlatform = 'pc'")
{
    return "config = { platforms = { " + platform + " }, " + rest + " }";
}

// Each script with the check it must trip: a description, or for the checks that report none,
// the condition they test, found in the source so the reported line tells which one fired.
struct FatalCase {
    const char* what;
    std::string script;
    // Inserted into a regular expression as it is; when empty, emptyCheck is set instead.
    const char* description;
    // Must repeat the condition exactly as the source spells it, since it is searched for
    // literally. Null leaves the line number unchecked.
    const char* emptyCheck;
};
const FatalCase FATAL_CASES[] = {
    {"syntax error", "config = {", "Failed to load config file", nullptr},
    {"no config table", "settings = {}", "Failed to open table", nullptr},
    {"no platforms", "config = { currentPlatform = 'pc' }", "", "script.openTable(\"platforms\")"},
    {"platform not a table", configWith("'pc'"), "", "script.openCurrentTable()"},
    {"no current platform", configWith(PLATFORM_OK, "currentLanguage = 'en'"), "",
     "script.getString(\"currentPlatform\", &mCurrentPlatformName)"},
    {"unknown platform", configWith(PLATFORM_OK, "currentPlatform = 'mac'"),
     "Failed to find platform with specified name", nullptr},
    {"platform without name", configWith("{ directories = { 'pc' }, resolution = { 1, 2 } }"), "",
     "script.getString(\"name\", &platform.mName)"},
    {"platform without directories", configWith("{ name = 'pc', resolution = { 1, 2 } }"), "",
     "script.openTable(\"directories\")"},
    {"platform without resolution", configWith("{ name = 'pc', directories = {} }"), "", "isTable"},
    {"resolution not a table", configWith("{ name = 'pc', directories = {}, resolution = 1024 }"), "",
     "isTable"},
    {"resolution with one element", configWith("{ name = 'pc', directories = {}, resolution = { 1024 } }"), "",
     "hasSize"},
    {"resolution not numeric", configWith("{ name = 'pc', directories = {}, resolution = { 'wide', 768 } }"),
     "", "hasSize"},
};

// Returns the 1-based number of the first line holding the check. If the condition was reworded or
// split over lines, the test fails here and -1 gives a pattern that no real line number matches.
int lineOfCheck(const std::string& condition)
{
    std::ifstream source(std::string(KX_TEST_SOURCE_DIR) + "/engine/src/script/config_manager.cpp");
    std::string text;
    for (int line = 1; std::getline(source, text); ++line) {
        // The comma ends the condition, so "isTable" cannot match a longer condition that begins
        // with the same word.
        if (text.find("KX_CHECK(" + condition + ",") != std::string::npos)
            return line;
    }
    ADD_FAILURE() << "no check of " << condition << " in config_manager.cpp";
    return -1;
}

std::string reportPattern(const std::string& description, const char* emptyCheck = nullptr)
{
    // The path before the file name may vary, but [^\n]* keeps the match on one line.
    std::string pattern = "Description:\n  " + description + "\n\nFile:\n  [^\n]*config_manager\\.cpp";
    if (emptyCheck)
        pattern += "\n\nLine:\n  " + std::to_string(lineOfCheck(emptyCheck)) + "\n";
    return pattern;
}

} // namespace

TEST_F(ConfigTest, EachMissingRequiredKeyIsFatal)
{
    answerFatalWithCancel();
    // A file that does not exist; the syntax error case below must give the same description for
    // one that does.
    mFileSystem->setEntry("default", "config", (mFolder / "absent.lua").string());
    EXPECT_EXIT({ ConfigManager config; }, ::testing::ExitedWithCode(255), reportPattern("Failed to load config file"));

    for (const FatalCase& c : FATAL_CASES) {
        SCOPED_TRACE(c.what);
        write("config", c.script);
        // If the constructor returned normally, the child would not exit with 255 and the case
        // would fail.
        EXPECT_EXIT({ ConfigManager config; }, ::testing::ExitedWithCode(255),
                    reportPattern(c.description, c.emptyCheck));
    }
}

TEST_F(ConfigTest, TheCurrentPlatformsResolutionMustBeUsable)
{
    answerFatalWithCancel();
    // Each row spoils one side only: 0 and -1 are too small, and 16385 is one above the largest
    // width accepted below.
    const char* const bad[] = {"0, 768", "1024, -1", "16385, 768", "1024, 100000"};
    for (const char* resolution : bad) {
        SCOPED_TRACE(resolution);
        write("config", configWith(std::string("{ name = 'pc', directories = {}, resolution = { ") + resolution +
                                   " } }"));
        // The minus sign is optional because the values are printed as read, such as 1024x-1.
        EXPECT_EXIT({ ConfigManager config; }, ::testing::ExitedWithCode(255),
                    "Description:\n  Bad resolution -?[0-9]+x-?[0-9]+ specified for platform 'pc'\n");
    }
    // Only the platform in use must be usable; the largest size is.
    write("config", configWith("{ name = 'pc', directories = {}, resolution = { 16384, 1 } }, "
                               "{ name = 'tv', directories = {}, resolution = { 0, 0 } }"));
    // Constructed in the test process itself: the 0x0 of "tv" must not raise a fatal report.
    ConfigManager config;
    EXPECT_EQ(config.mCurrentPlatform->mWidth, 16384);
}
