// Writes the starting corpora of the archive fuzzers: write_archive_seeds KXP_DIR ZIP_DIR
#include <cstdio>
#include <fstream>
#include <minizip/zip.h>
#include <string>
#include <utility>
#include <vector>

#include "kxpack/kxp_writer.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Packs the entries in memory first, so a failed build leaves no file behind. The result also
// turns false when the file cannot be opened or written.
bool writeKxp(const std::string& path, const Entries& entries)
{
    std::vector<kxpack::ArchiveEntry> list;
    for (const auto& [name, data] : entries)
        list.push_back({name, data});
    std::string archive, error;
    if (!kxpack::buildArchive(list, archive, error))
        return false;
    std::ofstream out(path, std::ios::binary);
    out.write(archive.data(), std::streamsize(archive.size()));
    return bool(out);
}

// method 0 stores, Z_DEFLATED deflates.
bool writeZip(const std::string& path, const Entries& entries, int method)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        // Once a call fails, the rest are skipped through ok. The level is passed as 0 for stored
        // entries, as nothing is compressed.
        ok = ok && zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                         method ? Z_DEFAULT_COMPRESSION : 0, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, data.data(), unsigned(data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands first in the condition so that it runs, and releases the handle, even when
    // ok is already false.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace

// Exits with 2 on wrong usage, 1 when a seed could not be written and 0 otherwise. Both folders
// must exist beforehand, since nothing here creates them.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s KXP_DIR ZIP_DIR\n", argv[0]);
        return 2;
    }
    const std::string kxp = argv[1];
    const std::string zip = argv[2];
    const std::string script = "config = { currentPlatform = \"pc\" }\n";
    // The last entry has no data, so both formats get a seed with a zero-length file.
    const Entries three = {{"config.lua", script}, {"images/a.png", std::string(40, 'a')}, {"empty", ""}};
    bool ok = writeKxp(kxp + "/one.kxp", {{"filelist.lua", "x = 1"}}) && writeKxp(kxp + "/three.kxp", three);
    // The stored archive adds shapes the other lacks: a name with capitals and a folder entry
    // ending in a slash. The chain stops at the first seed that fails.
    ok = ok && writeZip(zip + "/deflated.zip", three, Z_DEFLATED) &&
         writeZip(zip + "/stored.zip", {{"Sounds/Click.ogg", std::string(100, 'c')}, {"dir/", ""}}, 0);
    return ok ? 0 : 1;
}
