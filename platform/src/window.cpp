/*
 * Puts an SDL window behind the Window interface and starts SDL video on demand. createWindow and
 * primaryDesktopSize go through initVideo, so neither needs an earlier call. A new window is
 * hidden, which lets the caller set title, icon and position before show. Failures come back as
 * null, false or zero sizes, and lastError then gives SDL's text.
 */
#include "platform/window.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

// Owns the SDL window: the pointer from nativeHandle is dead once this object is destroyed.
class SdlWindow final : public Window {
public:
    explicit SdlWindow(SDL_Window* window) : mWindow(window) {}
    ~SdlWindow() override { SDL_DestroyWindow(mWindow); }

    void* nativeHandle() const override { return mWindow; }

    void setTitle(const std::string& utf8) override { SDL_SetWindowTitle(mWindow, utf8.c_str()); }

    // Expects width * height pixels as 0xAARRGGBB words, with no padding between rows.
    void setIcon(int width, int height, const uint32_t* argb) override
    {
        // The surface borrows the caller's pixels instead of copying them; the cast is needed
        // because SDL takes a non-const pointer.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(argb), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!surface)
            return;
        SDL_SetWindowIcon(mWindow, surface);
        // SDL has made its own copy of the icon by now, and freeing the surface leaves the
        // borrowed pixels alone.
        SDL_FreeSurface(surface);
    }

    void clientSize(int& width, int& height) const override { SDL_GetWindowSize(mWindow, &width, &height); }
    void setClientSize(int width, int height) override { SDL_SetWindowSize(mWindow, width, height); }
    void position(int& x, int& y) const override { SDL_GetWindowPosition(mWindow, &x, &y); }
    void setPosition(int x, int y) override { SDL_SetWindowPosition(mWindow, x, y); }
    void setBordered(bool bordered) override { SDL_SetWindowBordered(mWindow, bordered ? SDL_TRUE : SDL_FALSE); }
    void setAlwaysOnTop(bool onTop) override { SDL_SetWindowAlwaysOnTop(mWindow, onTop ? SDL_TRUE : SDL_FALSE); }

    // SDL has one cursor state for the whole program, so this affects other windows too.
    void setCursorVisible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

    void show() override { SDL_ShowWindow(mWindow); }
    void restore() override { SDL_RestoreWindow(mWindow); }
    void minimise() override { SDL_MinimizeWindow(mWindow); }
    void raise() override { SDL_RaiseWindow(mWindow); }
    bool isMinimised() const override { return (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MINIMIZED) != 0; }

    // Leaves out areas the desktop reserves, such as a taskbar. An all-zero rectangle means that
    // SDL could not tell.
    ScreenRect workArea() const override
    {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(displayIndex(), &r) != 0)
            return {};
        return {r.x, r.y, r.w, r.h};
    }

    void desktopSize(int& width, int& height) const override
    {
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(displayIndex(), &mode) != 0) {
            width = height = 0;
            return;
        }
        width = mode.w;
        height = mode.h;
    }

    FrameMetrics frameMetrics() const override
    {
        // SDL reports top before left, while the result lists left first.
        int top = 0, left = 0, bottom = 0, right = 0;
        // Fails (and reports nothing) when no window manager decorates the window.
        if (SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right) != 0)
            return {};
        return {left, top};
    }

private:
    // Falls back to the first display when SDL cannot place the window, so the queries above get a
    // usable index.
    int displayIndex() const
    {
        const int index = SDL_GetWindowDisplayIndex(mWindow);
        return index < 0 ? 0 : index;
    }

    SDL_Window* mWindow;
};

} // namespace

// Returns at once when video is already running, and then leaves the hints as they are.
bool initVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // Fullscreen is a borderless window here; keep SDL from iconifying anything on its own.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A click that focuses the window is a click in it, as on Windows; SDL otherwise drops a
    // press that it handles within 10 ms of the focus change (both queued on a busy machine).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

std::unique_ptr<Window> createWindow(const std::string& titleUtf8, int x, int y, int width, int height)
{
    if (!initVideo())
        return nullptr;
    // These attributes are global and are read when the window is created, so they must be set
    // before SDL_CreateWindow. The reset drops values left by earlier code.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Sizes are minimums: zero means that no depth bits are required.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow(titleUtf8.c_str(), x, y, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
        return nullptr;
    return std::make_unique<SdlWindow>(window);
}

void primaryDesktopSize(int& width, int& height)
{
    SDL_DisplayMode mode{};
    if (!initVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        width = height = 0;
        return;
    }
    width = mode.w;
    height = mode.h;
}

// SDL does not clear the text on success, so it is meaningful only right after a failed call.
std::string lastError()
{
    return SDL_GetError();
}

} // namespace platform
