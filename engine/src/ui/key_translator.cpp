/*
 * Asks the platform which character a key typed; codes too large for a byte give none.
 */
#include "ui/key_translator.h"

#include <cstdint>

#include "platform/input.h"

namespace KX {

std::optional<char16_t> TextInputKeyTranslator::translateKey(unsigned key) const
{
    if (key > 0xFF)
        return std::nullopt;
    return platform::typedCharacter(uint8_t(key));
}

} // namespace KX
