/*
 * Checks how an SDL scancode and keycode pair becomes a one-byte virtual key code, and what a key
 * state snapshot holds when no input system exists. The first test runs one table of rows through
 * virtualKeyCode. Its letter rows depend on both inputs, while its digit and punctuation rows show
 * the physical position deciding. The second test hands readKeyboardState a dirty buffer and
 * expects it cleared. Neither test calls SDL itself; they use just the constants from its headers.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/input.h"
#include "platform/virtual_keys.h"

namespace {

using namespace platform;

// The same scancode can give different codes: the semicolon position yields 'M' when the layout
// puts m there, but 0xBA when it holds a semicolon. On a letter position, a keycode outside ASCII
// such as 0x0430 falls back to the position's letter, whereas an ASCII non-letter such as the
// comma gives 0, not the comma's 0xBC.
TEST(VirtualKeyCode, OneTableForEveryGroup)
{
    // The scancode is a plain int so that the last rows can pass values outside SDL's range, -1
    // and SDL_NUM_SCANCODES, which must give 0. The keycode needs 32 bits because SDL sets bit 30
    // in the codes of keys without a character, such as the arrows.
    const struct {
        int scancode;
        int32_t keycode;
        uint8_t expected;
    } cases[] = {
        // letters follow the layout
        {SDL_SCANCODE_A, SDLK_a, 'A'},
        {SDL_SCANCODE_Z, SDLK_z, 'Z'},
        {SDL_SCANCODE_Q, SDLK_a, 'A'},         // AZERTY
        {SDL_SCANCODE_SEMICOLON, SDLK_m, 'M'}, // AZERTY's M
        {SDL_SCANCODE_M, SDLK_COMMA, 0},       // a letter position without a letter
        {SDL_SCANCODE_F, 0x0430, 'F'},         // Cyrillic: the position's letter
        {SDL_SCANCODE_W, SDLK_UNKNOWN, 'W'},
        // the digit row by position
        {SDL_SCANCODE_1, SDLK_1, '1'},
        {SDL_SCANCODE_9, SDLK_9, '9'},
        {SDL_SCANCODE_0, SDLK_0, '0'},
        {SDL_SCANCODE_2, 0xE9, '2'},           // AZERTY's "é" key
        // function keys
        {SDL_SCANCODE_F1, SDLK_F1, VK_F1},
        {SDL_SCANCODE_F5, SDLK_F5, 0x74},
        {SDL_SCANCODE_F10, SDLK_F10, 0x79},
        {SDL_SCANCODE_F11, SDLK_F11, 0x7A},
        {SDL_SCANCODE_F12, SDLK_F12, 0x7B},
        // editing and navigation
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0x1B},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0x0D},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, 0x20},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0x08},
        {SDL_SCANCODE_TAB, SDLK_TAB, 0x09},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, 0x2E},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, 0x2D},
        {SDL_SCANCODE_HOME, SDLK_HOME, 0x24},
        {SDL_SCANCODE_END, SDLK_END, 0x23},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0x21},
        {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0x22},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25},
        {SDL_SCANCODE_UP, SDLK_UP, 0x26},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0x27},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, 0x28},
        // keypad
        {SDL_SCANCODE_KP_0, SDLK_KP_0, 0x60},
        {SDL_SCANCODE_KP_1, SDLK_KP_1, 0x61},
        {SDL_SCANCODE_KP_9, SDLK_KP_9, 0x69},
        {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0x6A},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0x6B},
        {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0x6D},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0x6E},
        {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 0x6F},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0x0D},
        // sided modifiers (the generic ones follow them in the key state)
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0xA0},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0xA1},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0xA2},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0xA3},
        {SDL_SCANCODE_LALT, SDLK_LALT, 0xA4},
        {SDL_SCANCODE_RALT, SDLK_RALT, 0xA5},
        // punctuation by position
        {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0xBA},
        {SDL_SCANCODE_EQUALS, SDLK_EQUALS, 0xBB},
        {SDL_SCANCODE_COMMA, SDLK_COMMA, 0xBC},
        {SDL_SCANCODE_MINUS, SDLK_MINUS, 0xBD},
        {SDL_SCANCODE_PERIOD, SDLK_PERIOD, 0xBE},
        {SDL_SCANCODE_SLASH, SDLK_SLASH, 0xBF},
        {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0xC0},
        {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 0xDB},
        {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, 0xDC},
        {SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, 0xDD},
        {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 0xDE},
        {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 0xE2},
        {SDL_SCANCODE_LEFTBRACKET, 0xFC, 0xDB}, // German "ü": still the key's place
        // keys without a code, and nonsense
        {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0},
        {SDL_SCANCODE_LGUI, SDLK_LGUI, 0},
        {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0},
        {-1, SDLK_UNKNOWN, 0},
        {SDL_NUM_SCANCODES, SDLK_UNKNOWN, 0},
    };
    // EXPECT lets the remaining rows run after a mismatch. Two scancodes, the semicolon and the
    // left bracket, occur in two rows each, so the expected value is needed as well to find the
    // failing row.
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyCode(c.scancode, c.keycode), c.expected) << "scancode " << c.scancode;
}

TEST(KeyboardState, ZeroWithoutAnInputSystem)
{
    uint8_t state[KEY_STATE_SIZE];
    // Every byte starts nonzero, so one that readKeyboardState leaves unwritten fails the check
    // below.
    std::fill(std::begin(state), std::end(state), 0xFF);
    readKeyboardState(state);
    for (uint8_t byte : state)
        ASSERT_EQ(byte, 0);
}

} // namespace
