/*
 * Checks how loadFileLists turns Lua files under the data root into the package map of a
 * FileSystem. The file filelist.lua names list files per directory, the current platform selects
 * the directories, and each list read adds its entries to the package it names. The tests write
 * these scripts into a DataFolder, load them and compare the whole map. Malformed scripts end the
 * process, so those cases run in a child process.
 */
#include <cstdlib>
#include <gtest/gtest.h>

#include "script/config_manager.h"
#include "file_fixtures.h"
#include "files/file_system.h"

namespace {

using Packages = std::map<std::string, std::map<std::string, std::string>>;

// The marker keeps a failed open apart from an empty file, which gives an empty string. The
// unique_ptr deletes the file that open hands over.
std::string contentOf(KX::FileSystem& fs, const std::string& name, const std::string& package)
{
    std::unique_ptr<KX::File> file(fs.open(name, package));
    return file ? readAll(*file) : std::string("<none>");
}

void writeMedia(const std::string& name, const std::string& text)
{
    writeFile(gDataRootPath + name, text);
}

} // namespace

TEST(FileLists, EveryDirectoryOfThePlatformInOrder)
{
    DataFolder data;
    ConfigFixture config("de", "\"common\", \"pc\"");
    KX::FileSystem fs;
    // The configuration lists common and pc, so the list under other must leave no trace. The file
    // lists/missing.lua is never written: its absence must neither be fatal nor keep lists/de.lua
    // after it from being read.
    writeMedia("filelist.lua", R"(
directories = {
    common = { { "lists/common.lua" } },
    pc = { { "lists/pc.lua" }, { "lists/missing.lua" }, { "lists/de.lua" } },
    other = { { "lists/other.lua" } },
})");
    writeMedia("lists/common.lua", R"(
name = "default"
filelist = {
    { name = "logo", filename = "logo_common.png" },
    { name = "hello", filename = "hello.txt" },
})");
    // The logo entry repeats a name from common. As pc comes second in the configuration,
    // logo_pc.png has to win. The numeric filename 42 must arrive as the text "42".
    writeMedia("lists/pc.lua", R"(
name = "default"
filelist = {
    { name = "logo", filename = "logo_pc.png" },
    { name = "number", filename = 42 },
})");
    writeMedia("lists/de.lua", R"(
name = "de"
filelist = { { name = "strings_xml", filename = "de/strings.xml" } })");
    writeMedia("lists/other.lua", R"(name = "default" filelist = { { name = "other", filename = "o" } })");
    writeMedia("de/strings.xml", "<root/>");

    fs.loadFileLists();
    // List files become entries of the default package under their own path, even the missing one,
    // next to the two built-in entries.
    const Packages expected {
        {"default",
         {{"config", "config.lua"},
          {"filelist.lua", "filelist.lua"},
          {"lists/common.lua", "lists/common.lua"},
          {"lists/pc.lua", "lists/pc.lua"},
          {"lists/missing.lua", "lists/missing.lua"},
          {"lists/de.lua", "lists/de.lua"},
          {"hello", "hello.txt"},
          {"logo", "logo_pc.png"},
          {"number", "42"}}},
        {"de", {{"strings_xml", "de/strings.xml"}}},
    };
    EXPECT_EQ(fs.packages(), expected);
    // The package localization stands for the current language, de here, so the name leads to
    // de/strings.xml.
    EXPECT_EQ(contentOf(fs, "strings_xml", "localization"), "<root/>");

    // Start-up reads the lists twice; the second run writes the same entries.
    fs.loadFileLists();
    EXPECT_EQ(fs.packages(), expected);
}

TEST(FileLists, NothingWithoutACurrentPlatform)
{
    DataFolder data;
    KX::FileSystem fs;
    // Broken Lua is fatal once it is read, as the death test below shows, so getting past both
    // calls proves that the file was left alone.
    writeMedia("filelist.lua", "this is not lua");
    fs.loadFileLists(); // no configuration
    ConfigFixture config("en");
    config.config().mCurrentPlatformName = "console";
    fs.loadFileLists();
    // The one package is default, which holds the built-in entries.
    EXPECT_EQ(fs.packages().size(), 1u);
}

TEST(FileListsDeathTest, MalformedListsAreFatal)
{
    struct Case {
        const char* what;
        std::string filelist;
        std::string packageList;
        const char* report;
    };
    // A valid first stage, so that loading gets as far as list.lua and fails there.
    const std::string goodFilelist = "directories = { pc = { { \"list.lua\" } } }";
    const std::vector<Case> cases {
        {"filelist.lua missing", "", "", "Failed to load filelist.lua"},
        {"filelist.lua broken", "directories = {", "", "Failed to load filelist.lua"},
        {"no directories", "dirs = {}", "", "file_system"},
        {"no entry for the directory", "directories = { mac = {} }", "", "file_system"},
        {"entry not a table", "directories = { pc = { \"list.lua\" } }", "", "file_system"},
        {"entry without a name", "directories = { pc = { {} } }", "", "file_system"},
        {"list without a name", goodFilelist, "filelist = {}", "file_system"},
        {"list without filelist", goodFilelist, "name = \"default\"", "file_system"},
        {"list entry not a table", goodFilelist, "name = \"d\" filelist = { \"x\" }", "file_system"},
        {"list entry without name", goodFilelist, "name = \"d\" filelist = { { filename = \"f\" } }", "file_system"},
        {"list entry without filename", goodFilelist, "name = \"d\" filelist = { { name = \"n\" } }", "file_system"},
    };
    for (const Case& c : cases) {
        // A new folder per case keeps the scripts of one case from being found by the next.
        DataFolder data;
        ConfigFixture config("en");
        // An empty text means that the file is not written at all, which is how the first case
        // gets its missing filelist.lua.
        if (!c.filelist.empty())
            writeMedia("filelist.lua", c.filelist);
        if (!c.packageList.empty())
            writeMedia("list.lua", c.packageList);
        // The statement runs in a child process, so the environment variable does not reach the
        // other tests. If loading returns normally, exit code 0 fails the expectation of 255.
        EXPECT_EXIT(
            {
                setenv("KX_FATAL_ANSWER", "cancel", 1);
                KX::FileSystem fs;
                fs.loadFileLists();
                std::exit(0);
            },
            testing::ExitedWithCode(255), c.report)
            << c.what;
    }
}
