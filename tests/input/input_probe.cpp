// Opens a window and runs the engine's input poll through the application's tick; prints each
// left-button press edge, each release edge at its virtual position, each tick's wheel movement
// and each press and release of F5. Escape ends it.
//   input_probe X Y WIDTH HEIGHT   (run from the folder that holds "media/")
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "application.h"
#include "files/file_system.h"
#include "input/input_manager.h"
#include "platform/events.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "core/window_info.h"

namespace {

class ProbeApplication : public Application {
public:
    bool mQuit = false;

    void update() override
    {
        KX::InputManager& input = *mInputManager;
        const KX::MouseDeviceWin& mouse = *input.mMouse;
        if (mouse.mPreviousButtons[0] == 0 && mouse.mButtons[0] != 0)
            std::printf("press\n");
        if (mouse.mPreviousButtons[0] != 0 && mouse.mButtons[0] == 0) {
            const KX::Vector2T<int> point = input.windowToVirtual(mouse.mWindowPosition.x, mouse.mWindowPosition.y);
            std::printf("release %d %d\n", point.x, point.y);
        }
        if (mouse.mWheel != 0)
            std::printf("wheel %d\n", mouse.mWheel);
        const uint8_t* keys = input.mKeyStates.get();
        if ((keys[platform::VK_F5] & 0x80) != 0 && (keys[KX::InputManager::KEY_COUNT + platform::VK_F5] & 0x80) == 0)
            std::printf("down F5\n");
        if (input.wasKeyReleased(platform::VK_F5))
            std::printf("key F5\n");
        if (input.wasKeyReleased(platform::VK_ESCAPE))
            mQuit = true;
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: input_probe X Y WIDTH HEIGHT\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);

    gDataRootPath = "./media/";
    ProbeApplication app;
    gApplication = &app;

    std::unique_ptr<platform::Window> window = platform::createWindow("Input probe", x, y, width, height);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", platform::lastError().c_str());
        return 1;
    }
    window->show();
    app.mWindowInfo->mWidth = uint32_t(width);
    app.mWindowInfo->mHeight = uint32_t(height);
    app.mWindowInfo->mHwnd = window.get();
    app.mInputManager->init();
    std::printf("ready\n");
    std::fflush(stdout);

    while (!app.mQuit) {
        platform::Event event;
        if (platform::pollEvent(event)) {
            if (event.kind == platform::EventKind::QUIT)
                break;
            continue;
        }
        app.tick();
        const timespec pause{0, 2000000}; // the machine is shared; 2 ms between ticks is plenty
        nanosleep(&pause, nullptr);
    }

    app.destroyEngine();
    gApplication = nullptr;
    return 0;
}
