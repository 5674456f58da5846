/*
 * Forwards graphics calls to an inner device while keeping the little state needed to describe a
 * draw: the last locked vertex pointer, the buffer's capacity, the stage 0 texture and the current
 * target. Each indexed draw copies that state into a log entry before it is passed on. Results
 * come from the inner device unchanged.
 */
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "platform/graphics_device.h"

// A graphics device that hands every call on to a real one and remembers each draw with its
// texture, target and vertices, so that a test can compare what a real device drew with what it
// was asked to draw.
class TeeRecordingDevice : public platform::GraphicsDevice {
public:
    struct Draw {
        platform::TextureHandle texture0 = 0;
        platform::TextureHandle target = 0;
        int vertexCount = 0;
        // Raw bytes, VERTEX_STRIDE per vertex; empty when nothing was locked or the count did not
        // fit the buffer.
        std::vector<uint8_t> vertices;
    };

    // Takes ownership of the inner device, which must not be null: the calls use it without a
    // check.
    explicit TeeRecordingDevice(std::unique_ptr<platform::GraphicsDevice> inner) : mInner(std::move(inner)) {}

    bool reset(int width, int height) override { return mInner->reset(width, height); }
    int backBufferWidth() const override { return mInner->backBufferWidth(); }
    int backBufferHeight() const override { return mInner->backBufferHeight(); }
    platform::DeviceStatus testCooperativeLevel() override { return mInner->testCooperativeLevel(); }
    platform::DeviceStatus present() override { return mInner->present(); }
    bool pixelShaderSupported() const override { return mInner->pixelShaderSupported(); }
    bool compressedTexturesSupported() const override { return mInner->compressedTexturesSupported(); }
    int maxTextureSize() const override { return mInner->maxTextureSize(); }
    bool createVertexBuffer(int vertexCount) override
    {
        // The locked pointer does not tell how many vertices lie behind it, so this count bounds
        // the copy made for each draw.
        mVertexCapacity = vertexCount;
        return mInner->createVertexBuffer(vertexCount);
    }
    bool createIndexBuffer(int indexCount) override { return mInner->createIndexBuffer(indexCount); }
    void releaseBuffers() override { mInner->releaseBuffers(); }
    uint8_t* lockVertices(bool discard) override
    {
        // The caller writes straight into the inner device's memory; the pointer is kept so that a
        // draw can read the same bytes.
        mLocked = mInner->lockVertices(discard);
        return mLocked;
    }
    // mLocked stays set here: clearing it would leave draws made after the unlock without
    // vertices.
    void unlockVertices() override { mInner->unlockVertices(); }
    uint16_t* lockIndices() override { return mInner->lockIndices(); }
    void unlockIndices() override { mInner->unlockIndices(); }
    void applyDefaultStates() override { mInner->applyDefaultStates(); }
    void setDestBlend(platform::DestBlend blend) override { mInner->setDestBlend(blend); }
    void setTexture(int stage, platform::TextureHandle texture) override
    {
        // Textures on other stages are passed on but do not appear in the log.
        if (stage == 0)
            mTexture0 = texture;
        mInner->setTexture(stage, texture);
    }
    void setDistortionShader(bool enabled) override { mInner->setDistortionShader(enabled); }
    void setProjection(const platform::Matrix& projection) override { mInner->setProjection(projection); }
    platform::TextureHandle createRenderTarget(int width, int height) override
    {
        return mInner->createRenderTarget(width, height);
    }
    void setRenderTarget(platform::TextureHandle target) override
    {
        // Later draws are logged with this target until another one is set.
        mTarget = target;
        mInner->setRenderTarget(target);
    }
    void clear(uint32_t argb) override { mInner->clear(argb); }
    void drawIndexedTriangles(int vertexCount, int triangleCount) override
    {
        // The locked vertices stay the caller's until the next lock.
        Draw& draw = mDraws.emplace_back();
        // Handles are stored by value, so later setTexture or setRenderTarget calls do not alter
        // entries already logged.
        draw.texture0 = mTexture0;
        draw.target = mTarget;
        draw.vertexCount = vertexCount;
        // A draw of 101 vertices from a buffer made for 100 is still logged with its count, but
        // without vertex bytes.
        if (mLocked && vertexCount > 0 && vertexCount <= mVertexCapacity)
            draw.vertices.assign(mLocked, mLocked + size_t(vertexCount) * VERTEX_STRIDE);
        mInner->drawIndexedTriangles(vertexCount, triangleCount);
    }
    // Lines are not logged, so the size of mDraws counts indexed draws alone.
    void drawLines(int lineCount) override { mInner->drawLines(lineCount); }
    platform::TextureHandle createTexture(int width, int height, platform::TextureFormat format, const void* pixels,
                                          size_t dataSize) override
    {
        return mInner->createTexture(width, height, format, pixels, dataSize);
    }
    bool updateTexture(platform::TextureHandle texture, int width, int height, platform::TextureFormat format,
                       const void* pixels, size_t dataSize) override
    {
        return mInner->updateTexture(texture, width, height, format, pixels, dataSize);
    }
    void deleteTexture(platform::TextureHandle texture) override { mInner->deleteTexture(texture); }
    bool readPixels(platform::TextureHandle target, int x, int y, int width, int height,
                    std::vector<uint8_t>& rgba) override
    {
        return mInner->readPixels(target, x, y, width, height, rgba);
    }

    // In call order. Nothing in this class empties it, so a test that wants a single frame must
    // clear it first.
    std::vector<Draw> mDraws;

private:
    std::unique_ptr<platform::GraphicsDevice> mInner;
    uint8_t* mLocked = nullptr;
    int mVertexCapacity = 0;
    platform::TextureHandle mTexture0 = 0;
    platform::TextureHandle mTarget = 0;
};
