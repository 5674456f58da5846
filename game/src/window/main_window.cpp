/*
 * Keeps the main window in step with the application's state: resetWindow lays it out and the
 * message loop then drives it. The loop hands events to windowProc, which changes activation, size
 * or the fullscreen flag, and runs a game tick only when no event is pending. The client size is
 * shared through gApplication->mWindowInfo and the mode through gGameProperties. Both globals, and
 * an installed window, must exist before the layout or event functions run. resetWindow and
 * checkDisplayResolution call each other, and the stored desktop size ends that cycle.
 */
#include "window/main_window.h"

#include <string>

#include "application.h"
#include "window/application_icon.h"
#include "script/config_manager.h"
#include "core/engine_assert.h"
#include "player/game_properties.h"
#include "render/render_system.h"
#include "core/string_utils.h"
#include "window/window_layout.h"

int32_t gDesktopWidth = 0;
int32_t gDesktopHeight = 0;
platform::SingleInstance* gInstanceGuard = nullptr;

namespace {

// The virtual resolution when no configuration has been read (the window tests).
constexpr int FALLBACK_PLATFORM_WIDTH = 1024;
constexpr int FALLBACK_PLATFORM_HEIGHT = 768;

constexpr int ICON_SIZE = 32;

// Sole owner of the window; mWindowInfo->mHwnd and mainWindow() only lend its address, which is
// dead once another window is installed.
std::unique_ptr<platform::Window> gMainWindow;

// The system cursor shows over the client area unless the game is active and draws its own.
void applyCursorRule()
{
    gMainWindow->setCursorVisible(!(gApplication->mActive && gGameProperties->mHideSystemCursor != 0));
}

// Every activation change passes here, so the cursor follows it.
void setActive(bool active)
{
    if (active)
        gApplication->activate();
    else
        gApplication->deactivate();
    // Comes after the switch, because the rule reads mActive as activate or deactivate left it.
    applyCursorRule();
}

// The application became (or is told it is) the active one.
void applicationActivated()
{
    checkDisplayResolution();
    if (!gApplication->mActive)
        setActive(true);
}

// The window stopped being the active one; a fullscreen window gets out of the way.
void windowDeactivated(bool fullscreen)
{
    // Focus loss and minimising both lead here; once the game is inactive, a second report must
    // not minimise a fullscreen window again.
    if (!gApplication->mActive)
        return;
    setActive(false);
    if (fullscreen)
        gMainWindow->minimise();
}

// A size the window manager imposed is taken as a new layout would be.
void clientSizeChanged(int width, int height)
{
    WindowInfo& info = *gApplication->mWindowInfo;
    // resetWindow records its size before applying it, so an event echoing that size matches here
    // and costs no second device reset. Sizes of zero or less are dropped and the last recorded
    // one stays.
    if (width <= 0 || height <= 0 || (uint32_t(width) == info.mWidth && uint32_t(height) == info.mHeight))
        return;
    info.mWidth = uint32_t(width);
    info.mHeight = uint32_t(height);
    if (gApplication->mRunning && gApplication->mRenderSystem)
        gApplication->mRenderSystem->resetDevice();
}

void bringToFront()
{
    if (gMainWindow->isMinimised())
        gMainWindow->restore();
    gMainWindow->raise();
}

class PlatformMessageSource final : public MessageSource {
public:
    bool peek(platform::Event& event) override { return platform::pollEvent(event); }
    bool activationRequested() override { return gInstanceGuard && gInstanceGuard->pollActivation(); }
};

} // namespace

void platformResolution(int& width, int& height)
{
    const KX::ConfigManager* config = KX::ConfigManager::instance;
    if (config && config->mCurrentPlatform) {
        width = config->mCurrentPlatform->mWidth;
        height = config->mCurrentPlatform->mHeight;
        return;
    }
    width = FALLBACK_PLATFORM_WIDTH;
    height = FALLBACK_PLATFORM_HEIGHT;
}

void installMainWindow(std::unique_ptr<platform::Window> window)
{
    // Assigning destroys the window held before, so the handle in the record is replaced right
    // after; passing null clears it too.
    gMainWindow = std::move(window);
    if (gApplication && gApplication->mWindowInfo)
        gApplication->mWindowInfo->mHwnd = gMainWindow.get();
}

platform::Window* mainWindow()
{
    return gMainWindow.get();
}

void createMainWindow()
{
    WindowInfo& info = *gApplication->mWindowInfo;
    info.mHinstance = nullptr;
    info.mStyle = WINDOWED_STYLE;

    int platformWidth = 0, platformHeight = 0;
    platformResolution(platformWidth, platformHeight);
    info.mWidth = uint32_t(platformWidth);
    info.mHeight = uint32_t(platformHeight);

    int screenWidth = 0, screenHeight = 0;
    // The first position centres the bare client on the primary display: 1920x1080 with a 1024x768
    // platform gives (448, 156). resetWindow then computes the place anew.
    platform::primaryDesktopSize(screenWidth, screenHeight);
    std::unique_ptr<platform::Window> window =
        platform::createWindow(KX::ansiToUtf8(gApplication->mName), (screenWidth - platformWidth) / 2,
                               (screenHeight - platformHeight) / 2, platformWidth, platformHeight);
    // Nothing can run without the window and its GL surface.
    if (!window)
        KX_FATAL("Failed to create main window");
    const std::vector<uint32_t> icon = drawApplicationIcon(ICON_SIZE);
    window->setIcon(ICON_SIZE, ICON_SIZE, icon.data());
    // Installed before the layout, since resetWindow works on gMainWindow and the local pointer is
    // empty after the move.
    installMainWindow(std::move(window));

    resetWindow();

    int desktopWidth = 0, desktopHeight = 0;
    gMainWindow->desktopSize(desktopWidth, desktopHeight);
    gDesktopWidth = desktopWidth;
    gDesktopHeight = desktopHeight;
}

