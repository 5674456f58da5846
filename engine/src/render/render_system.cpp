/*
 * Draws a frame in two stages: records are gathered in a locked vertex buffer and drawn to a scene
 * texture, which is then fitted into the window with bars, cursor and an optional normal-map
 * distortion. beginFrame locks the buffer and opens the frame, addBatch copies vertices in and
 * calls flush when the state changes or the buffer is full, endFrame composes and closes, and
 * present shows the result. While mFrameOpen is false, draws are dropped. The batch counters, the
 * locked pointer and mBatchState must stay in step with the device.
 */
#include "render/render_system.h"

#include <cstring>

#include "math/color.h"
#include "core/engine_assert.h"
#include "render/letterbox.h"
#include "platform/clock.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "textures/texture.h"
#include "core/window_info.h"

namespace KX {

void RenderCallbacks::renderBorders(Vector2&, Vector2&) {}

void RenderCallbacks::renderCursor(float) {}

// Render targets made straight on the device while no texture manager provides them.
class RenderSystem::OwnRenderTextures : public RenderTextureProvider {
public:
    explicit OwnRenderTextures(RenderSystem& renderSystem) : mRenderSystem(renderSystem) {}

    Texture* createRenderTexture() override
    {
        // The caller gets a plain pointer at the end and owes it to destroyTexture.
        auto texture = std::make_unique<Texture>();
        texture->mWidth = mRenderSystem.virtualWidth();
        texture->mHeight = mRenderSystem.virtualHeight();
        texture->mDeviceTexture =
            mRenderSystem.device()->createRenderTarget(texture->mWidth, texture->mHeight);
        if (!texture->mDeviceTexture)
            KX_FATAL("Failed to create texture for render target");
        texture->mUploaded = true;
        return texture.release();
    }

    void destroyTexture(Texture* texture) override
    {
        if (!texture)
            return;
        // The device texture goes first, while its handle can still be read from the object. This
        // needs a live device.
        mRenderSystem.device()->deleteTexture(texture->mDeviceTexture);
        delete texture;
    }

