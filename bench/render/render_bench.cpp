// Quads through the batcher: 10,000 textured quads a frame over 1, 4 or 16 textures, either in
// runs of one texture (grouped) or changing texture every quad (interleaved). And a nearly
// empty frame presented: where swapping does not wait (no vsync, as on the offscreen driver),
// the CPU time per frame shows whether presenting waits out the refresh interval or spins.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/recording_device.h"
#include "render/render_system.h"
#include "textures/texture.h"
#include "core/window_info.h"

namespace {

constexpr int QUADS_PER_FRAME = 10000;

struct Scene {
    std::vector<std::unique_ptr<KX::Texture>> textures;
    std::vector<std::unique_ptr<KX::RenderData>> quads;

    Scene(platform::GraphicsDevice& device, int textureCount, bool interleaved)
    {
        const std::vector<uint8_t> pixels(16 * 16 * 4, 0xFF);
        for (int i = 0; i < textureCount; ++i) {
            auto texture = std::make_unique<KX::Texture>();
            texture->mDeviceTexture = device.createTexture(16, 16, platform::TextureFormat::RGBA8,
                                                           pixels.data(), pixels.size());
            textures.push_back(std::move(texture));
        }
        for (int i = 0; i < QUADS_PER_FRAME; ++i) {
            auto quad = std::make_unique<KX::RenderData>();
            quad->mVertexArray = std::make_unique<KX::VertexArray>(4, 0x15);
            const float x = float((i * 7) % 1000);
            const float y = float((i * 13) % 740);
            quad->mVertexArray->setVertex(0, {x, y, 0, 0xFFFFFFFF, 0, 0});
            quad->mVertexArray->setVertex(1, {x + 16, y, 0, 0xFFFFFFFF, 1, 0});
            quad->mVertexArray->setVertex(2, {x + 16, y + 16, 0, 0xFFFFFFFF, 1, 1});
            quad->mVertexArray->setVertex(3, {x, y + 16, 0, 0xFFFFFFFF, 0, 1});
            const int t = interleaved ? i % textureCount : i * textureCount / QUADS_PER_FRAME;
            quad->mTextures.push_back(textures[size_t(t)].get());
            quads.push_back(std::move(quad));
        }
    }
};

// Counts the draws of the scene pass with the dip counter before the frame ends; afterFrame
// runs once each frame has ended.
template <class AfterFrame>
void runFrames(benchmark::State& state, KX::RenderSystem& renderSystem, const Scene& scene,
               AfterFrame afterFrame)
{
    int draws = 0;
    for (auto _ : state) {
        renderSystem.beginFrame();
        for (const auto& quad : scene.quads)
            renderSystem.addBatch(quad.get());
        renderSystem.flush();
        draws = renderSystem.mDipCount;
        renderSystem.endFrame();
        afterFrame();
    }
    state.SetItemsProcessed(state.iterations() * QUADS_PER_FRAME);
    state.counters["draws_per_frame"] = draws;
}

void BM_RecordingDevice(benchmark::State& state)
{
    WindowInfo window;
    window.mWidth = 1024;
    window.mHeight = 768;
    KX::RenderSystem renderSystem(&window, nullptr);
    auto device = std::make_unique<platform::RecordingDevice>();
    device->mCaptureVertices = false;
    platform::RecordingDevice* recorder = device.get();
    renderSystem.init(std::move(device), 1024, 768);
    Scene scene(*recorder, int(state.range(0)), state.range(1) != 0);
    // Keep the draw log from growing across iterations.
    runFrames(state, renderSystem, scene, [recorder] { recorder->clearLog(); });
}

SDL_Window* openGLWindow(benchmark::State& state, int width, int height)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window =
        SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        state.SkipWithError("no window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return window;
}

void closeOpenGLWindow(SDL_Window* window)
{
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_OpenGLDevice(benchmark::State& state)
{
    SDL_Window* sdlWindow = openGLWindow(state, 1024, 768);
    if (!sdlWindow)
        return;
    {
        WindowInfo window;
        window.mWidth = 1024;
        window.mHeight = 768;
        KX::RenderSystem renderSystem(&window, nullptr);
        renderSystem.init(sdlWindow, 1024, 768);
        Scene scene(*renderSystem.device(), int(state.range(0)), state.range(1) != 0);
        // Each frame ends when the driver has drawn it (a read-back waits for that); presenting
        // would also wait for the display's refresh.
        std::vector<uint8_t> pixel;
        runFrames(state, renderSystem, scene,
                  [&renderSystem, &pixel] { renderSystem.device()->readPixels(0, 0, 0, 1, 1, pixel); });
        for (const auto& texture : scene.textures)
            renderSystem.device()->deleteTexture(texture->mDeviceTexture);
    }
    closeOpenGLWindow(sdlWindow);
}

// A small frame (one untextured quad) drawn and presented, as an idle scene is; the figure to
// read is CPU time against real time per frame.
void BM_PresentSmallFrame(benchmark::State& state)
{
    constexpr int SIZE = 64;
    SDL_Window* sdlWindow = openGLWindow(state, SIZE, SIZE);
    if (!sdlWindow)
        return;
    {
        WindowInfo window;
        window.mWidth = SIZE;
        window.mHeight = SIZE;
        KX::RenderSystem renderSystem(&window, nullptr);
        renderSystem.init(sdlWindow, SIZE, SIZE);
        KX::RenderData quad;
        quad.mVertexArray = std::make_unique<KX::VertexArray>(4, 0x15);
        quad.mVertexArray->setVertex(0, {8, 8, 0, 0xFF8040C0, 0, 0});
        quad.mVertexArray->setVertex(1, {56, 8, 0, 0xFF8040C0, 1, 0});
        quad.mVertexArray->setVertex(2, {56, 56, 0, 0xFF8040C0, 1, 1});
        quad.mVertexArray->setVertex(3, {8, 56, 0, 0xFF8040C0, 0, 1});
        for (auto _ : state) {
            renderSystem.beginFrame();
            renderSystem.addBatch(&quad);
            renderSystem.endFrame();
            renderSystem.present();
        }
    }
    closeOpenGLWindow(sdlWindow);
}

} // namespace

BENCHMARK(BM_RecordingDevice)
    ->ArgNames({"textures", "interleaved"})
    ->ArgsProduct({{1, 4, 16}, {0, 1}});
BENCHMARK(BM_OpenGLDevice)
    ->ArgNames({"textures", "interleaved"})
    ->ArgsProduct({{1, 4, 16}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PresentSmallFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

BENCHMARK_MAIN();
