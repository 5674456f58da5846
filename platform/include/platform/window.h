#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A rectangle of the screen in pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The window manager's decoration: the side frame width and the height above the client area
// (caption plus top frame). Both 0 when there is no window manager.
struct FrameMetrics {
    int frame = 0;
    int caption = 0;
};

// The game's one top-level window. Abstract so that the window code can be driven by a fake.
class Window {
public:
    virtual ~Window() = default;

    // The SDL_Window*; the graphics device makes its OpenGL context from it.
    virtual void* nativeHandle() const = 0;

    virtual void setTitle(const std::string& utf8) = 0;
    // width x height pixels, 0xAARRGGBB, rows top to bottom.
    virtual void setIcon(int width, int height, const uint32_t* argb) = 0;

    virtual void clientSize(int& width, int& height) const = 0;
    virtual void setClientSize(int width, int height) = 0;
    // Position of the client area's top-left corner on the screen.
    virtual void position(int& x, int& y) const = 0;
    virtual void setPosition(int x, int y) = 0;
    virtual void setBordered(bool bordered) = 0;
    virtual void setAlwaysOnTop(bool onTop) = 0;

    // Shows or hides the system cursor over the client area.
    virtual void setCursorVisible(bool visible) = 0;

    virtual void show() = 0;
    virtual void restore() = 0;
    virtual void minimise() = 0;
    virtual void raise() = 0;
    virtual bool isMinimised() const = 0;

    // The display the window is on: its usable area (without panels) and its full size.
    virtual ScreenRect workArea() const = 0;
    virtual void desktopSize(int& width, int& height) const = 0;
    virtual FrameMetrics frameMetrics() const = 0;
};

// Starts SDL's video subsystem once; false when no video driver works.
bool initVideo();

// A hidden, not resizable window with an OpenGL 3.3 core, double-buffered surface without
// depth, at (x, y) with the given client size. Null on failure; lastError() tells why.
std::unique_ptr<Window> createWindow(const std::string& titleUtf8, int x, int y, int width, int height);

// The desktop size of the primary display (0 x 0 when video cannot start).
void primaryDesktopSize(int& width, int& height);

// SDL's text for the last failure.
std::string lastError();

} // namespace platform
