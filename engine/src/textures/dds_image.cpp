/*
 * Recognises DDS files by their first four bytes and reads them into memory. DXT1, DXT3 and DXT5
 * data is kept compressed as it stands, while 8-bit paletted images are expanded to RGBA. read()
 * works on local copies and fills the members only at the end, so a failed read leaves the image
 * empty; load() adds opening and closing the resource and turns the result into a return value.
 */
#include "textures/dds_image.h"

#include <climits>
#include <cstring>
#include <new>

#include "core/engine_assert.h"
#include "core/string_utils.h"

namespace KX {

namespace {

constexpr uint8_t DDS_MAGIC[4] = {'D', 'D', 'S', ' '};

// The code must have at least four characters. Reading it with the same function as the header
// field makes the two comparable on any byte order.
uint32_t fourCC(const char* code)
{
    return readLE32(reinterpret_cast<const uint8_t*>(code));
}

} // namespace

// Opens the resource on its own, so the probe does not move the position load() reads from. A file
// shorter than four bytes is not a DDS image.
bool isDDSImage(const std::string& name, const std::string& package)
{
    std::unique_ptr<File> file = openImageResource(name, package);
    uint8_t magic[4] = {};
    const bool whole = readExactly(*file, magic, 4);
    file->close();
    return whole && std::memcmp(magic, DDS_MAGIC, 4) == 0;
}

ImageReadResult DDSImage::read(File& file)
{
    // Cleared first, so that an object used again does not keep its previous image when this read
    // fails.
    std::memset(mHeader, 0, sizeof(mHeader));
    mData.reset();
    mDataSize = 0;
    mPixelFormat = IMAGE_FORMAT_UNKNOWN;

    uint8_t magic[4] = {};
    if (!readExactly(file, magic, 4) || std::memcmp(magic, DDS_MAGIC, 4) != 0)
        return ImageReadResult::WRONG_MAGIC;
    uint8_t header[HEADER_SIZE] = {};
    if (!readExactly(file, header, HEADER_SIZE))
        return ImageReadResult::BAD_DATA;

    // Width and height reach the texture's byte count and the upload: keep them sane.
    const uint32_t width = readLE32(header + HEADER_WIDTH);
    const uint32_t height = readLE32(header + HEADER_HEIGHT);
    if (width == 0 || height == 0 || uint64_t(width) * height * 4 > uint64_t(INT_MAX))
        return ImageReadResult::BAD_DATA;

    // The palette flag is tested before the four-character code. A format matching none of these
    // stays IMAGE_FORMAT_UNKNOWN without failing the read, so callers have to look at
    // mPixelFormat.
    int format = IMAGE_FORMAT_UNKNOWN;
    const uint32_t code = readLE32(header + HEADER_FOURCC);
    if (readLE32(header + HEADER_PIXEL_FLAGS) == PIXEL_FLAGS_PALETTE8)
        format = IMAGE_FORMAT_PALETTED;
    else if (code == fourCC("DXT1"))
        format = IMAGE_FORMAT_DXT1;
    else if (code == fourCC("DXT3"))
        format = IMAGE_FORMAT_DXT3;
    else if (code == fourCC("DXT5"))
        format = IMAGE_FORMAT_DXT5;

    const int position = file.tell();
    const int fileSize = file.size();
    const int rest = position >= 0 && fileSize > position ? fileSize - position : 0;
    std::unique_ptr<uint8_t[]> data;
    if (rest > 0) {
        // The size comes from the file, so a failed allocation is reported as bad data instead of
        // throwing.
        data.reset(new (std::nothrow) uint8_t[size_t(rest)]);
        if (!data || !readExactly(file, data.get(), rest))
            return ImageReadResult::BAD_DATA;
    }
    int dataSize = rest;

    if (format == IMAGE_FORMAT_PALETTED) {
        // The palette's 256 entries (red, green, blue, alpha) come first, then one index a pixel.
        const uint64_t pixels = uint64_t(width) * height;
        // This check is what lets the loop below read indices without testing bounds. A 64 x 64
        // image needs 4096 index bytes after the palette and expands to 16384 bytes; anything
        // after the indices is ignored.
        if (uint64_t(rest) < PALETTE_SIZE + pixels)
            return ImageReadResult::BAD_DATA;
        std::unique_ptr<uint8_t[]> expanded(new (std::nothrow) uint8_t[size_t(pixels * 4)]);
        if (!expanded)
            return ImageReadResult::BAD_DATA;
        const uint8_t* palette = data.get();
        const uint8_t* indices = data.get() + PALETTE_SIZE;
        for (uint64_t i = 0; i < pixels; ++i)
            std::memcpy(expanded.get() + i * 4, palette + size_t(indices[i]) * 4, 4);
        // This frees the block that palette and indices point into, so it has to follow the loop.
        data = std::move(expanded);
        dataSize = int(pixels * 4);
        format = IMAGE_FORMAT_RGBA;
    }

    std::memcpy(mHeader, header, HEADER_SIZE);
    mData = std::move(data);
    mDataSize = dataSize;
    mPixelFormat = format;
    return ImageReadResult::OK;
}

// Returns 1 when the image is loaded and 0 when the file does not start with the DDS magic;
// damaged data goes to KX_FATAL.
int DDSImage::load(const std::string& name, const std::string& package)
{
    std::unique_ptr<File> file = openImageResource(name, package);
    const ImageReadResult result = read(*file);
    file->close();
    if (result == ImageReadResult::OK)
        return 1;
    // Nothing is loaded for another kind of file; the probe keeps those away from here.
    if (result == ImageReadResult::WRONG_MAGIC)
        return 0;
    KX_FATAL(formatString("Bad DDS image '%s' in package '%s'", name.c_str(), package.c_str()));
}

} // namespace KX
