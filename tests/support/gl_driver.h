#pragma once

#include <SDL2/SDL.h>

// SDL unloads the GL driver with the last GL window, and LeakSanitizer then reads what the
// driver still held as leaks it can no longer name. One more load keeps the driver mapped, and
// its allocations reachable, until the process ends. Call it while video is initialised.
inline void keepGlDriverLoaded()
{
    SDL_GL_LoadLibrary(nullptr);
}
