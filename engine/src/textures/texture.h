#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "textures/image.h"
#include "platform/graphics_device.h"

namespace KX {

// A reference-counted device texture. The decoded picture is kept until the main thread's
// upload pass has made the device side; until then the texture draws as none.
class Texture {
public:
    // A render target: made uploaded, without a picture.
    Texture();
    // Decodes the resource, trying PNG, DDS and KXT in that order; no kind is a fatal report.
    Texture(const std::string& name, const std::string& package);
    // Takes over a picture made in memory.
    explicit Texture(std::unique_ptr<Image> image);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Makes the device texture from the picture and frees the picture. The bytes uploaded; 0 when
    // the device side exists already or cannot be made (mUploadFailed tells the two apart).
    int upload(platform::GraphicsDevice& device);

    // Bytes this texture counts for: four a pixel, in 32-bit arithmetic.
    uint32_t byteSize() const { return uint32_t(mWidth) * uint32_t(mHeight) * 4u; }

    // Taken without the manager's lock by sprite copies and render records, on loader threads
    // as well as the main one; only the manager frees at the last release.
    std::atomic<int> mRefCount{1};
    platform::TextureHandle mDeviceTexture = 0; // 0 until uploaded
    int mWidth = 0;
    int mHeight = 0;
    std::unique_ptr<Image> mImage;
    uint8_t* mImageData = nullptr;
    bool mUploaded = false;
    bool mUploadFailed = false; // the device refused it; it stays untextured
};

} // namespace KX
