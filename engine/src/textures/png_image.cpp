#include "textures/png_image.h"

#include <climits>
#include <csetjmp>
#include <new>
#include <png.h>

#include "core/engine_assert.h"

namespace KX {

namespace {

constexpr int PNG_SIGNATURE_SIZE = 8;

// Everything the decode touches after setjmp lives here, in memory, so nothing is lost or left
// in a register when libpng jumps back on an error.
struct PngDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    File* file = nullptr;
    uint8_t* data = nullptr;
    png_bytep* rows = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    int dataSize = 0;
    int format = IMAGE_FORMAT_UNKNOWN;
};

} // namespace

// libpng's read function over the engine's file; a short read is a libpng error.
void pngReadCallback(png_structp png, png_bytep data, png_size_t length)
{
    File* file = static_cast<File*>(png_get_io_ptr(png));
    if (!file)
        return;
    if (length > size_t(INT_MAX) || !readExactly(*file, data, int(length)))
        png_error(png, "Read error");
}

namespace {

// Only trivially destructible objects between setjmp and the libpng calls.
bool decodePng(PngDecode& s)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;

    png_set_read_fn(s.png, s.file, pngReadCallback);
    png_set_sig_bytes(s.png, PNG_SIGNATURE_SIZE);
    png_read_info(s.png, s.info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    // The header alone would make us allocate; a few bytes may claim gigabytes.
    if (!imageSizeAllowed(width, height))
        return false;
    const bool transparency = png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
    s.format = colorType == PNG_COLOR_TYPE_RGB && !transparency ? IMAGE_FORMAT_RGB : IMAGE_FORMAT_RGBA;

    // Normalise to 8-bit RGBA: palettes and low bit depths expanded, tRNS made alpha, grey
    // widened to RGB, 16-bit channels stripped, and an opaque alpha added where none exists.
    png_set_expand(s.png);
    png_set_strip_16(s.png);
    png_set_gray_to_rgb(s.png);
    png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);

    const size_t rowBytes = png_get_rowbytes(s.png, s.info);
    if (width == 0 || height == 0 || png_get_channels(s.png, s.info) != 4 ||
        png_get_bit_depth(s.png, s.info) != 8 || rowBytes != size_t(width) * 4 ||
        uint64_t(rowBytes) * height > uint64_t(INT_MAX))
        return false;

    s.width = int(width);
    s.height = int(height);
    s.pitch = int(rowBytes);
    s.dataSize = int(rowBytes * height);
    s.data = new (std::nothrow) uint8_t[size_t(s.dataSize)];
    s.rows = new (std::nothrow) png_bytep[height];
    if (!s.data || !s.rows)
        return false;
    for (png_uint_32 i = 0; i < height; ++i)
        s.rows[i] = s.data + size_t(i) * rowBytes;
    png_read_image(s.png, s.rows);
    return true;
}

} // namespace

bool isPngImage(const std::string& name, const std::string& package)
{
    std::unique_ptr<File> file = openImageResource(name, package);
    png_byte signature[PNG_SIGNATURE_SIZE] = {};
    const bool whole = readExactly(*file, signature, PNG_SIGNATURE_SIZE);
    file->close();
    return whole && png_sig_cmp(signature, 0, PNG_SIGNATURE_SIZE) == 0;
}

ImageReadResult PngImage::read(File& file)
{
    mData.reset();
    mWidth = mHeight = mDataSize = mPitch = 0;
    mPixelFormat = IMAGE_FORMAT_UNKNOWN;

    png_byte signature[PNG_SIGNATURE_SIZE] = {};
    if (!readExactly(file, signature, PNG_SIGNATURE_SIZE) || png_sig_cmp(signature, 0, PNG_SIGNATURE_SIZE) != 0)
        return ImageReadResult::WRONG_MAGIC;

    PngDecode s;
    s.file = &file;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!s.png)
        return ImageReadResult::BAD_DATA;
    s.info = png_create_info_struct(s.png);
    s.endInfo = png_create_info_struct(s.png);
    bool decoded = s.info && s.endInfo && decodePng(s);
    png_destroy_read_struct(&s.png, &s.info, &s.endInfo);
    delete[] s.rows;
    if (!decoded) {
        delete[] s.data;
        return ImageReadResult::BAD_DATA;
    }

    mData.reset(s.data);
    mWidth = s.width;
    mHeight = s.height;
    mPitch = s.pitch;
    mDataSize = s.dataSize;
    mPixelFormat = s.format;
    return ImageReadResult::OK;
}

int PngImage::load(const std::string& name, const std::string& package)
{
    std::unique_ptr<File> file = openImageResource(name, package);
    const ImageReadResult result = read(*file);
    file->close();
    // A wrong signature and a libpng failure are both reported without a description.
    if (result != ImageReadResult::OK)
        KX_FATAL("");
    return 1;
}

} // namespace KX
