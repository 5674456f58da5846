#pragma once

#include <cstdint>

#include "math/vector2.h"
#include "ui/ui_widget.h"

namespace KX {

// The kinds of UI events (the low 16 bits of a UIEvent).
enum UIEventKind : uint32_t {
    UI_NONE = 0,
    UI_MOUSE_PRESSED = 1,
    UI_MOUSE_HELD = 2,
    UI_MOUSE_RELEASED = 3,
    UI_KEY_PRESSED = 4,
    UI_KEY_HELD = 5,
    UI_KEY_RELEASED = 6,
    UI_WHEEL_UP = 7,
    UI_WHEEL_DOWN = 8,
    UI_ACTIVATE = 9, // never produced by the controller; a button takes it as a click
};

inline uint32_t uiEventKind(UIEvent event)
{
    return event & 0xFFFFu;
}

inline uint32_t uiEventKey(UIEvent event)
{
    return event >> 16;
}

inline UIEvent uiKeyEvent(UIEventKind kind, uint32_t key)
{
    return uint32_t(kind) | (key << 16);
}

// Turns each frame's input into one UI event and delivers it to the widgets.
class UIController {
public:
    virtual ~UIController() = default;
    virtual void update() = 0;
    // A window was brought to the top or hidden; the new topmost visible window, or null.
    virtual void onTopRootChanged(UIWidget* root) = 0;

    // The cursor in virtual pixels, for the widgets handling the event.
    Vector2 mCursor{0.0f, 0.0f};
};

// The mouse and keyboard controller: at most one event a frame, mouse button edges first, then
// key edges, then the wheel.
class UIPCController : public UIController {
public:
    void update() override;
    void onTopRootChanged(UIWidget*) override {}

    // Delivers the event, then runs the commands it queued.
    void dispatch(UIEvent event);
    void deliver(UIEvent event, UIWidget* widget);

    // The event of this frame's input (no input devices yet: none).
    UIEvent chooseEvent() const;
};

} // namespace KX
