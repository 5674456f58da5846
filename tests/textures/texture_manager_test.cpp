/*
 * These tests run a real texture manager and render system over a recording device, so what would
 * reach the graphics hardware can be read back. A texture is made from a file or a picture in
 * memory, waits in the manager's queue, and gets its device texture when uploadPending() runs on
 * the main thread. The fixture first drains the queue and notes the byte total, and the tests
 * count from there. Swapping the manager's clock for a stepping one makes the time budget of a
 * pass repeatable. Device textures let go on another thread stay until the next pass.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <png.h>
#include <thread>

#include "image_fixtures.h"
#include "platform/recording_device.h"
#include "textures/png_image.h"
#include "render/render_system.h"
#include "test_media.h"
#include "textures/texture_manager.h"
#include "core/window_info.h"

using fixtures::Bytes;

namespace {

// Remembers what each texture was made from, and refuses textures on request.
class CapturingDevice : public platform::RecordingDevice {
public:
    // The pixels are copied because the manager frees the picture once the upload is done. A null
    // pointer means a texture without contents and is stored as empty bytes, so dataSize is not
    // used then.
    platform::TextureHandle createTexture(int width, int height, platform::TextureFormat format,
                                          const void* pixels, size_t dataSize) override
    {
        // Counted before the refusal, so a refused call shows up too: the refusal test expects
        // exactly 1.
        ++mCreateCalls;
        // A handle of 0 stands for "no texture". The base class is not called, so neither
        // mTextures nor mData gets an entry.
        if (mRefuse)
            return 0;
        const platform::TextureHandle handle =
            RecordingDevice::createTexture(width, height, format, pixels, dataSize);
        const uint8_t* bytes = static_cast<const uint8_t*>(pixels);
        mData[handle] = bytes ? Bytes(bytes, bytes + dataSize) : Bytes();
        return handle;
    }

    int mCreateCalls = 0;
    bool mRefuse = false;
    std::map<platform::TextureHandle, Bytes> mData;
};

// Builds an RGBA file whose samples, alpha included, all have the one value. An 8 x 4 picture
// takes 8 * 4 * 4 = 128 samples.
Bytes pngOf(int width, int height, uint8_t shade)
{
    fixtures::PngSpec desc;
    desc.width = width;
    desc.height = height;
    desc.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    desc.samples.assign(size_t(width) * height * 4, shade);
    return fixtures::writePng(desc);
}

// A picture made in memory, as game code makes them.
class MemoryImage : public KX::Image {
public:
    // The byte count is not checked against the size and format. Tests rely on that to hand over
    // pictures with too few bytes.
    MemoryImage(int width, int height, int format, Bytes bytes)
        : mWidth(width), mHeight(height), mBytes(std::move(bytes))
    {
        // Set in the body because the member belongs to the base class and cannot stand in this
        // initializer list.
        mPixelFormat = format;
    }
    int load(const std::string&, const std::string&) override { return 0; }
    uint8_t* data() override { return mBytes.data(); }
    int width() override { return mWidth; }
    int height() override { return mHeight; }
    int dataSize() override { return int(mBytes.size()); }
    int pitch() override { return mWidth * 4; }

private:
    int mWidth;
    int mHeight;
    Bytes mBytes;
};

// A clock that moves on by a fixed step at every read.
struct SteppingClock {
    // The state is static so that read() can be passed as an ordinary function. It outlives a
    // test, so start() has to come before each use.
    static inline int64_t now = 0;
    static inline int64_t step = 0;
    static inline int reads = 0;
    static int64_t read()
    {
        ++reads;
        // The step is added before returning, so the first read gives one step, not 0, and two
        // reads in a row differ by exactly one step.
        now += step;
        return now;
    }
    static void start(int64_t stepNanoseconds)
    {
        now = 0;
        step = stepNanoseconds;
        reads = 0;
    }
};

class TextureManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mWindow.mWidth = 1024;
        mWindow.mHeight = 768;
        mManager = std::make_unique<KX::TextureManager>();
        mRenderSystem = std::make_unique<KX::RenderSystem>(&mWindow, nullptr);
        // The provider has to be in place before init(), which makes the render targets through
        // it.
        mRenderSystem->setTextureProvider(mManager.get());
        auto device = std::make_unique<CapturingDevice>();
        // Ownership moves to the render system two lines down; this plain pointer stays good until
        // mRenderSystem is reset.
        mDevice = device.get();
        mRenderSystem->init(std::move(device), 1024, 768);
        mManager->uploadPending(); // the render targets leave the queue
        // Start-up calls are left out of the count, so each test sees just its own uploads.
        mDevice->mCreateCalls = 0;
        // The render targets are already part of the total. Tests add their own bytes to this
        // figure instead of expecting it to be 0.
        mBaseBytes = mManager->totalBytes();
    }

    // The manager deletes its device textures as it goes, and the device belongs to the render
    // system, so the order matters. A test that has already reset the manager can pass through
    // here, since resetting an empty pointer does nothing.
    void TearDown() override
    {
        mManager.reset(); // before the render system, as the application does
        mRenderSystem.reset();
    }

    TestMedia mMedia;
    WindowInfo mWindow;
    std::unique_ptr<KX::TextureManager> mManager;
    std::unique_ptr<KX::RenderSystem> mRenderSystem;
    CapturingDevice* mDevice = nullptr;
    int mBaseBytes = 0;
};

} // namespace

TEST_F(TextureManagerTest, ReferencesAndByteTotal)
{
    mMedia.add("pic", "default", pngOf(8, 4, 1));
    KX::Texture* first = mManager->getTexture("pic", "default");
    KX::Texture* second = mManager->getTexture("pic", "default");
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->mRefCount, 2);
    EXPECT_EQ(first->mWidth, 8);
    EXPECT_EQ(first->mHeight, 4);
    EXPECT_FALSE(first->mUploaded);
    // The bytes count from the moment the texture is fetched, before any upload, and once however
    // many references there are: 8 * 4 * 4 = 128.
    EXPECT_EQ(mManager->totalBytes(), mBaseBytes + 8 * 4 * 4);
    EXPECT_EQ(mManager->pendingCount(), 1u); // queued once

    mManager->releaseTexture(first);
    EXPECT_EQ(first->mRefCount, 1);
    EXPECT_EQ(mManager->totalBytes(), mBaseBytes + 8 * 4 * 4);
    // The second release drops the last reference. That takes the texture out of the cache and its
    // 128 bytes out of the total, though it was not uploaded.
    mManager->releaseTexture(first);
    EXPECT_EQ(mManager->findTexture("pic", "default"), nullptr);
    EXPECT_EQ(mManager->totalBytes(), mBaseBytes);
    mManager->releaseTexture(first); // held by nothing any more: no effect
    mManager->destroyTexture(nullptr);
    EXPECT_EQ(mManager->totalBytes(), mBaseBytes);
}

// The package is part of the cache key. The total grows by both pictures, 64 + 16 = 80 bytes.
TEST_F(TextureManagerTest, SameNameInTwoPackagesGivesTwoTextures)
{
    mMedia.add("pic", "default", pngOf(4, 4, 1));
    mMedia.add("pic", "level", pngOf(2, 2, 2));
    KX::Texture* a = mManager->getTexture("pic", "default");
    KX::Texture* b = mManager->getTexture("pic", "level");
    EXPECT_NE(a, b);
    EXPECT_EQ(a->mWidth, 4);
    EXPECT_EQ(b->mWidth, 2);
    EXPECT_EQ(mManager->totalBytes(), mBaseBytes + 4 * 4 * 4 + 2 * 2 * 4);
}

TEST_F(TextureManagerTest, ProbesInTheOrderPngDdsKxt)
{
    // The PNG signature wins whatever follows it.
    Bytes png = pngOf(2, 2, 9);
    mMedia.add("png", "default", png);
    mMedia.add("dds", "default", fixtures::makeDds(4, 4, 4, "DXT1", Bytes(8, 3)));
    mMedia.add("kxt", "default", fixtures::makeKxt(2, 4, 8, Bytes(4 * 8 * 4, 5)));
    // Three letters are too short for the four-byte DDS signature, so no format claims this file
    // and loading ends in the fatal error.
    mMedia.add("text", "default", {'D', 'D', 'S'});
    EXPECT_EQ(mManager->getTexture("png", "default")->mImage->pixelFormat(), KX::IMAGE_FORMAT_RGBA);
    EXPECT_EQ(mManager->getTexture("dds", "default")->mImage->pixelFormat(), KX::IMAGE_FORMAT_DXT1);
    EXPECT_EQ(mManager->getTexture("kxt", "default")->mHeight, 8);
    // The statement runs in a child process, so the fatal exit does not end the test program. The
    // answer to the error prompt has to be set up in that same process, hence the comma
    // expression.
    EXPECT_EXIT((answerFatalWithCancel(), mManager->getTexture("text", "default")), testing::ExitedWithCode(255),
                "Failed to load image");
    EXPECT_EXIT((answerFatalWithCancel(), mManager->getTexture("absent", "default")),
                testing::ExitedWithCode(255), "ERROR: file 'absent' not found in package 'default'");
}

TEST_F(TextureManagerTest, UploadHandsTheDevicePixelsAndFreesThePicture)
{
    const Bytes rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    KX::Texture* plain = mManager->createTexture(new MemoryImage(2, 1, KX::IMAGE_FORMAT_RGBA, rgba), "plain", "p");
    // DXT5 keeps 4 x 4 pixels in 16 bytes, so 8 x 4 is two blocks, 32 bytes. They have to reach
    // the device unchanged.
    KX::Texture* blocks =
        mManager->createTexture(new MemoryImage(8, 4, KX::IMAGE_FORMAT_DXT5, Bytes(32, 7)), "blocks", "p");
    // Three bytes are fewer than the four pixels. The device is still given a full 2 x 2 RGBA
    // picture, 16 bytes, all zero.
    KX::Texture* paletted =
        mManager->createTexture(new MemoryImage(2, 2, KX::IMAGE_FORMAT_PALETTED, Bytes(3, 1)), "pal", "p");
    // Cached already: the new picture is not used (and not leaked).
    EXPECT_EQ(mManager->createTexture(new MemoryImage(1, 1, KX::IMAGE_FORMAT_RGBA, Bytes(4)), "plain", "p"), plain);
    // Creating under a cached name adds a reference, just as fetching it would.
    EXPECT_EQ(plain->mRefCount, 2);

    mManager->uploadPending();
    EXPECT_EQ(mManager->pendingCount(), 0u);
    for (KX::Texture* t : {plain, blocks, paletted}) {
        EXPECT_TRUE(t->mUploaded);
        EXPECT_NE(t->mDeviceTexture, 0u);
        EXPECT_EQ(t->mImage, nullptr);
        EXPECT_EQ(t->mImageData, nullptr);
    }
    EXPECT_EQ(mDevice->mData[plain->mDeviceTexture], rgba);
    EXPECT_EQ(mDevice->mTextures[plain->mDeviceTexture].format, platform::TextureFormat::RGBA8);
    EXPECT_EQ(mDevice->mTextures[blocks->mDeviceTexture].format, platform::TextureFormat::DXT5);
    EXPECT_EQ(mDevice->mData[blocks->mDeviceTexture], Bytes(32, 7));
    EXPECT_EQ(mDevice->mData[paletted->mDeviceTexture], Bytes(2 * 2 * 4, 0)); // transparent
    EXPECT_EQ(plain->upload(*mDevice), 0); // already made

    // Main thread: the device texture goes with the last reference.
    const platform::TextureHandle handle = blocks->mDeviceTexture;
    // The handle was copied out first, because the texture is not to be read once its last
    // reference is gone.
    mManager->releaseTexture(blocks);
    EXPECT_EQ(mDevice->mTextures.count(handle), 0u);
}

TEST_F(TextureManagerTest, ClockIsFirstReadOnce262144BytesAreUploaded)
{
    // 64 x 64 pictures are 16384 bytes: 15 of them stay under 262144 bytes, the 16th reaches it.
    for (int i = 0; i < 20; ++i)
        mManager->createTexture(new MemoryImage(64, 64, KX::IMAGE_FORMAT_RGBA, Bytes(16384, uint8_t(i))),
                                "t" + std::to_string(i), "default");
    SteppingClock::start(1000000000); // a second a read: the first check ends the pass
    mManager->setClock(SteppingClock::read);
    mManager->uploadPending();
    EXPECT_EQ(mDevice->mCreateCalls, 16);
    EXPECT_EQ(SteppingClock::reads, 2); // the stopwatch's start and the one check

    // The remaining 4 (65536 bytes) go in the next pass without a check.
    SteppingClock::start(1000000000);
    // The byte count starts afresh with each pass. Carried over from the last one, it would be
    // past 262144 at once and cause a second read.
    mManager->uploadPending();
    EXPECT_EQ(mDevice->mCreateCalls, 20);
    EXPECT_EQ(SteppingClock::reads, 1);
    EXPECT_EQ(mManager->pendingCount(), 0u);
}

TEST_F(TextureManagerTest, PassStopsAtTheBudgetAndGoesOnNextFrame)
{
    // Each picture is 256 * 256 * 4 = 262144 bytes, so every single upload is enough to bring on a
    // clock check.
    for (int i = 0; i < 5; ++i)
        mManager->createTexture(new MemoryImage(256, 256, KX::IMAGE_FORMAT_RGBA, Bytes(262144, 1)),
                                "big" + std::to_string(i), "default");
    // 20 ms a read: after the first texture 20 ms have gone and the estimate says less than
    // one more texture fits; the next check finds 40 ms and ends the pass.
    SteppingClock::start(20000000);
    mManager->setClock(SteppingClock::read);
    mManager->uploadPending();
    EXPECT_EQ(mDevice->mCreateCalls, 2);
    EXPECT_EQ(mManager->pendingCount(), 3u);
    // The clock is not restarted between passes, since only the time from a pass's own start
    // counts. The five textures go as 2, 2 and 1.
    mManager->uploadPending();
    EXPECT_EQ(mDevice->mCreateCalls, 4);
    mManager->uploadPending();
    EXPECT_EQ(mManager->pendingCount(), 0u);
}

TEST_F(TextureManagerTest, ClockThatDoesNotMoveStillUploadsEverything)
{
    for (int i = 0; i < 6; ++i)
        mManager->createTexture(new MemoryImage(256, 256, KX::IMAGE_FORMAT_RGBA, Bytes(262144, 1)),
                                "big" + std::to_string(i), "default");
    // With a step of 0 no time has passed at any check, so no upload speed can be worked out from
    // it. The pass has to carry on to the end of the queue.
    SteppingClock::start(0);
    mManager->setClock(SteppingClock::read);
    mManager->uploadPending();
    EXPECT_EQ(mManager->pendingCount(), 0u);
    EXPECT_EQ(mDevice->mCreateCalls, 6);
}

TEST_F(TextureManagerTest, UploadedAndDeletedEntriesLeaveTheQueueWithoutAnUpload)
{
    KX::Texture* target = mManager->createRenderTexture();
    mMedia.add("pic", "default", pngOf(4, 4, 1));
    KX::Texture* pending = mManager->getTexture("pic", "default");
    KX::Texture* kept = mManager->createTexture(new MemoryImage(1, 1, KX::IMAGE_FORMAT_RGBA, Bytes(4, 1)), "k", "d");
    KX::Texture* destroyed = mManager->createTexture(new MemoryImage(1, 1, KX::IMAGE_FORMAT_RGBA, Bytes(4, 1)), "x", "d");
    // The render texture is queued as well, though it already has its device texture.
    EXPECT_EQ(mManager->pendingCount(), 4u);
    mManager->releaseTexture(pending);
    mManager->destroyTexture(destroyed);
    // Releasing the last reference and destroying both take the entry out at once, without waiting
    // for a pass.
    EXPECT_EQ(mManager->pendingCount(), 2u);
    mManager->uploadPending();
    // The render texture was made through another device call, which this counter does not see.
    EXPECT_EQ(mDevice->mCreateCalls, 1); // only the kept one
    EXPECT_TRUE(kept->mUploaded);
    EXPECT_TRUE(target->mUploaded);
    EXPECT_EQ(mManager->pendingCount(), 0u);
}

TEST_F(TextureManagerTest, RefusedTextureIsDroppedNotRetried)
{
    KX::Texture* refused = mManager->createTexture(new MemoryImage(2, 2, KX::IMAGE_FORMAT_RGBA, Bytes(16, 1)), "a", "d");
    KX::Texture* unknown = mManager->createTexture(new MemoryImage(2, 2, KX::IMAGE_FORMAT_UNKNOWN, Bytes(16, 1)), "b", "d");
    // 15 bytes is one short of the 16 wanted here, although three tightly packed bytes a pixel
    // would come to just 12.
    KX::Texture* shortData = mManager->createTexture(new MemoryImage(2, 2, KX::IMAGE_FORMAT_RGB, Bytes(15, 1)), "c", "d");
    mDevice->mRefuse = true;
    mManager->uploadPending(); // returns: nothing is retried within the pass
    mDevice->mRefuse = false;
    // The device would accept now, so a count that stays at 1 shows that the failed entries were
    // dropped from the queue.
    mManager->uploadPending();
    EXPECT_EQ(mDevice->mCreateCalls, 1); // the unknown and short pictures never reach the device
    for (KX::Texture* t : {refused, unknown, shortData}) {
        EXPECT_FALSE(t->mUploaded);
        EXPECT_TRUE(t->mUploadFailed);
        EXPECT_EQ(t->mDeviceTexture, 0u);
    }
    EXPECT_EQ(mManager->pendingCount(), 0u);
}

TEST_F(TextureManagerTest, RenderTexturesAreNumberedOverTheRun)
{
    // The counter is global and keeps running from test to test, so names are worked out from its
    // current value. With 12 here, the fixture's two targets are 10 and 11, this one is 12, and
    // the reset makes 13 and 14 and leaves the counter at 15.
    const int next = gRenderTextureCounter;
    KX::Texture* target = mManager->createRenderTexture();
    EXPECT_EQ(mManager->findTexture("rendertexture" + std::to_string(next), "default"), target);
    EXPECT_TRUE(target->mUploaded);
    EXPECT_EQ(target->mWidth, 1024);
    EXPECT_EQ(target->mHeight, 768);
    EXPECT_TRUE(mDevice->mTextures.at(target->mDeviceTexture).renderTarget);
    EXPECT_EQ(mManager->totalBytes(), mBaseBytes + 1024 * 768 * 4);

    // A device reset destroys the render system's two targets and makes the next two numbers.
    mRenderSystem->resetDevice();
    EXPECT_EQ(gRenderTextureCounter, next + 3);
    EXPECT_NE(mManager->findTexture("rendertexture" + std::to_string(next + 2), "default"), nullptr);
    EXPECT_EQ(mManager->findTexture("rendertexture" + std::to_string(next - 2), "default"), nullptr);
    // Two targets went and two of the same size came, so only this test's own 1024 * 768 * 4 bytes
    // are on top.
    EXPECT_EQ(mManager->totalBytes(), mBaseBytes + 1024 * 768 * 4);
}

TEST_F(TextureManagerTest, DeviceTexturesLetGoOnALoaderAreDeletedByTheNextPass)
{
    KX::Texture* texture = mManager->createTexture(new MemoryImage(1, 1, KX::IMAGE_FORMAT_RGBA, Bytes(4, 1)), "a", "d");
    mManager->uploadPending();
    const platform::TextureHandle handle = texture->mDeviceTexture;
    ASSERT_NE(handle, 0u);
    // Releasing on another thread takes the texture out of the cache at once but leaves the device
    // texture. The join makes the checks that follow independent of timing.
    std::thread loader([&] { mManager->releaseTexture(texture); });
    loader.join();
    EXPECT_EQ(mManager->findTexture("a", "d"), nullptr);
    EXPECT_EQ(mDevice->mTextures.count(handle), 1u); // no GL call off the main thread
    mManager->uploadPending();
    EXPECT_EQ(mDevice->mTextures.count(handle), 0u);
}

TEST_F(TextureManagerTest, ShutDownCountsAndFreesWhatIsLeft)
{
    mManager->createTexture(new MemoryImage(1, 1, KX::IMAGE_FORMAT_RGBA, Bytes(4, 1)), "a", "level");
    mManager->createTexture(new MemoryImage(1, 1, KX::IMAGE_FORMAT_RGBA, Bytes(4, 1)), "b", "level");
    mManager->uploadPending();
    // Four of these belong to the manager: the two pictures and the render system's two targets.
    const size_t deviceTextures = mDevice->mTextures.size();
    testing::internal::CaptureStdout();
    mManager.reset();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("total textures 2 \n"), std::string::npos) << out; // "level"
    // The first and the last match differ only if the line was printed at least twice, once for
    // each package.
    EXPECT_NE(out.find("total textures 2 \n"), out.rfind("total textures 2 \n")) << out; // and "default"
    EXPECT_EQ(mDevice->mTextures.size(), deviceTextures - 4);
}

// A loader getting and giving back textures while the main thread runs upload passes.
TEST_F(TextureManagerTest, LoaderAndUploadPassSideBySide)
{
    for (int i = 0; i < 8; ++i)
        mMedia.add("pic" + std::to_string(i), "default", pngOf(16, 16, uint8_t(i)));
    // Atomic because the main thread polls it while the loader runs.
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int round = 0; round < 40; ++round) {
            // All eight are held before any is given back, so the queue can hold several entries
            // when a pass runs alongside. Each round then empties the cache, and the next loads
            // the files again.
            std::vector<KX::Texture*> held;
            for (int i = 0; i < 8; ++i)
                held.push_back(mManager->getTexture("pic" + std::to_string(i), "default"));
            for (KX::Texture* t : held)
                mManager->releaseTexture(t);
        }
        done = true;
    });
    while (!done)
        mManager->uploadPending();
    loader.join();
    // The loader may have let go of device textures after the loop's last pass, so one more is run
    // before the totals are compared.
    mManager->uploadPending();
    EXPECT_EQ(mManager->totalBytes(), mBaseBytes);
    EXPECT_EQ(mManager->pendingCount(), 0u);
}
