/*
 * Recognises and decodes tiled KXT pictures into rows of four-byte pixels. Reading goes from the
 * fixed header, through checks on type and size, to a payload held in the engine's scratch
 * allocator, which one of two untiling routines copies into a heap buffer that the image then
 * owns. The members are filled in only after that last step, so a failed read leaves an empty
 * image. Loading wraps this with opening and closing the resource and turns each failure result
 * into a log line or a fatal report.
 */
#include "textures/kxt_image.h"

#include <climits>
#include <cstring>
#include <new>

#include "core/engine_assert.h"
#include "core/log_system.h"
#include "core/stack_allocator.h"
#include "core/string_utils.h"

namespace KX {

namespace {

constexpr uint8_t KXT_MAGIC[4] = {'K', 'X', 'T', '.'};

// Gives the scratch block back however the read ends.
class ScratchMark {
public:
    // Remembers the top of the stack at construction, so it has to be made before the allocation
    // it is meant to give back.
    explicit ScratchMark(StackAllocator& allocator) : mAllocator(allocator), mMarker(allocator.top()) {}
    ~ScratchMark() { mAllocator.freeToMarker(mMarker); }
    ScratchMark(const ScratchMark&) = delete;
    ScratchMark& operator=(const ScratchMark&) = delete;

private:
    StackAllocator& mAllocator;
    uint32_t mMarker;
};

} // namespace

void untile32bpp4x8(const uint8_t* tiles, uint8_t* pixels, int width, int height)
{
    const int tilesAcross = width / 4;
    const int tileCount = width * height / 32;
    for (int i = 0; i < tileCount; ++i) {
        const int column = 4 * (i % tilesAcross);
        const int row = 8 * (i / tilesAcross);
        const uint8_t* tile = tiles + size_t(i) * 32 * 4;
        for (int j = 0; j < 32; ++j) {
            // The tile gives the corner and j the place inside it. With width 8, tile 1 starts at
            // column 4, row 0; its j = 5 lands on row 1, column 5, which is pixel 13 and byte 52.
            uint8_t* pixel = pixels + (size_t(row + j / 4) * width + column + j % 4) * 4;
            std::memcpy(pixel, tile + j * 4, 4);
        }
    }
}

void untileIndexed16x8(const uint8_t* paletteAndTiles, uint8_t* pixels, int width, int height)
{
    const uint8_t* palette = paletteAndTiles;
    const uint8_t* tiles = paletteAndTiles + KXTImage::PALETTE_SIZE;
    const int tilesAcross = width / 16;
    const int tileCount = width * height / 128;
    for (int i = 0; i < tileCount; ++i) {
        const int column = 16 * (i % tilesAcross);
        const int row = 8 * (i / tilesAcross);
        const uint8_t* tile = tiles + size_t(i) * 128;
        for (int k = 0; k < 128; ++k) {
            // With width 32, tile 3 starts at column 16, row 8; its k = 17 lands on row 9, column
            // 17, which is pixel 305.
            uint8_t* pixel = pixels + (size_t(row + k / 16) * width + column + k % 16) * 4;
            // A one-byte index reaches at most entry 255, whose four bytes end exactly at the
            // palette's 1024, so no range check is needed.
            std::memcpy(pixel, palette + size_t(tile[k]) * 4, 4);
        }
    }
}

bool isKXTImage(const std::string& name, const std::string& package)
{
    std::unique_ptr<File> file = openImageResource(name, package);
    uint8_t magic[4] = {};
    const bool whole = readExactly(*file, magic, 4);
    file->close();
    // A resource shorter than four bytes is simply not a KXT picture; it is not reported as an
    // error.
    return whole && std::memcmp(magic, KXT_MAGIC, 4) == 0;
}

ImageReadResult KXTImage::read(File& file)
{
    mData.reset();
    mWidth = mHeight = mDataSize = 0;
    mPixelFormat = IMAGE_FORMAT_UNKNOWN;

    uint8_t header[HEADER_SIZE] = {};
    const bool whole = readExactly(file, header, HEADER_SIZE);
    // Tested before the length, so a short file of another kind counts as WRONG_MAGIC, and only
    // one that does begin with the magic counts as truncated. The zeroed header makes the
    // comparison valid after a short read.
    if (std::memcmp(header, KXT_MAGIC, 4) != 0)
        return ImageReadResult::WRONG_MAGIC;
    if (!whole)
        return ImageReadResult::BAD_DATA;
    const uint32_t type = readLE32(header + 4);
    const uint32_t width = readLE32(header + 8);
    const uint32_t height = readLE32(header + 12);
    const uint32_t payloadSize = readLE32(header + 16);

    // The untiling trusts whole tiles and a payload that holds every one of them.
    if (type != TYPE_RGBA_4X8 && type != TYPE_INDEXED_16X8)
        return ImageReadResult::UNKNOWN_TYPE;
    // Both tile kinds are 8 rows high and differ in width: a picture 24 pixels wide is accepted as
    // type 2 but refused as type 3.
    const uint32_t tileWidth = type == TYPE_RGBA_4X8 ? 4 : 16;
    if (width == 0 || height == 0 || width % tileWidth != 0 || height % 8 != 0)
        return ImageReadResult::BAD_DATA;
    const uint64_t pixelBytes = uint64_t(width) * height * 4;
    if (pixelBytes > uint64_t(INT_MAX))
        return ImageReadResult::BAD_DATA;
    // For a 16 x 8 picture this is 512 bytes as RGBA tiles, or 1024 + 128 = 1152 as palette and
    // indices. A larger payload is accepted and its surplus ignored.
    const uint64_t needed =
        type == TYPE_RGBA_4X8 ? pixelBytes : uint64_t(PALETTE_SIZE) + uint64_t(width) * height;
    if (payloadSize < needed)
        return ImageReadResult::BAD_DATA;

    StackAllocator* scratch =
        EngineAllocators::instance ? EngineAllocators::instance->stackAllocator() : nullptr;
    if (!scratch)
        return ImageReadResult::NO_SCRATCH;
    // Declared before the allocation so that every return below releases the payload. The decoded
    // pixels must therefore live elsewhere, on the heap.
    ScratchMark mark(*scratch);
    uint8_t* payload = static_cast<uint8_t*>(scratch->allocate(payloadSize));
    if (!payload)
        return ImageReadResult::NO_SCRATCH;
    if (payloadSize > uint32_t(INT_MAX) || !readExactly(file, payload, int(payloadSize)))
        return ImageReadResult::BAD_DATA;

    // The non-throwing form turns a lack of memory into a BAD_DATA result instead of an exception.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size_t(pixelBytes)]);
    if (!pixels)
        return ImageReadResult::BAD_DATA;
    if (type == TYPE_RGBA_4X8)
        untile32bpp4x8(payload, pixels.get(), int(width), int(height));
    else
        untileIndexed16x8(payload, pixels.get(), int(width), int(height));

    mData = std::move(pixels);
    mWidth = int(width);
    mHeight = int(height);
    mDataSize = int(pixelBytes);
    mPixelFormat = IMAGE_FORMAT_RGBA;
    return ImageReadResult::OK;
}

// Returns 1 when loaded and 0 for a wrong magic. The other results end in KX_FATAL with no return
// after it, so this relies on KX_FATAL not coming back.
int KXTImage::load(const std::string& name, const std::string& package)
{
    std::unique_ptr<File> file = openImageResource(name, package);
    const ImageReadResult result = read(*file);
    file->close();
    switch (result) {
    case ImageReadResult::OK:
        return 1;
    case ImageReadResult::WRONG_MAGIC:
        // Nothing is loaded; the probe keeps other files away from here.
        logLine("Failed to load KXT image %s", name.c_str());
        return 0;
    case ImageReadResult::NO_SCRATCH:
        KX_FATAL("Failed to allocated memory block through the stack allocator");
    case ImageReadResult::UNKNOWN_TYPE:
        KX_FATAL("");
    case ImageReadResult::BAD_DATA:
        break;
    }
    KX_FATAL(formatString("Bad KXT image '%s' in package '%s'", name.c_str(), package.c_str()));
}

} // namespace KX
