/*
 * Computes texture storage sizes and plays out a simulated device loss, which counts down from
 * LOST to NOT_RESET.
 */
#include "platform/graphics_device.h"

namespace platform {

size_t textureDataSize(int width, int height, TextureFormat format)
{
    if (width <= 0 || height <= 0)
        return 0;
    const size_t w = size_t(width);
    const size_t h = size_t(height);
    switch (format) {
    case TextureFormat::RGBA8:
        return w * h * 4;
    case TextureFormat::DXT1:
        // Blocks cover 4 by 4 texels, rounded up: 5 by 5 takes 2 * 2 blocks, 32 bytes.
        return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    case TextureFormat::DXT3:
    case TextureFormat::DXT5:
        return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    }
    return 0;
}

void GraphicsDevice::simulateDeviceLoss(int lostChecks)
{
    mSimulatedLoss = true;
    mLostChecks = lostChecks;
}

// Each call uses up one check: with lostChecks at 2 it gives LOST, LOST, then NOT_RESET.
DeviceStatus GraphicsDevice::simulatedCooperativeLevel()
{
    if (!mSimulatedLoss)
        return DeviceStatus::OK;
    if (mLostChecks > 0) {
        --mLostChecks;
        return DeviceStatus::LOST;
    }
    return DeviceStatus::NOT_RESET;
}

} // namespace platform
