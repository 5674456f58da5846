/*
 * Feeds arbitrary bytes to the DDS reader and reads the last decoded byte, so a sanitizer can
 * notice a short buffer.
 */
#include <cstddef>
#include <cstdint>

#include "textures/dds_image.h"
#include "textures/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file(data, size);
    KX::DDSImage image;
    if (image.read(file) == KX::ImageReadResult::OK && image.dataSize() > 0) {
        volatile uint8_t last = image.data()[image.dataSize() - 1];
        (void)last;
    }
    return 0;
}
