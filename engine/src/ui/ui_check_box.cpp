/*
 * Flips a flag when the mouse button is let go over the box, and copies that flag at each update
 * to a child sprite found by name.
 */
#include "ui/ui_check_box.h"

#include "script/lua_script.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_sprite.h"

namespace KX {

void UICheckBox::load(LuaScript& script)
{
    loadProperties(script);
    std::string thumb;
    if (script.getString("thumb", &thumb)) {
        mThumbName = thumb;
        // A new name makes the next update search again.
        mThumbLookedUp = false;
    }
}

bool UICheckBox::onInput(UIEvent event)
{
    UIManager& manager = *UIManager::instance;
    const uint32_t kind = uiEventKind(event);
    if (kind == UI_MOUSE_HELD) {
        manager.pressWith(this);
    } else if (kind == UI_MOUSE_RELEASED) {
        if (hitTest(manager.mController->mCursor)) {
            mChecked = !mChecked;
            manager.playClickSound();
            setState("onSelect");
        }
        manager.releaseCapture(this);
    }
    return true;
}

void UICheckBox::onUpdate(float)
{
    // The search runs once per name, even when it finds nothing, so the thumb must be a child by
    // then.
    if (!mThumbLookedUp) {
        mThumb = findChild<UISprite>(mThumbName);
        mThumbLookedUp = true;
    }
    // A box without a thumb picture just keeps its flag.
    if (mThumb)
        mThumb->mDrawn = mChecked;
}

} // namespace KX
