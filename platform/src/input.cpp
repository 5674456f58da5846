#include "platform/input.h"

#include <SDL2/SDL.h>

#include <array>
#include <cstring>

#include "platform/events.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"

namespace platform {

namespace {

constexpr int32_t NO_UNIT = -1;

std::array<int32_t, KEY_STATE_SIZE> filledWithNone()
{
    std::array<int32_t, KEY_STATE_SIZE> units{};
    units.fill(NO_UNIT);
    return units;
}

// What the events seen so far say; read and partly consumed once per tick.
struct InputState {
    uint8_t keys[KEY_STATE_SIZE] = {};
    // The key whose text input is still to come, and the first unit each key typed.
    uint8_t textKey = 0;
    std::array<int32_t, KEY_STATE_SIZE> typed = filledWithNone();
    std::array<int32_t, KEY_STATE_SIZE> latched = filledWithNone();
    int wheel = 0;
    int moveX = 0;
    int moveY = 0;
    // Where the last motion event inside the window put the cursor, until it is read.
    bool moved = false;
    int motionX = 0;
    int motionY = 0;
};

InputState gState;

using ScancodeTable = std::array<uint8_t, SDL_NUM_SCANCODES>;

// Keys by position. Letters are here for layouts whose letter keys carry no Latin letter.
constexpr ScancodeTable makeScancodeTable()
{
    ScancodeTable t{};
    for (int i = 0; i < 26; ++i)
        t[SDL_SCANCODE_A + i] = uint8_t('A' + i);
    // SDL orders the digit row 1 to 9, then 0.
    for (int i = 0; i < 9; ++i)
        t[SDL_SCANCODE_1 + i] = uint8_t('1' + i);
    t[SDL_SCANCODE_0] = '0';
    for (int i = 0; i < 12; ++i)
        t[SDL_SCANCODE_F1 + i] = uint8_t(VK_F1 + i);
    t[SDL_SCANCODE_ESCAPE] = VK_ESCAPE;
    t[SDL_SCANCODE_RETURN] = VK_RETURN;
    t[SDL_SCANCODE_SPACE] = VK_SPACE;
    t[SDL_SCANCODE_BACKSPACE] = VK_BACK;
    t[SDL_SCANCODE_TAB] = VK_TAB;
    t[SDL_SCANCODE_INSERT] = VK_INSERT;
    t[SDL_SCANCODE_DELETE] = VK_DELETE;
    t[SDL_SCANCODE_HOME] = VK_HOME;
    t[SDL_SCANCODE_END] = VK_END;
    t[SDL_SCANCODE_PAGEUP] = VK_PRIOR;
    t[SDL_SCANCODE_PAGEDOWN] = VK_NEXT;
    t[SDL_SCANCODE_LEFT] = VK_LEFT;
    t[SDL_SCANCODE_UP] = VK_UP;
    t[SDL_SCANCODE_RIGHT] = VK_RIGHT;
    t[SDL_SCANCODE_DOWN] = VK_DOWN;
    // SDL orders the keypad digits 1 to 9, then 0.
    for (int i = 0; i < 9; ++i)
        t[SDL_SCANCODE_KP_1 + i] = uint8_t(VK_NUMPAD0 + 1 + i);
    t[SDL_SCANCODE_KP_0] = VK_NUMPAD0;
    t[SDL_SCANCODE_KP_MULTIPLY] = VK_MULTIPLY;
    t[SDL_SCANCODE_KP_PLUS] = VK_ADD;
    t[SDL_SCANCODE_KP_MINUS] = VK_SUBTRACT;
    t[SDL_SCANCODE_KP_PERIOD] = VK_DECIMAL;
    t[SDL_SCANCODE_KP_DIVIDE] = VK_DIVIDE;
    t[SDL_SCANCODE_KP_ENTER] = VK_RETURN; // Windows reports both Enter keys alike
    t[SDL_SCANCODE_LSHIFT] = VK_LSHIFT;
    t[SDL_SCANCODE_RSHIFT] = VK_RSHIFT;
    t[SDL_SCANCODE_LCTRL] = VK_LCONTROL;
    t[SDL_SCANCODE_RCTRL] = VK_RCONTROL;
    t[SDL_SCANCODE_LALT] = VK_LMENU;
    t[SDL_SCANCODE_RALT] = VK_RMENU;
    t[SDL_SCANCODE_SEMICOLON] = VK_OEM_1;
    t[SDL_SCANCODE_EQUALS] = VK_OEM_PLUS;
    t[SDL_SCANCODE_COMMA] = VK_OEM_COMMA;
    t[SDL_SCANCODE_MINUS] = VK_OEM_MINUS;
    t[SDL_SCANCODE_PERIOD] = VK_OEM_PERIOD;
    t[SDL_SCANCODE_SLASH] = VK_OEM_2;
    t[SDL_SCANCODE_GRAVE] = VK_OEM_3;
    t[SDL_SCANCODE_LEFTBRACKET] = VK_OEM_4;
    t[SDL_SCANCODE_BACKSLASH] = VK_OEM_5;
    t[SDL_SCANCODE_RIGHTBRACKET] = VK_OEM_6;
    t[SDL_SCANCODE_APOSTROPHE] = VK_OEM_7;
    t[SDL_SCANCODE_NONUSBACKSLASH] = VK_OEM_102;
    return t;
}

constexpr ScancodeTable SCANCODE_TABLE = makeScancodeTable();

void setKey(uint8_t code, bool down)
{
    uint8_t* keys = gState.keys;
    keys[code] = down ? KEY_DOWN : 0;
    // The generic modifier is down while either side is.
    keys[VK_SHIFT] = (keys[VK_LSHIFT] | keys[VK_RSHIFT]) & KEY_DOWN;
    keys[VK_CONTROL] = (keys[VK_LCONTROL] | keys[VK_RCONTROL]) & KEY_DOWN;
    keys[VK_MENU] = (keys[VK_LMENU] | keys[VK_RMENU]) & KEY_DOWN;
}

uint8_t buttonCode(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return VK_LBUTTON;
    case SDL_BUTTON_RIGHT: return VK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return VK_MBUTTON;
    default: return 0;
    }
}

// The first UTF-16 unit of UTF-8 text; NO_UNIT for empty or malformed text.
int32_t firstUtf16Unit(const char* text)
{
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    uint32_t code = 0;
    int extra = 0;
    if (b[0] == 0)
        return NO_UNIT;
    if (b[0] < 0x80) {
        code = b[0];
    } else if ((b[0] & 0xE0) == 0xC0) {
        code = b[0] & 0x1Fu;
        extra = 1;
    } else if ((b[0] & 0xF0) == 0xE0) {
        code = b[0] & 0x0Fu;
        extra = 2;
    } else if ((b[0] & 0xF8) == 0xF0) {
        code = b[0] & 0x07u;
        extra = 3;
    } else {
        return NO_UNIT;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((b[i] & 0xC0) != 0x80)
            return NO_UNIT;
        code = (code << 6) | (b[i] & 0x3Fu);
    }
    if (code > 0x10FFFF)
        return NO_UNIT;
    // Beyond the basic plane the first unit is the high surrogate.
    return code > 0xFFFF ? int32_t(0xD800 + ((code - 0x10000) >> 10)) : int32_t(code);
}

void observeEvent(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (const uint8_t code = virtualKeyCode(e.key.keysym.scancode, e.key.keysym.sym)) {
            setKey(code, e.type == SDL_KEYDOWN);
            // The text a key types follows its key-down (after a dead key, with the next key).
            if (e.type == SDL_KEYDOWN)
                gState.textKey = code;
        }
        break;
    case SDL_TEXTINPUT:
        if (gState.textKey != 0) {
            int32_t& unit = gState.typed[gState.textKey];
            if (unit == NO_UNIT)
                unit = firstUtf16Unit(e.text.text);
            gState.textKey = 0;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (const uint8_t code = buttonCode(e.button.button))
            setKey(code, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL: {
        const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        gState.wheel += notches * WHEEL_DELTA;
        break;
    }
    case SDL_MOUSEMOTION:
        gState.moveX += e.motion.xrel;
        gState.moved = true;
        gState.motionX = e.motion.x;
        gState.motionY = e.motion.y;
        gState.moveY += e.motion.yrel;
        break;
    default:
        break;
    }
}

class SdlMouse final : public Mouse {
public:
    bool setClientWindow(const Window* window) override
    {
        mWindow = window;
        return window != nullptr;
    }

    bool read(MouseState& state) override
    {
        if (!mWindow || !SDL_WasInit(SDL_INIT_VIDEO))
            return false;
        // The global position, so that the cursor is followed outside the window too. Some X
        // servers (remote desktops, synthetic input) refresh it only on clicks, so when it
        // stands still the window's own motion events say where the cursor went.
        int screenX = 0, screenY = 0;
        SDL_GetGlobalMouseState(&screenX, &screenY);
        if (!mHaveGlobal || screenX != mGlobalX || screenY != mGlobalY) {
            int windowX = 0, windowY = 0;
            mWindow->position(windowX, windowY);
            mX = screenX - windowX;
            mY = screenY - windowY;
        } else if (gState.moved) {
            mX = gState.motionX;
            mY = gState.motionY;
        }
        mHaveGlobal = true;
        mGlobalX = screenX;
        mGlobalY = screenY;
        gState.moved = false;
        state.x = mX;
        state.y = mY;
        state.moveX = gState.moveX;
        state.moveY = gState.moveY;
        state.wheel = gState.wheel;
        state.buttons[0] = gState.keys[VK_LBUTTON];
        state.buttons[1] = gState.keys[VK_RBUTTON];
        gState.moveX = gState.moveY = gState.wheel = 0;
        return true;
    }

private:
    const Window* mWindow = nullptr;
    bool mHaveGlobal = false;
    int mGlobalX = 0, mGlobalY = 0; // the global position of the last read
    int mX = 0, mY = 0;             // the cursor in client pixels as last read
};

} // namespace

std::unique_ptr<InputSystem> InputSystem::create()
{
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return nullptr;
    gState = InputState();
    setRawEventObserver(observeEvent);
    return std::unique_ptr<InputSystem>(new InputSystem());
}

InputSystem::~InputSystem()
{
    setRawEventObserver(nullptr);
    gState = InputState();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

std::unique_ptr<Mouse> InputSystem::createSystemMouse()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return nullptr;
    return std::make_unique<SdlMouse>();
}

void readKeyboardState(uint8_t state[KEY_STATE_SIZE])
{
    std::memcpy(state, gState.keys, KEY_STATE_SIZE);
}

std::optional<char16_t> typedCharacter(uint8_t key)
{
    const int32_t unit = gState.latched[key];
    if (unit == NO_UNIT)
        return std::nullopt;
    return char16_t(unit);
}

void latchTypedText()
{
    gState.latched = gState.typed;
    gState.typed.fill(NO_UNIT);
}

uint8_t virtualKeyCode(int scancode, int32_t keycode)
{
    if (keycode >= 'a' && keycode <= 'z')
        return uint8_t('A' + (keycode - 'a'));
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    // A letter key that carries another Latin-layout character (punctuation, a digit) on this
    // layout has no letter code; one that carries a non-Latin letter keeps its position's.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z && keycode != SDLK_UNKNOWN &&
        keycode < 0x80)
        return 0;
    return SCANCODE_TABLE[size_t(scancode)];
}

} // namespace platform
