#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "files/file_system.h"
#include "ogg_tone.h"

// Each test gets its own folder of generated Ogg files and a file system that lists them.
class SoundFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mDir = std::filesystem::path(KX_TEST_BINARY_DIR) / "sound-test-files" / info->test_suite_name() /
               info->name();
        std::filesystem::remove_all(mDir);
        std::filesystem::create_directories(mDir);
        mFileSystem = std::make_unique<KX::FileSystem>();
    }

    // Lists the bytes as resource name in the package "default".
    void addFile(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const std::string path = (mDir / (name + ".ogg")).string();
        ASSERT_TRUE(ogg_tone::writeFile(path, bytes));
        mFileSystem->setEntry("default", name, path);
    }

    void addTone(const std::string& name, const ogg_tone::ToneSpec& tone)
    {
        const auto bytes = ogg_tone::encodeTone(tone);
        ASSERT_FALSE(bytes.empty());
        addFile(name, bytes);
    }

    std::filesystem::path mDir;
    std::unique_ptr<KX::FileSystem> mFileSystem;
};