    void uploadPending() override {}

private:
    RenderSystem& mRenderSystem;
};

RenderSystem::RenderSystem(const WindowInfo* window, RenderCallbacks* callbacks)
    : mDeviceState(std::make_unique<RenderDeviceState>()),
      mWindow(window),
      mCallbacks(callbacks),
      mOwnTextures(std::make_unique<OwnRenderTextures>(*this))
{
    // The provider is never null from here on, as setTextureProvider falls back to the same
    // object.
    mTextureProvider = mOwnTextures.get();
    // One entry is kept at all times, because addBatch uses the front of this list without
    // checking for an empty one.
    mBatchState.mTextures.assign(1, nullptr);
    mBatchState.mPrimitiveKind = PRIMITIVE_QUADS;
    mBatchState.mBlendMode = BLEND_ALPHA;
}

RenderSystem::~RenderSystem()
{
    RenderDeviceState& state = *mDeviceState;
    // Sprites go before the textures they show, and textures before the device that holds them.
    destroySprite(mFadeSprite);
    destroySprite(state.mSceneSprite);
    destroySprite(state.mNormalMapSprite);
    // A texture manager frees its own textures when it goes; only ours are left to free.
    if (state.mDevice && mTextureProvider == mOwnTextures.get()) {
        mOwnTextures->destroyTexture(state.mSceneTexture);
        mOwnTextures->destroyTexture(state.mNormalMapTexture);
    }
    state.mSceneTexture = nullptr;
    state.mNormalMapTexture = nullptr;
    if (state.mDevice && state.mBuffers)
        state.mDevice->releaseBuffers();
    state.mDevice.reset();
}

Sprite* RenderSystem::createSprite(Texture* texture)
{
    if (SpriteManager::instance)
        return SpriteManager::instance->createSpriteFromTexture(texture);
    // Each sprite has its own allocation, so the returned pointer stays valid when the vector
    // grows.
    mOwnSprites.push_back(std::make_unique<Sprite>());
    mOwnSprites.back()->initFromTexture(texture);
    return mOwnSprites.back().get();
}

// Searches the own sprites first, so one made before a sprite manager existed is still freed here.
// The caller's pointer is set to null, and a second call then returns at once.
void RenderSystem::destroySprite(Sprite*& sprite)
{
    if (!sprite)
        return;
    bool own = false;
    for (auto it = mOwnSprites.begin(); it != mOwnSprites.end(); ++it) {
        if (it->get() == sprite) {
            mOwnSprites.erase(it);
            own = true;
            break;
        }
    }
    // A sprite manager that is gone already has deleted its sprites.
    if (!own && SpriteManager::instance)
        SpriteManager::instance->destroySprite(sprite);
    sprite = nullptr;
}

// Existing targets are not remade here; the next resetDevice passes them to the new provider to be
// destroyed.
void RenderSystem::setTextureProvider(RenderTextureProvider* provider)
{
    mTextureProvider = provider ? provider : mOwnTextures.get();
}

void RenderSystem::init(void* nativeWindow, int virtualWidth, int virtualHeight)
{
    const int width = mWindow ? int(mWindow->mWidth) : 0;
    const int height = mWindow ? int(mWindow->mHeight) : 0;
    init(platform::createOpenGLDevice(nativeWindow, width, height), virtualWidth, virtualHeight);
}

void RenderSystem::init(std::unique_ptr<platform::GraphicsDevice> device, int virtualWidth,
                        int virtualHeight)
{
    // Nothing can be drawn without a device, and everything after expects one.
    if (!device)
        KX_FATAL("Failed to initialize Direct3D8");
    mDeviceState->mDevice = std::move(device);
    // Loader threads decode against it; they never touch the device.
    setMaxImageSide(mDeviceState->mDevice->maxTextureSize());
    // Set before resetDevice, which sizes the render targets and the fade sprite from them.
    mVirtualWidth = virtualWidth;
    mVirtualHeight = virtualHeight;
    mPixelShaderSupported = mDeviceState->mDevice->pixelShaderSupported();
    resetDevice();
}

void RenderSystem::resetBatchState()
{
    // The remembered state must be what the device holds, or the first change is skipped.
    platform::GraphicsDevice& device = *mDeviceState->mDevice;
    mBatchState.mTextures.assign(1, nullptr);
    mBatchDeviceTexture = 0;
    mBatchState.mBlendMode = BLEND_ALPHA;
    mBatchState.mPrimitiveKind = PRIMITIVE_QUADS;
    device.setTexture(0, 0);
    device.setDestBlend(platform::DestBlend::INV_SRC_ALPHA);
}

void RenderSystem::resetDevice()
{
    RenderDeviceState& state = *mDeviceState;
    if (!state.mDevice)
        return;
    platform::GraphicsDevice& device = *state.mDevice;
    // An open frame is abandoned, since the buffer behind the locked pointer is about to be
    // released.
    mFrameOpen = false;
    mLockedVertices = nullptr;

    // The records that show the render targets go before the targets themselves, so nothing
    // is left pointing at a freed texture.
    destroySprite(state.mSceneSprite);
    destroySprite(state.mNormalMapSprite);
    // On the first run both textures are still null, so a provider has to accept null here.
    mTextureProvider->destroyTexture(state.mSceneTexture);
    mTextureProvider->destroyTexture(state.mNormalMapTexture);
    state.mSceneTexture = nullptr;
    state.mNormalMapTexture = nullptr;

    if (state.mBuffers) {
        device.releaseBuffers();
        state.mBuffers = false;
    }

    state.mBackBufferWidth = mWindow ? int(mWindow->mWidth) : 0;
    state.mBackBufferHeight = mWindow ? int(mWindow->mHeight) : 0;
    if (!device.reset(state.mBackBufferWidth, state.mBackBufferHeight))
        KX_FATAL("Failed to reset DX8 device.");

    // Each sprite takes over the reference its render target was made with.
    state.mSceneTexture = mTextureProvider->createRenderTexture();
    state.mSceneSprite = createSprite(state.mSceneTexture);
    state.mSceneSprite->setSrcRectNormalized(Rect(0.0f, 0.0f, 1.0f, 1.0f));
    state.mNormalMapTexture = mTextureProvider->createRenderTexture();
    state.mNormalMapSprite = createSprite(state.mNormalMapTexture);
    state.mNormalMapSprite->setSrcRectNormalized(Rect(0.0f, 0.0f, 1.0f, 1.0f));

    if (!device.createVertexBuffer(MAX_VERTICES))
        KX_FATAL("Failed to create DirectX Vertex Buffer");
    state.mBuffers = true;
    // Six indices for each of 1000 quads; the 4000 vertices are four for each, so both buffers run
    // out together.
    if (!device.createIndexBuffer(MAX_QUADS * 6))
        KX_FATAL("Failed to create DirectX Index Buffer");
    uint16_t* indices = device.lockIndices();
    if (!indices)
        return;
    // Quad i joins vertices 4i to 4i + 3 into two triangles that share a diagonal: quad 1 gets 4,
    // 5, 6, 6, 7, 4. Corners must therefore be given in order around the quad. The largest index
    // is 3999, which fits 16 bits. The pattern is the same for all batches, so flush never
    // rewrites it.
    for (int i = 0; i < MAX_QUADS; ++i) {
        const uint16_t base = uint16_t(4 * i);
        uint16_t* quad = indices + 6 * i;
        quad[0] = base;
        quad[1] = uint16_t(base + 1);
        quad[2] = uint16_t(base + 2);
        quad[3] = uint16_t(base + 2);
        quad[4] = uint16_t(base + 3);
        quad[5] = base;
    }
    device.unlockIndices();

    platform::sleepMilliseconds(100);

    device.applyDefaultStates();

    mTriesCount = 0;
    mDipCount = 0;
    mBatchVertexCount = 0;
    mBatchQuadCount = 0;
    state.mDeviceLost = false;
    resetBatchState();

    destroySprite(mFadeSprite);
    // With no texture, the vertex colour alone paints the fade.
    mFadeSprite = createSprite(nullptr);
    mFadeSprite->setColor(Color(0xFF000000u));
    mFadeSprite->setSize(Vector2(float(mVirtualWidth), float(mVirtualHeight)));

    if (mPixelShaderSupported && !state.mPixelShader) {
        state.mPixelShader = device.pixelShaderSupported();
        if (!state.mPixelShader)
            mPixelShaderSupported = false;
    }
}

void RenderSystem::beginFrame()
{
    RenderDeviceState& state = *mDeviceState;
    if (!state.mDevice)
        return;
    platform::GraphicsDevice& device = *state.mDevice;
    // A lost device is asked again at each frame. Returning here leaves the frame unopened, so
    // addBatch and endFrame skip the drawing. Once a reset is possible, the targets and buffers
    // are remade before the frame goes on.
    if (state.mDeviceLost) {
        const platform::DeviceStatus status = device.testCooperativeLevel();
        if (status == platform::DeviceStatus::LOST)
            return;
        if (status == platform::DeviceStatus::NOT_RESET)
            resetDevice();
    }
    device.setRenderTarget(state.mSceneTexture ? state.mSceneTexture->mDeviceTexture : 0);
    device.clear(SCENE_CLEAR_COLOR);
    setProjection(mVirtualWidth, mVirtualHeight);
    mLockedVertices = device.lockVertices(false);
    mTriesCount = 0;
    mDipCount = 0;
    state.mNormalMapUsed = false;
    // A failed lock leaves no memory to write to, so the frame stays closed and its draws are
    // dropped.
    mFrameOpen = mLockedVertices != nullptr;
}

void RenderSystem::addBatch(const RenderData* data)
{
    // Draws of a frame that was not begun (a lost device) go nowhere.
    if (!data || !mFrameOpen)
        return;
    const VertexArray* vertices = data->mVertexArray.get();
    // A record larger than the whole buffer is dropped, not split.
    if (!vertices || vertices->mCount <= 0 || vertices->mCount > MAX_VERTICES)
        return;
    const int count = vertices->mCount;
    Texture* texture = data->firstTexture();
    const platform::TextureHandle handle = texture ? texture->mDeviceTexture : 0;
    // The device handle is compared too: a texture uploaded since it was bound needs binding.
    const bool textureChanged = data->mTextures.empty() ||
                                texture != mBatchState.mTextures.front() ||
                                handle != mBatchDeviceTexture;
    // Vertices already waiting must be drawn with the old state, so they go out before anything
    // changes. With 3996 waiting, a quad of 4 still fits and the next one flushes. A record with
    // an empty texture list always counts as changed and never joins the batch before it.
    if (textureChanged || mBatchVertexCount + count > MAX_VERTICES ||
        data->mBlendMode != mBatchState.mBlendMode ||
        data->mPrimitiveKind != mBatchState.mPrimitiveKind) {
        flush();
        if (textureChanged) {
            mDeviceState->mDevice->setTexture(0, handle);
            mBatchState.mTextures.front() = texture;
            mBatchDeviceTexture = handle;
        }
        if (data->mBlendMode != mBatchState.mBlendMode) {
            setBlendMode(data->mBlendMode);
            mBatchState.mBlendMode = data->mBlendMode;
        }
        mBatchState.mPrimitiveKind = data->mPrimitiveKind;
    }
    // The bytes are copied at once, so the caller may refill its record straight away, as
    // Sprite::draw does for each cell. They must already be in the device's vertex layout.
    std::memcpy(mLockedVertices + size_t(mBatchVertexCount) * platform::GraphicsDevice::VERTEX_STRIDE,
                vertices->mVertices.get(), size_t(count) * platform::GraphicsDevice::VERTEX_STRIDE);
    mBatchVertexCount += count;
    // This counts records, and flush takes four vertices for each, so a quad record must hold
    // exactly one quad.
    ++mBatchQuadCount;
}

// Draws what is waiting and locks the buffer again for the next batch. An empty batch returns
// early and keeps its lock. If the new lock fails, the frame closes.
void RenderSystem::flush()
{
    if (mBatchVertexCount == 0 || !mFrameOpen)
        return;
    platform::GraphicsDevice& device = *mDeviceState->mDevice;
    device.unlockVertices();
    ++mDipCount;
    mTriesCount += mBatchQuadCount * 2;
    // Lines are drawn straight from the vertices, while quads go through the index pattern: three
    // quads are 12 vertices and 6 triangles.
    if (mBatchState.mPrimitiveKind == PRIMITIVE_LINES)
        device.drawLines(mBatchVertexCount / 2);
    else
        device.drawIndexedTriangles(mBatchQuadCount * 4, mBatchQuadCount * 2);
    mBatchVertexCount = 0;
    mBatchQuadCount = 0;
    mLockedVertices = device.lockVertices(true);
    if (!mLockedVertices)
        mFrameOpen = false;
}

// Changes just the destination factor on the device. It neither flushes nor updates mBatchState;
// addBatch does both around the call. An unknown mode leaves the factor as it was.
void RenderSystem::setBlendMode(int mode)
{
    platform::GraphicsDevice* device = mDeviceState->mDevice.get();
    if (!device)
        return;
    switch (mode) {
    case BLEND_ALPHA:
        device->setDestBlend(platform::DestBlend::INV_SRC_ALPHA);
        break;
    case BLEND_COLOR:
        device->setDestBlend(platform::DestBlend::INV_SRC_COLOR);
        break;
    case BLEND_ADD:
        device->setDestBlend(platform::DestBlend::ONE);
        break;
    default:
        break;
    }
}

// The steps apply in the order written: flip y, move the view centre to the origin, scale, rotate
// by degrees, move back and map to clip space. With a neutral camera, (0, 0) on an 800 by 600
// target is at (-0.5, 600.5) before the last step, so virtual y runs downwards. The half pixel is
// Direct3D's offset between pixel centres and texels.
platform::Matrix RenderSystem::buildProjection(int width, int height, const Vector2& offset,
                                               const Vector2& scale, float angle)
{
    using namespace platform;
    const float w = float(width);
    const float h = float(height);
    const float pi = 3.14159265358979323846f;
    Matrix m = matrixScaling(1.0f, -1.0f, 1.0f);
    m = matrixMultiply(m, matrixTranslation(-(w / 2.0f + offset.x), h / 2.0f - offset.y, 0.0f));
    m = matrixMultiply(m, matrixScaling(scale.x, scale.y, 1.0f));
    m = matrixMultiply(m, matrixRotationZ(angle * pi / 180.0f));
    m = matrixMultiply(m, matrixTranslation(w / 2.0f + 2.0f * offset.x - 0.5f, h / 2.0f + 0.5f, 0.0f));
    m = matrixMultiply(m, matrixOrthoOffCenterLH(0.0f, w, 0.0f, h, 0.0f, 1.0f));
    return m;
}

void RenderSystem::setProjection(int width, int height)
{
    RenderDeviceState& state = *mDeviceState;
    state.mProjection = buildProjection(width, height, mCameraOffset, mCameraScale, mCameraAngle);
    if (state.mDevice)
        state.mDevice->setProjection(state.mProjection);
}

void RenderSystem::beginNormalMapPass()
{
    if (!mFrameOpen)
        return;
    RenderDeviceState& state = *mDeviceState;
    // Waiting scene quads must land in the scene texture before the target changes.
    flush();
    state.mDevice->setRenderTarget(state.mNormalMapTexture->mDeviceTexture);
    state.mDevice->clear(NORMAL_MAP_CLEAR_COLOR);
    setProjection(mVirtualWidth, mVirtualHeight);
    // Makes compose take the distortion path; beginFrame clears it for the next frame.
    state.mNormalMapUsed = true;
}

void RenderSystem::endNormalMapPass()
{
    if (!mFrameOpen)
        return;
    RenderDeviceState& state = *mDeviceState;
    flush();
    // The scene is not cleared again, so what was drawn before the pass is kept.
    state.mDevice->setRenderTarget(state.mSceneTexture->mDeviceTexture);
    setProjection(mVirtualWidth, mVirtualHeight);
}

// endFrame calls this only for a window with a width and a height, which matters because
// computeLetterbox divides by the height.
void RenderSystem::compose()
{
    RenderDeviceState& state = *mDeviceState;
    platform::GraphicsDevice& device = *state.mDevice;
    const float windowWidth = float(mWindow ? mWindow->mWidth : 0);
    const float windowHeight = float(mWindow ? mWindow->mHeight : 0);
    Letterbox box = computeLetterbox(float(mVirtualWidth), float(mVirtualHeight), windowWidth,
                                     windowHeight);

    device.setRenderTarget(0);
    device.clear(BACK_BUFFER_CLEAR_COLOR);

    // The camera is already applied inside the scene texture. Left in place, it would move and
    // scale the picture a second time, so the window pass uses a neutral one and the values are
    // put back afterwards.
    const Vector2 cameraOffset = mCameraOffset;
    const Vector2 cameraScale = mCameraScale;
    const float cameraAngle = mCameraAngle;
    mCameraOffset = Vector2(0.0f, 0.0f);
    mCameraScale = Vector2(1.0f, 1.0f);
    mCameraAngle = 0.0f;
    flush();
    setProjection(int(windowWidth), int(windowHeight));

    // The callback gets the size and offset by reference, so a change it makes also moves or
    // resizes the scene drawn next, but not the cursor scale.
    if (mCallbacks)
        mCallbacks->renderBorders(box.mSize, box.mOffset);

    Sprite& scene = *state.mSceneSprite;
    scene.setPosition(box.mOffset);
    scene.setSize(box.mSize);
    if (mPixelShaderSupported && state.mNormalMapUsed) {
        flush(); // the bars' last batch, drawn plainly
        device.setTexture(1, state.mNormalMapTexture->mDeviceTexture);
        // draw merely queues vertices, so the flush has to come while the shader is on and the
        // normal map is bound.
        device.setDistortionShader(true);
        scene.draw();
        flush();
        device.setDistortionShader(false);
        device.setTexture(1, 0);
    } else {
        scene.draw();
        flush();
    }

    if (mWindow && mWindow->mHideCursor && mCallbacks)
        mCallbacks->renderCursor(box.mScale);

    // What the cursor callback queued is in window pixels and must be drawn before the virtual
    // projection returns.
    flush();
    mCameraOffset = cameraOffset;
    mCameraScale = cameraScale;
    mCameraAngle = cameraAngle;
    flush();
    setProjection(mVirtualWidth, mVirtualHeight);
}

void RenderSystem::endFrame()
{
    RenderDeviceState& state = *mDeviceState;
    if (mFrameOpen) {
        // The fade goes into the scene texture, so it darkens the scene but neither bars nor
        // cursor. An mFade of 0.25 gives black at alpha 0.75; at 1 nothing is drawn.
        if (mFadeSprite && mFade < 1.0f) {
            mFadeSprite->setColor(Color(0.0f, 0.0f, 0.0f, 1.0f - mFade));
            mFadeSprite->draw();
        }
        flush();
        // A minimised window has no client area to compose into.
        if (mWindow && mWindow->mWidth > 0 && mWindow->mHeight > 0)
            compose();
        // flush leaves the buffer locked for more vertices, so the last lock is given back here.
        state.mDevice->unlockVertices();
        mLockedVertices = nullptr;
        mFrameOpen = false;
    }
    // This also runs when the frame was never opened, so queued textures do not wait for a lost
    // device's next drawn frame.
    if (state.mDevice)
        mTextureProvider->uploadPending();
    mTriesCount = 0;
    mDipCount = 0;
    mBatchVertexCount = 0;
    mBatchQuadCount = 0;
}

void RenderSystem::present()
{
    RenderDeviceState& state = *mDeviceState;
    if (!state.mDevice)
        return;
    // The loss is only noted here; beginFrame deals with it before the next frame.
    if (state.mDevice->present() == platform::DeviceStatus::LOST)
        state.mDeviceLost = true;
}

} // namespace KX
