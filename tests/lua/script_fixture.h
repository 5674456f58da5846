#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "files/file_system.h"
#include "core/stack_allocator.h"

// A file system and a scratch allocator over a private folder of loose files; write() lists a
// file under (package, name).
class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        mAllocators = std::make_unique<KX::EngineAllocators>();
        mAllocators->init();
        mFileSystem = std::make_unique<KX::FileSystem>();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mFolder = std::filesystem::path(KX_TEST_BINARY_DIR) / "test-data" / info->test_suite_name() / info->name();
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
    }

    void TearDown() override
    {
        mFileSystem.reset();
        mAllocators.reset();
    }

    std::string write(const std::string& name, const std::string& text, const std::string& package = "default")
    {
        const std::filesystem::path path = mFolder / (package + "_" + name);
        std::ofstream(path, std::ios::binary) << text;
        mFileSystem->setEntry(package, name, path.string());
        return path.string();
    }

    KX::StackAllocator& scratch() { return *mAllocators->stackAllocator(); }

    std::unique_ptr<KX::EngineAllocators> mAllocators;
    std::unique_ptr<KX::FileSystem> mFileSystem;
    std::filesystem::path mFolder;
};

// Death tests re-run the binary; the fatal report then ends the process with 255.
inline void answerFatalWithCancel()
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("KX_FATAL_ANSWER", "cancel", 1);
}
