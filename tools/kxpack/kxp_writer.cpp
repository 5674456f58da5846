/*
 * Builds a package archive: a three-word header, a hash-placed directory of fixed-size records,
 * then the file contents back to back. Packing from disk first gathers names, from a folder or a
 * list, then measures the files, lays out the directory from names and sizes alone, and copies the
 * contents behind it. The in-memory route shares that layout step. The directory holds absolute
 * offsets, so the contents must follow in exactly the order and sizes it was computed from.
 */
#include "kxp_writer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "files/kxp_format.h"

namespace fs = std::filesystem;

namespace kxpack {

namespace {

// Header words 0 and 1 are not read by the game: a tag and a format version.
constexpr uint32_t HEADER_TAG = 0x0050584B; // "KXP"
constexpr uint32_t HEADER_VERSION = 1;

// The reader measures the archive as an int.
constexpr uint64_t MAX_ARCHIVE_SIZE = uint64_t(INT_MAX);

void putWord(std::string& out, uint32_t value)
{
    // Low byte first whatever the host's byte order: 0x0050584B comes out as 4B 58 50 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

// Guards what the later steps rely on: a name leaves at least one zero byte free in its record,
// holds no zero byte of its own, and occurs once. The first bad name ends the check.
bool checkNames(const std::vector<std::string>& names, std::string& error)
{
    if (names.empty()) {
        error = "nothing to pack: an archive holds at least one file";
        return false;
    }
    std::set<std::string> seen;
    for (const std::string& name : names) {
        if (name.empty() || name.find('\0') != std::string::npos) {
            error = "invalid file name '" + name + "'";
            return false;
        }
        if (name.size() >= KX::KXP_NAME_SIZE) {
            error = "file name longer than 127 bytes: " + name;
            return false;
        }
        if (!seen.insert(name).second) {
            error = "file listed twice: " + name;
            return false;
        }
    }
    return true;
}

// Header and directory for files of the given sizes, stored in the given order after the
// directory.
bool buildDirectory(const std::vector<std::string>& names, const std::vector<uint64_t>& sizes, std::string& out,
                    std::string& error)
{
    if (!checkNames(names, error))
        return false;
    const uint64_t count = names.size();
    // The first file starts right after the last record. Records are written below as a name field
    // and two words, so sizeof(TableEntry) has to equal that length, and KXP_HEADER_SIZE the three
    // header words, or the offsets would be wrong.
    uint64_t offset = KX::KXP_HEADER_SIZE + count * sizeof(KX::TableEntry);
    std::vector<KX::TableEntry> table(count);
    std::memset(table.data(), 0, table.size() * sizeof(KX::TableEntry));
    const std::vector<uint32_t> slots = placeRecords(names);
    for (size_t i = 0; i < names.size(); ++i) {
        // Checked before the casts below, so offset and size both fit 32 bits.
        if (offset + sizes[i] > MAX_ARCHIVE_SIZE) {
            error = "archive would exceed 2 GiB";
            return false;
        }
        KX::TableEntry& e = table[slots[i]];
        // Copied without a terminator; the zeroed table supplies it.
        std::memcpy(e.name, names[i].data(), names[i].size());
        e.offset = uint32_t(offset);
        e.size = uint32_t(sizes[i]);
        offset += sizes[i];
    }
    out.clear();
    putWord(out, HEADER_TAG);
    putWord(out, HEADER_VERSION);
    putWord(out, uint32_t(count));
    for (const KX::TableEntry& e : table) {
        out.append(e.name, KX::KXP_NAME_SIZE);
        putWord(out, e.offset);
        putWord(out, e.size);
    }
    return true;
}

} // namespace

std::vector<uint32_t> placeRecords(const std::vector<std::string>& names)
{
    const size_t n = names.size();
    std::vector<uint32_t> slots(n);
    std::vector<bool> used(n, false);
    for (size_t i = 0; i < n; ++i) {
        // There are as many slots as names, so the search for a free one always ends. Home slots
        // 2, 2, 0 for three names give slots 2, 0, 1: the second wraps round to 0 and pushes the
        // third on to 1.
        size_t slot = KX::kxpHash(names[i].data(), names[i].size()) % n;
        while (used[slot])
            slot = (slot + 1) % n;
        used[slot] = true;
        slots[i] = uint32_t(slot);
    }
    return slots;
}

bool buildArchive(const std::vector<ArchiveEntry>& entries, std::string& archive, std::string& error)
{
    std::vector<std::string> names;
    std::vector<uint64_t> sizes;
    for (const ArchiveEntry& e : entries) {
        names.push_back(e.name);
        sizes.push_back(e.data.size());
    }
    // Replaces the contents of archive only on success; after a failure it still holds what it
    // held.
    if (!buildDirectory(names, sizes, archive, error))
        return false;
    for (const ArchiveEntry& e : entries)
        archive += e.data;
    return true;
}

bool listFiles(const std::string& root, const std::vector<std::string>& skip, std::vector<std::string>& names,
               std::string& error)
{
    std::error_code ec;
    // Canonical paths make different spellings of one file compare equal; the weak form also
    // accepts an output that does not exist yet.
    std::set<fs::path> skipped;
    for (const std::string& s : skip)
        skipped.insert(fs::weakly_canonical(s, ec));
    names.clear();
    fs::recursive_directory_iterator it(root, fs::directory_options::follow_directory_symlink, ec);
    if (ec) {
        error = "cannot read folder " + root + ": " + ec.message();
        return false;
    }
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        if (!it->is_regular_file(ec))
            continue;
        if (skipped.count(fs::weakly_canonical(it->path(), ec)))
            continue;
        names.push_back(it->path().lexically_relative(root).generic_string());
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops and the error
    // is reported here.
    if (ec) {
        error = "cannot read folder " + root + ": " + ec.message();
        return false;
    }
    std::sort(names.begin(), names.end());
    return true;
}

bool readListFile(const std::string& path, std::vector<std::string>& names, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open list " + path;
        return false;
    }
    names.clear();
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode keeps the '\r' of a CRLF line, which would otherwise become part of the
        // name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            names.push_back(line);
    }
    return true;
}

