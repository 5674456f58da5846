#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "textures/image.h"

namespace KX {

// True when the resource starts with "KXT.".
bool isKXTImage(const std::string& name, const std::string& package);

// Reorders 4 x 8 tiles of four-byte pixels into rows; width a multiple of 4, height of 8.
void untile32bpp4x8(const uint8_t* tiles, uint8_t* pixels, int width, int height);
// Expands 16 x 8 tiles of one-byte indices through the 256-entry RGBA palette in front of them
// into rows of four-byte pixels; width a multiple of 16, height of 8.
void untileIndexed16x8(const uint8_t* paletteAndTiles, uint8_t* pixels, int width, int height);

// The engine's own tiled picture: a 20-byte header ("KXT.", type, width, height, payload size)
// and a payload of 4 x 8 RGBA tiles (type 2) or a palette and 16 x 8 index tiles (type 3).
class KXTImage : public Image {
public:
    static constexpr int HEADER_SIZE = 20;
    static constexpr uint32_t TYPE_RGBA_4X8 = 2;
    static constexpr uint32_t TYPE_INDEXED_16X8 = 3;
    static constexpr int PALETTE_SIZE = 1024;

    int load(const std::string& name, const std::string& package) override;
    uint8_t* data() override { return mData.get(); }
    int width() override { return mWidth; }
    int height() override { return mHeight; }
    int dataSize() override { return mDataSize; }
    int pitch() override { return mWidth; }

    // Reads a whole KXT stream, the payload through the engine's scratch allocator; on failure
    // the image stays empty.
    ImageReadResult read(File& file);

private:
    std::unique_ptr<uint8_t[]> mData;
    int mWidth = 0;
    int mHeight = 0;
    int mDataSize = 0;
};

} // namespace KX
