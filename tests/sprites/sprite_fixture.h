#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "textures/image_fixtures.h"
#include "platform/recording_device.h"
#include "render/render_system.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "textures/test_media.h"
#include "textures/texture.h"
#include "textures/texture_manager.h"
#include "core/window_info.h"

// A solid RGBA picture, or one whose left and right halves differ.
inline fixtures::Bytes solidPng(int width, int height, uint32_t leftRgba, uint32_t rightRgba)
{
    fixtures::PngSpec desc;
    desc.width = width;
    desc.height = height;
    desc.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = x < width / 2 ? leftRgba : rightRgba;
            for (int shift = 24; shift >= 0; shift -= 8)
                desc.samples.push_back(uint8_t(c >> shift));
        }
    }
    return fixtures::writePng(desc);
}

inline fixtures::Bytes textBytes(const std::string& text)
{
    return fixtures::Bytes(text.begin(), text.end());
}

// The engine's media managers as the application makes them, on a recording device with a
// virtual screen of 1024 x 768.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mWindow.mWidth = 1024;
        mWindow.mHeight = 768;
        mSprites = std::make_unique<KX::SpriteManager>();
        mTextures = std::make_unique<KX::TextureManager>();
        mRenderSystem = std::make_unique<KX::RenderSystem>(&mWindow, nullptr);
        mRenderSystem->setTextureProvider(mTextures.get());
        auto device = std::make_unique<platform::RecordingDevice>();
        mDevice = device.get();
        mRenderSystem->init(std::move(device), 1024, 768);
        mTextures->uploadPending();
        mDevice->clearLog();
    }

    void TearDown() override
    {
        // The application's order: sprites, then textures, then the render system.
        mSprites.reset();
        mTextures.reset();
        mRenderSystem.reset();
    }

    void addScript(const std::string& name, const std::string& text)
    {
        mMedia.add(name, "default", textBytes(text));
    }

    // Sprites from the table "s" of a script holding `body` as that table.
    KX::Sprite* spriteFrom(const std::string& body)
    {
        const std::string name = "sprite" + std::to_string(mScripts++) + "_lua";
        addScript(name, "s = " + body + "\n");
        return mSprites->createSprite(name, "s", "default");
    }

    // The vertices the sprite hands to the render system in one frame.
    std::vector<KX::Vertex> drawn(KX::Sprite* sprite)
    {
        return drawn([sprite] { sprite->draw(); });
    }

    // The vertices that drawing hands to the render system in one frame.
    template <class Draw>
    std::vector<KX::Vertex> drawn(Draw draw)
    {
        mTextures->uploadPending(); // textures get their device side, as after a frame
        mDevice->clearLog();
        mRenderSystem->beginFrame();
        draw();
        mRenderSystem->flush();
        std::vector<KX::Vertex> vertices;
        for (const auto& draw : mDevice->mDraws) {
            mLastTexture = draw.texture0;
            mLastBlend = draw.blend;
            for (size_t at = 0; at + 24 <= draw.vertices.size(); at += 24) {
                KX::VertexArray array(1, 0x15);
                std::memcpy(array.mVertices.get(), draw.vertices.data() + at, 24);
                vertices.push_back(array.vertex(0));
            }
        }
        mDrawCount = mDevice->mDraws.size();
        mRenderSystem->endFrame();
        return vertices;
    }

    TestMedia mMedia;
    WindowInfo mWindow;
    std::unique_ptr<KX::SpriteManager> mSprites;
    std::unique_ptr<KX::TextureManager> mTextures;
    std::unique_ptr<KX::RenderSystem> mRenderSystem;
    platform::RecordingDevice* mDevice = nullptr;
    platform::TextureHandle mLastTexture = 0;
    platform::DestBlend mLastBlend = platform::DestBlend::INV_SRC_ALPHA;
    size_t mDrawCount = 0;
    int mScripts = 0;
};
