/*
 * Polls the system mouse into plain fields for position, buttons and wheel. Both constructors end
 * in attach, which ties the device to the application's window before taking ownership of it;
 * update then shifts the buttons back by one tick and reads the device in absolute or relative
 * mode. The virtual position is set in attach and left alone by update.
 */
#include "input/mouse_device_win.h"

#include "application.h"
#include "core/engine_assert.h"
#include "input/input_manager.h"
#include "platform/input.h"
#include "core/window_info.h"

namespace KX {

MouseDeviceWin::MouseDeviceWin(Application* application, platform::InputSystem& input)
    : mApplication(application)
{
    attach(input.createSystemMouse());
}

MouseDeviceWin::MouseDeviceWin(Application* application, std::unique_ptr<platform::Mouse> device)
    : mApplication(application)
{
    attach(std::move(device));
}

MouseDeviceWin::~MouseDeviceWin() = default;

void MouseDeviceWin::attach(std::unique_ptr<platform::Mouse> device)
{
    if (!device)
        KX_FATAL("Failed to create DirectInput Mouse Device.");
    // Positions are reported relative to the window's client area.
    if (!device->setClientWindow(mApplication->mWindowInfo->mHwnd))
        KX_FATAL("Failed to set DirectInput mouse device data format.");
    mDevice = std::move(device);
    // Needs the application's input manager and window info to be set already.
    mVirtualPosition = mApplication->mInputManager->windowToVirtual(0, 0);
}

void MouseDeviceWin::update()
{
    // Saved before the clear below. A failed read leaves the new buttons at zero, so a held button
    // then looks released.
    mPreviousButtons[0] = mButtons[0];
    mPreviousButtons[1] = mButtons[1];
    mButtons[0] = mButtons[1] = 0;

    // A read that fails leaves this zero state: no buttons, no movement.
    platform::MouseState state;
    const bool read = mDevice->read(state);

    if (mRelativeMode) {
        mWindowPosition.x += state.moveX;
        mWindowPosition.y += state.moveY;
        mWheel += state.wheel;
    } else {
        // The zero state of a failed read would throw the pointer to (0, 0), so the old position
        // stays. Relative mode needs no such test: it just adds zero.
        if (read)
            mWindowPosition = Vector2T<int>(state.x, state.y);
        mWheel = state.wheel;
    }
    mButtons[0] = state.buttons[0];
    mButtons[1] = state.buttons[1];
}

} // namespace KX
