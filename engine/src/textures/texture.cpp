#include "textures/texture.h"

#include <vector>

#include "textures/dds_image.h"
#include "core/engine_assert.h"
#include "textures/kxt_image.h"
#include "textures/png_image.h"

namespace KX {

Texture::Texture()
{
    mUploaded = true;
}

Texture::Texture(const std::string& name, const std::string& package)
{
    if (isPngImage(name, package))
        mImage = std::make_unique<PngImage>();
    else if (isDDSImage(name, package))
        mImage = std::make_unique<DDSImage>();
    else if (isKXTImage(name, package))
        mImage = std::make_unique<KXTImage>();
    else
        KX_FATAL("Failed to load image");
    mImage->load(name, package);
    mImageData = mImage->data();
    mWidth = mImage->width();
    mHeight = mImage->height();
}

Texture::Texture(std::unique_ptr<Image> image) : mImage(std::move(image))
{
    if (mImage) {
        mImageData = mImage->data();
        mWidth = mImage->width();
        mHeight = mImage->height();
    }
}

Texture::~Texture() = default;

int Texture::upload(platform::GraphicsDevice& device)
{
    if (mDeviceTexture)
        return 0;
    if (!mImage) {
        mUploadFailed = true;
        return 0;
    }
    const size_t dataSize = mImage->dataSize() > 0 ? size_t(mImage->dataSize()) : 0;
    const uint8_t* pixels = mImageData;
    platform::TextureFormat format = platform::TextureFormat::RGBA8;
    std::vector<uint8_t> blank;
    bool known = true;
    switch (mImage->pixelFormat()) {
    case IMAGE_FORMAT_RGB:
    case IMAGE_FORMAT_RGBA:
        // A picture shorter than its size would be read past its end.
        known = pixels && dataSize >= platform::textureDataSize(mWidth, mHeight, format);
        break;
    case IMAGE_FORMAT_DXT1:
        format = platform::TextureFormat::DXT1;
        break;
    case IMAGE_FORMAT_DXT3:
        format = platform::TextureFormat::DXT3;
        break;
    case IMAGE_FORMAT_DXT5:
        format = platform::TextureFormat::DXT5;
        break;
    case IMAGE_FORMAT_PALETTED:
        // No decoder leaves a palette; such a picture gets a transparent texture of its size.
        blank.assign(platform::textureDataSize(mWidth, mHeight, format), 0);
        pixels = blank.data();
        break;
    default:
        known = false;
        break;
    }
    // Compressed blocks short of the first level are padded by the device.
    const size_t given = blank.empty() ? dataSize : blank.size();
    if (known)
        mDeviceTexture = device.createTexture(mWidth, mHeight, format, pixels, given);
    if (!mDeviceTexture) {
        // Dropped for good: retrying a texture the device refuses would never end.
        mUploadFailed = true;
        mImage.reset();
        mImageData = nullptr;
        return 0;
    }
    mUploaded = true;
    const int bytes = mImage->dataSize();
    mImage.reset();
    mImageData = nullptr;
    return bytes;
}

} // namespace KX
