#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/matrix.h"

namespace platform {

// A device texture or render target; 0 is none (and, as a render target, the back buffer).
using TextureHandle = uint32_t;

enum class TextureFormat {
    RGBA8, // four bytes a pixel: red, green, blue, alpha; rows top to bottom
    DXT1,  // S3TC blocks of 4x4 pixels, 8 bytes a block (1-bit alpha)
    DXT3,  // 16 bytes a block
    DXT5,  // 16 bytes a block
};

// The destination blend factor; the source factor is always the source alpha.
enum class DestBlend {
    INV_SRC_ALPHA,
    INV_SRC_COLOR,
    ONE,
};

enum class DeviceStatus {
    OK,
    LOST,      // nothing can be drawn until the device can be reset
    NOT_RESET, // the device is back and waits for reset()
};

// Bytes of level 0 of a width x height texture in the format.
size_t textureDataSize(int width, int height, TextureFormat format);

// The graphics device the render system draws through. Vertices are 24 bytes (position as three
// floats, colour as a 0xAARRGGBB word, texture coordinates as two floats), written into a
// client-side buffer between lockVertices and unlockVertices. Main thread only.
class GraphicsDevice {
public:
    static constexpr int VERTEX_STRIDE = 24;

    virtual ~GraphicsDevice() = default;

    // Back buffer of width x height pixels. Every buffer must have been released before.
    virtual bool reset(int width, int height) = 0;
    virtual int backBufferWidth() const = 0;
    virtual int backBufferHeight() const = 0;
    virtual DeviceStatus testCooperativeLevel() = 0;
    // Shows the back buffer, waiting for the display's refresh (the vertical sync where the
    // system gives it, else a sleep for the rest of the refresh interval). LOST when the device
    // was lost.
    virtual DeviceStatus present() = 0;

    // The distortion program exists: the scene texture on stage 0 is sampled at its coordinate
    // plus (n.rg - 0.498039) * 0.15, n being the stage 1 texel there.
    virtual bool pixelShaderSupported() const = 0;
    virtual bool compressedTexturesSupported() const = 0;
    // The largest width and height of a texture.
    virtual int maxTextureSize() const = 0;

    virtual bool createVertexBuffer(int vertexCount) = 0;
    virtual bool createIndexBuffer(int indexCount) = 0;
    virtual void releaseBuffers() = 0;
    // The whole vertex buffer; discard gives up its previous contents. Null without a buffer.
    virtual uint8_t* lockVertices(bool discard) = 0;
    virtual void unlockVertices() = 0;
    virtual uint16_t* lockIndices() = 0;
    virtual void unlockIndices() = 0;

    // Culling, depth and lighting off; alpha blending with the inverse source alpha; alpha test
    // passing alpha >= 1/255; stage 0 modulates texture and vertex colour with linear filtering.
    virtual void applyDefaultStates() = 0;
    virtual void setDestBlend(DestBlend blend) = 0;
    // Stage 0 is the drawn texture (none draws the vertex colour), stage 1 the distortion map.
    virtual void setTexture(int stage, TextureHandle texture) = 0;
    virtual void setDistortionShader(bool enabled) = 0;
    // Maps points to the render target as Direct3D does: x, y in [-1, 1] with y up, pixel
    // centres at whole numbers.
    virtual void setProjection(const Matrix& projection) = 0;

    // A texture that can be drawn into: RGB, no alpha, no depth. 0 on failure.
    virtual TextureHandle createRenderTarget(int width, int height) = 0;
    // 0 is the back buffer. The viewport becomes the whole target.
    virtual void setRenderTarget(TextureHandle target) = 0;
    virtual void clear(uint32_t argb) = 0;

    // Triangles of the index buffer over the first vertexCount vertices from the locked buffer.
    virtual void drawIndexedTriangles(int vertexCount, int triangleCount) = 0;
    virtual void drawLines(int lineCount) = 0;

    // pixels holds dataSize bytes (a short buffer is padded with zeros); null leaves the texture
    // undefined. 0 on failure.
    virtual TextureHandle createTexture(int width, int height, TextureFormat format,
                                        const void* pixels, size_t dataSize) = 0;
    virtual bool updateTexture(TextureHandle texture, int width, int height, TextureFormat format,
                               const void* pixels, size_t dataSize) = 0;
    // Textures and render targets alike.
    virtual void deleteTexture(TextureHandle texture) = 0;

    // width x height pixels at (x, y) of a render target (0: the back buffer), top row first,
    // four bytes a pixel (red, green, blue, alpha). For tests.
    virtual bool readPixels(TextureHandle target, int x, int y, int width, int height,
                            std::vector<uint8_t>& rgba) = 0;

    // Test hook: the next present reports a loss; testCooperativeLevel then says LOST
    // lostChecks times and NOT_RESET after that, until reset.
    void simulateDeviceLoss(int lostChecks);

protected:
    bool simulatedLossPending() const { return mSimulatedLoss; }
    // The answer of testCooperativeLevel while a simulated loss lasts; OK otherwise.
    DeviceStatus simulatedCooperativeLevel();
    void endSimulatedLoss() { mSimulatedLoss = false; }

private:
    bool mSimulatedLoss = false;
    int mLostChecks = 0;
};

// The OpenGL 3.3 core device on an SDL_Window* made with an OpenGL surface: creates its context
// and makes it current. Null when no context can be made.
std::unique_ptr<GraphicsDevice> createOpenGLDevice(void* sdlWindow, int backBufferWidth,
                                                   int backBufferHeight);

} // namespace platform
