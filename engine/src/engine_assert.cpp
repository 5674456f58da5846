/*
 * Writes a fatal error to stderr, then ends the process by an immediate exit or a trap signal, as
 * the environment variable KX_FATAL_ANSWER decides.
 */
#include "engine_assert.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace KX {

[[noreturn]] void engineAssert(const char* name, const char* description, const char* file, int line)
{
    std::string text = "Name:\n  ";
    text += name ? name : "";
    text += "\n\nDescription:\n  ";
    text += description ? description : "";
    text += "\n\nFile:\n  ";
    text += file ? file : "";
    text += "\n\nLine:\n  ";
    text += std::to_string(line);
    std::fprintf(stderr, "An error was occured\n%s\n", text.c_str());
    std::fflush(stderr);
    const char* answer = std::getenv("KX_FATAL_ANSWER");
    // _exit skips exit handlers and static destructors.
    if (answer && std::strcmp(answer, "cancel") == 0)
        _exit(255);
    std::raise(SIGTRAP);
    // Reached when the trap is ignored or its handler returns.
    std::abort();
}

} // namespace KX
