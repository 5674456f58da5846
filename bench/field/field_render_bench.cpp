// One frame of the field's looks on a torch level with a chip in each of the 315 cells (dark but
// round the torches, under fog, with heat shimmer) and N effect items (chip bursts), drawn by
// the field renderer:
//   - to the recording device: the CPU cost of the whole submission;
//   - to OpenGL (SDL's offscreen driver, Mesa's llvmpipe), each frame finished on the device;
//   - beside it, the same quads as recorded from that frame replayed with one texture;
//   - the two in turns, for their ratio on a busy machine.
// Targets: the submission at most 1 ms of CPU; the OpenGL frame at most 1.5 times the replay.
// Counters: draws (the render system's mDipCount for the field's part of the frame) and quads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "field/chip.h"
#include "field/chip_manager.h"
#include "field/flying_effects_manager.h"
#include "field/game_field.h"
#include "field/game_field_renderer.h"
#include "field/standalone_level.h"
#include "fieldplay/field_player.h"
#include "files/file_system.h"
#include "particles/particle_system.h"
#include "platform/recording_device.h"
#include "render/render_system.h"
#include "support/tee_recording_device.h"
#include "textures/texture.h"
#include "textures/texture_manager.h"

namespace {

const char* const LEVEL = "level_bench_torch_lua";
constexpr float FRAME = 0.033f;

// The field played a few seconds into the level, its looks with it.
class RenderBench {
public:
    RenderBench(HeadlessEngine::Device device, const HeadlessEngine::DeviceWrapper& wrap = {})
        : mEngine(std::string(KX_RUN_DIR) + "/media/", true, device, wrap)
    {
        KX::FileSystem::instance->setEntry("default", LEVEL, std::string(KX_BENCH_DIR) + "/level_bench_torch.lua");
        mLevel.mInfo.mFreshStart = 1;
        mLevel.mClickable = true;
        mField = std::make_unique<GameField>(&mLevel);
        mField->mChipManager->mSeedSource = [this] { return mRefills++; };
        mRenderer = std::make_unique<GameFieldRenderer>(*mField);
    }

    ~RenderBench()
    {
        mRenderer.reset();
        mField.reset();
    }

    // The level loaded and played until its fog is thick, then effectItems chip bursts under way.
    void prepare(int effectItems)
    {
        KX::srand(1);
        mField->loadLevel(LEVEL);
        for (int frame = 0; frame < 200; ++frame)
            step();
        int made = 0;
        for (const auto& chip : mField->mChipManager->mChips) {
            if (made >= effectItems)
                break;
            if (!chip->mDestroyed && !GameField::isTorch(*chip)) {
                const size_t before = mField->mEffectItems.size();
                mField->spawnDestroyEffects(*chip);
                made += int(mField->mEffectItems.size() - before);
            }
        }
        for (int frame = 0; frame < 3; ++frame)
            mField->updateEffectItems(FRAME);
        mRenderer->addPointText(120, 400, 300, 1.0f);
        mRenderer->spawnFlightToGoal({300, 400});
        mRenderer->update(FRAME);
        mRenderer->updateFlights(0.2f);
    }

    void step()
    {
        mField->update(FRAME);
        mRenderer->update(FRAME);
        KX::ParticleSystem::instance->update(FRAME);
    }

    // The field's part of a frame; the draws and quads it took.
    void submit(int& draws, int& quads)
    {
        KX::RenderSystem& renderSystem = mEngine.renderSystem();
        renderSystem.beginFrame();
        mRenderer->render();
        mRenderer->mFlyingEffects->render();
        renderSystem.flush();
        draws = renderSystem.mDipCount;
        quads = renderSystem.mTriesCount / 2;
        renderSystem.endFrame();
    }

