#pragma once

#include "platform/graphics_device.h"

namespace KX {

// A reference-counted device texture. The texture manager makes, uploads and frees them; what
// drawing needs is the device side and the size.
class Texture {
public:
    int mRefCount = 1;
    platform::TextureHandle mDeviceTexture = 0; // 0 until uploaded
    int mWidth = 0;
    int mHeight = 0;
    bool mUploaded = false;
};

} // namespace KX
