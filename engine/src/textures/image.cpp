/*
 * Shared support for the image decoders: a process-wide limit on picture sides, a size test, and
 * helpers that open a resource and read an exact byte count.
 */
#include "textures/image.h"

#include <atomic>

#include "core/engine_assert.h"
#include "files/file_system.h"
#include "core/string_utils.h"

namespace KX {

namespace {

std::atomic<int> gMaxImageSide{DEFAULT_MAX_IMAGE_SIDE};

} // namespace

void setMaxImageSide(int pixels)
{
    gMaxImageSide = pixels > 0 ? pixels : DEFAULT_MAX_IMAGE_SIDE;
}

int maxImageSide()
{
    return gMaxImageSide;
}

bool imageSizeAllowed(uint64_t width, uint64_t height)
{
    const uint64_t side = uint64_t(maxImageSide());
    // The sides are tested first, so the product cannot wrap. At the default limit 16384 x 1024
    // just passes (exactly 4096 * 4096 pixels), while 16384 x 2048 is refused.
    return width > 0 && height > 0 && width <= side && height <= side && width * height <= MAX_IMAGE_PIXELS;
}

std::unique_ptr<File> openImageResource(const std::string& name, const std::string& package)
{
    File* file = FileSystem::instance ? FileSystem::instance->open(name, package) : nullptr;
    if (!file)
        KX_FATAL(formatString("ERROR: file '%s' not found in package '%s'", name.c_str(), package.c_str()));
    return std::unique_ptr<File>(file);
}

bool readExactly(File& file, void* buffer, int count)
{
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    int done = 0;
    // A partial read is continued where it stopped. A count of 0 succeeds without reading.
    while (done < count) {
        const int got = file.read(bytes + done, count - done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

} // namespace KX
