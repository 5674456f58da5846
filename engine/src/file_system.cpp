/*
 * Maps a name within a package to a file name and hands that to a chain of readers until one opens
 * it. Entries come from setEntry; the constructor adds the first two, and open() falls back to the
 * package "default" for names a package lacks.
 */
#include "file_system.h"

#include "kxp_reader.h"
#include "local_file.h"
#include "string_utils.h"
#include "zip_reader.h"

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
    setEntry("default", "config", "config.lua");
    setEntry("default", "filelist.lua", "filelist.lua");
}

FileSystem::~FileSystem()
{
    // An object built later may have taken over the pointer, which must then survive this
    // destructor.
    if (instance == this)
        instance = nullptr;
}

std::string FileSystem::currentLanguage()
{
    // The language is fixed, so requests for "localization" look in the package "en" first.
    return "en";
}

void FileSystem::setEntry(const std::string& package, const std::string& name, const std::string& fileName)
{
    // Setting a name again replaces its file name.
    mPackages[package][name] = fileName;
}

const std::string* FileSystem::findEntry(const std::string& name, const std::string& package) const
{
    auto p = mPackages.find(package);
    if (p == mPackages.end())
        return nullptr;
    auto n = p->second.find(name);
    return n == p->second.end() ? nullptr : &n->second;
}

File* FileSystem::open(const std::string& name, const std::string& package)
{
    std::string used = package == "localization" ? currentLanguage() : package;
    const std::string* fileName = findEntry(name, used);
    if (!fileName) {
        used = "default";
        fileName = findEntry(name, used);
    }
    if (!fileName)
        return nullptr;
    // Order decides: when several readers have the file, the earliest one supplies it.
    for (auto& reader : mReaders) {
        if (File* file = reader->open(*fileName))
            return file;
    }
    (void)formatString("WARNING: Failed to find '%s' in package '%s'", name.c_str(), used.c_str());
    return nullptr;
}

} // namespace KX
