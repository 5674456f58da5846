#pragma once

#include <cstdint>
#include <memory>

#include "render/letterbox.h"
#include "input/mouse_device_win.h"
#include "core/singleton.h"
#include "math/vector2.h"

class Application;

namespace platform {
class InputSystem;
}

namespace KX {

// The engine's view of the player's input: the system mouse and the key states of this tick
// and the previous one, by virtual-key code, so that presses and releases show as edges. Also
// maps window positions into the virtual screen.
class InputManager : public Singleton<InputManager> {
public:
    static constexpr int KEY_COUNT = 256;
    static constexpr uint8_t KEY_DOWN = 0x80;

    // No devices until init.
    explicit InputManager(Application* application);
    ~InputManager() override;

    // Once the application's window exists: the input system, the mouse, the key states (zero).
    void init();
    void createDirectInput();

    // This tick's key states over the previous tick's, then the current ones read anew.
    void pollKeys();

    // Up now and down in the previous tick.
    bool wasKeyReleased(int key) const
    {
        return (mKeyStates[key] & KEY_DOWN) == 0 && (mKeyStates[KEY_COUNT + key] & KEY_DOWN) != 0;
    }

    // The letterbox of the virtual screen in the window's current client area.
    void computeViewport(Vector2& size, Vector2& offset, float& scale) const;
    // A point of the client area in virtual pixels (outside the fitted area too).
    Vector2T<int> windowToVirtual(int x, int y) const;
    static Vector2T<int> windowToVirtual(int x, int y, const Letterbox& box, int virtualWidth,
                                         int virtualHeight);

    Application* mApplication = nullptr;
    std::unique_ptr<platform::InputSystem> mDirectInput;
    std::unique_ptr<MouseDeviceWin> mMouse;
    // Bytes 0-255 this tick's key states, 256-511 the previous tick's.
    std::unique_ptr<uint8_t[]> mKeyStates;
};

} // namespace KX
