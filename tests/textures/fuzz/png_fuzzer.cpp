/*
 * Repairs the chunk checksums of each input, then decodes it as a PNG and reads the last decoded
 * byte.
 */
#include <cstddef>
#include <cstdint>
#include <vector>
#include <zlib.h>

#include "textures/memory_file.h"
#include "textures/png_image.h"

// Mutated chunks would almost all die on their CRC; write correct CRCs so the fuzzer reaches
// the chunk parsers and the decompression.
static void fixChunkCrcs(std::vector<uint8_t>& bytes)
{
    // Chunks start after the 8-byte signature.
    size_t at = 8;
    // A chunk takes 12 bytes besides its data: length, type and CRC.
    while (at + 12 <= bytes.size()) {
        const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        // Subtracting from the size avoids the overflow that adding 12 to a huge length could
        // cause.
        if (length > bytes.size() - at - 12)
            break;
        // The CRC covers the type and the data, but not the length field.
        const uint32_t crc = uint32_t(crc32(0, bytes.data() + at + 4, uInt(length + 4)));
        uint8_t* out = bytes.data() + at + 8 + length;
        out[0] = uint8_t(crc >> 24);
        out[1] = uint8_t(crc >> 16);
        out[2] = uint8_t(crc >> 8);
        out[3] = uint8_t(crc);
        at += 12 + length;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    fixChunkCrcs(bytes);
    MemoryFile file(std::move(bytes));
    KX::PngImage image;
    if (image.read(file) == KX::ImageReadResult::OK) {
        volatile uint8_t last = image.data()[image.dataSize() - 1];
        (void)last;
    }
    return 0;
}
