/*
 * Runs a render system on a device that records instead of drawing, so that tests can drive frames
 * and then read what reached the device. start builds the window, device and system, and the
 * helpers make textures and quad records to feed in. Others filter the logged draws by target and
 * turn their raw bytes back into vertices. The system takes over the device, so mDevice is a plain
 * pointer that is valid until the next start or until the system is destroyed.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/recording_device.h"
#include "render/render_system.h"
#include "textures/texture.h"
#include "core/window_info.h"

// Records what the application is asked to draw around the scene.
struct RecordingCallbacks : KX::RenderCallbacks {
    struct Borders {
        KX::Vector2 size;
        KX::Vector2 offset;
        size_t drawsBefore = 0; // device draws made before the call
    };
    void renderBorders(KX::Vector2& size, KX::Vector2& offset) override
    {
        borders.push_back({size, offset, device ? device->mDraws.size() : 0});
        // The bars join the running batch and are not flushed here, so that batch is still open
        // when the callback returns.
        if (border && KX::RenderSystem::instance)
            KX::RenderSystem::instance->addBatch(border);
    }
    void renderCursor(float scale) override { cursors.push_back(scale); }

    platform::RecordingDevice* device = nullptr;
    // Not owned, and start does not clear it: the record must live as long as it is set here.
    const KX::RenderData* border = nullptr; // drawn as the bars when set
    std::vector<Borders> borders;
    std::vector<float> cursors;
};

// A render system of virtual 1024 x 768 on a recording device.
class RecordingRenderTest : public ::testing::Test {
protected:
    static constexpr int VIRTUAL_WIDTH = 1024;
    static constexpr int VIRTUAL_HEIGHT = 768;

    void SetUp() override { start(1024, 768, true); }

    void start(uint32_t windowWidth, uint32_t windowHeight, bool pixelShader)
    {
        // The old system goes first so that two never exist at once, since the constructor
        // publishes the new one through RenderSystem::instance.
        mRenderSystem.reset();
        mWindow.mWidth = windowWidth;
        mWindow.mHeight = windowHeight;
        auto device = std::make_unique<platform::RecordingDevice>(0, 0, pixelShader);
        // Kept before the move below, which leaves the local pointer empty.
        mDevice = device.get();
        mCallbacks.device = mDevice;
        mCallbacks.borders.clear();
        mCallbacks.cursors.clear();
        mRenderSystem = std::make_unique<KX::RenderSystem>(&mWindow, &mCallbacks);
        mRenderSystem->init(std::move(device), VIRTUAL_WIDTH, VIRTUAL_HEIGHT);
        // Drops what init itself logged, so tests count their own draws and clears alone.
        mDevice->clearLog();
    }

    // A texture with a device side.
    KX::Texture* texture()
    {
        auto texture = std::make_unique<KX::Texture>();
        texture->mWidth = texture->mHeight = 8;
        texture->mDeviceTexture =
            mDevice->createTexture(8, 8, platform::TextureFormat::RGBA8, nullptr, 0);
        texture->mUploaded = true;
        // The fixture owns the texture. The returned pointer stays valid when the vector grows,
        // because the elements are unique_ptrs.
        mTextures.push_back(std::move(texture));
        return mTextures.back().get();
    }

    // A quad record over (x, y, w, h); no texture leaves the list empty.
    std::unique_ptr<KX::RenderData> quad(KX::Texture* texture, int blend = KX::BLEND_ALPHA,
                                         float x = 0, float y = 0, float w = 10, float h = 10,
                                         uint32_t color = 0xFFFFFFFF)
    {
        auto data = std::make_unique<KX::RenderData>();
        data->mVertexArray = std::make_unique<KX::VertexArray>(4, 0x15);
        // The corners run top left, top right, bottom right, bottom left, so tests read corners 0
        // and 2 to get the whole rectangle.
        data->mVertexArray->setVertex(0, {x, y, 0, color, 0, 0});
        data->mVertexArray->setVertex(1, {x + w, y, 0, color, 1, 0});
        data->mVertexArray->setVertex(2, {x + w, y + h, 0, color, 1, 1});
        data->mVertexArray->setVertex(3, {x, y + h, 0, color, 0, 1});
        if (texture)
            data->mTextures.push_back(texture);
        data->mBlendMode = blend;
        return data;
    }

    platform::TextureHandle sceneTarget() const
    {
        // Looked up on each call because a device reset can replace the target, so a handle kept
        // from before may be stale.
        return mRenderSystem->deviceState()->mSceneTexture->mDeviceTexture;
    }
    platform::TextureHandle normalMapTarget() const
    {
        return mRenderSystem->deviceState()->mNormalMapTexture->mDeviceTexture;
    }

    std::vector<platform::RecordingDevice::Draw> drawsInto(platform::TextureHandle target) const
    {
        std::vector<platform::RecordingDevice::Draw> draws;
        for (const auto& draw : mDevice->mDraws) {
            if (draw.target == target)
                draws.push_back(draw);
        }
        return draws;
    }

    static KX::Vertex vertexOf(const platform::RecordingDevice::Draw& draw, int index)
    {
        KX::VertexArray array(1, 0x15);
        // Logged vertices are packed 24 bytes apart, so index 2 starts at byte 48. The index must
        // lie within the draw.
        std::memcpy(array.mVertices.get(), draw.vertices.data() + size_t(index) * 24, 24);
        return array.vertex(0);
    }

    // Members are destroyed in reverse order, so the window and callbacks outlive the system that
    // points to them.
    WindowInfo mWindow;
    RecordingCallbacks mCallbacks;
    platform::RecordingDevice* mDevice = nullptr;
    std::unique_ptr<KX::RenderSystem> mRenderSystem;
    std::vector<std::unique_ptr<KX::Texture>> mTextures;
};
