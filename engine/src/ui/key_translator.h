#pragma once

#include <optional>

namespace KX {

// Turns a key pressed this frame (a virtual-key code) into the one UTF-16 unit it types with the
// current keyboard layout and modifiers; none when it types nothing.
class KeyTranslator {
public:
    virtual ~KeyTranslator() = default;
    virtual std::optional<char16_t> translateKey(unsigned key) const = 0;
};

// What the window system typed with the key this tick, so the player's layout, AltGr and dead
// keys apply as everywhere else on the desktop.
class TextInputKeyTranslator : public KeyTranslator {
public:
    std::optional<char16_t> translateKey(unsigned key) const override;
};

} // namespace KX
