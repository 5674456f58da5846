#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "textures/image.h"

namespace KX {

// True when the resource starts with the PNG signature.
bool isPngImage(const std::string& name, const std::string& package);

// A PNG picture decoded through libpng. Every colour type and bit depth comes out as four
// bytes a pixel (red, green, blue, alpha); RGB pictures without transparency are labelled
// IMAGE_FORMAT_RGB, the rest IMAGE_FORMAT_RGBA.
class PngImage : public Image {
public:
    int load(const std::string& name, const std::string& package) override;
    uint8_t* data() override { return mData.get(); }
    int width() override { return mWidth; }
    int height() override { return mHeight; }
    int dataSize() override { return mDataSize; }
    int pitch() override { return mPitch; }

    // Decodes a whole PNG stream from its first byte; on failure the image stays empty.
    ImageReadResult read(File& file);

private:
    std::unique_ptr<uint8_t[]> mData;
    int mWidth = 0;
    int mHeight = 0;
    int mDataSize = 0;
    int mPitch = 0;
};

} // namespace KX
