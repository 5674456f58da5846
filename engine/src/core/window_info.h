#pragma once

#include <cstdint>

namespace platform {
class Window;
}

// The application's window record, filled by the window code.
struct WindowInfo {
    uint32_t mWidth = 0;      // client width in pixels
    uint32_t mHeight = 0;     // client height in pixels
    int32_t mHideCursor = 0;  // non-zero hides the system cursor over the client area
    platform::Window* mHwnd = nullptr;
    void* mHdc = nullptr;     // unused here: the graphics device owns the GL context
    void* mHinstance = nullptr;
    uint32_t mStyle = 0;      // style word of the windowed layout
};
