/*
 * Keeps textures in a two-level map from package to name and hands them out by reference count. A
 * request first looks in the cache under the lock, decodes without it on a miss, then takes the
 * lock again to enter the new texture in the map and the upload queue. A once-a-frame pass on the
 * main thread empties that queue as far as its time budget allows. One mutex guards the maps,
 * queue and byte total; methods ending in Locked expect the caller to hold it. Device handles
 * released on other threads wait in a list for the next pass.
 */
#include "textures/texture_manager.h"

#include <algorithm>
#include <cstdio>

#include "core/engine_assert.h"
#include "core/log_system.h"
#include "platform/clock.h"
#include "core/string_utils.h"

int gRenderTextureCounter = 0;

namespace KX {

TextureManager::TextureManager() : mMainThread(std::this_thread::get_id()), mClock(platform::performanceCounter)
{
    mPending.reserve(256);
}

TextureManager::~TextureManager()
{
    MutexLock lock(mMutex);
    for (auto& [package, names] : mTextures)
        std::printf("total textures %i \n", int(names.size()));
    std::fflush(stdout);
    // Textures are freed whatever their reference count. The deferred handles are handled after
    // this loop because freeLocked can still add to them.
    for (auto& [package, names] : mTextures) {
        for (auto& [name, texture] : names)
            freeLocked(texture);
    }
    mTextures.clear();
    mPending.clear();
    mTotalBytes = 0;
    if (platform::GraphicsDevice* d = device()) {
        for (platform::TextureHandle handle : mDeferredDeletes)
            d->deleteTexture(handle);
    }
    mDeferredDeletes.clear();
}

platform::GraphicsDevice* TextureManager::device() const
{
    return RenderSystem::instance ? RenderSystem::instance->device() : nullptr;
}

Texture* TextureManager::getTexture(const std::string& name, const std::string& package)
{
    if (Texture* cached = retainCached(name, package))
        return cached;
    // Decoding takes long: it runs without the lock.
    return addNew(new Texture(name, package), name, package);
}

Texture* TextureManager::createTexture(Image* image, const std::string& name, const std::string& package)
{
    // Owned before the lookup, so the early return on a cache hit frees the picture.
    std::unique_ptr<Image> owned(image);
    if (Texture* cached = retainCached(name, package))
        return cached;
    return addNew(new Texture(std::move(owned)), name, package);
}

Texture* TextureManager::addNew(Texture* texture, const std::string& name, const std::string& package)
{
    MutexLock lock(mMutex);
    // Indexing creates a null entry for a new key. A non-null slot therefore means the name was
    // cached after retainCached had looked and let go of the lock. A new texture needs no
    // increment: it starts with a count of 1, which is the caller's reference.
    Texture*& slot = mTextures[package][name];
    if (slot) {
        // Another thread made the same texture meanwhile: share that one.
        delete texture;
        ++slot->mRefCount;
        return slot;
    }
    slot = texture;
    mTotalBytes += texture->byteSize();
    mPending.push_back(texture);
    return texture;
}

Texture* TextureManager::createRenderTexture()
{
    const std::string name = formatString("rendertexture%i", gRenderTextureCounter++);
    platform::GraphicsDevice* d = device();
    if (!d)
        KX_FATAL("Failed to get back buffer");
    auto texture = std::make_unique<Texture>();
    texture->mWidth = RenderSystem::instance->virtualWidth();
    texture->mHeight = RenderSystem::instance->virtualHeight();
    texture->mDeviceTexture = d->createRenderTarget(texture->mWidth, texture->mHeight);
    if (!texture->mDeviceTexture)
        KX_FATAL("Failed to create texture for render target");
    logLine("Creating render texture... (%s)", name.c_str());

    MutexLock lock(mMutex);
    Texture*& slot = mTextures["default"][name];
    if (slot)
        freeLocked(slot); // a name no resource may take
    slot = texture.release();
    mTotalBytes += slot->byteSize();
    // The default constructor has already set mUploaded, so the upload pass drops this entry when
    // it reaches the front of the queue.
    mPending.push_back(slot);
    return slot;
}

void TextureManager::releaseTexture(Texture* texture)
{
    if (!texture)
        return;
    MutexLock lock(mMutex);
    for (auto& [package, names] : mTextures) {
        for (auto entry = names.begin(); entry != names.end(); ++entry) {
            if (entry->second != texture)
                continue;
            // Decrement and removal happen under the same lock, so retainCached cannot hand out a
            // texture whose count has just reached zero.
            if (--texture->mRefCount >= 1)
                return;
            eraseLocked(names, entry);
            return;
        }
    }
}

// The pointer is only compared until a match is found, so one that is not in the cache is ignored.
// After a match, pointers to the texture held elsewhere must no longer be used.
void TextureManager::destroyTexture(Texture* texture)
{
    if (!texture)
        return;
    MutexLock lock(mMutex);
    for (auto& [package, names] : mTextures) {
        for (auto entry = names.begin(); entry != names.end(); ++entry) {
            if (entry->second == texture) {
                eraseLocked(names, entry);
                return;
            }
        }
    }
}

void TextureManager::eraseLocked(std::map<std::string, Texture*>& names,
                                 std::map<std::string, Texture*>::iterator entry)
{
    // Fetched first because erasing the entry invalidates the iterator.
    Texture* texture = entry->second;
    names.erase(entry);
    // Takes off what was added when the texture was cached, so its width and height must not
    // change in between.
    mTotalBytes -= texture->byteSize();
    // A deleted texture must not be uploaded later.
    mPending.erase(std::remove(mPending.begin(), mPending.end(), texture), mPending.end());
    // The pass is using this texture without the lock, and freeing it here would pull it away in
    // the middle of upload(). It is already out of the map and the total, so only the freeing
    // remains.
    if (texture == mUploading) {
        mUploadingDeleted = true; // the upload pass frees it when it is done
        return;
    }
    freeLocked(texture);
}

void TextureManager::freeLocked(Texture* texture)
{
    deleteDeviceTextureLocked(texture->mDeviceTexture);
    delete texture;
}

void TextureManager::deleteDeviceTextureLocked(platform::TextureHandle handle)
{
    // Zero means the device side was never made, as for a texture still waiting for upload.
    if (!handle)
        return;
    if (onMainThread()) {
        if (platform::GraphicsDevice* d = device())
            d->deleteTexture(handle);
    } else {
        mDeferredDeletes.push_back(handle);
    }
}

void TextureManager::drainDeferredDeletes()
{
    std::vector<platform::TextureHandle> handles;
    {
        MutexLock lock(mMutex);
        // The swap empties the shared list in one step, so the device calls below run without
        // holding up threads that want the lock.
        handles.swap(mDeferredDeletes);
    }
    platform::GraphicsDevice* d = device();
    for (platform::TextureHandle handle : handles) {
        if (d)
            d->deleteTexture(handle);
    }
}

// The texture must not be null, as the pass reads its flags. Queuing one twice is harmless once it
// is uploaded: the later entry is skipped.
void TextureManager::queueUpload(Texture* texture)
{
    MutexLock lock(mMutex);
    mPending.push_back(texture);
}

Texture* TextureManager::findTexture(const std::string& name, const std::string& package)
{
    MutexLock lock(mMutex);
    return findLocked(name, package);
}

Texture* TextureManager::findLocked(const std::string& name, const std::string& package)
{
    auto names = mTextures.find(package);
    if (names == mTextures.end())
        return nullptr;
    auto entry = names->second.find(name);
    return entry == names->second.end() ? nullptr : entry->second;
}

Texture* TextureManager::retainCached(const std::string& name, const std::string& package)
{
    MutexLock lock(mMutex);
    Texture* texture = findLocked(name, package);
    if (texture)
        ++texture->mRefCount;
    return texture;
}

size_t TextureManager::pendingCount()
{
    MutexLock lock(mMutex);
    return mPending.size();
}

void TextureManager::uploadPending()
{
    drainDeferredDeletes();
    platform::GraphicsDevice* d = device();
    if (!d)
        return;

    const int64_t start = mClock();
    uint64_t sum = 0;
    uint64_t budget = FIRST_CLOCK_CHECK_BYTES;
    for (;;) {
        Texture* texture = nullptr;
        {
            MutexLock lock(mMutex);
            while (!mPending.empty() && mPending.front()->mUploaded)
                mPending.erase(mPending.begin());
            if (mPending.empty())
                return;
            // Out of the queue before the upload: a texture that fails leaves the pass for good.
            texture = mPending.front();
            mPending.erase(mPending.begin());
            mUploading = texture;
            mUploadingDeleted = false;
        }
        // Runs without the lock, so other threads can use the cache meanwhile; mUploading keeps
        // the texture from being freed until the lock is taken again.
        const int bytes = texture->upload(*d);
        {
            MutexLock lock(mMutex);
            if (mUploadingDeleted)
                freeLocked(texture);
            mUploading = nullptr;
            mUploadingDeleted = false;
        }
        sum += bytes > 0 ? uint64_t(bytes) : 0;
        // The clock is read only once enough bytes have gone up. A failed upload adds nothing to
        // the sum, and a single large texture is finished even if it overruns the time.
        if (sum < budget)
            continue;
        const double elapsed = double(mClock() - start) / double(platform::PERFORMANCE_FREQUENCY);
        if (elapsed > UPLOAD_BUDGET_SECONDS)
            return;
        if (elapsed <= 0.0) {
            // No measurable time yet: no rate to estimate from, look again after as many bytes.
            budget = sum + FIRST_CLOCK_CHECK_BYTES;
            continue;
        }
        // The budget is compared with the running sum, not with the bytes since the last check.
        const double rate = double(sum) / elapsed;
        // If the first 262144 bytes took 0.011 s, 0.022 s remain, which at that rate gives 524288,
        // so the clock is next read when the sum reaches that. The cap keeps a huge rate from a
        // tiny elapsed time within the range of uint64_t.
        budget = uint64_t(std::min((UPLOAD_BUDGET_SECONDS - elapsed) * rate, 1e18));
    }
}

} // namespace KX
