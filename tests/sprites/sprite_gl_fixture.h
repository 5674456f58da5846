/*
 * Sets up a window, the media managers and the render system for tests that compare drawn colours.
 * A test describes a sprite as a Lua table through spriteFrom(), draws it inside a frame, and
 * reads single pixels back from the scene texture with scenePixel(). The managers are made afresh
 * for each test and taken down in a fixed order.
 */
#pragma once

// The engine's media managers on a real OpenGL context: SDL's offscreen driver gives Mesa's
// llvmpipe with no display.
#include "support/offscreen_gl_window.h"
#include "support/rgb.h"
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/window_info.h"
#include "render/render_system.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "textures/image_fixtures.h"
#include "textures/test_media.h"
#include "textures/texture.h"
#include "textures/texture_manager.h"

class SpriteGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mGLWindow = std::make_unique<OffscreenGLWindow>("sprite test", 1024, 768);
        mSdlWindow = mGLWindow->get();
        // A failure here skips the test body but not TearDown(), which then resets pointers that
        // are still empty.
        ASSERT_NE(mSdlWindow, nullptr) << mGLWindow->error();
        mWindow.mWidth = 1024;
        mWindow.mHeight = 768;
        mSprites = std::make_unique<KX::SpriteManager>();
        mTextures = std::make_unique<KX::TextureManager>();
        mRenderSystem = std::make_unique<KX::RenderSystem>(&mWindow, nullptr);
        mRenderSystem->setTextureProvider(mTextures.get());
        mRenderSystem->init(mSdlWindow, 1024, 768);
        ASSERT_NE(mRenderSystem->device(), nullptr);
    }

    void TearDown() override
    {
        mSprites.reset();
        mTextures.reset();
        mRenderSystem.reset();
        // The window goes last, because it holds the GL context on which everything above was set
        // up.
        mGLWindow.reset();
    }

    KX::Sprite* spriteFrom(const std::string& body)
    {
        const std::string name = "sprite" + std::to_string(mScripts++) + "_lua";
        const std::string text = "s = " + body + "\n";
        mMedia.add(name, "default", fixtures::Bytes(text.begin(), text.end()));
        return mSprites->createSprite(name, "s", "default");
    }

    // A pixel of the scene target, whose first row is the virtual screen's top row.
    Rgb scenePixel(int x, int y)
    {
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(mRenderSystem->device()->readPixels(
            mRenderSystem->deviceState()->mSceneTexture->mDeviceTexture, x, y, 1, 1, rgba));
        // No channel can read as -1, so a failed read never equals an expected colour.
        if (rgba.size() < 4)
            return {-1, -1, -1};
        return {rgba[0], rgba[1], rgba[2]};
    }

    TestMedia mMedia;
    std::unique_ptr<OffscreenGLWindow> mGLWindow;
    SDL_Window* mSdlWindow = nullptr;
    WindowInfo mWindow;
    std::unique_ptr<KX::SpriteManager> mSprites;
    std::unique_ptr<KX::TextureManager> mTextures;
    std::unique_ptr<KX::RenderSystem> mRenderSystem;
    int mScripts = 0;
};