    HeadlessEngine mEngine;
    StandaloneLevel mLevel;
    std::unique_ptr<GameField> mField;
    std::unique_ptr<GameFieldRenderer> mRenderer;
    unsigned mRefills = 0;
};

// Waits until the device has drawn the frame.
void finish(KX::RenderSystem& renderSystem)
{
    std::vector<uint8_t> pixel;
    renderSystem.device()->readPixels(0, 0, 0, 1, 1, pixel);
}

void BM_FieldFrameRecordingDevice(benchmark::State& state)
{
    platform::RecordingDevice* recorder = nullptr;
    RenderBench bench(HeadlessEngine::Device::RECORDING, [&recorder](auto device) {
        recorder = static_cast<platform::RecordingDevice*>(device.get());
        recorder->mCaptureVertices = false;
        return device;
    });
    bench.prepare(int(state.range(0)));
    int draws = 0, quads = 0;
    for (auto _ : state) {
        bench.submit(draws, quads);
        recorder->clearLog();
    }
    state.counters["draws"] = draws;
    state.counters["quads"] = quads;
    state.counters["effect_items"] = double(bench.mField->mEffectItems.size());
}

void BM_FieldFrameOpenGL(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    RenderBench bench(HeadlessEngine::Device::OPENGL);
    bench.prepare(int(state.range(0)));
    KX::RenderSystem& renderSystem = bench.mEngine.renderSystem();
    int draws = 0, quads = 0;
    bench.submit(draws, quads); // the textures go to the device at the end of the first frame
    for (auto _ : state) {
        bench.submit(draws, quads);
        finish(renderSystem);
    }
    state.counters["draws"] = draws;
    state.counters["quads"] = quads;
}

using Replay = std::vector<std::unique_ptr<KX::RenderData>>;

// The quads of one frame of the bench, recorded on their way to OpenGL, all with the field's
// atlas.
Replay recordReplay(RenderBench& bench, TeeRecordingDevice& tee)
{
    int draws = 0, quads = 0;
    bench.submit(draws, quads); // the textures go to the device at the end of the first frame
    tee.mDraws.clear();
    bench.submit(draws, quads);
    KX::Texture* atlas = KX::TextureManager::instance->findTexture("field_png", "default");
    const platform::TextureHandle back = 0;
    Replay replay;
    for (const TeeRecordingDevice::Draw& draw : tee.mDraws) {
        if (draw.target == back)
            continue; // the composition of the frame, which the replay makes itself
        for (size_t at = 0; at + 96 <= draw.vertices.size(); at += 96) {
            auto quad = std::make_unique<KX::RenderData>();
            quad->mVertexArray = std::make_unique<KX::VertexArray>(4, 0x15);
            std::memcpy(quad->mVertexArray->mVertices.get(), draw.vertices.data() + at, 96);
            quad->mTextures.push_back(atlas);
            replay.push_back(std::move(quad));
        }
    }
    return replay;
}

// The recorded quads as one frame, finished on the device; the draws it took.
int replayFrame(KX::RenderSystem& renderSystem, const Replay& replay)
{
    renderSystem.beginFrame();
    for (const auto& quad : replay)
        renderSystem.addBatch(quad.get());
    renderSystem.flush();
    const int draws = renderSystem.mDipCount;
    renderSystem.endFrame();
    finish(renderSystem);
    return draws;
}

std::unique_ptr<RenderBench> teedBench(TeeRecordingDevice*& tee)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return std::make_unique<RenderBench>(HeadlessEngine::Device::OPENGL, [&tee](auto device) {
        auto recorder = std::make_unique<TeeRecordingDevice>(std::move(device));
        tee = recorder.get();
        return recorder;
    });
}

void BM_ReplayOfTheFieldFrameOneTextureOpenGL(benchmark::State& state)
{
    TeeRecordingDevice* tee = nullptr;
    std::unique_ptr<RenderBench> bench = teedBench(tee);
    bench->prepare(int(state.range(0)));
    const Replay replay = recordReplay(*bench, *tee);
    KX::RenderSystem& renderSystem = bench->mEngine.renderSystem();
    int draws = 0;
    for (auto _ : state)
        draws = replayFrame(renderSystem, replay);
    state.counters["draws"] = draws;
    state.counters["quads"] = double(replay.size());
}

// The field frame and its one-texture replay taken in turns, so that a busy machine slows both
// alike: the mean of each (ms) and their ratio.
void BM_FieldFrameOverReplayOpenGL(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    TeeRecordingDevice* tee = nullptr;
    std::unique_ptr<RenderBench> bench = teedBench(tee);
    bench->prepare(int(state.range(0)));
    const Replay replay = recordReplay(*bench, *tee);
    KX::RenderSystem& renderSystem = bench->mEngine.renderSystem();
    double frameSeconds = 0.0, replaySeconds = 0.0;
    int draws = 0, quads = 0;
    for (auto _ : state) {
        tee->mDraws.clear();
        const Clock::time_point start = Clock::now();
        bench->submit(draws, quads);
        finish(renderSystem);
        const Clock::time_point middle = Clock::now();
        replayFrame(renderSystem, replay);
        const Clock::time_point end = Clock::now();
        frameSeconds += std::chrono::duration<double>(middle - start).count();
        replaySeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double frames = double(state.iterations());
    state.counters["frame_ms"] = 1000.0 * frameSeconds / frames;
    state.counters["replay_ms"] = 1000.0 * replaySeconds / frames;
    state.counters["ratio"] = replaySeconds > 0.0 ? frameSeconds / replaySeconds : 0.0;
    state.counters["draws"] = draws;
}

} // namespace

BENCHMARK(BM_FieldFrameRecordingDevice)->ArgName("effect_items")->Arg(0)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
// llvmpipe draws on threads of its own: the OpenGL frames are timed by the wall clock.
BENCHMARK(BM_FieldFrameOpenGL)
    ->ArgName("effect_items")
    ->Arg(0)
    ->Arg(100)
    ->Arg(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayOfTheFieldFrameOneTextureOpenGL)
    ->ArgName("effect_items")
    ->Arg(0)
    ->Arg(100)
    ->Arg(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FieldFrameOverReplayOpenGL)
    ->ArgName("effect_items")
    ->Arg(0)
    ->Arg(100)
    ->Arg(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
