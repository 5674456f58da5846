/*
 * Exercises the engine application from construction to teardown, with real managers and no
 * window. Constructing an Application builds the managers, and destroyEngine takes them down, so
 * each test that makes one calls destroyEngine before it ends. RecordingApplication counts the
 * calls it gets, which shows whether a tick or a frame went to the game or to the loading screen.
 * The last test uses a TimerManager alone and checks that it gives back the processor mask it
 * found.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <string>
#include <vector>

#include "application.h"
#include "archives/object_factory.h"
#include "game_application.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "player/game_properties.h"
#include "files/file_system.h"
#include "input/input_manager.h"
#include "core/job_manager.h"
#include "support/waiting_function.h"
#include "core/log_system.h"
#include "platform/thread_affinity.h"
#include "core/profiler.h"
#include "core/resource_scope_stack.h"
#include "render/sprite_manager.h"
#include "core/stack_allocator.h"
#include "core/timer_manager.h"
#include "ui/ui_manager.h"

namespace {

// Both recordStep and RecordingApplication::destroy append here, so the place of the game's own
// destroy among the engine's steps can be read from one list.
std::vector<std::string> gSteps;

// The engine reads its configuration, file lists, texts and fonts from the runnable tree.
class MediaRoot : public testing::Environment {
public:
    void SetUp() override { gDataRootPath = std::string(KX_RUN_DIR) + "/media/"; }
};
// Registering during static initialisation gets the path set before the first test builds an
// engine. googletest owns the environment and deletes it.
const testing::Environment* const gMediaRoot = testing::AddGlobalTestEnvironment(new MediaRoot);

void recordStep(const char* step)
{
    gSteps.push_back(step);
}

class RecordingApplication : public Application {
public:
    int mUpdates = 0, mRenders = 0, mLoadingUpdates = 0, mLoadingRenders = 0;
    void update() override { ++mUpdates; }
    void render() override { ++mRenders; }
    void updateLoading() override { ++mLoadingUpdates; }
    void renderLoading() override { ++mLoadingRenders; }
    void destroy() override
    {
        // The game releases its objects while every manager still exists.
        gSteps.push_back(KX::TimerManager::instance && KX::FileSystem::instance ? "game destroy, managers alive"
                                                                                : "game destroy, managers gone");
    }
};

TEST(Application, CreatesAndDestroysTheManagersInTheirOrder)
{
    // The observer has to be in place before the construction, because the managers are created
    // inside the constructor.
    gSteps.clear();
    gEngineStepObserver = recordStep;
    auto* app = new RecordingApplication();
    const std::vector<std::string> created = {
        "create KX::Profiler",      "create KX::ObjectFactory", "create KX::LogSystem",     "create KX::EngineAllocators",
        "create KX::LexBindedFunctionManager",                  "create KX::JobManager",
        "create KX::TimerManager",  "create KX::FileSystem",    "create KX::TextManager",
        "create KX::ConfigManager", "create KX::RenderSystem", "create KX::SoundManager",  "create KX::ResourceScopeStack",
        "create KX::ParticleSystem", "create KX::InputManager", "create KX::SpriteManager", "create KX::TextureManager",
        "create KX::UIManager",    "create KX::UIFontManager"};
    EXPECT_EQ(gSteps, created);

    EXPECT_TRUE(app->mActive);
    EXPECT_TRUE(app->mRunning);
    EXPECT_EQ(KX::Profiler::instance, app->mProfiler);
    EXPECT_EQ(KX::LogSystem::instance, app->mLogSystem);
    EXPECT_EQ(KX::EngineAllocators::instance, app->mEngineAllocators);
    // The next line dereferences the allocator, so a null one must end the test here.
    ASSERT_NE(app->mEngineAllocators->stackAllocator(), nullptr);
    EXPECT_EQ(app->mEngineAllocators->stackAllocator()->capacity(), 1572864u);
    EXPECT_EQ(KX::JobManager::instance, app->mJobManager);
    EXPECT_EQ(KX::TimerManager::instance, app->mTimerManager);
    EXPECT_EQ(KX::FileSystem::instance, app->mFileSystem);
    EXPECT_EQ(KX::ResourceScopeStack::instance, app->mResourceScopeStack);
    EXPECT_EQ(KX::SpriteManager::instance, app->mSpriteManager);
    EXPECT_EQ(KX::InputManager::instance, app->mInputManager);
    EXPECT_EQ(KX::UIManager::instance, app->mUIManager);
    EXPECT_EQ(app->mInputManager->mMouse, nullptr); // no device before the window
    EXPECT_EQ(app->mProfiler->mNodeCount, 1u);
    EXPECT_EQ(app->mLogSystem->sinkCount(), 0u);
    ASSERT_NE(app->mWindowInfo, nullptr);
    EXPECT_EQ(app->mWindowInfo->mHideCursor, 0);

    gSteps.clear();
    app->destroyEngine();
    // Teardown is not the creation order reversed: the particle system, created before the sprite
    // manager, is also deleted before it, and the input manager outlives the render system. The
    // game's destroy comes after the jobs are cleared and before the first delete. The profiler is
    // created first and deleted last.
    const std::vector<std::string> destroyed = {
        "clear jobs",             "destroy",                "game destroy, managers alive",
        "delete KX::Font", "delete KX::UIFontManager", "delete KX::UIManager", "delete KX::ParticleSystem", "delete KX::SpriteManager", "delete KX::TextureManager",
        "delete KX::SoundManager", "delete KX::RenderSystem", "delete KX::ResourceScopeStack",
        "delete KX::InputManager", "delete KX::ConfigManager", "delete KX::FileSystem",
        "delete KX::TextManager", "delete KX::TimerManager", "delete KX::JobManager",
        "delete KX::ObjectFactory", "delete KX::LogSystem",   "delete KX::LexBindedFunctionManager", "delete KX::EngineAllocators",
        "delete KX::Profiler"};
    EXPECT_EQ(gSteps, destroyed);
    EXPECT_FALSE(app->mRunning);
    EXPECT_EQ(app->mTimerManager, nullptr);
    EXPECT_EQ(app->mFileSystem, nullptr);
    EXPECT_EQ(app->mSpriteManager, nullptr);
    EXPECT_EQ(app->mProfiler, nullptr);
    // The observer is global, so it is taken out before later tests build engines of their own.
    gEngineStepObserver = nullptr;
    delete app;
}

TEST(Application, TickRunsOnlyWhileRunningAndActive)
{
    RecordingApplication app;
    const struct {
        bool running, active;
        int updates;
    } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        // One application serves all four rows, so the count starts again for each.
        app.mUpdates = 0;
        app.mRunning = c.running;
        app.mActive = c.active;
        app.tick();
        EXPECT_EQ(app.mUpdates, c.updates) << c.running << c.active;
    }
    // The tick measures the frame from the clock.
    app.mRunning = app.mActive = true;
    // The reference is into a manager that destroyEngine deletes, so it may be used only until
    // then.
    const KX::TimerManager& timer = *app.mTimerManager;
    const int64_t before = timer.mLastCount;
    app.tick();
    EXPECT_GT(timer.mLastCount, before);
    // Frame time is the counts passed divided by the frequency: 16 counts at a frequency of 1000
    // would give 0.016.
    EXPECT_FLOAT_EQ(timer.mFrameTime, float(timer.mLastCount - before) / float(timer.mFrequency));
    app.destroyEngine();
}

TEST(Application, WhileAJobRunsTheTickAndTheFrameAreTheLoadingOnes)
{
    RecordingApplication app;
    std::atomic<bool> release{false};
    app.mJobManager->addJob(new WaitingFunction(release));

    // One tick and two ways of drawing, renderFrame and paint, account for the expected one
    // loading update and two loading renders.
    app.tick();
    app.renderFrame();
    app.paint();
    EXPECT_EQ(app.mLoadingUpdates, 1);
    EXPECT_EQ(app.mLoadingRenders, 2);
    EXPECT_EQ(app.mUpdates, 0);
    EXPECT_EQ(app.mRenders, 0);

    release = true;
    // A job that has not been launched is not running either, so both conditions are needed to
    // know that it has finished. Index 0 stays valid during the wait because the job is removed by
    // a tick, and none happens here. Yielding lets the job's thread have the processor.
    while (!app.mJobManager->jobAt(0)->isLaunched() || app.mJobManager->jobAt(0)->isRunning())
        sched_yield();
    // The next poll deletes the finished job and the game's own tick and frame come back.
    app.tick();
    app.renderFrame();
    EXPECT_EQ(app.mUpdates, 1);
    EXPECT_EQ(app.mRenders, 1);
    EXPECT_EQ(app.mJobManager->jobCount(), 0u);
    app.destroyEngine();
}

TEST(Application, TheTickAdvancesTheLayeredEffects)
{
    RecordingApplication app;
    ASSERT_EQ(KX::ParticleSystem::instance, app.mParticleSystem);
    auto* effect = KX::constructObject<KX::ParticleFX>();
    auto* emitter = KX::constructObject<KX::ParticleEmitter>(); // looped: never dies
    effect->mParticleEmitters.push_back(emitter);
    effect->onLoaded();
    // Switched off before the effect is attached, so the time checked below is gained without
    // automatic updating.
    app.mParticleSystem->mAutoUpdate = false;
    app.mParticleSystem->attachParticleFX(effect, 1);
    app.tick();
    // The step an effect takes is capped at 0.1: a frame of 0.016 advances the emitter by 0.016,
    // one of 0.25 by only 0.1. The expected value needs the cap because the first frame can be
    // long on a slow machine.
    EXPECT_FLOAT_EQ(emitter->time(), std::min(app.mTimerManager->mFrameTime, 0.1f));
    // The effect is destroyed while the particle system it was attached to still exists.
    KX::destroyObject(effect);
    app.destroyEngine();
}

TEST(GameApplication, CreateLeavesEffectsToTheirOwners)
{
    gGameProperties = new GameProperties();
    GameApplication app;
    // Construction leaves automatic updating on; it is the game's create() that turns it off, so
    // the flag is checked on both sides of that call.
    EXPECT_TRUE(app.mParticleSystem->mAutoUpdate);
    app.create();
    EXPECT_FALSE(app.mParticleSystem->mAutoUpdate);
    app.destroyEngine(); // the game's destroy saves and deletes the properties
    EXPECT_EQ(gGameProperties, nullptr);
}

TEST(Application, ActivationFollowsActivateAndDeactivate)
{
    RecordingApplication app;
    app.deactivate();
    EXPECT_FALSE(app.mActive);
    app.activate();
    EXPECT_TRUE(app.mActive);
    app.destroyEngine();
}

TEST(Application, ShutdownOnlyAsksTheLoopToEnd)
{
    RecordingApplication app;
    EXPECT_FALSE(app.mQuitRequested);
    app.shutdown();
    EXPECT_TRUE(app.mQuitRequested);
    // The request leaves mRunning and the managers alone, so a tick after it still updates the
    // game. Ending the loop and tearing down are separate steps.
    EXPECT_TRUE(app.mRunning);
    EXPECT_NE(app.mTimerManager, nullptr);
    app.tick();
    EXPECT_EQ(app.mUpdates, 1);
    app.destroyEngine();
}

TEST(TimerManager, PinsTheMainThreadWhileItLivesAndMeasuresFrames)
{
    const platform::CpuMask before = platform::currentThreadCpuMask();
    ASSERT_TRUE(before.mValid);
    {
        // The inner scope makes the destructor run before the mask is read again below.
        KX::TimerManager timer;
        const platform::CpuMask during = platform::currentThreadCpuMask();
        // A process may be barred from processor 0, for instance by taskset. The pin cannot be
        // expected then, but saving and restoring the mask still can.
        if (CPU_ISSET(0, &before.mSet)) {
            EXPECT_EQ(CPU_COUNT(&during.mSet), 1);
            EXPECT_TRUE(CPU_ISSET(0, &during.mSet));
        }
        EXPECT_TRUE(CPU_EQUAL(&timer.mPreviousAffinityMask.mSet, &before.mSet));
        // No frame has been measured yet, so both counts are equal and the frame time is zero
        // until the first update.
        EXPECT_EQ(timer.mStartCount, timer.mLastCount);
        EXPECT_EQ(timer.mFrameTime, 0.0f);
        const int64_t first = timer.mLastCount;
        timer.update();
        EXPECT_GT(timer.mLastCount, first);
        EXPECT_FLOAT_EQ(timer.mFrameTime, float(timer.mLastCount - first) / float(timer.mFrequency));
    }
    const platform::CpuMask after = platform::currentThreadCpuMask();
    EXPECT_TRUE(CPU_EQUAL(&after.mSet, &before.mSet));
}

} // namespace
