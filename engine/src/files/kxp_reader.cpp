/*
 * Serves files out of one package archive through a single shared stream. Constructing the reader
 * loads the header and the record table; open() then finds a record and returns a window that
 * reads its byte range from the stream. The reader owns that stream, so it must outlive the files
 * it hands out, and those files must not be read from several threads at once. If loading fails,
 * the table stays null and requests get null.
 */
#include "files/kxp_reader.h"

#include <algorithm>
#include <cstring>

#include "core/engine_assert.h"
#include "platform/clock.h"
#include "core/string_utils.h"

namespace KX {

KXPHashTable::KXPHashTable(std::vector<TableEntry> entries, uint32_t archiveSize)
    : mEntries(std::move(entries)), mArchiveSize(archiveSize)
{
}

const TableEntry* KXPHashTable::find(const std::string& name) const
{
    const size_t n = mEntries.size();
    // A stored name holds at most 127 bytes and no NUL of its own.
    if (n == 0 || name.size() >= KXP_NAME_SIZE || name.find('\0') != std::string::npos)
        return nullptr;
    const size_t home = kxpHash(name.data(), name.size()) % n;
    for (size_t i = 0; i < n; ++i) {
        // Probing wraps around the end: with n = 5 and home = 3 the order is 3, 4, 0, 1, 2. There
        // is no stop at an empty record, so a miss visits all n.
        const TableEntry& e = mEntries[(home + i) % n];
        // Comparing the NUL too keeps "a.lua" from matching "a.luac". The length test above holds
        // the comparison within the 128-byte field.
        if (std::memcmp(e.name, name.c_str(), name.size() + 1) != 0)
            continue;
        // The sum is taken in 64 bits because in 32 bits an offset of 0xFFFFFFF0 plus a size of
        // 0x20 would wrap to 0x10 and pass.
        if (uint64_t(e.offset) + e.size > mArchiveSize)
            continue; // lies about its bytes: absent
        return &e;
    }
    return nullptr;
}

KXPFile::KXPFile(LocalFile* archive, uint32_t offset, uint32_t size)
    : mArchive(archive), mOffset(offset), mSize(size)
{
}

int KXPFile::read(void* buffer, int count)
{
    // Every read repositions the shared stream, so files of one archive may be read alternately.
    mArchive->seek(int(mOffset + mPosition));
    // Cannot underflow, as reads stop at mSize and seek() clamps below it. With size 10 and
    // position 8, a request for 5 bytes becomes 2.
    const uint32_t left = mSize - mPosition;
    const int want = count <= 0 ? 0 : int(std::min<uint32_t>(left, uint32_t(count)));
    const int got = mArchive->read(buffer, want);
    if (got < 0) {
        mOpen = false;
        return got;
    }
    mPosition += uint32_t(got);
    return got;
}

int KXPFile::close()
{
    mOpen = false;
    return 0;
}

int KXPFile::open(const char*)
{
    mOpen = true;
    return 1;
}

int KXPFile::seek(int position)
{
    const int last = mSize == 0 ? 0 : int(mSize - 1);
    // Positions are clamped to the last byte and not to the end: for size 10, seek(10) gives 9.
    mPosition = uint32_t(std::clamp(position, 0, last));
    return 0;
}

// The path is fixed here, so gDataRootPath must be set before the reader is built.
KXPReader::KXPReader() : KXPReader(gDataRootPath + "data.kxp")
{
}

KXPReader::KXPReader(const std::string& archivePath) : mArchive(std::make_unique<LocalFile>())
{
    if (!mArchive->open(archivePath.c_str())) {
        (void)formatString("ERROR: Failed to open KXP archive.");
        return;
    }
    unsigned char header[KXP_HEADER_SIZE];
    if (mArchive->read(header, sizeof header) != int(sizeof header)) {
        (void)formatString("ERROR: Failed to open KXP archive.");
        return;
    }
    // Assembles each word from its lowest byte up: 05 01 00 00 gives 5 + 256 = 261.
    for (int i = 0; i < 3; ++i)
        mHeader[i] = uint32_t(header[i * 4]) | uint32_t(header[i * 4 + 1]) << 8 |
                     uint32_t(header[i * 4 + 2]) << 16 | uint32_t(header[i * 4 + 3]) << 24;
    initHashTable(mHeader[2]);
}

void KXPReader::initHashTable(uint32_t count)
{
    const int64_t start = platform::performanceCounter();
    mArchive->seek(int(KXP_HEADER_SIZE));
    if (count == 0)
        KX_FATAL("KXP must contain at least one file");

    // The directory must fit the file; this also bounds the allocation by the file's size.
    const uint64_t bytes = uint64_t(count) * sizeof(TableEntry);
    const uint64_t archiveSize = uint64_t(std::max(mArchive->size(), 0));
    // Two records take 272 bytes, so the archive must hold at least 284. Passing this test also
    // means bytes fits an int, since size() returns one.
    if (KXP_HEADER_SIZE + bytes > archiveSize) {
        (void)formatString("ERROR: Failed to open KXP archive.");
        return;
    }
    std::vector<TableEntry> entries(count);
    if (mArchive->read(entries.data(), int(bytes)) != int(bytes)) {
        (void)formatString("ERROR: Failed to open KXP archive.");
        return;
    }
    // Set only after the whole table was read, because open() takes a non-null table as proof that
    // the archive is usable.
    mHashTable = std::make_unique<KXPHashTable>(std::move(entries), uint32_t(archiveSize));

    const double seconds = double(platform::performanceCounter() - start) / platform::PERFORMANCE_FREQUENCY;
    (void)formatString("KXP Archive total files: %i", int(count));
    (void)formatString("KXP Hash table size: %i", int(bytes));
    (void)formatString("sizeof(TableEntry) = %i", int(sizeof(TableEntry)));
    (void)formatString("hash table loaded in %.2f", seconds);
    (void)formatString("initHashTable done");
}

File* KXPReader::open(const std::string& fileName)
{
    if (!mHashTable)
        return nullptr;
    const TableEntry* entry = mHashTable->find(fileName);
    if (!entry)
        return nullptr;
    auto file = std::make_unique<KXPFile>(mArchive.get(), entry->offset, entry->size);
    file->open(fileName.c_str());
    return file.release();
}

} // namespace KX
