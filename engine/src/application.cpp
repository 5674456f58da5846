#include "application.h"

#include <algorithm>

#include "script/config_manager.h"
#include "core/crash_handler.h"
#include "files/file_system.h"
#include "render/font.h"
#include "input/input_manager.h"
#include "core/job_manager.h"
#include "core/lex_binded_function_manager.h"
#include "core/log_system.h"
#include "archives/object_factory.h"
#include "particles/particle_system.h"
#include "core/profiler.h"
#include "render/render_system.h"
#include "core/resource_scope_stack.h"
#include "sound_system/sound_manager.h"
#include "render/sprite_manager.h"
#include "core/stack_allocator.h"
#include "core/string_utils.h"
#include "textures/texture_manager.h"
#include "core/timer_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_manager.h"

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
    mFileSystem->loadFileLists(); // once more: both runs register the same entries
    KX::TextManager::instance->load();
    mConfigManager->mVertexFormat = 0x15;
    mSystemFont = new KX::Font();
    mSystemFont->load("system_font_fnt");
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

    step("create KX::ObjectFactory");
    mObjectFactory = new KX::ObjectFactory();

    step("create KX::LogSystem");
    mLogSystem = new KX::LogSystem();

    KX::logLine("Init EngineAllocators ...");
    step("create KX::EngineAllocators");
    mEngineAllocators = new KX::EngineAllocators();
    mEngineAllocators->init();

    KX::logLine("Init LexBindedFunctionManager...");
    step("create KX::LexBindedFunctionManager");
    mLexBindedFunctionManager = new KX::LexBindedFunctionManager();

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
    step("create KX::TextManager");
    new KX::TextManager(); // reached through its instance only

    KX::logLine("Init ConfigManager...");
    step("create KX::ConfigManager");
    mConfigManager = new KX::ConfigManager(); // reads the configuration script at once

    KX::logLine("Init RenderSystem...");
    step("create KX::RenderSystem");
    mRenderSystem = new KX::RenderSystem(mWindowInfo, this); // no device until init

    KX::logLine("Init SoundManager...");
    step("create KX::SoundManager");
    mSoundManager = new KX::SoundManager(); // stays disabled when no audio device opens

    step("create KX::ResourceScopeStack");
    mResourceScopeStack = new KX::ResourceScopeStack();

    KX::logLine("Init ParticleSystem...");
    step("create KX::ParticleSystem");
    mParticleSystem = new KX::ParticleSystem(); // registers the particle classes with the factory

    KX::logLine("Init InputManager...");
    step("create KX::InputManager");
    mInputManager = new KX::InputManager(this);

    KX::logLine("Init SpriteManager...");
    step("create KX::SpriteManager");
    mSpriteManager = new KX::SpriteManager();

    KX::logLine("Init TextureManager...");
    step("create KX::TextureManager");
    mTextureManager = new KX::TextureManager();
    mRenderSystem->setTextureProvider(mTextureManager); // the scene targets come from it

    KX::logLine("Init UIManager...");
    step("create KX::UIManager");
    mUIManager = new KX::UIManager();

    KX::logLine("Init UIFontManager...");
    step("create KX::UIFontManager");
    new KX::UIFontManager(); // reached through gUIFontManager only

    mFileSystem->loadFileLists();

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

    deleteManager(mSystemFont, "delete KX::Font");
    KX::UIFontManager* uiFonts = gUIFontManager;
    deleteManager(uiFonts, "delete KX::UIFontManager"); // deletes every cached font first

    deleteManager(mUIManager, "delete KX::UIManager"); // deletes every window
    deleteManager(mParticleSystem, "delete KX::ParticleSystem"); // gives back its sprite copies
    deleteManager(mSpriteManager, "delete KX::SpriteManager"); // gives back its textures
    deleteManager(mTextureManager, "delete KX::TextureManager");
    deleteManager(mSoundManager, "delete KX::SoundManager"); // closes the audio device
    deleteManager(mRenderSystem, "delete KX::RenderSystem");
    deleteManager(mResourceScopeStack, "delete KX::ResourceScopeStack");

    deleteManager(mInputManager, "delete KX::InputManager");

    deleteManager(mConfigManager, "delete KX::ConfigManager");
    deleteManager(mFileSystem, "delete KX::FileSystem");
    KX::TextManager* textManager = KX::TextManager::instance;
    deleteManager(textManager, "delete KX::TextManager");

    // Restores the main thread's previous affinity mask.
    deleteManager(mTimerManager, "delete KX::TimerManager");

    deleteManager(mJobManager, "delete KX::JobManager"); // clears again
    deleteManager(mObjectFactory, "delete KX::ObjectFactory");
    deleteManager(mLogSystem, "delete KX::LogSystem");
    deleteManager(mLexBindedFunctionManager, "delete KX::LexBindedFunctionManager");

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
    mParticleSystem->update(); // the layered effects, also while a job runs
    if (mJobManager->update() != 0) {
        updateLoading();
        return;
    }
    mUIManager->update();
    if (mSoundManager && mSoundManager->mEnabled) {
        applyListenerGain(mActive ? 1.0f : 0.0f);
        mSoundManager->update();
    }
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
    mQuitRequested = true;
}

void Application::renderLoading()
{
    mRenderSystem->beginFrame();
    const float dt = std::min(mTimerManager->mFrameTime, 0.1f);
    const KX::Color white(1.0f, 1.0f, 1.0f, 1.0f);
    mSystemFont->drawText(KX::Vector2(0.0f, 0.0f), KX::formatString("FPS %f", 1.0f / dt), 1.0f, white);
    mSystemFont->drawText(KX::Vector2(0.0f, 20.0f), "Loading...", 1.0f, white);
    mRenderSystem->endFrame();
    mRenderSystem->present(); // flags a lost device
}

void Application::renderBorders(KX::Vector2&, KX::Vector2&)
{
}

void Application::renderCursor(float)
{
}

void Application::applyListenerGain(float gain)
{
    if (mSoundManager && mSoundManager->mEnabled)
        mSoundManager->mDevice.updateListenerGain(gain > 0.0f);
}
