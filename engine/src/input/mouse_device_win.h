#pragma once

#include <cstdint>
#include <memory>

#include "math/vector2.h"

class Application;

namespace platform {
class InputSystem;
class Mouse;
} // namespace platform

namespace KX {

// The engine's system mouse: polled once per tick, it keeps this tick's and the previous tick's
// buttons, so that a click is seen as the left button going up between two ticks.
class MouseDeviceWin {
public:
    // The system mouse of the input system, measured from the application's window.
    MouseDeviceWin(Application* application, platform::InputSystem& input);
    // The same over a given device.
    MouseDeviceWin(Application* application, std::unique_ptr<platform::Mouse> device);
    ~MouseDeviceWin();
    MouseDeviceWin(const MouseDeviceWin&) = delete;
    MouseDeviceWin& operator=(const MouseDeviceWin&) = delete;

    void update();

    Application* mApplication = nullptr;
    // Client pixels (accumulated movement in relative mode).
    Vector2T<int> mWindowPosition;
    // Virtual pixels; kept up to date by whoever reads the mouse through the UI.
    Vector2T<int> mVirtualPosition;
    uint8_t mButtons[2] = {};         // left, right: non-zero while held
    uint8_t mPreviousButtons[2] = {}; // the buttons of the previous tick
    bool mRelativeMode = false;
    int mWheel = 0; // this tick's wheel movement (accumulated in relative mode)
    std::unique_ptr<platform::Mouse> mDevice;

private:
    void attach(std::unique_ptr<platform::Mouse> device);
};

} // namespace KX
