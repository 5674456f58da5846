/*
 * Builds picture files as byte vectors, so the tests need no binary files beside the source. PNGs
 * are encoded by libpng into memory, while KXT and DDS headers are written field by field in
 * little-endian order. Those two builders don't compare the header with the payload, which lets a
 * test ask for a file that contradicts itself. allFixtures fills valid files with a fixed byte
 * pattern and damagedVariants derives broken copies from given bytes; nothing is random, so a
 * failure can be repeated.
 */
#include "image_fixtures.h"

#include <cstring>
#include <png.h>

namespace fixtures {

namespace {

// libpng hands over the file piece by piece. The pointer it returns is the vector given to
// png_set_write_fn, which must outlive the writing.
void appendToVector(png_structp png, png_bytep data, png_size_t length)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// There is nothing to flush, but the function is needed: given null, libpng falls back on its
// stdio flush, which would treat the vector as a FILE.
void flushNothing(png_structp) {}

// Lowest byte first, so 0x1007 is stored as 07 10 00 00. The vector must already reach at + 4, as
// the indexing doesn't grow it.
void putLE32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

// The step 37 is odd, so 256 bytes in a row are all different before the pattern repeats. Seed 3
// gives 3, 40, 77 and so on.
Bytes pattern(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 37);
    return bytes;
}

} // namespace

