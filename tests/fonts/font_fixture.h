#pragma once

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../lua/script_fixture.h"
#include "platform/recording_device.h"
#include "render/render_system.h"
#include "render/sprite_manager.h"
#include "textures/texture_manager.h"
#include "render/vertex_array.h"
#include "core/window_info.h"

// Vertex index of a recorded draw.
inline KX::Vertex recordedVertex(const platform::RecordingDevice::Draw& draw, int index)
{
    KX::VertexArray array(1, 0x15);
    std::memcpy(array.mVertices.get(), draw.vertices.data() + size_t(index) * 24, 24);
    return array.vertex(0);
}

// Loose files, a render system of virtual 1024 x 768 on a recording device, the texture and
// sprite managers, and a 64 x 64 font image "test_font_image".
class FontFixture : public ScriptFixture {
public:
    static constexpr float IMAGE_SIZE = 64.0f;

    // One drawn glyph quad, read back from the recorded vertices.
    struct Quad {
        float x, y;          // top-left corner
        float w, h;          // to the bottom-right corner
        float u, v;          // top-left texel
        float uw, vh;        // texel extent
        uint32_t color;      // top-left vertex colour
    };

protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        mWindow.mWidth = 1024;
        mWindow.mHeight = 768;
        auto device = std::make_unique<platform::RecordingDevice>(0, 0, true);
        mDevice = device.get();
        mRenderSystem = std::make_unique<KX::RenderSystem>(&mWindow, nullptr);
        mRenderSystem->init(std::move(device), 1024, 768);
        mTextureManager = std::make_unique<KX::TextureManager>();
        mSpriteManager = std::make_unique<KX::SpriteManager>();
        writePng("test_font_image", 64, 64);
    }

    void TearDown() override
    {
        mSpriteManager.reset();
        mTextureManager.reset();
        mRenderSystem.reset();
        ScriptFixture::TearDown();
    }

    // An opaque white image listed as (package, name).
    void writePng(const std::string& name, int width, int height, const std::string& package = "default")
    {
        const std::string path = (mFolder / (package + "_" + name + ".png")).string();
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<uint8_t> row(size_t(width) * 4, 0xFF);
        for (int y = 0; y < height; ++y)
            png_write_row(png, row.data());
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        mFileSystem->setEntry(package, name, path);
    }

    void beginFrame()
    {
        mDevice->clearLog();
        mRenderSystem->beginFrame();
    }

    // Ends the frame and reads back every quad drawn into the scene.
    std::vector<Quad> endFrame()
    {
        mRenderSystem->endFrame();
        const platform::TextureHandle scene = mRenderSystem->deviceState()->mSceneTexture->mDeviceTexture;
        std::vector<Quad> quads;
        mSceneDraws = 0;
        for (const auto& draw : mDevice->mDraws) {
            if (draw.target != scene)
                continue;
            ++mSceneDraws;
            for (int q = 0; q + 3 < draw.vertexCount; q += 4) {
                const KX::Vertex tl = recordedVertex(draw, q);
                const KX::Vertex br = recordedVertex(draw, q + 2);
                quads.push_back({tl.x, tl.y, br.x - tl.x, br.y - tl.y, tl.u * IMAGE_SIZE,
                                 tl.v * IMAGE_SIZE, (br.u - tl.u) * IMAGE_SIZE,
                                 (br.v - tl.v) * IMAGE_SIZE, tl.color});
            }
        }
        return quads;
    }

    size_t mSceneDraws = 0; // draws into the scene at the last endFrame
    WindowInfo mWindow;
    platform::RecordingDevice* mDevice = nullptr;
    std::unique_ptr<KX::RenderSystem> mRenderSystem;
    std::unique_ptr<KX::TextureManager> mTextureManager;
    std::unique_ptr<KX::SpriteManager> mSpriteManager;
};
