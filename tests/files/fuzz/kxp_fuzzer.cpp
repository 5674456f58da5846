// libFuzzer target: any bytes as the package archive, through open, lookup, reads and seeks.
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "files/fuzz/fuzz_file.h"
#include "files/kxp_format.h"
#include "files/kxp_reader.h"
#include "support/fuzz_fatal_report.h"

namespace {

// Every name the directory spells, plus a few the archive should not hold.
std::set<std::string> namesToTry(const uint8_t* data, size_t size)
{
    // Starts with an empty name, an ordinary one and one of 200 characters, which is longer than
    // the name field of a record.
    std::set<std::string> names = {"", "config.lua", std::string(200, 'x')};
    // Steps through the input as if records followed the header without a gap, whatever count the
    // header claims. Only whole records are visited, and the cap of 64 names bounds the work per
    // input.
    for (size_t at = KX::KXP_HEADER_SIZE; at + sizeof(KX::TableEntry) <= size && names.size() < 64;
         at += sizeof(KX::TableEntry)) {
        const char* name = reinterpret_cast<const char*>(data + at);
        // A name may fill its field without a NUL, so strnlen stops at the field's end.
        names.insert(std::string(name, strnlen(name, KX::KXP_NAME_SIZE)));
    }
    return names;
}

void readAround(KX::File& file)
{
    auto& seekable = static_cast<KX::SeekableFile&>(file);
    std::vector<uint8_t> buffer(4096);
    long total = 0;
    // Stops after about 1 MiB, so a record claiming a huge size cannot stall the fuzzer.
    for (int got = 0; (got = file.read(buffer.data(), int(buffer.size()))) > 0 && total < (1 << 20);)
        total += got;
    const int size = file.size();
    // Covers positions before the start, at both ends and past the end. For an empty file size - 1
    // is itself negative.
    for (int position : {-5, 0, size / 2, size - 1, size, size + 100}) {
        seekable.seek(position);
        if (file.read(buffer.data(), 17) < 0)
            break;
    }
    file.close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzzInputPath(".kxp");
    if (!writeFuzzInput(path, data, size))
        return 0;
    // A fatal report arrives here as an exception, so a rejected archive ends this input and not
    // the whole fuzzing run.
    try {
        KX::KXPReader reader(path);
        // Two files open at once share the archive's stream.
        std::unique_ptr<KX::File> previous;
        for (const std::string& name : namesToTry(data, size)) {
            std::unique_ptr<KX::File> file(reader.open(name));
            if (!file)
                continue;
            if (previous) {
                uint8_t byte = 0;
                previous->read(&byte, 1);
            }
            readAround(*file);
            previous = std::move(file);
        }
    } catch (const FatalReport&) {
    }
    return 0;
}
