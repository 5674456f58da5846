/*
 * Starts SDL video and opens a hidden OpenGL window, and undoes both on destruction. A failure
 * does not throw: the window stays null and the error text is kept, so check get() before use. The
 * GL context is left to the caller.
 */
#pragma once

#include <SDL.h>
#include <string>

#include "support/gl_driver.h"

// A hidden window with the GL 3.3 core attributes the graphics device needs, for pixel tests on
// SDL's offscreen driver (a real llvmpipe context without a display).
class OffscreenGLWindow {
public:
    OffscreenGLWindow(const char* title, int width, int height)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            mError = SDL_GetError();
            return;
        }
        // Set once video is up, so the destructor shuts it down even if the window then fails.
        mVideo = true;
        // SDL applies these attributes when it creates the window and context, so they must come
        // first.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        mWindow = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!mWindow)
            mError = SDL_GetError();
        else
            keepGlDriverLoaded();
    }

    ~OffscreenGLWindow()
    {
        // The window must go before the video subsystem that owns it.
        if (mWindow)
            SDL_DestroyWindow(mWindow);
        if (mVideo)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    OffscreenGLWindow(const OffscreenGLWindow&) = delete;
    OffscreenGLWindow& operator=(const OffscreenGLWindow&) = delete;

    SDL_Window* get() const { return mWindow; }
    const std::string& error() const { return mError; }

private:
    SDL_Window* mWindow = nullptr;
    bool mVideo = false;
    std::string mError;
};
