/*
 * Keeps a table from package and name to file name, fills it from Lua list scripts and opens files
 * through an ordered chain of readers. loadFileLists goes through the platform's directories,
 * loadFileList registers the scripts listed for one directory, and loadPackageList adds the
 * entries of one script. The configuration must exist before loadFileLists is called, or it loads
 * nothing. Lookups see whatever has been entered so far, so lists have to be loaded before the
 * files they name are requested.
 */
#include "files/file_system.h"

#include "script/config_manager.h"
#include "core/engine_assert.h"
#include "files/kxp_reader.h"
#include "files/local_file.h"
#include "script/lua_script.h"
#include "core/string_utils.h"
#include "files/zip_reader.h"

std::string gDataRootPath;

namespace KX {

namespace {

std::vector<std::unique_ptr<FileReader>> defaultReaders()
{
    // The second archive reader answers as the first, with its own stream and table.
    std::vector<std::unique_ptr<FileReader>> readers;
    readers.push_back(std::make_unique<KXPReader>());
    readers.push_back(std::make_unique<KXPReader>());
    readers.push_back(std::make_unique<ZipReader>());
    readers.push_back(std::make_unique<LocalReader>());
    return readers;
}

} // namespace

FileSystem::FileSystem() : FileSystem(defaultReaders())
{
}

FileSystem::FileSystem(std::vector<std::unique_ptr<FileReader>> readers) : mReaders(std::move(readers))
{
    instance = this;
    // These two names resolve before a list has been read; loadFileList itself asks for
    // "filelist.lua" in "default".
    setEntry("default", "config", "config.lua");
    setEntry("default", "filelist.lua", "filelist.lua");
}

FileSystem::~FileSystem()
{
    // Leaves the pointer alone when a later object has replaced this one.
    if (instance == this)
        instance = nullptr;
}

std::string FileSystem::currentLanguage()
{
    // Before the configuration exists no language is known: "localization" then finds nothing
    // of its own and falls back to "default".
    return ConfigManager::instance ? ConfigManager::instance->mCurrentLanguage : std::string();
}

void FileSystem::loadFileLists()
{
    const std::vector<std::string>* directories =
        ConfigManager::instance ? ConfigManager::instance->currentPlatformDirectories() : nullptr;
    if (!directories)
        return;
    // Looping over a copy keeps the iteration valid even if the configuration's list changes while
    // scripts are loaded.
    for (const std::string& directory : std::vector<std::string>(*directories))
        loadFileList(directory);
}

void FileSystem::loadFileList(const std::string& directory)
{
    LuaScript script;
    KX_CHECK(script.load("filelist.lua", "default"), "Failed to load filelist.lua");
    KX_CHECK(script.openTable("directories"), "");
    KX_CHECK(script.openTable(directory), "");
    for (LuaTableIterator it(script); it.valid(); it.next()) {
        KX_CHECK(script.openCurrentTable(), "");
        std::string scriptName;
        KX_CHECK(script.getStringAt(1, &scriptName), "");
        // The record is closed before the iterator advances, so that the script is back at the
        // table being walked.
        script.closeTable();
        // The script is entered under its own name, and before the next call, which loads it by
        // that name from "default".
        setEntry("default", scriptName, scriptName);
        loadPackageList(scriptName);
    }
    // Closes the directory's table, then "directories".
    script.closeTable();
    script.closeTable();
}

void FileSystem::loadPackageList(const std::string& scriptName)
{
    LuaScript script;
    // Only a failed load is tolerated; once loaded, a script without "name" or "filelist" is
    // fatal.
    if (!script.load(scriptName, "default"))
        return;
    std::string package;
    KX_CHECK(script.getString("name", &package), "");
    KX_CHECK(script.openTable("filelist"), "");
    for (LuaTableIterator it(script); it.valid(); it.next()) {
        KX_CHECK(script.openCurrentTable(), "");
        std::string name, fileName;
        KX_CHECK(script.getString("name", &name), "");
        KX_CHECK(script.getString("filename", &fileName), "");
        script.closeTable();
        // Lists that share a package name merge. For a repeated name the last one loaded wins, so
        // the order of directories and scripts matters.
        setEntry(package, name, fileName);
    }
    script.closeTable();
}

void FileSystem::setEntry(const std::string& package, const std::string& name, const std::string& fileName)
{
    mPackages[package][name] = fileName;
}

const std::string* FileSystem::findEntry(const std::string& name, const std::string& package) const
{
    auto p = mPackages.find(package);
    if (p == mPackages.end())
        return nullptr;
    auto n = p->second.find(name);
    // Points into the map. Adding other entries does not move it, but setting the same name again
    // changes the string behind it.
    return n == p->second.end() ? nullptr : &n->second;
}

File* FileSystem::open(const std::string& name, const std::string& package)
{
    // With the language "de", a request for "localization" looks in the package "de" and then in
    // "default".
    std::string used = package == "localization" ? currentLanguage() : package;
    const std::string* fileName = findEntry(name, used);
    if (!fileName) {
        used = "default";
        fileName = findEntry(name, used);
    }
    if (!fileName)
        return nullptr;
    // The file name is settled by now: if no reader has it, the entry of the same name in
    // "default" is not tried.
    for (auto& reader : mReaders) {
        if (File* file = reader->open(*fileName))
            return file;
    }
    (void)formatString("WARNING: Failed to find '%s' in package '%s'", name.c_str(), used.c_str());
    return nullptr;
}

} // namespace KX
