#pragma once

#include <string>

#include "files/file_system.h"

namespace KX {

// One entry of the zip archive. Each file reads through its own handle on the archive, so
// several zipped files may be open and read alternately.
class ZippedFile : public File {
public:
    explicit ZippedFile(std::string archivePath);
    ~ZippedFile() override;

    int read(void* buffer, int count) override;
    int close() override;
    int size() override { return mSize; }
    int tell() override { return mRead; }
    // One leading "/" is dropped; letters match in either case; names over 255 bytes never do.
    int open(const char* fileName) override;

private:
    std::string mArchivePath;
    void* mArchive = nullptr; // unzFile
    std::string mName;
    int mSize = 0;
    int mRead = 0;
    bool mOpen = false;
};

// Files of the zip archive "data.zip" under the data root.
class ZipReader : public FileReader {
public:
    ZipReader(); // "data.zip" under the data root as it is at the first request
    explicit ZipReader(std::string archivePath);
    ~ZipReader() override;

    File* open(const std::string& fileName) override;

private:
    std::string mArchivePath;
    bool mFixedPath = false;
    void* mArchive = nullptr; // unzFile
    bool mArchiveOpen = false;
};

} // namespace KX
