// libFuzzer target: any bytes as the zip archive, through lookup by name and reads of each
// entry, two entries open at once.
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <minizip/unzip.h>
#include <string>
#include <vector>

#include "files/fuzz/fuzz_file.h"
#include "files/zip_reader.h"

namespace {

const uint8_t* gInput = nullptr;
size_t gInputSize = 0;

// The entry names the archive lists, as the library reads them, plus one it cannot hold.
std::vector<std::string> entryNames(const std::string& path)
{
    std::vector<std::string> names = {"/missing.txt"};
    unzFile archive = unzOpen64(path.c_str());
    if (!archive)
        return names;
    char name[300];
    unz_file_info64 info{};
    for (int err = unzGoToFirstFile(archive); err == UNZ_OK && names.size() < 16; err = unzGoToNextFile(archive)) {
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        names.emplace_back(name);
    }
    unzClose(archive);
    return names;
}

} // namespace

// minizip seeks before nearly every small read, and a file stream drops its buffer on each
// seek: the input file is served from memory instead, or the target runs at a few hundred
// inputs a second.
extern "C" FILE* fopen64(const char* path, const char* mode)
{
    if (gInput && gInputSize > 0 && mode[0] == 'r' && path == fuzzInputPath(".zip"))
        return fmemopen(const_cast<uint8_t*>(gInput), gInputSize, "rb");
    using Open = FILE* (*)(const char*, const char*);
    static const Open realOpen = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fopen64"));
    return realOpen(path, mode);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzzInputPath(".zip");
    if (!writeFuzzInput(path, data, size))
        return 0;
    gInput = data;
    gInputSize = size;
    KX::ZipReader reader(path);
    std::vector<uint8_t> buffer(4096);
    std::unique_ptr<KX::File> previous;
    for (const std::string& name : entryNames(path)) {
        std::unique_ptr<KX::File> file(reader.open(name));
        if (!file)
            continue;
        // A bomb is read only so far.
        long total = 0;
        for (int got = 0; (got = file->read(buffer.data(), int(buffer.size()))) > 0 && total < (64 << 10);) {
            total += got;
            if (previous)
                previous->read(buffer.data(), 3);
        }
        previous = std::move(file);
    }
    return 0;
}