void resetWindow()
{
    WindowInfo& info = *gApplication->mWindowInfo;
    platform::Window& window = *gMainWindow;
    window.restore();

    if (gGameProperties->mFullscreen == 0) {
        int platformWidth = 0, platformHeight = 0;
        platformResolution(platformWidth, platformHeight);
        const platform::FrameMetrics metrics = window.frameMetrics();
        platform::ScreenRect workArea = window.workArea();
        if (workArea.width <= 0 || workArea.height <= 0) {
            // The work area is unknown: the whole display.
            workArea = {};
            window.desktopSize(workArea.width, workArea.height);
        }
        const WindowLayout layout = computeWindowedLayout(platformWidth, platformHeight, workArea, metrics);
        info.mWidth = uint32_t(layout.width);
        info.mHeight = uint32_t(layout.height);
        window.setBordered(true);
        window.setAlwaysOnTop(false);
        window.setClientSize(layout.width, layout.height);
        // The layout places the outer corner; the window is positioned by its client area.
        window.setPosition(layout.x + metrics.frame, layout.y + metrics.caption);
        window.show();
    } else {
        int width = 0, height = 0;
        window.desktopSize(width, height);
        info.mWidth = uint32_t(width);
        info.mHeight = uint32_t(height);
        window.setBordered(false);
        window.setAlwaysOnTop(true);
        window.setClientSize(width, height);
        window.setPosition(0, 0);
        window.show();
    }

    if (gApplication->mRunning && gApplication->mRenderSystem)
        gApplication->mRenderSystem->resetDevice();

    applicationActivated();
}

void checkDisplayResolution()
{
    int width = 0, height = 0;
    gMainWindow->desktopSize(width, height);
    if (width != gDesktopWidth || height != gDesktopHeight) {
        // Stored before the layout, because resetWindow comes back here through
        // applicationActivated. At startup 0x0 differs from, say, 1920x1080: the size is stored,
        // the layout runs again, and the nested check finds it equal and stops. Storing it
        // afterwards would recurse without end.
        gDesktopWidth = width;
        gDesktopHeight = height;
        resetWindow();
    }
}

void windowProc(const platform::Event& event)
{
    const bool fullscreen = gGameProperties->mFullscreen != 0;
    switch (event.kind) {
    case platform::EventKind::FOCUS_GAINED:
        checkDisplayResolution();
        // Focus on a game already active changes nothing unless its window is minimised: then it
        // is deactivated, and a later RESTORED event can activate it.
        if (!gApplication->mActive)
            setActive(true);
        else if (gMainWindow->isMinimised())
            setActive(false);
        break;
    case platform::EventKind::FOCUS_LOST:
        windowDeactivated(fullscreen);
        setActive(false); // the keyboard focus went with it
        break;
    case platform::EventKind::MINIMISED:
        checkDisplayResolution();
        windowDeactivated(fullscreen);
        break;
    case platform::EventKind::RESTORED:
        applicationActivated();
        break;
    case platform::EventKind::EXPOSED:
        gApplication->paint();
        break;
    case platform::EventKind::SET_CURSOR:
        applyCursorRule();
        break;
    case platform::EventKind::SIZE_CHANGED:
        clientSizeChanged(event.width, event.height);
        break;
    case platform::EventKind::TOGGLE_FULLSCREEN:
        // The next loop pass lays the window out again.
        gGameProperties->mFullscreen = gGameProperties->mFullscreen == 0 ? 1 : 0;
        break;
    case platform::EventKind::QUIT:
    case platform::EventKind::OTHER:
        break;
    }
}

int runMessageLoop()
{
    PlatformMessageSource source;
    return runMessageLoop(source);
}

int runMessageLoop(MessageSource& source)
{
    // The mode last laid out. windowProc only flips the property, so comparing the two at the top
    // of each pass applies the change once, outside event handling.
    bool fullscreen = gGameProperties->mFullscreen != 0;
    bool quit = false;
    while (!quit) {
        if ((gGameProperties->mFullscreen != 0) != fullscreen) {
            resetWindow();
            fullscreen = !fullscreen;
        }
        if (source.activationRequested())
            bringToFront();

        platform::Event event;
        // One event per pass, and no tick until the queue is empty: three pending events take
        // three passes before the next frame. QUIT ends the loop without a final tick.
        if (source.peek(event)) {
            windowProc(event);
            quit = event.kind == platform::EventKind::QUIT;
            continue;
        }

        gApplication->tick();
        // Both flags are read after the tick, which may have changed them; an inactive game still
        // ticks but renders no frame here.
        if (gApplication->mRunning && gApplication->mActive)
            gApplication->renderFrame();
        quit = gApplication->mQuitRequested;
    }
    gApplication->mRunning = false;
    return 0;
}
