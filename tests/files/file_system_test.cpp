/*
 * Checks how a FileSystem resolves a name: package and name give a file name, and the readers are
 * then asked for it in order until one returns a file. Some tests use the default readers on real
 * files and archives in a DataFolder. Others plug in CountingReader, which finds nothing and logs
 * each request, so the log shows both the file name chosen and how many readers were asked.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "file_fixtures.h"
#include "files/file_system.h"
#include "files/kxp_reader.h"
#include "files/local_file.h"
#include "files/zip_reader.h"

namespace {

// Answers nothing; remembers what it was asked.
class CountingReader : public KX::FileReader {
public:
    // The log is held by reference and shared between readers, so it must outlive the FileSystem
    // that owns them.
    explicit CountingReader(std::vector<std::string>& log) : mLog(log) {}
    KX::File* open(const std::string& fileName) override
    {
        mLog.push_back(fileName);
        // Null means not found, which makes the FileSystem go on to its next reader.
        return nullptr;
    }

private:
    std::vector<std::string>& mLog;
};

// With two readers on one log, a name that resolves appears twice, and a name that does not
// resolve leaves the log empty.
std::unique_ptr<KX::FileSystem> countingFileSystem(std::vector<std::string>& log)
{
    std::vector<std::unique_ptr<KX::FileReader>> readers;
    readers.push_back(std::make_unique<CountingReader>(log));
    readers.push_back(std::make_unique<CountingReader>(log));
    return std::make_unique<KX::FileSystem>(std::move(readers));
}

std::string contentOf(KX::FileSystem& fs, const std::string& name, const std::string& package = "default")
{
    std::unique_ptr<KX::File> file(fs.open(name, package));
    return file ? readAll(*file) : std::string("<none>");
}

} // namespace

TEST(FileSystem, ReadersInTheirOrderAndBuiltInEntries)
{
    KX::FileSystem fs;
    EXPECT_EQ(KX::FileSystem::instance, &fs);
    ASSERT_EQ(fs.readers().size(), 4u);
    // The order of the readers decides which source wins when several hold the same file.
    EXPECT_NE(dynamic_cast<KX::KXPReader*>(fs.readers()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<KX::KXPReader*>(fs.readers()[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<KX::ZipReader*>(fs.readers()[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<KX::LocalReader*>(fs.readers()[3].get()), nullptr);
    const std::map<std::string, std::map<std::string, std::string>> expected {
        {"default", {{"config", "config.lua"}, {"filelist.lua", "filelist.lua"}}}};
    EXPECT_EQ(fs.packages(), expected);
}

TEST(FileSystem, ArchiveThenZipThenDataRootThenBareName)
{
    DataFolder data;
    const std::string name = "sub/thing.txt";
    writeKxp(gDataRootPath + "data.kxp", {{name, "kxp"}, {"other", "o"}});
    ASSERT_TRUE(writeZip(gDataRootPath + "data.zip", {{name, "zip"}}));
    writeFile(gDataRootPath + name, "root");
    writeFile(data.cwd() + name, "bare");

    // Each source removed in turn hands the name to the next.
    const std::vector<std::pair<std::string, std::string>> steps {
        {gDataRootPath + "data.kxp", "kxp"},
        {gDataRootPath + "data.zip", "zip"},
        {gDataRootPath + name, "root"},
        {data.cwd() + name, "bare"},
    };
    for (const auto& [source, expected] : steps) {
        // A new FileSystem per step sets up its readers again after the previous source was
        // deleted. In the first step all four sources exist and "kxp" wins, in the second the
        // archive is gone and "zip" does.
        KX::FileSystem fs;
        fs.setEntry("default", "thing", name);
        EXPECT_EQ(contentOf(fs, "thing"), expected);
        std::filesystem::remove(source);
    }
    // All four sources are deleted by now, so the entry is still listed but no reader can serve
    // it.
    KX::FileSystem fs;
    fs.setEntry("default", "thing", name);
    EXPECT_EQ(fs.open("thing", "default"), nullptr);
}

TEST(FileSystem, FoldersAreNotFiles)
{
    DataFolder data;
    // One folder lies under the data root and one in the working directory, so both places where
    // loose files are looked up meet a directory. On Linux, fopen in read mode succeeds on a
    // directory, so a successful open alone would not prove that a file is there.
    std::filesystem::create_directories(gDataRootPath + "dir.png");
    std::filesystem::create_directories(data.cwd() + "dir.png");
    KX::FileSystem fs;
    fs.setEntry("default", "dir", "dir.png");
    EXPECT_EQ(fs.open("dir", "default"), nullptr);
}

TEST(FileSystem, PackagesMapNamesAndFallBackToDefault)
{
    DataFolder data;
    ConfigFixture config("de");
    std::vector<std::string> asked;
    auto fs = countingFileSystem(asked);
    fs->setEntry("default", "strings_xml", "strings.xml");
    fs->setEntry("en", "strings_xml", "en/strings.xml");
    fs->setEntry("de", "strings_xml", "de/strings.xml");
    fs->setEntry("de", "only_de", "de/only.txt");
    // A package really named localization must not be used, because that name is replaced by the
    // current language first. The file name never.xml therefore appears in no case below.
    fs->setEntry("localization", "strings_xml", "never.xml");
    struct Case {
        std::string name, package, fileName;
    };
    const std::vector<Case> cases {
        {"strings_xml", "localization", "de/strings.xml"}, // the current language
        {"strings_xml", "en", "en/strings.xml"},
        {"strings_xml", "nope", "strings.xml"},            // unknown package
        {"only_de", "localization", "de/only.txt"},
        {"config", "de", "config.lua"},                    // known package, name only in default
        {"strings_xml", "Localization", "strings.xml"},    // exact match only
    };
    for (const Case& c : cases) {
        // Without this the requests of earlier cases would stay in the log and break the
        // comparison.
        asked.clear();
        EXPECT_EQ(fs->open(c.name, c.package), nullptr);
        EXPECT_EQ(asked, (std::vector<std::string> {c.fileName, c.fileName})) << c.name << " in " << c.package;
    }
}

TEST(FileSystem, WithoutConfigurationLocalizationFallsBackToDefault)
{
    std::vector<std::string> asked;
    auto fs = countingFileSystem(asked);
    fs->setEntry("default", "strings_xml", "strings.xml");
    // An en entry exists to show that no language is assumed: without a configuration the lookup
    // goes to default.
    fs->setEntry("en", "strings_xml", "en/strings.xml");
    EXPECT_EQ(fs->open("strings_xml", "localization"), nullptr);
    EXPECT_EQ(asked, (std::vector<std::string> {"strings.xml", "strings.xml"}));
}

TEST(FileSystem, UnlistedNamesAskNoReader)
{
    std::vector<std::string> asked;
    auto fs = countingFileSystem(asked);
    fs->setEntry("en", "only_en", "en/only.txt");
    // The fallback leads to default and not away from it, so only_en is not found there. Entries
    // are looked up by name, not by file name: config is listed, config.lua is not.
    for (auto [name, package] : std::vector<std::pair<std::string, std::string>> {
             {"missing", "default"}, {"missing", "localization"}, {"only_en", "default"}, {"config.lua", "default"}})
        EXPECT_EQ(fs->open(name, package), nullptr) << name;
    EXPECT_TRUE(asked.empty());
}

TEST(FileSystem, LaterEntryReplacesEarlier)
{
    DataFolder data;
    // Both files exist, so reading "b" shows that the entry was replaced and not that a.txt failed
    // to open.
    writeFile(gDataRootPath + "a.txt", "a");
    writeFile(gDataRootPath + "b.txt", "b");
    KX::FileSystem fs;
    fs.setEntry("default", "x", "a.txt");
    fs.setEntry("default", "x", "b.txt");
    EXPECT_EQ(contentOf(fs, "x"), "b");
}
