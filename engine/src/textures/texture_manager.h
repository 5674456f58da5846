#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/mutex.h"
#include "render/render_system.h"
#include "core/singleton.h"
#include "textures/texture.h"

// Counts the render targets made over the whole run, for their names.
extern int gRenderTextureCounter;

namespace KX {

// The cache of device textures by (package, name). Pictures are decoded on the thread that asks
// (often a loader); the device side is made on the main thread at the end of a frame, within a
// time budget. Every get or create gives the caller one reference.
class TextureManager : public Singleton<TextureManager>, public RenderTextureProvider {
public:
    static constexpr uint64_t FIRST_CLOCK_CHECK_BYTES = 262144;
    static constexpr double UPLOAD_BUDGET_SECONDS = 0.033;

    // Must be made on the main thread: device textures are only ever created and deleted there.
    TextureManager();
    ~TextureManager() override;

    // The cached texture with one more reference, or a new one decoded from the resource.
    Texture* getTexture(const std::string& name, const std::string& package);
    // Like getTexture with a picture made in memory; the manager takes the picture over, and
    // frees it at once when (package, name) is cached already.
    Texture* createTexture(Image* image, const std::string& name, const std::string& package);
    // A render target of the render system's virtual resolution, "rendertexture%i" in "default".
    Texture* createRenderTexture() override;
    // Gives back one reference; the last one deletes the texture.
    void releaseTexture(Texture* texture);
    // Deletes the texture whatever its count.
    void destroyTexture(Texture* texture) override;
    void queueUpload(Texture* texture);
    // Main thread, once a frame: makes the device side of queued textures for about 33 ms.
    void uploadPending() override;

    int totalBytes() const { return int(mTotalBytes); }
    // The cached texture, without taking a reference; null when there is none.
    Texture* findTexture(const std::string& name, const std::string& package);
    size_t pendingCount();
    // The clock the upload pass reads, in platform::PERFORMANCE_FREQUENCY counts.
    void setClock(int64_t (*clock)()) { mClock = clock; }

private:
    Texture* addNew(Texture* texture, const std::string& name, const std::string& package);
    // With the lock held: takes the texture out of the maps and the queue and frees it.
    Texture* findLocked(const std::string& name, const std::string& package);
    // The cached texture with one more reference, or null.
    Texture* retainCached(const std::string& name, const std::string& package);
    void eraseLocked(std::map<std::string, Texture*>& names, std::map<std::string, Texture*>::iterator entry);
    void freeLocked(Texture* texture);
    void deleteDeviceTextureLocked(platform::TextureHandle handle);
    void drainDeferredDeletes();
    platform::GraphicsDevice* device() const;
    bool onMainThread() const { return std::this_thread::get_id() == mMainThread; }

    std::map<std::string, std::map<std::string, Texture*>> mTextures;
    uint32_t mTotalBytes = 0;
    std::vector<Texture*> mPending;
    Mutex mMutex; // the maps, the total, the queue and the deferred deletes

    // The texture the upload pass is working on without the lock; a release meanwhile leaves
    // freeing it to the pass.
    Texture* mUploading = nullptr;
    bool mUploadingDeleted = false;
    // Device textures let go of on a loader thread, deleted by the next upload pass.
    std::vector<platform::TextureHandle> mDeferredDeletes;
    std::thread::id mMainThread;
    int64_t (*mClock)();
};

} // namespace KX
