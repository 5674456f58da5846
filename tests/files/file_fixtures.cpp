/*
 * Gives the file tests a private folder on disk and fills it with loose files, zip archives and
 * package archives. DataFolder builds on TempFolder and points the global data root and the
 * working directory into it. Both settings belong to the whole process, so its destructor puts the
 * old values back. ConfigFixture writes config.lua under the current data root, so a test creates
 * its DataFolder first.
 */
#include "file_fixtures.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <unistd.h>

#include "script/config_manager.h"
#include "files/file_system.h"
#include "core/stack_allocator.h"
#include "kxpack/kxp_writer.h"

TempFolder::TempFolder()
{
    // Shared by all folders of the process, so a test that makes several, as a loop over cases
    // does, gets a new path each time.
    static std::atomic<int> counter {0};
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "tmp";
    // Parameterized tests have names such as Suite/Name/0, whose slashes would otherwise create
    // nested folders.
    for (char& c : name)
        if (c == '/')
            c = '_';
    mPath = std::string(KX_TEST_BINARY_DIR) + "/test-tmp/" + name + "." + std::to_string(getpid()) + "." +
            std::to_string(counter++) + "/";
    std::filesystem::remove_all(mPath);
    std::filesystem::create_directories(mPath);
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // The overload taking an error code keeps a failed removal from throwing out of the
    // destructor.
    std::filesystem::remove_all(mPath, ec);
}

void writeFile(const std::string& path, const std::string& data)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
}

std::string readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readAll(KX::File& file, int chunk)
{
    std::string out;
    std::vector<char> buffer(static_cast<size_t>(chunk));
    for (;;) {
        const int got = file.read(buffer.data(), chunk);
        if (got <= 0)
            break;
        out.append(buffer.data(), size_t(got));
    }
    return out;
}

bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& [name, data] : entries) {
        zip_fileinfo info {};
        // After a first failure ok stays false and the remaining calls are skipped, while zipClose
        // below still runs and releases the handle.
        ok = ok && zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, data.data(), unsigned(data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

void writeKxp(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::vector<kxpack::ArchiveEntry> list;
    for (const auto& [name, data] : entries)
        list.push_back({name, data});
    std::string archive, error;
    // A failed assertion returns from this function but not from the calling test, which goes on
    // without the archive.
    ASSERT_TRUE(kxpack::buildArchive(list, archive, error)) << error;
    writeFile(path, archive);
}

DataFolder::DataFolder()
{
    mOldCwd = std::filesystem::current_path();
    std::filesystem::current_path(mFolder.path());
    mOldRoot = gDataRootPath;
    gDataRootPath = mFolder.path() + "media/";
    std::filesystem::create_directories(gDataRootPath);
}

DataFolder::~DataFolder()
{
    // This body runs before mFolder is destroyed, so the process has left the folder by the time
    // it is deleted.
    std::filesystem::current_path(mOldCwd);
    gDataRootPath = mOldRoot;
}

ConfigFixture::ConfigFixture(const std::string& language, const std::string& directories)
    : mAllocators(std::make_unique<KX::EngineAllocators>())
{
    mAllocators->init();
    // The directories text is pasted into the Lua source as it stands, so it must bring its own
    // quotes and commas.
    writeFile(gDataRootPath + "config.lua",
              "config = { platforms = { { name = \"pc\", directories = { " + directories +
                  " }, resolution = { 1024, 768 } } }, currentPlatform = \"pc\", currentLanguage = \"" + language +
                  "\" }\n");
    // Constructing a FileSystem replaces the global instance. Saving the old pointer lets a test
    // create its own FileSystem before this fixture and still find it in place afterwards.
    KX::FileSystem* const previous = KX::FileSystem::instance;
    {
        KX::FileSystem loose;
        mConfig = std::make_unique<KX::ConfigManager>();
    }
    KX::FileSystem::instance = previous;
}

// Defined here because the header only forward-declares the two owned types, and unique_ptr needs
// them complete to delete them.
ConfigFixture::~ConfigFixture() = default;
