#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "files/file.h"

namespace KX {

// Pixel format of a decoded image.
enum ImageFormat {
    IMAGE_FORMAT_UNKNOWN = 0,
    IMAGE_FORMAT_RGB = 1,      // four bytes a pixel: red, green, blue, 0xFF
    IMAGE_FORMAT_RGBA = 2,     // four bytes a pixel: red, green, blue, alpha
    IMAGE_FORMAT_PALETTED = 3, // a palette, then one index a pixel
    IMAGE_FORMAT_DXT1 = 4,     // compressed blocks as stored
    IMAGE_FORMAT_DXT3 = 5,
    IMAGE_FORMAT_DXT5 = 6,
};

// How reading an image from an open file went; load() turns the failures into the reports.
enum class ImageReadResult {
    OK,
    WRONG_MAGIC, // not this kind of image
    BAD_DATA,    // truncated, inconsistent or undecodable
    UNKNOWN_TYPE, // this kind of image, but a variant no decoder handles
    NO_SCRATCH,  // the scratch allocator cannot hold the payload
};

// A decoded picture, made by one of the decoders.
class Image {
public:
    virtual ~Image() = default;
    virtual int load(const std::string& name, const std::string& package) = 0;
    virtual uint8_t* data() = 0;
    virtual int width() = 0;
    virtual int height() = 0;
    virtual int dataSize() = 0;
    virtual int pitch() = 0;

    int pixelFormat() const { return mPixelFormat; }

protected:
    int mPixelFormat = IMAGE_FORMAT_UNKNOWN;
};

// The largest side a decoded picture may have: the largest texture the device accepts, noted
// when the device is made (decoders run on loader threads, the device lives on the main one).
// Without a device it is DEFAULT_MAX_IMAGE_SIDE.
constexpr int DEFAULT_MAX_IMAGE_SIDE = 16384;
void setMaxImageSide(int pixels);
int maxImageSide();
// However long its sides, a picture of more pixels than this is refused before it is allocated.
constexpr uint64_t MAX_IMAGE_PIXELS = 4096u * 4096u;
// Whether a picture of these sides may be decoded.
bool imageSizeAllowed(uint64_t width, uint64_t height);

// Opens a resource for a decoder or a probe; a missing resource is a fatal report.
std::unique_ptr<File> openImageResource(const std::string& name, const std::string& package);

// Reads exactly count bytes; false on a short read.
bool readExactly(File& file, void* buffer, int count);

// Little-endian 32-bit field at the given byte.
inline uint32_t readLE32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

} // namespace KX
