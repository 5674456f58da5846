/*
 * Takes SDL's event queue one event at a time and reduces each to a platform event, with a size
 * filled in for SIZE_CHANGED alone. An installed observer sees the raw SDL event before
 * translation, so it also receives those the caller gets as OTHER. There is one observer slot:
 * setting another replaces it, and null turns it off.
 */
#include "platform/events.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

RawEventObserver gRawEventObserver = nullptr;

bool isReturnKey(SDL_Keycode key)
{
    return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

EventKind translate(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        return EventKind::QUIT;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: return EventKind::FOCUS_GAINED;
        case SDL_WINDOWEVENT_FOCUS_LOST: return EventKind::FOCUS_LOST;
        case SDL_WINDOWEVENT_MINIMIZED: return EventKind::MINIMISED;
        case SDL_WINDOWEVENT_RESTORED: return EventKind::RESTORED;
        case SDL_WINDOWEVENT_EXPOSED: return EventKind::EXPOSED;
        case SDL_WINDOWEVENT_ENTER: return EventKind::SET_CURSOR;
        case SDL_WINDOWEVENT_SIZE_CHANGED: return EventKind::SIZE_CHANGED;
        default: return EventKind::OTHER;
        }
    case SDL_MOUSEMOTION:
        return EventKind::SET_CURSOR;
    case SDL_KEYDOWN:
        // Only the key itself: no mouse gesture may toggle the layout.
        if (isReturnKey(e.key.keysym.sym) && (e.key.keysym.mod & KMOD_ALT) != 0)
            return EventKind::TOGGLE_FULLSCREEN;
        return EventKind::OTHER;
    default:
        return EventKind::OTHER;
    }
}

} // namespace

// False means that video is not initialised or the queue is empty. An event of no interest still
// returns true, with kind OTHER, so a polling loop must not stop at it.
bool pollEvent(Event& event)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    SDL_Event e;
    if (!SDL_PollEvent(&e))
        return false;
    if (gRawEventObserver)
        gRawEventObserver(e);
    event = Event{translate(e)};
    if (event.kind == EventKind::SIZE_CHANGED) {
        event.width = e.window.data1;
        event.height = e.window.data2;
    }
    return true;
}

void setRawEventObserver(RawEventObserver observer)
{
    gRawEventObserver = observer;
}

} // namespace platform
