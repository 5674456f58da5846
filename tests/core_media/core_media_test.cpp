#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/config_manager.h"
#include "files/file_system.h"
#include "core/stack_allocator.h"
#include "core/string_utils.h"
#include "ui/text_manager.h"

// The start-up data of the source tree, read the way the engine reads it: the configuration,
// the file lists, then the texts of the configured language.
TEST(CoreMedia, ConfigurationFileListsAndTextsOfTheSourceTree)
{
    const std::string savedRoot = gDataRootPath;
    gDataRootPath = std::string(KX_TEST_SOURCE_DIR) + "/media/";
    {
        KX::EngineAllocators allocators;
        allocators.init();
        KX::FileSystem files;
        KX::ConfigManager config;
        ASSERT_NE(config.mCurrentPlatform, nullptr);
        EXPECT_EQ(config.mCurrentPlatform->mWidth, 1024);
        EXPECT_EQ(config.mCurrentPlatform->mHeight, 768);
        EXPECT_EQ(config.mCurrentPlatform->mDirectories, (std::vector<std::string>{"pc"}));
        EXPECT_EQ(config.mCurrentLanguage, "en");

        files.loadFileLists();
        {
            KX::TextManager texts;
            texts.load();
            EXPECT_EQ(texts.translate("LM2"), u"Lumorra 2");
            EXPECT_EQ(texts.translate("LOADING"), u"LOADING");
            EXPECT_EQ(texts.translate("SEPARATOR"), u",");
            EXPECT_EQ(KX::formatThousands(1234567), "1,234,567");
        }
        // A language without a package of its own falls back to the shared texts.
        config.mCurrentLanguage = "xx";
        KX::TextManager fallback;
        fallback.load();
        EXPECT_EQ(fallback.translate("LM2"), u"Lumorra 2");
        EXPECT_EQ(allocators.stackAllocator()->top(), 0u);
    }
    gDataRootPath = savedRoot;
}
