#pragma once

#include <cstdint>

namespace platform {

// Windows virtual-key codes: the indices of the key-state array. Letters are their capital ASCII
// codes ('A' to 'Z'), the digit row its ASCII digits ('0' to '9').
inline constexpr uint8_t VK_LBUTTON = 0x01;
inline constexpr uint8_t VK_RBUTTON = 0x02;
inline constexpr uint8_t VK_MBUTTON = 0x04;
inline constexpr uint8_t VK_BACK = 0x08;
inline constexpr uint8_t VK_TAB = 0x09;
inline constexpr uint8_t VK_RETURN = 0x0D;
inline constexpr uint8_t VK_SHIFT = 0x10;
inline constexpr uint8_t VK_CONTROL = 0x11;
inline constexpr uint8_t VK_MENU = 0x12; // Alt
inline constexpr uint8_t VK_ESCAPE = 0x1B;
inline constexpr uint8_t VK_SPACE = 0x20;
inline constexpr uint8_t VK_PRIOR = 0x21; // Page Up
inline constexpr uint8_t VK_NEXT = 0x22;  // Page Down
inline constexpr uint8_t VK_END = 0x23;
inline constexpr uint8_t VK_HOME = 0x24;
inline constexpr uint8_t VK_LEFT = 0x25;
inline constexpr uint8_t VK_UP = 0x26;
inline constexpr uint8_t VK_RIGHT = 0x27;
inline constexpr uint8_t VK_DOWN = 0x28;
inline constexpr uint8_t VK_INSERT = 0x2D;
inline constexpr uint8_t VK_DELETE = 0x2E;
inline constexpr uint8_t VK_NUMPAD0 = 0x60; // to VK_NUMPAD9 = 0x69
inline constexpr uint8_t VK_MULTIPLY = 0x6A;
inline constexpr uint8_t VK_ADD = 0x6B;
inline constexpr uint8_t VK_SUBTRACT = 0x6D;
inline constexpr uint8_t VK_DECIMAL = 0x6E;
inline constexpr uint8_t VK_DIVIDE = 0x6F;
inline constexpr uint8_t VK_F1 = 0x70; // to VK_F12 = 0x7B
inline constexpr uint8_t VK_F2 = 0x71;
inline constexpr uint8_t VK_F5 = 0x74;
inline constexpr uint8_t VK_F10 = 0x79;
inline constexpr uint8_t VK_F11 = 0x7A;
inline constexpr uint8_t VK_F12 = 0x7B;
inline constexpr uint8_t VK_LSHIFT = 0xA0;
inline constexpr uint8_t VK_RSHIFT = 0xA1;
inline constexpr uint8_t VK_LCONTROL = 0xA2;
inline constexpr uint8_t VK_RCONTROL = 0xA3;
inline constexpr uint8_t VK_LMENU = 0xA4;
inline constexpr uint8_t VK_RMENU = 0xA5;
// The punctuation keys by their place on a US keyboard.
inline constexpr uint8_t VK_OEM_1 = 0xBA;      // ;:
inline constexpr uint8_t VK_OEM_PLUS = 0xBB;   // =+
inline constexpr uint8_t VK_OEM_COMMA = 0xBC;  // ,<
inline constexpr uint8_t VK_OEM_MINUS = 0xBD;  // -_
inline constexpr uint8_t VK_OEM_PERIOD = 0xBE; // .>
inline constexpr uint8_t VK_OEM_2 = 0xBF;      // /?
inline constexpr uint8_t VK_OEM_3 = 0xC0;      // `~
inline constexpr uint8_t VK_OEM_4 = 0xDB;      // [{
inline constexpr uint8_t VK_OEM_5 = 0xDC;      // \|
inline constexpr uint8_t VK_OEM_6 = 0xDD;      // ]}
inline constexpr uint8_t VK_OEM_7 = 0xDE;      // '"
inline constexpr uint8_t VK_OEM_102 = 0xE2;    // the extra key beside the left Shift

} // namespace platform
