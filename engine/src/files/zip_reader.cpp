/*
 * Reads entries of a zip archive through minizip. A minizip handle has one current entry, so each
 * file opens the archive again for itself; files can then be read alternately and do not depend on
 * the reader's lifetime. The reader's own handle only establishes that the archive can be opened,
 * after which its path is kept for later requests.
 */
#include "files/zip_reader.h"

#include <climits>
#include <memory>
#include <minizip/unzip.h>

namespace KX {

namespace {

// The zip library's own comparison follows the C locale; entry names are plain ASCII.
bool equalsIgnoringAsciiCase(const char* a, const char* b, size_t length)
{
    // Folds only A to Z, so "Data.LUA" equals "data.lua" while bytes above 0x7F must match
    // exactly.
    for (size_t i = 0; i < length; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Leaves room for the NUL in a 256-byte buffer. ZippedFile::open refuses longer names before
// searching.
constexpr size_t MAX_ENTRY_NAME = 255;

// Makes the entry named so (ignoring ASCII case) the archive's current entry.
bool locateEntry(unzFile archive, const std::string& name, unz_file_info64& info)
{
    char entryName[MAX_ENTRY_NAME + 1];
    for (int err = unzGoToFirstFile(archive); err == UNZ_OK; err = unzGoToNextFile(archive)) {
        if (unzGetCurrentFileInfo64(archive, &info, entryName, sizeof entryName, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        // Comparing lengths first rules out entries whose names were cut to fit the buffer, and
        // keeps the comparison inside both strings.
        if (info.size_filename == name.size() && equalsIgnoringAsciiCase(entryName, name.data(), name.size()))
            return true;
    }
    return false;
}

} // namespace

ZippedFile::ZippedFile(std::string archivePath) : mArchivePath(std::move(archivePath))
{
}

ZippedFile::~ZippedFile()
{
    close();
    if (mArchive)
        unzClose(static_cast<unzFile>(mArchive));
}

int ZippedFile::open(const char* fileName)
{
    // Ends the previous entry, so one object can open several in turn while keeping its archive
    // handle.
    close();
    mName = fileName ? fileName : "";
    // One leading slash is dropped: "/ui/a.lua" is looked up as "ui/a.lua".
    if (!mName.empty() && mName[0] == '/')
        mName.erase(0, 1);
    if (mName.size() > MAX_ENTRY_NAME)
        return 0;
    if (!mArchive)
        mArchive = unzOpen64(mArchivePath.c_str());
    if (!mArchive)
        return 0;
    unzFile archive = static_cast<unzFile>(mArchive);
    unz_file_info64 info {};
    // Sizes are reported as int, so a larger entry is refused instead of being given a wrong size.
    if (!locateEntry(archive, mName, info) || info.uncompressed_size > uint64_t(INT_MAX))
        return 0;
    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return 0;
    mSize = int(info.uncompressed_size);
    mRead = 0;
    mOpen = true;
    return 1;
}

int ZippedFile::read(void* buffer, int count)
{
    if (!mOpen || count <= 0)
        return 0;
    const int got = unzReadCurrentFile(static_cast<unzFile>(mArchive), buffer, unsigned(count));
    if (got < 0) {
        // After a read error the entry is closed, and further reads return 0 until open() succeeds
        // again.
        close();
        return got;
    }
    mRead += got;
    return got;
}

int ZippedFile::close()
{
    if (mOpen) {
        unzCloseCurrentFile(static_cast<unzFile>(mArchive));
        // Resetting the flag makes repeated calls harmless; open(), read() and the destructor all
        // rely on that.
        mOpen = false;
    }
    return 0;
}

ZipReader::ZipReader() = default;

ZipReader::ZipReader(std::string archivePath) : mArchivePath(std::move(archivePath)), mFixedPath(true)
{
}

ZipReader::~ZipReader()
{
    if (mArchive)
        unzClose(static_cast<unzFile>(mArchive));
}

File* ZipReader::open(const std::string& fileName)
{
    // A missing archive is looked for again at the next request.
    if (!mArchiveOpen) {
        // The path is rebuilt at each attempt until the archive opens, so a data root set after
        // construction still counts.
        if (!mFixedPath)
            mArchivePath = gDataRootPath + "data.zip";
        mArchive = unzOpen64(mArchivePath.c_str());
        mArchiveOpen = mArchive != nullptr;
        if (!mArchiveOpen)
            return nullptr;
    }
    auto file = std::make_unique<ZippedFile>(mArchivePath);
    if (!file->open(fileName.c_str()))
        return nullptr;
    return file.release();
}

} // namespace KX

