/*
 * Turns mouse events into clicks. While the mouse button is held, the widget registers itself
 * through pressWith(); a release over it queues the "clicked" listeners, which the controller runs
 * once the event has been delivered. UI_ACTIVATE clicks without a cursor test.
 */
#include "ui/ui_button.h"

#include "core/function.h"
#include "ui/ui_controller.h"

namespace KX {

void UIButton::connect(const std::string& signal, IFunction* function)
{
    // The caller gives the function away: for any other signal it is deleted here.
    if (signal == "clicked")
        addListener(mClickedListeners, function);
    else
        delete function;
}

bool UIButton::onInput(UIEvent event)
{
    UIManager& manager = *UIManager::instance;
    switch (uiEventKind(event)) {
    case UI_MOUSE_PRESSED:
        return true;
    case UI_MOUSE_HELD:
        manager.pressWith(this);
        return true;
    case UI_MOUSE_RELEASED:
        if (hitTest(manager.mController->mCursor)) {
            activate();
            setState("onSelect");
        }
        // Also when let go elsewhere: a kept capture would take every later event.
        manager.releaseCapture(this);
        return true;
    case UI_ACTIVATE:
        activate();
        return true;
    default:
        return false;
    }
}

void UIButton::activate()
{
    UIManager& manager = *UIManager::instance;
    manager.queueCalls(&mClickedListeners);
    manager.playClickSound();
}

} // namespace KX
