#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

class Window;

inline constexpr int KEY_STATE_SIZE = 256;
inline constexpr uint8_t KEY_DOWN = 0x80; // the bit of a held key or button
inline constexpr int WHEEL_DELTA = 120;   // wheel movement of one notch

// The system mouse as one read sees it.
struct MouseState {
    int x = 0; // cursor in the window's client pixels; it may lie outside the client area
    int y = 0;
    int moveX = 0; // cursor movement since the last read, in pixels
    int moveY = 0;
    int wheel = 0;              // wheel movement since the last read, WHEEL_DELTA a notch
    uint8_t buttons[2] = {};    // left, right: KEY_DOWN while held, else 0
};

// The system mouse.
class Mouse {
public:
    virtual ~Mouse() = default;
    // The window whose client area the cursor position is measured from; false without one.
    virtual bool setClientWindow(const Window* window) = 0;
    // False when the mouse cannot be read; the state is then left as it was.
    virtual bool read(MouseState& state) = 0;
};

// While it lives, the keyboard and mouse-button state and the wheel and cursor movement are
// kept from the events that pollEvent removes. One at a time.
class InputSystem {
public:
    // Null when SDL's event subsystem cannot start.
    static std::unique_ptr<InputSystem> create();
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // Null while the video subsystem (which owns the mouse) is not running.
    std::unique_ptr<Mouse> createSystemMouse();

private:
    InputSystem() = default;
};

// The key state by virtual-key code (platform/virtual_keys.h): bit KEY_DOWN set while held.
// The mouse buttons are in it too, under VK_LBUTTON, VK_RBUTTON and VK_MBUTTON. All zero while
// no InputSystem lives.
void readKeyboardState(uint8_t state[KEY_STATE_SIZE]);

// The first UTF-16 unit of the text the window system typed with the key (virtual-key code)
// in the events seen before the last latchTypedText, after the keyboard layout, AltGr and dead
// keys had their say; none when that key typed nothing.
std::optional<char16_t> typedCharacter(uint8_t key);
// Makes the text typed since the previous call what typedCharacter answers; once a tick, with
// the key state.
void latchTypedText();

// The virtual-key code of an SDL key: letters follow the keyboard layout (the keycode), every
// other key its position (the scancode). 0 for keys without one.
uint8_t virtualKeyCode(int scancode, int32_t keycode);

} // namespace platform
