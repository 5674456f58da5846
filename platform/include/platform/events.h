#pragma once

union SDL_Event;

namespace platform {

// What the window procedure handles; every other event is OTHER.
enum class EventKind {
    OTHER,
    QUIT,              // the window was closed (or the process was asked to quit)
    FOCUS_GAINED,      // the window became the active one
    FOCUS_LOST,        // another window became active
    MINIMISED,
    RESTORED,
    EXPOSED,           // the window needs repainting
    SET_CURSOR,        // the pointer moved over or into the window
    TOGGLE_FULLSCREEN, // Alt+Return or Alt+keypad Enter pressed (key-down only)
    SIZE_CHANGED,      // the client size changed, whoever changed it
};

struct Event {
    EventKind kind = EventKind::OTHER;
    int width = 0; // SIZE_CHANGED: the new client size
    int height = 0;
};

// Removes one pending event, if there is one, and translates it. Never waits.
bool pollEvent(Event& event);

// Sees every raw event pollEvent removes (for the keyboard and mouse state kept in this layer).
using RawEventObserver = void (*)(const SDL_Event& event);
void setRawEventObserver(RawEventObserver observer);

} // namespace platform
