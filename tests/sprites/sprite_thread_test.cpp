// Particle effects copy and destroy sprites on the loading worker while the main thread goes on
// making and dropping sprites: the texture they share counts its references from both threads.
#include <atomic>
#include <thread>

#include "sprite_fixture.h"

namespace {

using SpriteThreadTest = SpriteTest;

TEST_F(SpriteThreadTest, CopiesOnAWorkerAndNewSpritesOnTheMainThreadShareOneTexture)
{
    mMedia.add("pic_png", "default", solidPng(16, 8, 0xFF0000FF, 0xFF0000FF));
    const size_t sprites = mSprites->spriteCount();
    KX::Sprite* original = mSprites->createSpriteFromImage("pic_png", "default");
    KX::Texture* texture = original->firstTexture();
    const int references = texture->mRefCount;

    constexpr int ROUNDS = 2000;
    std::atomic<bool> start{false};
    std::thread worker([&] {
        while (!start)
            std::this_thread::yield();
        for (int i = 0; i < ROUNDS; ++i)
            mSprites->destroySprite(new KX::Sprite(*original));
    });
    start = true;
    for (int i = 0; i < ROUNDS; ++i)
        mSprites->destroySprite(mSprites->createSpriteFromImage("pic_png", "default"));
    worker.join();

    EXPECT_EQ(texture->mRefCount, references);
    EXPECT_EQ(mSprites->spriteCount(), sprites + 1);
    mSprites->destroySprite(original);
    EXPECT_EQ(mTextures->findTexture("pic_png", "default"), nullptr);
}

} // namespace
