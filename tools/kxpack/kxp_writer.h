#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writing the package archive read by KX::KXPReader.
namespace kxpack {

struct ArchiveEntry {
    std::string name; // the name the game asks for, "/" separated
    std::string data;
};

// Slot of each name, in the order given: the first free slot from the name's home slot up,
// wrapping to slot 0.
std::vector<uint32_t> placeRecords(const std::vector<std::string>& names);

// The whole archive in memory; records are placed in the order given. False with a message
// when a name is empty, too long or repeated, when there is nothing to pack, or when the
// archive would exceed 2 GiB.
bool buildArchive(const std::vector<ArchiveEntry>& entries, std::string& archive, std::string& error);

// Every regular file under root, as sorted relative names with "/" separators; the files named
// in skip (paths) are left out.
bool listFiles(const std::string& root, const std::vector<std::string>& skip, std::vector<std::string>& names,
               std::string& error);

// One relative name a line; blank lines are ignored.
bool readListFile(const std::string& path, std::vector<std::string>& names, std::string& error);

// Packs root/name for each name (sorted, so the output depends only on the set of files) into
// output, written through a temporary file and renamed into place.
bool packFiles(const std::string& root, std::vector<std::string> names, const std::string& output,
               std::string& error);

} // namespace kxpack
