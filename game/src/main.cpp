// The process entry: settings, the engine, the single-instance check, the window, the loop.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/crash_handler.h"
#include "files/file_system.h"
#include "game_application.h"
#include "states/level_trace.h"
#include "player/game_properties.h"
#include "input/input_manager.h"
#include "window/main_window.h"
#include "platform/single_instance.h"
#include "platform/window.h"
#include "render/render_system.h"

int main(int argc, char** argv)
{
    // A copy started by the crash handler only shows the "Dump" box.
    if (KX::runCrashBox(argc, argv))
        return 0;
    // Before anything can fault: the crash report covers the whole start-up.
    KX::installCrashHandler(true);
    // POSIX threads need no attaching here.
    gDataRootPath = "./media/";

    gGameProperties = new GameProperties();
    gGameProperties->init(false); // the profile list and the current profile's settings only

    auto* game = new GameApplication();
    // Debug and test switches; the game itself takes no arguments.
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--ui-gallery") == 0)
            game->mShowUIGallery = true;
        else if (std::strcmp(argv[i], "--test-level") == 0 && hasValue)
            game->mTestLevel = argv[++i];
        else if (std::strcmp(argv[i], "--seed") == 0 && hasValue)
            game->mTestSeed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--trace") == 0 && hasValue)
            game->mTrace = std::make_unique<LevelTrace>(argv[++i]);
    }
    Application* application = game;
    gApplication = application;

    std::unique_ptr<platform::SingleInstance> guard = platform::SingleInstance::acquire(application->mName);
    if (!guard->isFirst()) {
        // Another copy runs: bring it to the front and leave; the engine is not torn down.
        guard->sendActivate();
        delete application;
        gApplication = nullptr;
        return 0;
    }
    gInstanceGuard = guard.get();

    application->mRunning = false;
    createMainWindow();
    int virtualWidth = 0, virtualHeight = 0;
    platformResolution(virtualWidth, virtualHeight);
    application->mRenderSystem->init(application->mWindowInfo->mHwnd->nativeHandle(), virtualWidth,
                                     virtualHeight);
    application->mInputManager->init(); // the system mouse and the key states
    application->create();
    application->mRunning = true;

    runMessageLoop();

    application->destroyEngine();
    std::exit(0);
}
