#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics_device.h"
#include "render/render_data.h"
#include "core/singleton.h"
#include "math/vector2.h"

struct WindowInfo;

namespace KX {

class Sprite;
class Texture;

// What the application draws around the letterboxed scene at the end of each frame.
class RenderCallbacks {
public:
    virtual ~RenderCallbacks() = default;
    // The bars around the scene: its fitted size and offset in window pixels.
    virtual void renderBorders(Vector2& size, Vector2& offset);
    // Called only while the window hides the system cursor; scale is the letterbox scale.
    virtual void renderCursor(float scale);
};

// Who makes the render system's render targets and creates queued textures at the end of each
// frame. Without one the render system makes its targets itself and uploads nothing.
class RenderTextureProvider {
public:
    virtual ~RenderTextureProvider() = default;
    // A render target of the virtual resolution.
    virtual Texture* createRenderTexture() = 0;
    // Frees the texture whatever its reference count.
    virtual void destroyTexture(Texture* texture) = 0;
    virtual void uploadPending() = 0;
};

// The device and what the render system keeps on it.
class RenderDeviceState {
public:
    std::unique_ptr<platform::GraphicsDevice> mDevice;
    int mBackBufferWidth = 0; // the present parameters
    int mBackBufferHeight = 0;
    platform::Matrix mProjection = platform::matrixIdentity();
    bool mDeviceLost = false;
    bool mBuffers = false; // the vertex and index buffers exist
    Texture* mSceneTexture = nullptr;
    Sprite* mSceneSprite = nullptr; // borrowed from the sprite manager
    Texture* mNormalMapTexture = nullptr;
    Sprite* mNormalMapSprite = nullptr;
    bool mPixelShader = false; // the distortion program is in use
    bool mNormalMapUsed = false;
};

// Every picture reaches the screen through here: records are batched by texture, blend mode
// and primitive kind into the device's vertex buffer. A frame is drawn into a scene texture of
// the virtual resolution and composed letterboxed into the window at its end.
class RenderSystem : public Singleton<RenderSystem> {
public:
    static constexpr int MAX_VERTICES = 4000;
    static constexpr int MAX_QUADS = 1000;
    static constexpr uint32_t SCENE_CLEAR_COLOR = 0xFF808080;
    static constexpr uint32_t NORMAL_MAP_CLEAR_COLOR = 0x007F7FFF;
    static constexpr uint32_t BACK_BUFFER_CLEAR_COLOR = 0xFF000000;

    // The window record gives the client size and the hide-cursor flag; the callbacks may be
    // null.
    RenderSystem(const WindowInfo* window, RenderCallbacks* callbacks);
    ~RenderSystem() override;

    // Makes the OpenGL device on the SDL window and everything resetDevice makes; the virtual
    // resolution is the current platform's.
    void init(void* nativeWindow, int virtualWidth, int virtualHeight);
    // The same on a given device; no device is a fatal report.
    void init(std::unique_ptr<platform::GraphicsDevice> device, int virtualWidth,
              int virtualHeight);
    // Remakes the size-dependent resources for the window's current client size.
    void resetDevice();

    void beginFrame();
    void endFrame();
    void present();
    void beginNormalMapPass();
    void endNormalMapPass();

    // The projection from the camera for a target of width x height pixels.
    void setProjection(int width, int height);
    static platform::Matrix buildProjection(int width, int height, const Vector2& offset,
                                            const Vector2& scale, float angle);

    void addBatch(const RenderData* data);
    void flush();
    void setBlendMode(int mode);

    void setTextureProvider(RenderTextureProvider* provider);

    platform::GraphicsDevice* device() const { return mDeviceState->mDevice.get(); }
    RenderDeviceState* deviceState() const { return mDeviceState.get(); }
    int virtualWidth() const { return mVirtualWidth; }
    int virtualHeight() const { return mVirtualHeight; }
    // A frame is begun and takes draws.
    bool frameOpen() const { return mFrameOpen; }

    int mTriesCount = 0;
    int mDipCount = 0;
    Vector2 mCameraOffset{0.0f, 0.0f};
    Vector2 mCameraScale{1.0f, 1.0f};
    float mCameraAngle = 0.0f;
    float mFade = 1.0f;
    bool mPixelShaderSupported = false;

private:
    class OwnRenderTextures;

    void resetBatchState();
    void compose();
    // Through the sprite manager; a render system without one keeps its sprites itself.
    Sprite* createSprite(Texture* texture);
    void destroySprite(Sprite*& sprite);

    std::unique_ptr<RenderDeviceState> mDeviceState;
    int mBatchVertexCount = 0;
    const WindowInfo* mWindow = nullptr;
    RenderCallbacks* mCallbacks = nullptr;
    // What the device was last given: texture, blend mode, primitive kind.
    RenderData mBatchState;
    platform::TextureHandle mBatchDeviceTexture = 0;
    uint8_t* mLockedVertices = nullptr;
    int mBatchQuadCount = 0;
    Sprite* mFadeSprite = nullptr;
    std::vector<std::unique_ptr<Sprite>> mOwnSprites;

    std::unique_ptr<OwnRenderTextures> mOwnTextures;
    RenderTextureProvider* mTextureProvider = nullptr;
    int mVirtualWidth = 0;
    int mVirtualHeight = 0;
    bool mFrameOpen = false;
};

} // namespace KX
