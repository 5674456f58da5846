#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "textures/image.h"

namespace KX {

// True when the resource starts with "DDS ".
bool isDDSImage(const std::string& name, const std::string& package);

// A DirectDraw Surface file. DXT1/3/5 data stays compressed, as stored (every surface and
// level), for the upload; 8-bit palette files are expanded to four-byte RGBA pixels.
class DDSImage : public Image {
public:
    static constexpr int HEADER_SIZE = 124; // from the header's size field on
    static constexpr int HEADER_HEIGHT = 8;
    static constexpr int HEADER_WIDTH = 12;
    static constexpr int HEADER_PIXEL_FLAGS = 76;
    static constexpr int HEADER_FOURCC = 80;
    static constexpr uint32_t PIXEL_FLAGS_PALETTE8 = 0x20;
    static constexpr int PALETTE_SIZE = 1024;

    int load(const std::string& name, const std::string& package) override;
    uint8_t* data() override { return mData.get(); }
    int width() override { return int(readLE32(mHeader + HEADER_WIDTH)); }
    int height() override { return int(readLE32(mHeader + HEADER_HEIGHT)); }
    int dataSize() override { return mDataSize; }
    int pitch() override { return 0; }

    // Reads a whole DDS stream from its first byte; on failure the image stays empty.
    ImageReadResult read(File& file);

private:
    uint8_t mHeader[HEADER_SIZE] = {};
    std::unique_ptr<uint8_t[]> mData;
    int mDataSize = 0;
};

} // namespace KX
