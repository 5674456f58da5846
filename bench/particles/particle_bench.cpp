// One emitter of 10,000 live particles with a gravity and a rotate affector: its update and the
// submission of its sprites to the recording device, per frame of 1/60 s. Then 200 live effects
// of the game's own files (the target is at most 2 ms of CPU a frame). Both count the heap
// allocations made inside the measured frames.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include <unistd.h>

#include "archives/object_factory.h"
#include "particles/particle_fx.h"
#include "support/game_media.h"
#include "core/random.h"
#include "core/stack_allocator.h"
#include "core/window_info.h"
#include "files/file_system.h"
#include "particles/particle_affectors.h"
#include "particles/particle_emitters.h"
#include "particles/particle_pool.h"
#include "particles/particle_system.h"
#include "platform/recording_device.h"
#include "render/render_system.h"
#include "render/sprite_manager.h"
#include "textures/texture_manager.h"
#include "common/png_encoder.h"

namespace {

std::atomic<long long> gAllocations{0};

constexpr int PARTICLES = 10000;
constexpr float STEP = 1.0f / 60.0f;

} // namespace

// Every allocation of the process goes through these while the benchmark runs. (The compiler
// cannot see that malloc and free pair up behind them.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    ++gAllocations;
    if (void* p = std::aligned_alloc(std::size_t(alignment), (size + std::size_t(alignment) - 1) / std::size_t(alignment) * std::size_t(alignment)))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

namespace {

// The engine's drawing managers on the recording device, and a particle system.
struct RecordedScene {
    RecordedScene()
    {
        window.mWidth = 1024;
        window.mHeight = 768;
        renderSystem.setTextureProvider(&textures);
        auto device = std::make_unique<platform::RecordingDevice>();
        device->mCaptureVertices = false;
        recorder = device.get();
        renderSystem.init(std::move(device), 1024, 768);
        KX::srand(1);
    }

    // One frame of what `draw` submits; the draw calls it took.
    template <class Draw>
    int frame(Draw draw)
    {
        renderSystem.beginFrame();
        draw();
        renderSystem.flush();
        const int draws = renderSystem.mDipCount;
        renderSystem.endFrame();
        recorder->clearLog();
        return draws;
    }

