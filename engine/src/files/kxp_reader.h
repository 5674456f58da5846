#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/kxp_format.h"
#include "files/local_file.h"

namespace KX {

// The archive's directory, used in place as a hash table with linear probing.
class KXPHashTable {
public:
    explicit KXPHashTable(std::vector<TableEntry> entries, uint32_t archiveSize);

    // The record named exactly so, or null. Records whose name has no NUL within its field or
    // whose bytes lie past the archive's end never match.
    const TableEntry* find(const std::string& name) const;
    uint32_t count() const { return uint32_t(mEntries.size()); }

private:
    std::vector<TableEntry> mEntries;
    uint32_t mArchiveSize;
};

// One file inside the archive: a window onto the reader's stream.
class KXPFile : public SeekableFile {
public:
    KXPFile(LocalFile* archive, uint32_t offset, uint32_t size);

    int read(void* buffer, int count) override;
    int close() override;
    int size() override { return int(mSize); }
    int tell() override { return int(mPosition); }
    int open(const char* fileName) override;
    int seek(int position) override;

private:
    LocalFile* mArchive; // shared with every file of the reader
    uint32_t mOffset;
    uint32_t mSize;
    uint32_t mPosition = 0;
    bool mOpen = false;
};

// Files of the package archive "data.kxp" under the data root. An archive that is missing or
// whose directory does not fit the file answers nothing.
class KXPReader : public FileReader {
public:
    KXPReader();
    explicit KXPReader(const std::string& archivePath);

    File* open(const std::string& fileName) override;

    const KXPHashTable* hashTable() const { return mHashTable.get(); }
    uint32_t headerWord(int i) const { return mHeader[i]; }

private:
    void initHashTable(uint32_t count);

    std::unique_ptr<KXPHashTable> mHashTable;
    uint32_t mHeader[3] = {};
    std::unique_ptr<LocalFile> mArchive;
};

} // namespace KX