bool packFiles(const std::string& root, std::vector<std::string> names, const std::string& output,
               std::string& error)
{
    std::sort(names.begin(), names.end());
    std::vector<uint64_t> sizes;
    // The sizes are needed first, because the directory stands before the contents and holds their
    // offsets.
    for (const std::string& name : names) {
        std::error_code ec;
        const fs::path path = fs::path(root) / name;
        if (!fs::is_regular_file(path, ec)) {
            error = "not a file: " + path.string();
            return false;
        }
        sizes.push_back(fs::file_size(path, ec));
        if (ec) {
            error = "cannot measure " + path.string() + ": " + ec.message();
            return false;
        }
    }
    std::string directory;
    if (!buildDirectory(names, sizes, directory, error))
        return false;

    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + temporary;
            return false;
        }
        out.write(directory.data(), std::streamsize(directory.size()));
        std::vector<char> buffer(1 << 16);
        for (size_t i = 0; i < names.size(); ++i) {
            std::ifstream in(fs::path(root) / names[i], std::ios::binary);
            uint64_t copied = 0;
            // Reads no more than the measured size, so a file that has grown cannot shift the ones
            // after it; one that has shrunk ends short and fails the check below. A file of 100000
            // bytes takes reads of 65536 and 34464.
            while (in && copied < sizes[i]) {
                in.read(buffer.data(), std::streamsize(std::min<uint64_t>(buffer.size(), sizes[i] - copied)));
                out.write(buffer.data(), in.gcount());
                copied += uint64_t(in.gcount());
            }
            if (copied != sizes[i]) {
                error = "file changed while packing: " + names[i];
                out.close();
                std::remove(temporary.c_str());
                return false;
            }
        }
        // A failed write leaves the stream in a failed state, so one test after the flush covers
        // the directory and the contents.
        out.flush();
        if (!out) {
            error = "cannot write " + temporary;
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code ec;
    // Until here an existing output is untouched. The stream's block has ended, so the temporary
    // file is closed before it is renamed.
    fs::rename(temporary, output, ec);
    if (ec) {
        error = "cannot replace " + output + ": " + ec.message();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace kxpack