    KX::SpriteManager sprites;
    KX::TextureManager textures;
    WindowInfo window;
    KX::RenderSystem renderSystem{&window, nullptr};
    platform::RecordingDevice* recorder = nullptr;
    KX::ObjectFactory factory;
    KX::ParticleSystem system;
};

void BM_EmitterOf10000Particles(benchmark::State& state)
{
    // An 8 x 8 textured sprite from a script of its own, as the effects have.
    const std::string stem = "/tmp/kx_particle_bench_" + std::to_string(getpid());
    std::ofstream(stem + ".lua") << "spark = { Image0 = 'spark_png', Size = {8, 8} }\n";
    tools::writePngFile(stem + ".png", 8, 8, std::vector<uint8_t>(8 * 8 * 4, 0xFF));
    KX::EngineAllocators allocators;
    allocators.init();
    KX::FileSystem files;
    files.setEntry("default", "spark_lua", stem + ".lua");
    files.setEntry("default", "spark_png", stem + ".png");
    RecordedScene scene;

    KX::ParticleBoxEmitter emitter;
    emitter.mRect = KX::Rect(0, 0, 1024, 200);
    emitter.mMaxParticlesCount = PARTICLES;
    emitter.mEmitRate = KX::TimedValueInterval<float>(8000.0f, 8000.0f);
    emitter.mInitialLifeTime = KX::TimedValueInterval<float>(2.0f, 2.0f);
    emitter.mSpriteFileName = "spark_lua";
    emitter.mSpriteTableName = "spark";
    auto* gravity = KX::constructObject<KX::ParticleGravityAffector>();
    gravity->mForce = KX::TimedValueInterval<float>(60.0f, 60.0f);
    auto* rotate = KX::constructObject<KX::ParticleRotateAffector>();
    emitter.mParticleAffectors = {gravity, rotate};
    emitter.init();

    int draws = 0;
    auto frame = [&] {
        emitter.update(STEP);
        draws = scene.frame([&] { emitter.draw(KX::Vector2(0.0f, 0.0f)); });
    };
    // Until every slot is live and the logs have their size.
    for (int i = 0; i < 240; ++i)
        frame();

    long long allocations = 0;
    int live = 0;
    for (auto _ : state) {
        const long long before = gAllocations.load();
        frame();
        allocations += gAllocations.load() - before;
        live = emitter.liveCount();
    }
    std::remove((stem + ".lua").c_str());
    std::remove((stem + ".png").c_str());
    state.counters["live_particles"] = live;
    state.counters["draws_per_frame"] = draws;
    state.counters["allocations_per_frame"] = double(allocations) / double(state.iterations());
    state.counters["ns_per_particle"] =
        benchmark::Counter(double(state.iterations()) * live, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

constexpr int EFFECTS = 200;

// 200 effects of the game's own files from the runnable tree's data.kxp, every listed one in
// turn, each advanced a different while first so that the one-shots do not keep time. Each
// frame every effect is updated, a dead one restarted as its owner would, and all are drawn.
void BM_TwoHundredGameEffects(benchmark::State& state)
{
    GameMedia media;
    RecordedScene scene;
    scene.system.mAutoUpdate = false;

    std::vector<std::string> names;
    for (const auto& [name, fileName] : media.files().packages().at("default")) {
        if (fileName.rfind("effects/", 0) == 0)
            names.push_back(name);
    }
    if (names.empty()) {
        state.SkipWithError("no effects listed");
        return;
    }
    std::vector<KX::ParticleFX*> effects;
    for (int i = 0; i < EFFECTS; ++i) {
        KX::ParticleFX* effect = scene.system.createParticleFX(names[size_t(i) % names.size()]);
        if (!effect) {
            state.SkipWithError("the pool is full");
            return;
        }
        // Effects without a place of their own spread over the screen.
        if (effect->mPosition == KX::Vector2())
            effect->mPosition = KX::Vector2(60.0f + float(i % 20) * 47.0f, 80.0f + float(i / 20) * 62.0f);
        for (int step = 0; step < (i * 37) % 150; ++step)
            effect->update(STEP);
        effects.push_back(effect);
    }

    int draws = 0;
    auto frame = [&] {
        for (KX::ParticleFX* effect : effects) {
            effect->update(STEP);
            if (effect->isDead())
                effect->restart();
        }
        draws = scene.frame([&] {
            for (KX::ParticleFX* effect : effects) {
                for (KX::ParticleEmitter* emitter : effect->mParticleEmitters)
                    emitter->draw(effect->mPosition);
            }
        });
    };
    for (int i = 0; i < 240; ++i)
        frame();

    long long allocations = 0;
    long long particles = 0;
    long long segments = 0; // of tails, each drawn as one quad
    for (auto _ : state) {
        const long long before = gAllocations.load();
        frame();
        allocations += gAllocations.load() - before;
        for (const KX::ParticleFX* effect : effects) {
            for (const KX::ParticleEmitter* emitter : effect->mParticleEmitters) {
                particles += emitter->liveCount();
                for (int i = 0; i < emitter->capacity(); ++i) {
                    const KX::Particle& p = emitter->particles()[i];
                    if (!p.mDead && p.mTail)
                        segments += p.mTail->count();
                }
            }
        }
    }
    const double frames = double(state.iterations());
    state.counters["effects"] = EFFECTS;
    state.counters["live_particles"] = double(particles) / frames;
    state.counters["tail_segments"] = double(segments) / frames;
    state.counters["draws_per_frame"] = draws;
    state.counters["allocations_per_frame"] = double(allocations) / frames;
    state.counters["ns_per_particle"] =
        benchmark::Counter(double(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_EmitterOf10000Particles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoHundredGameEffects)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
