#pragma once

#include <string>

#include "render/render_system.h"
#include "math/vector2.h"
#include "core/window_info.h"

namespace KX {
class ConfigManager;
class RenderSystem;
class SpriteManager;
class FileSystem;
class TextureManager;
class LogSystem;
class TimerManager;
class InputManager;
class ParticleSystem;
class ObjectFactory;
class JobManager;
class ResourceScopeStack;
class UIManager;
class LexBindedFunctionManager;
class SoundManager;
class Font;
class EngineAllocators;
class Profiler;
} // namespace KX

// The engine application: owns every engine manager, creates them in a fixed order and tears
// them down in a fixed order. The game derives from it and overrides the virtual operations.
class Application : public KX::RenderCallbacks {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual void update() {}
    virtual void render() {}
    virtual void create() {}
    virtual void destroy() {}
    virtual void updateLoading() {}
    virtual void renderLoading();
    void renderBorders(KX::Vector2& size, KX::Vector2& offset) override;
    void renderCursor(float scale) override;

    void initEngine();
    void destroyEngine();

    // One frame's work, only while running and active.
    void tick();
    // The window needs repainting.
    void paint();
    // The frame of the loop: the loading screen while a job runs, else the game's.
    void renderFrame();
    void activate();
    void deactivate();
    // Asks the message loop to end after the current frame; its caller then tears the engine
    // down and ends the process with status 0. Commands run inside the UI's dispatch, so tearing
    // down here would free the button whose listeners are being walked.
    void shutdown();

    std::string mName;
    bool mActive = false;
    bool mRunning = false;
    bool mQuitRequested = false;
    WindowInfo* mWindowInfo = nullptr;
    KX::ConfigManager* mConfigManager = nullptr;
    KX::RenderSystem* mRenderSystem = nullptr;
    KX::SpriteManager* mSpriteManager = nullptr;
    KX::FileSystem* mFileSystem = nullptr;
    KX::TextureManager* mTextureManager = nullptr;
    KX::LogSystem* mLogSystem = nullptr;
    KX::TimerManager* mTimerManager = nullptr;
    KX::InputManager* mInputManager = nullptr;
    KX::ParticleSystem* mParticleSystem = nullptr;
    KX::ObjectFactory* mObjectFactory = nullptr;
    KX::JobManager* mJobManager = nullptr;
    KX::ResourceScopeStack* mResourceScopeStack = nullptr;
    KX::UIManager* mUIManager = nullptr;
    KX::LexBindedFunctionManager* mLexBindedFunctionManager = nullptr;
    KX::SoundManager* mSoundManager = nullptr;
    KX::Font* mSystemFont = nullptr;
    KX::EngineAllocators* mEngineAllocators = nullptr;
    KX::Profiler* mProfiler = nullptr;

private:
    // The audio listener follows activation: 1 while active, else 0.
    void applyListenerGain(float gain);
};

extern Application* gApplication;

// Test seam: when set, sees each engine step as it happens ("create KX::TimerManager",
// "delete KX::TimerManager", "destroy", ...).
extern void (*gEngineStepObserver)(const char* step);