// The order is libpng's: output function, header, palette and transparency are set before
// png_write_info writes them, then come the rows and the end chunk.
Bytes writePng(const PngSpec& desc)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendToVector, flushNothing);
    png_set_IHDR(png, info, desc.width, desc.height, desc.bitDepth, desc.colorType,
                 desc.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Takes whole triples; one or two bytes left over at the end are ignored.
    for (size_t i = 0; i + 2 < desc.palette.size(); i += 3)
        palette.push_back({desc.palette[i], desc.palette[i + 1], desc.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_color_16 transparent{};
    // The chunk has two forms. A palette picture gets a list of alphas, which may be shorter than
    // the palette, and the others get one colour that counts as transparent.
    if (!desc.trns.empty()) {
        if (desc.colorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, desc.trns.data(), int(desc.trns.size()), nullptr);
        } else {
            // Reads big-endian pair i. With trns {0, 40, 0, 50, 0, 60}, sample(1) takes bytes 2
            // and 3 and gives 50.
            auto sample = [&](size_t i) { return png_uint_16(desc.trns[2 * i] << 8 | desc.trns[2 * i + 1]); };
            if (desc.colorType == PNG_COLOR_TYPE_GRAY) {
                transparent.gray = sample(0);
            } else {
                transparent.red = sample(0);
                transparent.green = sample(1);
                transparent.blue = sample(2);
            }
            png_set_tRNS(png, info, nullptr, 0, &transparent);
        }
    }
    png_write_info(png, info);
    // The row length comes from the data, not from width and depth, so samples must hold height
    // rows of equal length and height must not be zero.
    const size_t rowBytes = desc.samples.size() / size_t(desc.height);
    std::vector<png_bytep> rows(size_t(desc.height));
    for (int y = 0; y < desc.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(desc.samples.data() + size_t(y) * rowBytes);
    // For an interlaced picture libpng picks the pixels of its passes from these full rows, so
    // samples stay in plain top-to-bottom order.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A negative payloadSize stands for the real length. The parameter has 64 bits so that -1 can't
// collide with a size that fits the 32-bit field.
Bytes makeKxt(uint32_t type, uint32_t width, uint32_t height, const Bytes& payload, int64_t payloadSize)
{
    Bytes bytes(20);
    std::memcpy(bytes.data(), "KXT.", 4);
    putLE32(bytes, 4, type);
    putLE32(bytes, 8, width);
    putLE32(bytes, 12, height);
    putLE32(bytes, 16, payloadSize < 0 ? uint32_t(payload.size()) : uint32_t(payloadSize));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

Bytes makeDds(uint32_t width, uint32_t height, uint32_t pixelFlags, const char* fourCC, const Bytes& data)
{
    // The 4-byte magic and the 124-byte header. Fields not set below stay zero, including the
    // FourCC when none is given.
    Bytes bytes(128);
    std::memcpy(bytes.data(), "DDS ", 4);
    putLE32(bytes, 4, 124);
    putLE32(bytes, 8, 0x1007);
    putLE32(bytes, 12, height);
    putLE32(bytes, 16, width);
    // Offsets written as 4 + n count from the start of the header, after the magic: the pixel
    // format block begins at byte 76, its flags are at 80 and its FourCC at 84.
    putLE32(bytes, 4 + 72, 32);
    putLE32(bytes, 4 + 76, pixelFlags);
    if (fourCC)
        std::memcpy(bytes.data() + 4 + 80, fourCC, 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

std::vector<Fixture> allFixtures()
{
    std::vector<Fixture> all;
    auto png = [&](const char* name, int w, int h, int colorType, int bitDepth, int samplesPerPixel,
                   Bytes palette = {}, Bytes trns = {}, bool interlaced = false) {
        PngSpec desc;
        desc.width = w;
        desc.height = h;
        desc.colorType = colorType;
        desc.bitDepth = bitDepth;
        // Rows are padded to whole bytes: 9 pixels of one bit take 2 bytes, so gray1.png has 4
        // bytes of samples for its two rows.
        const size_t rowBits = size_t(w) * samplesPerPixel * bitDepth;
        desc.samples = pattern((rowBits + 7) / 8 * h, uint8_t(w + colorType));
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            // Keep the indices inside the palette.
            const size_t entries = palette.size() / 3;
            // This also works for two 4-bit indices in one byte: with 3 entries the byte becomes
            // 0, 1 or 2, so the high index is 0 and the low one is in range. The palette must have
            // at least one entry.
            for (uint8_t& b : desc.samples)
                b = uint8_t(b % entries);
        }
        desc.palette = std::move(palette);
        desc.trns = std::move(trns);
        desc.interlaced = interlaced;
        all.push_back({name, writePng(desc)});
    };
    png("rgb8.png", 5, 3, PNG_COLOR_TYPE_RGB, 8, 3);
    png("rgba8.png", 4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, 4);
    png("gray8.png", 3, 2, PNG_COLOR_TYPE_GRAY, 8, 1);
    png("gray_alpha8.png", 3, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2);
    png("gray1.png", 9, 2, PNG_COLOR_TYPE_GRAY, 1, 1);
    png("palette8.png", 4, 2, PNG_COLOR_TYPE_PALETTE, 8, 1, pattern(3 * 6, 11), {0, 128});
    png("palette4.png", 5, 2, PNG_COLOR_TYPE_PALETTE, 4, 1, pattern(3 * 3, 50));
    png("rgb16.png", 2, 2, PNG_COLOR_TYPE_RGB, 16, 3);
    png("rgba16.png", 2, 3, PNG_COLOR_TYPE_RGB_ALPHA, 16, 4);
    png("rgb_trns.png", 3, 1, PNG_COLOR_TYPE_RGB, 8, 3, {}, {0, 1, 0, 2, 0, 3});
    png("interlaced.png", 9, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, {}, {}, true);
    all.push_back({"type2.kxt", makeKxt(2, 8, 8, pattern(8 * 8 * 4, 3))});
    // The palette, then 512 indices in four tiles of 16 x 8.
    all.push_back({"type3.kxt", makeKxt(3, 32, 16, pattern(1024 + 32 * 16, 9))});
    all.push_back({"dxt1.dds", makeDds(8, 8, 4, "DXT1", pattern(4 * 8, 1))});
    all.push_back({"dxt3.dds", makeDds(4, 4, 4, "DXT3", pattern(16, 2))});
    all.push_back({"dxt5.dds", makeDds(8, 4, 4, "DXT5", pattern(2 * 16, 3))});
    all.push_back({"p8.dds", makeDds(4, 2, 0x20, nullptr, pattern(1024 + 8, 4))});
    return all;
}

std::vector<Bytes> damagedVariants(const Bytes& bytes)
{
    std::vector<Bytes> variants;
    // Longer files get about 128 cuts. A file of 1556 bytes is cut at every 12th byte, 130 times,
    // starting with the empty file.
    const size_t step = bytes.size() <= 256 ? 1 : bytes.size() / 128;
    for (size_t cut = 0; cut < bytes.size(); cut += step)
        variants.emplace_back(bytes.begin(), bytes.begin() + long(cut));
    // Covers the 128 bytes before DDS data and 32 bytes of the data itself.
    const size_t changed = std::min<size_t>(bytes.size(), 160);
    for (size_t at = 0; at < changed; ++at) {
        // Where a byte is already 0x00 or 0xFF, one of the copies equals the original, so a
        // variant isn't certain to be damaged.
        for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(bytes[at] ^ 0x80)}) {
            Bytes copy = bytes;
            copy[at] = value;
            variants.push_back(std::move(copy));
        }
    }
    return variants;
}

} // namespace fixtures
