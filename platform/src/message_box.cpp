/*
 * Asks an OK/Cancel question in an SDL box or, without a usable display, prints it to stderr and
 * answers by itself. A box that SDL cannot show takes the same stderr route, so the caller gets an
 * answer either way.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Only the exact lower-case words count; another value is treated as if the variable were unset.
const char* forcedAnswer()
{
    const char* answer = std::getenv("KX_FATAL_ANSWER");
    if (answer && (std::strcmp(answer, "ok") == 0 || std::strcmp(answer, "cancel") == 0))
        return answer;
    return nullptr;
}

bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && x11[0]) || (wayland && wayland[0]);
}

BoxAnswer toStderr(const char* title, const char* text)
{
    std::fprintf(stderr, "%s\n%s\n", title, text);
    std::fflush(stderr);
    return headlessAnswer();
}

} // namespace

bool boxesHeadless()
{
    return forcedAnswer() != nullptr || !hasDisplay();
}

// Without a forced answer this gives OK.
BoxAnswer headlessAnswer()
{
    const char* answer = forcedAnswer();
    return answer && std::strcmp(answer, "cancel") == 0 ? BoxAnswer::CANCEL : BoxAnswer::OK;
}

BoxAnswer showOkCancelBox(const char* title, const char* text, BoxIcon icon)
{
    if (boxesHeadless())
        return toStderr(title, text);

    enum { BUTTON_OK = 1, BUTTON_CANCEL = 2 };
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, BUTTON_OK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, BUTTON_CANCEL, "Cancel"},
    };
    SDL_MessageBoxData data{};
    data.flags = icon == BoxIcon::STOP ? SDL_MESSAGEBOX_ERROR : 0;
    data.window = nullptr;
    data.title = title;
    data.message = text;
    data.numbuttons = 2;
    data.buttons = buttons;
    // Starts as neither button id, so a box that closes without naming a button counts as CANCEL.
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        return toStderr(title, text);
    return pressed == BUTTON_OK ? BoxAnswer::OK : BoxAnswer::CANCEL;
}

} // namespace platform
