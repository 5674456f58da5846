#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/file.h"

// A fresh folder under the build tree for one test, removed afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return mPath; } // ends with "/"

private:
    std::string mPath;
};

void writeFile(const std::string& path, const std::string& data);
std::string readFileBytes(const std::string& path);

// Everything the file returns until a read gives 0 (or fails).
std::string readAll(KX::File& file, int chunk = 4096);

// A zip archive written with the zip library; each entry deflated.
bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

// A package archive made by the packer, entries placed in the order given.
void writeKxp(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

// Runs the test inside a fresh folder (for the bare-name fallback) with the data root in its
// "media/" subfolder.
class DataFolder {
public:
    DataFolder();
    ~DataFolder();
    const std::string& cwd() const { return mFolder.path(); }

private:
    TempFolder mFolder;
    std::filesystem::path mOldCwd;
    std::string mOldRoot;
};

namespace KX {
class ConfigManager;
class EngineAllocators;
} // namespace KX

// A configuration read from a "config.lua" written under the data root: platform "pc" with the
// given directories, and the given language. Leaves its scratch allocator in place.
class ConfigFixture {
public:
    explicit ConfigFixture(const std::string& language, const std::string& directories = "\"pc\"");
    ~ConfigFixture();
    KX::ConfigManager& config() { return *mConfig; }

private:
    std::unique_ptr<KX::EngineAllocators> mAllocators;
    std::unique_ptr<KX::ConfigManager> mConfig;
};
