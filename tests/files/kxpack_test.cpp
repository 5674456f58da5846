/*
 * Checks the packer from both sides: as a separate process that writes an archive from a folder,
 * and through direct calls to buildArchive with entries held in memory. The process tests fill a
 * temporary folder, run the packer and then compare whole archives byte for byte or open the
 * entries again through KXPReader. Comparing bytes works because the output may not depend on the
 * order of the names or on an archive already lying in the folder. The direct calls cover the
 * limits on names and counts.
 */
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "file_fixtures.h"
#include "files/kxp_reader.h"
#include "kxpack/kxp_writer.h"

namespace {

// Gives the packer's exit code, or -1 if the shell itself did not exit normally, so a crash can't
// pass for success. The arguments reach the shell unquoted: a path with a space would be split in
// two.
int runPacker(const std::string& args)
{
    const int status = std::system((std::string(KXPACK_PATH) + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(Kxpack, PacksAFolderUnderRelativeNames)
{
    TempFolder dir;
    const std::string root = dir.path() + "media/";
    // The picture's length is given as 6 because its bytes include a NUL, where a plain string
    // literal would be cut short. The empty file must come back as an entry of no bytes.
    const std::vector<std::pair<std::string, std::string>> files {
        {"config.lua", "config = {}"},
        {"en/strings.xml", "<root/>"},
        {"images/ui/button.png", std::string("\x89PNG\0\x01", 6)},
        {"empty.txt", ""},
    };
    for (const auto& [name, data] : files)
        writeFile(root + name, data);

    const std::string output = root + "data.kxp";
    ASSERT_EQ(runPacker(output + " " + root), 0);
    const std::string first = readFileBytes(output);
    // Packing again with the archive now in the folder gives the same bytes: it never packs itself.
    ASSERT_EQ(runPacker(output + " " + root), 0);
    EXPECT_EQ(readFileBytes(output), first);
    EXPECT_FALSE(std::filesystem::exists(output + ".tmp"));

    KX::KXPReader reader(output);
    ASSERT_NE(reader.hashTable(), nullptr);
    EXPECT_EQ(reader.hashTable()->count(), files.size());
    for (const auto& [name, data] : files) {
        std::unique_ptr<KX::File> file(reader.open(name));
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(readAll(*file), data) << name;
    }
    EXPECT_EQ(std::unique_ptr<KX::File>(reader.open("data.kxp")), nullptr);
}

TEST(Kxpack, OutputDependsOnlyOnTheSetOfFiles)
{
    TempFolder dir;
    for (const char* name : {"b.txt", "a.txt", "c/d.txt"})
        writeFile(dir.path() + "in/" + name, name);
    writeFile(dir.path() + "list1", "a.txt\nb.txt\nc/d.txt\n");
    // The same three names as list1 in another order, with CRLF line ends and a blank line, none
    // of which may show in the archive.
    writeFile(dir.path() + "list2", "c/d.txt\r\n\nb.txt\r\na.txt\r\n");
    ASSERT_EQ(runPacker(dir.path() + "one.kxp " + dir.path() + "in " + dir.path() + "list1"), 0);
    ASSERT_EQ(runPacker(dir.path() + "two.kxp " + dir.path() + "in " + dir.path() + "list2"), 0);
    ASSERT_EQ(runPacker(dir.path() + "three.kxp " + dir.path() + "in"), 0);
    const std::string one = readFileBytes(dir.path() + "one.kxp");
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(readFileBytes(dir.path() + "two.kxp"), one);
    EXPECT_EQ(readFileBytes(dir.path() + "three.kxp"), one);
}

TEST(Kxpack, RefusesWhatTheReaderCannotHold)
{
    std::string archive, error;
    // 127 bytes is the longest name that is accepted; the table below starts refusing at 128.
    const std::string longest(127, 'n');
    EXPECT_TRUE(kxpack::buildArchive({{longest, "x"}}, archive, error)) << error;
    struct Case {
        const char* what;
        std::vector<kxpack::ArchiveEntry> entries;
    };
    const std::vector<Case> cases {
        {"no files", {}},
        {"name of 128 bytes", {{std::string(128, 'n'), "x"}}},
        {"empty name", {{"", "x"}}},
        {"same name twice", {{"a", "1"}, {"a", "2"}}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a message left by the one before can't satisfy the check.
        error.clear();
        EXPECT_FALSE(kxpack::buildArchive(c.entries, archive, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }

    TempFolder dir;
    std::filesystem::create_directories(dir.path() + "nothing");
    EXPECT_NE(runPacker(dir.path() + "out.kxp " + dir.path() + "nothing"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "out.kxp"));
    // The folder exists but the listed file does not, so the list alone makes this run fail.
    writeFile(dir.path() + "list", "missing.txt\n");
    EXPECT_NE(runPacker(dir.path() + "out.kxp " + dir.path() + "nothing " + dir.path() + "list"), 0);
    EXPECT_NE(runPacker(""), 0);
}
