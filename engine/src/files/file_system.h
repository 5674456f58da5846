#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/file.h"

// The data root, "./media/" once the program has started.
extern std::string gDataRootPath;

namespace KX {

// Opens a named file; asked in order by the file system.
class FileReader {
public:
    virtual ~FileReader() = default;
    virtual File* open(const std::string& fileName) = 0; // owned by the caller, or null
};

// Resolves (name, package) to a file name through the package lists and asks its readers.
class FileSystem {
public:
    static inline FileSystem* instance = nullptr;

    // Readers in the order they are asked: the package archive twice, the zip archive, loose files.
    FileSystem();
    // With readers of the caller's choice, asked in the given order.
    explicit FileSystem(std::vector<std::unique_ptr<FileReader>> readers);
    ~FileSystem();

    // Owned by the caller; null when the name is not listed or no reader has the file.
    File* open(const std::string& name, const std::string& package = "default");
    std::unique_ptr<File> openUnique(const std::string& name, const std::string& package = "default")
    {
        return std::unique_ptr<File>(open(name, package));
    }

    // The package lists of every data directory of the current platform.
    void loadFileLists();
    // The package lists that "filelist.lua" names for the directory; malformed lists are fatal.
    void loadFileList(const std::string& directory);
    // One package list; a script that cannot be loaded is skipped.
    void loadPackageList(const std::string& scriptName);

    void setEntry(const std::string& package, const std::string& name, const std::string& fileName);
    const std::map<std::string, std::map<std::string, std::string>>& packages() const { return mPackages; }
    const std::vector<std::unique_ptr<FileReader>>& readers() const { return mReaders; }

private:
    static std::string currentLanguage();
    const std::string* findEntry(const std::string& name, const std::string& package) const;

    std::vector<std::unique_ptr<FileReader>> mReaders;
    std::map<std::string, std::map<std::string, std::string>> mPackages;
};

} // namespace KX
