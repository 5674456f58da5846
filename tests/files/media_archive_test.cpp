/*
 * Compares the packed archive of the runnable tree with the loose files beside it, then checks
 * that the file system prefers the archive for the files in its lists. Both tests skip themselves
 * while the media sources they need are absent.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "script/config_manager.h"
#include "file_fixtures.h"
#include "files/file_system.h"
#include "files/kxp_reader.h"
#include "core/stack_allocator.h"

namespace fs = std::filesystem;

namespace {

const std::string MEDIA_SOURCE = std::string(KX_TEST_SOURCE_DIR) + "/media/";
const std::string MEDIA_RUN = std::string(KX_RUN_DIR) + "/media/";

// Relative names of the regular files under root, "/" separated.
std::vector<std::string> filesUnder(const std::string& root)
{
    std::vector<std::string> names;
    std::error_code ec;
    // A missing root sets the error code instead of throwing, so the loop never starts and the
    // list comes back empty.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file())
            names.push_back(it->path().lexically_relative(root).generic_string());
    return names;
}

bool hasMediaSources()
{
    for (const std::string& name : filesUnder(MEDIA_SOURCE)) {
        const std::string ext = fs::path(name).extension().string();
        // CMakeLists.txt has to be excluded by name, since its .txt extension would otherwise
        // count as media.
        if (name != "CMakeLists.txt" && (ext == ".lua" || ext == ".xml" || ext == ".txt"))
            return true;
    }
    return false;
}

} // namespace

TEST(MediaArchive, HoldsEveryFileOfTheRunnableTree)
{
    if (!hasMediaSources())
        GTEST_SKIP() << "no media sources yet";
    KX::KXPReader reader(MEDIA_RUN + "data.kxp");
    ASSERT_NE(reader.hashTable(), nullptr) << "build/run/media/data.kxp is missing or unreadable";
    uint32_t loose = 0;
    for (const std::string& name : filesUnder(MEDIA_RUN)) {
        if (name == "data.kxp" || name == "data.kxp.tmp")
            continue;
        ++loose;
        std::unique_ptr<KX::File> file(reader.open(name));
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(readAll(*file), readFileBytes(MEDIA_RUN + name)) << name;
    }
    // The loop proves that each loose file is packed; the equal count proves that the archive
    // holds nothing more.
    EXPECT_EQ(reader.hashTable()->count(), loose);
}

TEST(MediaArchive, ListedFilesComeFromTheArchive)
{
    if (!fs::exists(MEDIA_SOURCE + "config.lua") || !fs::exists(MEDIA_SOURCE + "filelist.lua"))
        GTEST_SKIP() << "no configuration or file list yet";
    // The root is a global that other tests share, so it is put back at the end. The inner block
    // makes the engine objects go first, while the root they were made with still stands.
    const std::string oldRoot = gDataRootPath;
    gDataRootPath = MEDIA_RUN;
    {
        KX::EngineAllocators allocators;
        allocators.init();
        KX::FileSystem files;
        KX::ConfigManager config;
        files.loadFileLists();
        size_t listed = 0;
        for (const auto& [package, entries] : files.packages()) {
            for (const auto& [name, fileName] : entries) {
                std::unique_ptr<KX::File> file(files.open(name, package));
                // Opening comes before this check, so the unique_ptr frees whatever was returned
                // for an entry that is skipped.
                if (!fs::exists(MEDIA_RUN + fileName))
                    continue; // a missing package list is allowed; other checks own the rest
                ++listed;
                // The loose copy exists too, so a successful open would prove little; the type of
                // the file shows that the archive supplied it.
                EXPECT_NE(dynamic_cast<KX::KXPFile*>(file.get()), nullptr) << package << "/" << name;
            }
        }
        // Guards against a pass with nothing checked, as would happen if the lists came back
        // empty.
        EXPECT_GT(listed, 2u);
    }
    gDataRootPath = oldRoot;
}
