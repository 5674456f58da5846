/*
 * Builds the text of a fatal error, shows it in a box and ends the process in one of two ways,
 * depending on the answer.
 */
#include "core/engine_assert.h"

#include "platform/message_box.h"
#include "core/string_utils.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace KX {

std::string fatalReportText(const std::string& name, const std::string& description, const char* file,
                            int line)
{
    std::string text = "Name:\n  ";
    text += name;
    text += "\n\nDescription:\n  ";
    text += description;
    text += "\n\nFile:\n  ";
    // Appending a null pointer to a string is undefined, so a missing file name leaves its heading
    // empty.
    text += file ? file : "";
    text += "\n\nLine:\n  ";
    text += toString(line);
    return text;
}

[[noreturn]] void engineAssert(const std::string& name, const std::string& description, const char* file,
                               int line)
{
    // A few reports are kept in Windows-1251; the box and the terminal want UTF-8.
    const std::string shown =
        isValidUtf8(description) ? description : windows1251ToUtf8(description);
    const std::string text = fatalReportText(name, shown, file, line);

    // Cancel leaves through _exit, which skips static destructors and atexit handlers.
    if (platform::showOkCancelBox("An error was occured", text.c_str(), platform::BoxIcon::STOP) ==
        platform::BoxAnswer::CANCEL)
        _exit(255);

    std::raise(SIGTRAP);
    // Reached only when the trap was ignored or its handler returned; keeps the [[noreturn]]
    // promise.
    std::abort();
}

} // namespace KX
