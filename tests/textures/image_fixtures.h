#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Picture files built in code for the decoder tests, the corpus replay and the fuzz seeds.
namespace fixtures {

using Bytes = std::vector<uint8_t>;

struct PngSpec {
    int width = 0;
    int height = 0;
    int colorType = 0; // libpng's PNG_COLOR_TYPE_*
    int bitDepth = 8;
    Bytes samples;     // packed rows as the PNG stores them (no filter byte)
    Bytes palette;     // three bytes an entry
    Bytes trns;        // palette alphas, or the transparent grey/RGB sample (16-bit big-endian)
    bool interlaced = false;
};

Bytes writePng(const PngSpec& desc);

// A "KXT." file; payloadSize defaults to the payload's length.
Bytes makeKxt(uint32_t type, uint32_t width, uint32_t height, const Bytes& payload, int64_t payloadSize = -1);

// A "DDS " file with the 124-byte header and the given data after it.
Bytes makeDds(uint32_t width, uint32_t height, uint32_t pixelFlags, const char* fourCC, const Bytes& data);

// A named set of well-formed files of every kind the decoders take.
struct Fixture {
    std::string name;
    Bytes bytes;
};
std::vector<Fixture> allFixtures();

// Damaged copies: every truncation of short files (a sample of cuts for longer ones) and
// single-byte changes through the header and the first bytes of the data.
std::vector<Bytes> damagedVariants(const Bytes& bytes);

} // namespace fixtures
