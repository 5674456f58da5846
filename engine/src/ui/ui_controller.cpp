/*
 * Reduces the mouse and keyboard state of a frame to one event and walks the widget trees with it.
 * The cursor is refreshed first, because the hit tests of the walk use it. A captured widget
 * receives the event alone; otherwise the visible roots get it in list order. The walk also runs
 * for UI_NONE, since hover states follow the cursor even when nothing is pressed.
 */
#include "ui/ui_controller.h"

#include "input/input_manager.h"
#include "ui/ui_manager.h"

namespace KX {

namespace {

bool isKeyEvent(uint32_t kind)
{
    return kind == UI_KEY_PRESSED || kind == UI_KEY_HELD || kind == UI_KEY_RELEASED;
}

bool isMouseOrWheelEvent(uint32_t kind)
{
    return kind == UI_MOUSE_PRESSED || kind == UI_MOUSE_HELD || kind == UI_MOUSE_RELEASED ||
           kind == UI_WHEEL_UP || kind == UI_WHEEL_DOWN;
}

} // namespace

void UIPCController::update()
{
    InputManager* input = InputManager::instance;
    if (input && input->mMouse) {
        MouseDeviceWin& mouse = *input->mMouse;
        mouse.mVirtualPosition = input->windowToVirtual(mouse.mWindowPosition.x, mouse.mWindowPosition.y);
        mCursor = Vector2(float(mouse.mVirtualPosition.x), float(mouse.mVirtualPosition.y));
    }
    dispatch(chooseEvent());
}

UIEvent UIPCController::chooseEvent() const
{
    const InputManager* input = InputManager::instance;
    if (!input)
        return UI_NONE;
    if (const MouseDeviceWin* mouse = input->mMouse.get()) {
        // A button that is down or was just let go returns from this block, so keys and wheel are
        // not looked at in such a frame.
        if (mouse->mButtons[0] != 0)
            return mouse->mPreviousButtons[0] != 0 ? UI_MOUSE_HELD : UI_MOUSE_PRESSED;
        if (mouse->mPreviousButtons[0] != 0)
            return UI_MOUSE_RELEASED;
    }
    if (const uint8_t* keys = input->mKeyStates.get()) {
        // The previous states lie in the same array, KEY_COUNT bytes after the current ones.
        const uint8_t* previous = keys + InputManager::KEY_COUNT;
        // Code 0 stands for no key; 255 is never looked at.
        uint32_t pressed = 0, released = 0, held = 0;
        for (uint32_t code = 1; code < 255; ++code) {
            const bool down = (keys[code] & InputManager::KEY_DOWN) != 0;
            const bool wasDown = (previous[code] & InputManager::KEY_DOWN) != 0;
            // Each of the three keeps the lowest matching code. With key 30 held and key 65 newly
            // down, held is 30 and pressed is 65, and the press wins below.
            if (!pressed && down && !wasDown)
                pressed = code;
            if (!released && !down && wasDown)
                released = code;
            if (!held && down)
                held = code;
        }
        if (pressed)
            return uiKeyEvent(UI_KEY_PRESSED, pressed);
        if (released)
            return uiKeyEvent(UI_KEY_RELEASED, released);
        if (held)
            return uiKeyEvent(UI_KEY_HELD, held);
    }
    // Reached only when none of the scanned keys is down or just released, so a held key hides the
    // wheel.
    if (const MouseDeviceWin* mouse = input->mMouse.get()) {
        if (mouse->mWheel > 0)
            return UI_WHEEL_UP;
        if (mouse->mWheel < 0)
            return UI_WHEEL_DOWN;
    }
    return UI_NONE;
}

void UIPCController::dispatch(UIEvent event)
{
    UIManager& manager = *UIManager::instance;
    if (manager.mCapturedWidget) {
        deliver(event, manager.mCapturedWidget);
    } else {
        for (size_t i = 0; i < manager.mRoots.size(); ++i) {
            UIWidget* root = manager.mRoots[i];
            if (root->mVisible)
                deliver(event, root);
        }
    }
    // Runs after the walk, so a queued command does not execute while deliver() is still inside
    // the widget tree.
    manager.runPendingCalls();
}

void UIPCController::deliver(UIEvent event, UIWidget* widget)
{
    const UIManager& manager = *UIManager::instance;
    const uint32_t kind = uiEventKind(event);
    const bool captured = widget == manager.mCapturedWidget;
    // Key events need neither the cursor over the widget nor mEnabled, which is tested afterwards.
    // Children, however, get them only through the recursion below.
    if (isKeyEvent(kind) && (captured || (manager.isReachable(widget) && !widget->isClippedOut())))
        widget->onInput(event);
    // A disabled widget ends the walk here: its children get nothing, and its hover flag stays as
    // it was.
    if (!widget->mEnabled)
        return;
    if (captured || (manager.isReachable(widget) && widget->hitTest(mCursor) && !widget->isClippedOut())) {
        // Children come before their parent. The result of onInput() is not used, so a child that
        // handles a mouse event does not keep it from the parent.
        for (size_t i = 0; i < widget->mChildren.size(); ++i)
            deliver(event, widget->mChildren[i]);
        if (!widget->mHovered) {
            widget->setState("onSelect");
            widget->mHovered = true;
        }
        if (isMouseOrWheelEvent(kind))
            widget->onInput(event);
    } else if (widget->mHovered) {
        widget->setState("onIdle");
        widget->mHovered = false;
    }
}

} // namespace KX
