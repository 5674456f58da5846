#pragma once

#include <optional>

#include "input/input_manager.h"
#include "platform/virtual_keys.h"
#include "ui/key_translator.h"

// Keys as a US keyboard types them, from the input manager's key state: Shift (VK_SHIFT held)
// and Caps Lock (bit 0 of VK_CAPITAL, as Windows keeps a toggle) apply; the keypad types its
// digits and signs; keys that type nothing (function keys, arrows, modifiers) give none.
class UsKeyTranslator : public KX::KeyTranslator {
public:
    static constexpr unsigned VK_CAPITAL = 0x14;

    std::optional<char16_t> translateKey(unsigned key) const override
    {
        const uint8_t* keys = KX::InputManager::instance ? KX::InputManager::instance->mKeyStates.get() : nullptr;
        const bool shift = keys && (keys[platform::VK_SHIFT] & 0x80) != 0;
        const bool caps = keys && (keys[VK_CAPITAL] & 0x01) != 0;
        if (key >= 'A' && key <= 'Z')
            return char16_t(shift != caps ? key : key - 'A' + 'a');
        if (key >= '0' && key <= '9')
            return char16_t(shift ? u")!@#$%^&*("[key - '0'] : key);
        if (key >= platform::VK_NUMPAD0 && key <= platform::VK_NUMPAD0 + 9)
            return char16_t(u'0' + (key - platform::VK_NUMPAD0));
        switch (key) {
        case platform::VK_SPACE: return u' ';
        case platform::VK_MULTIPLY: return u'*';
        case platform::VK_ADD: return u'+';
        case platform::VK_SUBTRACT: return u'-';
        case platform::VK_DECIMAL: return u'.';
        case platform::VK_DIVIDE: return u'/';
        case platform::VK_OEM_1: return shift ? u':' : u';';
        case platform::VK_OEM_PLUS: return shift ? u'+' : u'=';
        case platform::VK_OEM_COMMA: return shift ? u'<' : u',';
        case platform::VK_OEM_MINUS: return shift ? u'_' : u'-';
        case platform::VK_OEM_PERIOD: return shift ? u'>' : u'.';
        case platform::VK_OEM_2: return shift ? u'?' : u'/';
        case platform::VK_OEM_3: return shift ? u'~' : u'`';
        case platform::VK_OEM_4: return shift ? u'{' : u'[';
        case platform::VK_OEM_5: return shift ? u'|' : u'\\';
        case platform::VK_OEM_6: return shift ? u'}' : u']';
        case platform::VK_OEM_7: return shift ? u'"' : u'\'';
        default: return std::nullopt;
        }
    }
};
