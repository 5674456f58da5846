#pragma once

#include <fstream>
#include <string>

#include "files/file_system.h"

namespace KX {

// A loose file on disk; folders and other non-regular files do not open.
class LocalFile : public SeekableFile {
public:
    int read(void* buffer, int count) override;
    int close() override;
    int size() override { return mSize; }
    int tell() override;
    int open(const char* fileName) override;
    int seek(int position) override;

private:
    std::ifstream mStream;
    int mSize = 0;
};

// Loose files under the data root, then the bare name.
class LocalReader : public FileReader {
public:
    File* open(const std::string& fileName) override;
};

} // namespace KX
