/*
 * Acts as a graphics device that draws nothing and logs what it was asked to do. The setters keep
 * the current state, and each draw stores a copy of that state, so later changes do not alter
 * logged draws. Textures exist only as a handle with a size and a format; their pixels are
 * ignored. A simulated loss shows up in the status calls, and reset ends it.
 */
#include "platform/recording_device.h"

#include <algorithm>

namespace platform {

RecordingDevice::RecordingDevice(int backBufferWidth, int backBufferHeight,
                                 bool pixelShaderSupported)
    : mBackBufferWidth(backBufferWidth),
      mBackBufferHeight(backBufferHeight),
      mPixelShader(pixelShaderSupported)
{
}

// Puts stages, blend, distortion and target back to their starting values. Buffers, textures, the
// projection and the log survive.
bool RecordingDevice::reset(int width, int height)
{
    mBackBufferWidth = width;
    mBackBufferHeight = height;
    ++mResets;
    endSimulatedLoss();
    mStage[0] = mStage[1] = 0;
    mBlend = DestBlend::INV_SRC_ALPHA;
    mDistortion = false;
    mTarget = 0;
    return true;
}

DeviceStatus RecordingDevice::testCooperativeLevel()
{
    return simulatedCooperativeLevel();
}

// A present counts even when it reports a loss.
DeviceStatus RecordingDevice::present()
{
    ++mPresents;
    return simulatedLossPending() ? DeviceStatus::LOST : DeviceStatus::OK;
}

// The new buffer is zero-filled; a pointer from an earlier lock must not be used after this.
bool RecordingDevice::createVertexBuffer(int vertexCount)
{
    mVertices.assign(size_t(vertexCount) * VERTEX_STRIDE, 0);
    return true;
}

bool RecordingDevice::createIndexBuffer(int indexCount)
{
    mIndices.assign(size_t(indexCount), 0);
    return true;
}

void RecordingDevice::releaseBuffers()
{
    mVertices.clear();
    mVertices.shrink_to_fit();
    mIndices.clear();
    mVerticesLocked = false;
}

// Null means that there is no vertex buffer. The flag is ignored, so the old contents stay in
// place whatever it says.
uint8_t* RecordingDevice::lockVertices(bool)
{
    if (mVertices.empty())
        return nullptr;
    mVerticesLocked = true;
    return mVertices.data();
}

uint16_t* RecordingDevice::lockIndices()
{
    return mIndices.empty() ? nullptr : mIndices.data();
}

// Writes the blend directly, so mBlendChanges does not count it.
void RecordingDevice::applyDefaultStates()
{
    mBlend = DestBlend::INV_SRC_ALPHA;
}

// Setting the blend that is already current is not counted as a change.
void RecordingDevice::setDestBlend(DestBlend blend)
{
    if (blend != mBlend)
        ++mBlendChanges;
    mBlend = blend;
}

void RecordingDevice::setTexture(int stage, TextureHandle texture)
{
    if (stage < 0 || stage > 1)
        return;
    if (mStage[stage] != texture)
        ++mTextureBinds;
    mStage[stage] = texture;
}

void RecordingDevice::setProjection(const Matrix& projection)
{
    mProjection = projection;
    mProjections.push_back(projection);
}

// Shares its counter with createTexture, so a handle names either a texture or a target, not both.
TextureHandle RecordingDevice::createRenderTarget(int width, int height)
{
    const TextureHandle handle = mNextTexture++;
    mTextures[handle] = TextureInfo{width, height, TextureFormat::RGBA8, true};
    return handle;
}

void RecordingDevice::setRenderTarget(TextureHandle target)
{
    mTarget = target;
    mTargets.push_back(target);
}

void RecordingDevice::clear(uint32_t argb)
{
    mClears.push_back(Clear{mTarget, argb});
}

// Takes the snapshot of the current state for both kinds of draw.
void RecordingDevice::record(DrawKind kind, int vertexCount, int primitiveCount)
{
    Draw& draw = mDraws.emplace_back();
    draw.kind = kind;
    draw.vertexCount = vertexCount;
    draw.primitiveCount = primitiveCount;
    draw.texture0 = mStage[0];
    draw.texture1 = mStage[1];
    draw.blend = mBlend;
    draw.distortion = mDistortion;
    draw.target = mTarget;
    draw.projection = mProjection;
    // Vertices are copied on request only. A draw that claims more vertices than the buffer holds
    // gets just the bytes present.
    if (mCaptureVertices && vertexCount > 0) {
        const size_t bytes = std::min(size_t(vertexCount) * VERTEX_STRIDE, mVertices.size());
        draw.vertices.assign(mVertices.begin(), mVertices.begin() + ptrdiff_t(bytes));
    }
}

void RecordingDevice::drawIndexedTriangles(int vertexCount, int triangleCount)
{
    record(DrawKind::TRIANGLES, vertexCount, triangleCount);
}

// Two vertices per line: 3 lines are logged with 6 vertices and 3 primitives.
void RecordingDevice::drawLines(int lineCount)
{
    record(DrawKind::LINES, lineCount * 2, lineCount);
}

TextureHandle RecordingDevice::createTexture(int width, int height, TextureFormat format,
                                             const void*, size_t)
{
    // 0 is the failure result and also what an empty stage holds.
    if (width <= 0 || height <= 0)
        return 0;
    const TextureHandle handle = mNextTexture++;
    mTextures[handle] = TextureInfo{width, height, format, false};
    return handle;
}

bool RecordingDevice::updateTexture(TextureHandle texture, int width, int height,
                                    TextureFormat format, const void*, size_t)
{
    // Unknown handles and render targets are refused; otherwise the size and format are replaced
    // under the same handle.
    auto it = mTextures.find(texture);
    if (it == mTextures.end() || it->second.renderTarget)
        return false;
    it->second = TextureInfo{width, height, format, false};
    return true;
}

void RecordingDevice::deleteTexture(TextureHandle texture)
{
    mTextures.erase(texture);
    // Unbinds the handle so that later draws do not log a deleted texture. Draws already logged
    // keep it.
    for (TextureHandle& stage : mStage) {
        if (stage == texture)
            stage = 0;
    }
    if (mTarget == texture)
        mTarget = 0;
}

bool RecordingDevice::readPixels(TextureHandle, int, int, int, int, std::vector<uint8_t>& rgba)
{
    rgba.clear();
    return false;
}

// Empties the lists only: the counters run on and the current state stays.
void RecordingDevice::clearLog()
{
    mDraws.clear();
    mClears.clear();
    mTargets.clear();
    mProjections.clear();
}

} // namespace platform
