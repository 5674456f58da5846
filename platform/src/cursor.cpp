/*
 * Shows or hides SDL's cursor, and does nothing before video is initialised.
 */
#include "platform/cursor.h"

#include <SDL2/SDL.h>

namespace platform {

void setCursorVisible(bool visible)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace platform
