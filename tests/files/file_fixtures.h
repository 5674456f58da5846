#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "file.h"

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
