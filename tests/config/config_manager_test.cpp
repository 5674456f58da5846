#include <gtest/gtest.h>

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
    ASSERT_EQ(config.mCurrentPlatform, &config.mPlatforms[0]);
    EXPECT_EQ(config.mCurrentPlatform->mWidth, 1024);
    EXPECT_EQ(config.mCurrentPlatform->mHeight, 768);
    // A number reads as a string; a table and a boolean are skipped.
    EXPECT_EQ(config.mCurrentPlatform->mDirectories, (std::vector<std::string>{"pc", "7", "extra"}));
    EXPECT_EQ(config.mCurrentLanguage, "de");
    ASSERT_NE(config.currentPlatformDirectories(), nullptr);
    EXPECT_EQ(config.currentPlatformDirectories(), &config.mPlatforms[0].mDirectories);
    config.mCurrentPlatformName = "console";
    EXPECT_EQ(config.currentPlatformDirectories(), nullptr);
    EXPECT_EQ(scratch().top(), 0u);
}

TEST_F(ConfigTest, LanguageDefaultsToEnglish)
{
    write("config", R"(config = { platforms = { { name = "tv", directories = { "tv" }, resolution = { 1, 2 } } },
                                  currentPlatform = "tv", currentLanguage = true })");
    ConfigManager config;
    EXPECT_EQ(config.mCurrentLanguage, "en");
    EXPECT_EQ(config.mCurrentPlatform->mWidth, 1);
}

namespace {

const char* const PLATFORM_OK = R"({ name = "pc", directories = { "pc" }, resolution = { 1024, 768 } })";

std::string configWith(const std::string& platform, const std::string& rest = "currentPlatform = 'pc'")
{
    return "config = { platforms = { " + platform + " }, " + rest + " }";
}

const std::string FATAL_SCRIPTS[][2] = {
    {"syntax error", "config = {"},
    {"no config table", "settings = {}"},
    {"no platforms", "config = { currentPlatform = 'pc' }"},
    {"platform not a table", configWith("'pc'")},
    {"no current platform", configWith(PLATFORM_OK, "currentLanguage = 'en'")},
    {"unknown platform", configWith(PLATFORM_OK, "currentPlatform = 'mac'")},
    {"platform without name", configWith("{ directories = { 'pc' }, resolution = { 1, 2 } }")},
    {"platform without directories", configWith("{ name = 'pc', resolution = { 1, 2 } }")},
    {"platform without resolution", configWith("{ name = 'pc', directories = {} }")},
    {"resolution not a table", configWith("{ name = 'pc', directories = {}, resolution = 1024 }")},
    {"resolution with one element", configWith("{ name = 'pc', directories = {}, resolution = { 1024 } }")},
    {"resolution not numeric", configWith("{ name = 'pc', directories = {}, resolution = { 'wide', 768 } }")},
};
const char* const FATAL_DESCRIPTIONS[] = {
    "Failed to load config file", "Failed to open table", "", "", "",
    "Failed to find platform with specified name", "", "", "", "", "", "",
};

std::string reportPattern(const std::string& description)
{
    return "Description:\n  " + description + "\n\nFile:\n  [^\n]*config_manager\\.cpp";
}

} // namespace

TEST_F(ConfigTest, EachMissingRequiredKeyIsFatal)
{
    answerFatalWithCancel();
    mFileSystem->setEntry("default", "config", (mFolder / "absent.lua").string());
    EXPECT_EXIT({ ConfigManager config; }, ::testing::ExitedWithCode(255), reportPattern("Failed to load config file"));

    static_assert(std::size(FATAL_SCRIPTS) == std::size(FATAL_DESCRIPTIONS));
    for (size_t i = 0; i < std::size(FATAL_SCRIPTS); ++i) {
        SCOPED_TRACE(FATAL_SCRIPTS[i][0]);
        write("config", FATAL_SCRIPTS[i][1]);
        EXPECT_EXIT({ ConfigManager config; }, ::testing::ExitedWithCode(255), reportPattern(FATAL_DESCRIPTIONS[i]));
    }
}
