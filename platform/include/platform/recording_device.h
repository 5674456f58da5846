#pragma once

#include <map>
#include <vector>

#include "platform/graphics_device.h"

namespace platform {

// A graphics device that draws nothing and remembers what it was asked to do: every draw with
// the state it was made in, every clear, render-target change and projection. For tests and
// benchmarks that need no OpenGL.
class RecordingDevice : public GraphicsDevice {
public:
    enum class DrawKind { TRIANGLES, LINES };

    struct Draw {
        DrawKind kind = DrawKind::TRIANGLES;
        int vertexCount = 0;
        int primitiveCount = 0;
        TextureHandle texture0 = 0;
        TextureHandle texture1 = 0;
        DestBlend blend = DestBlend::INV_SRC_ALPHA;
        bool distortion = false;
        TextureHandle target = 0;
        Matrix projection = matrixIdentity();
        std::vector<uint8_t> vertices; // the drawn vertices when mCaptureVertices is set
    };

    struct Clear {
        TextureHandle target = 0;
        uint32_t color = 0;
    };

    struct TextureInfo {
        int width = 0;
        int height = 0;
        TextureFormat format = TextureFormat::RGBA8;
        bool renderTarget = false;
    };

    explicit RecordingDevice(int backBufferWidth = 0, int backBufferHeight = 0,
                             bool pixelShaderSupported = true);

    bool reset(int width, int height) override;
    int backBufferWidth() const override { return mBackBufferWidth; }
    int backBufferHeight() const override { return mBackBufferHeight; }
    DeviceStatus testCooperativeLevel() override;
    DeviceStatus present() override;
    bool pixelShaderSupported() const override { return mPixelShader; }
    bool compressedTexturesSupported() const override { return true; }
    int maxTextureSize() const override { return mMaxTextureSize; }

    bool createVertexBuffer(int vertexCount) override;
    bool createIndexBuffer(int indexCount) override;
    void releaseBuffers() override;
    uint8_t* lockVertices(bool discard) override;
    void unlockVertices() override { mVerticesLocked = false; }
    uint16_t* lockIndices() override;
    void unlockIndices() override {}

    void applyDefaultStates() override;
    void setDestBlend(DestBlend blend) override;
    void setTexture(int stage, TextureHandle texture) override;
    void setDistortionShader(bool enabled) override { mDistortion = enabled; }
    void setProjection(const Matrix& projection) override;

    TextureHandle createRenderTarget(int width, int height) override;
    void setRenderTarget(TextureHandle target) override;
    void clear(uint32_t argb) override;

    void drawIndexedTriangles(int vertexCount, int triangleCount) override;
    void drawLines(int lineCount) override;

    TextureHandle createTexture(int width, int height, TextureFormat format, const void* pixels,
                                size_t dataSize) override;
    bool updateTexture(TextureHandle texture, int width, int height, TextureFormat format,
                       const void* pixels, size_t dataSize) override;
    void deleteTexture(TextureHandle texture) override;

    // Gives nothing: nothing is drawn.
    bool readPixels(TextureHandle target, int x, int y, int width, int height,
                    std::vector<uint8_t>& rgba) override;

    // Forgets the draws, clears, targets and projections seen so far.
    void clearLog();

    std::vector<Draw> mDraws;
    std::vector<Clear> mClears;
    std::vector<TextureHandle> mTargets;
    std::vector<Matrix> mProjections;
    std::map<TextureHandle, TextureInfo> mTextures;
    int mPresents = 0;
    int mResets = 0;
    int mTextureBinds = 0; // setTexture calls that changed a stage
    int mBlendChanges = 0; // setDestBlend calls that changed the factor
    int mMaxTextureSize = 16384;
    bool mCaptureVertices = true;
    bool mVerticesLocked = false;
    // The indices written at the last index buffer lock.
    std::vector<uint16_t> mIndices;

private:
    void record(DrawKind kind, int vertexCount, int primitiveCount);

    int mBackBufferWidth = 0;
    int mBackBufferHeight = 0;
    bool mPixelShader = true;
    std::vector<uint8_t> mVertices;
    TextureHandle mStage[2] = {0, 0};
    DestBlend mBlend = DestBlend::INV_SRC_ALPHA;
    bool mDistortion = false;
    TextureHandle mTarget = 0;
    Matrix mProjection = matrixIdentity();
    TextureHandle mNextTexture = 1;
};

} // namespace platform
