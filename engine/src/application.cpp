#include "application.h"

#include <cstdlib>

#include "crash_handler.h"
#include "file_system.h"
#include "input_manager.h"
#include "job_manager.h"
#include "log_system.h"
#include "profiler.h"
#include "resource_scope_stack.h"
#include "stack_allocator.h"
#include "timer_manager.h"

Application* gApplication = nullptr;
void (*gEngineStepObserver)(const char* step) = nullptr;

namespace {

void step(const char* what)
{
    if (gEngineStepObserver)
        gEngineStepObserver(what);
}

template <class T>
void deleteManager(T*& manager, const char* what)
{
    if (!manager)
        return;
    step(what);
    delete manager;
    manager = nullptr;
}

} // namespace

Application::Application()
{
    KX::installCrashHandler();
    mWindowInfo = new WindowInfo();
    mWindowInfo->mHideCursor = 0;
    initEngine();
    // (file lists) KX::FileSystem::loadFileLists() once more: both runs register the same entries.
    // (text table) KX::TextManager::instance->load(): the localised strings.
    // (configuration) mConfigManager's vertex-format word = 0x15.
    // (system font) mSystemFont from the font resource "system_font_fnt".
}

Application::~Application()
{
    // Frees only the window record: the single-instance exit does not tear the engine down.
    delete mWindowInfo;
    mWindowInfo = nullptr;
}

// Each step: its log line (dropped), then the manager, which publishes itself as its class's
// instance. Steps whose manager is not in the engine yet are marked where they belong.
void Application::initEngine()
{
    step("create KX::Profiler");
    mProfiler = new KX::Profiler();

    // mObjectFactory = new KX::ObjectFactory();                       (object factory)

    step("create KX::LogSystem");
    mLogSystem = new KX::LogSystem();

    KX::logLine("Init EngineAllocators ...");
    step("create KX::EngineAllocators");
    mEngineAllocators = new KX::EngineAllocators();
    mEngineAllocators->init();

    KX::logLine("Init LexBindedFunctionManager...");
    // mLexBindedFunctionManager = new KX::LexBindedFunctionManager(); (named commands)

    KX::logLine("Init JobManager...");
    step("create KX::JobManager");
    mJobManager = new KX::JobManager(); // before the timer pins this thread: workers keep its mask

    KX::logLine("Init TimerManager...");
    step("create KX::TimerManager");
    mTimerManager = new KX::TimerManager();

    KX::logLine("Init FileSystem...");
    step("create KX::FileSystem");
    mFileSystem = new KX::FileSystem();

    KX::logLine("Init TextManager...");
    // new KX::TextManager();                                          (text table; not kept)

    KX::logLine("Init ConfigManager...");
    // mConfigManager = new KX::ConfigManager();                       (configuration)

    KX::logLine("Init RenderSystem...");
    // mRenderSystem = new KX::RenderSystem();                         (render system)

    KX::logLine("Init SoundManager...");
    // mSoundManager = new KX::SoundManager();                         (sound)

    step("create KX::ResourceScopeStack");
    mResourceScopeStack = new KX::ResourceScopeStack();

    KX::logLine("Init ParticleSystem...");
    // mParticleSystem = new KX::ParticleSystem();                     (particles)

    KX::logLine("Init InputManager...");
    step("create KX::InputManager");
    mInputManager = new KX::InputManager(this);

    KX::logLine("Init SpriteManager...");
    // mSpriteManager = new KX::SpriteManager();                       (sprites)

    KX::logLine("Init TextureManager...");
    // mTextureManager = new KX::TextureManager();                     (textures)

    KX::logLine("Init UIManager...");
    // mUIManager = new KX::UIManager();                               (UI)

    KX::logLine("Init UIFontManager...");
    // new KX::UIFontManager();                                        (UI fonts; not kept)

    // (file lists) KX::FileSystem::loadFileLists(): the current platform's package lists.

    mActive = true;
    mRunning = true;
    if (gApplication)
        applyListenerGain(1.0f);
}

void Application::destroyEngine()
{
    if (mJobManager) {
        step("clear jobs");
        mJobManager->clear(); // waits for a job whose thread still runs
    }

    step("destroy");
    destroy();

    mRunning = false;

    // delete mSystemFont; mSystemFont = nullptr;  (system font)
    // delete KX::UIFontManager::instance;         (UI fonts: deletes every cached font first)

    // UIManager, ParticleSystem, SpriteManager, TextureManager, SoundManager, RenderSystem land here.
    deleteManager(mResourceScopeStack, "delete KX::ResourceScopeStack");

    deleteManager(mInputManager, "delete KX::InputManager");

    // mConfigManager                              (configuration)
    deleteManager(mFileSystem, "delete KX::FileSystem");
    // KX::TextManager::instance                   (text table)

    // Restores the main thread's previous affinity mask.
    deleteManager(mTimerManager, "delete KX::TimerManager");

    deleteManager(mJobManager, "delete KX::JobManager"); // clears again
    // mObjectFactory                              (object factory)
    deleteManager(mLogSystem, "delete KX::LogSystem");
    // mLexBindedFunctionManager                   (named commands)

    deleteManager(mEngineAllocators, "delete KX::EngineAllocators");

    deleteManager(mProfiler, "delete KX::Profiler");
}

void Application::tick()
{
    if (!mRunning || !mActive)
        return;
    mTimerManager->update();
    if (mInputManager->mMouse) { // the devices exist once the window does
        mInputManager->mMouse->update();
        mInputManager->pollKeys();
    }
    // (particles) mParticleSystem->update().
    if (mJobManager->update() != 0) {
        updateLoading();
        return;
    }
    // (UI) mUIManager->update().
    // (sound) when enabled: applyListenerGain(mActive ? 1 : 0); mSoundManager->update().
    update();
}

void Application::paint()
{
    if (!mRunning || !mActive)
        return;
    renderFrame();
}

void Application::renderFrame()
{
    if (mJobManager && mJobManager->update() != 0)
        renderLoading();
    else
        render();
}

void Application::activate()
{
    mActive = true;
    if (gApplication)
        applyListenerGain(1.0f);
}

void Application::deactivate()
{
    mActive = false;
    if (gApplication)
        applyListenerGain(0.0f);
}

void Application::shutdown()
{
    destroyEngine();
    std::exit(0);
}

void Application::renderLoading()
{
    // (render system, system font) begin the frame; dt = mFrameTime capped at 0.1 s; draw
    // "FPS %f" (1 / dt) at (0, 0) and "Loading..." at (0, 20) in opaque white with mSystemFont at
    // spacing 1; end the frame; present, flagging a lost device.
}

void Application::renderBorders(KX::Vector2&, KX::Vector2&)
{
}

void Application::renderCursor(float)
{
}

void Application::applyListenerGain(float)
{
    // (sound) when the sound manager is enabled: the listener gain = gain.
}
