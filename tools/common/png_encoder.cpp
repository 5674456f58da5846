/*
 * Turns RGBA pixels into a PNG stream in memory and, on request, stores it as a file. encodePng
 * gives libpng a callback that appends each piece to the caller's vector; writePngFile opens its
 * file only after the whole image has been encoded, so a failed encoding leaves an existing file
 * as it was.
 */
#include "png_encoder.h"

#include <csetjmp>
#include <cstdio>

#include <png.h>

namespace tools {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

} // namespace

bool encodePng(const std::vector<uint8_t>& rgba, int width, int height, std::vector<uint8_t>& out)
{
    out.clear();
    // The product is taken in size_t because 30000 x 30000 x 4 would overflow an int. A longer
    // buffer passes and its surplus is ignored.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports write errors by longjmp; nothing here owns anything that would leak.
    if (setjmp(png_jmpbuf(png))) {
        // Entered when a later libpng call fails. out may then hold part of a stream, so it counts
        // only when the result is true.
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, &rgba[size_t(y) * size_t(width) * 4]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writePngFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    if (rgba.size() != size_t(width) * size_t(height) * 4)
        return false;
    std::vector<uint8_t> bytes;
    if (!encodePng(rgba, width, height, bytes))
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose writes what is still buffered and can fail by itself. It stands first so that the
    // file is closed even after a short write.
    return std::fclose(file) == 0 && written;
}

} // namespace tools
