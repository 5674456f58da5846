/*
 * Scrolls by moving the children themselves: each update turns the change of the bar's value into
 * a shift, and the clip rectangle hides what leaves the viewport. The wheel only steps the bar, so
 * wheel and drag take the same path. The content height is measured in updateLayout alone, which
 * has to run again when the children change.
 */
#include "ui/ui_scroll_area.h"

#include "script/lua_script.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"

namespace KX {

void UIScrollArea::load(LuaScript& script)
{
    loadProperties(script);
    loadAreaKeys(script);
}

void UIScrollArea::loadAreaKeys(LuaScript& script)
{
    std::string name;
    if (script.getString("progressBar", &name))
        mScrollBarName = name;
    Vector2 size;
    if (script.getVector2("size", &size))
        mViewSize = size;
}

UIProgressBar* UIScrollArea::findScrollBar() const
{
    // Usually a sibling, or a sibling of the list that holds the area; a grandparent may be
    // missing (a list that is a window of its own), and then every window is searched.
    if (mParent) {
        if (UIProgressBar* bar = mParent->findChild<UIProgressBar>(mScrollBarName))
            return bar;
        if (mParent->mParent) {
            if (UIProgressBar* bar = mParent->mParent->findChild<UIProgressBar>(mScrollBarName))
                return bar;
        }
    }
    for (UIWidget* root : UIManager::instance->mRoots) {
        if (UIProgressBar* bar = root->findChild<UIProgressBar>(mScrollBarName))
            return bar;
    }
    return nullptr;
}

void UIScrollArea::updateLayout()
{
    if (mScrollBar) {
        // Written directly, because setValue would move only the target of a kinetic bar. With the
        // last value at 0 too, the children's present places count as the top.
        mScrollBar->mValue = 0.0f;
        mScrollBar->mTarget = 0.0f;
    }
    mLastValue = 0.0f;
    mContentHeight = contentSize().y;
    const Vector2 origin = absolutePosition();
    setClipRect(Rect(origin.x, origin.y, origin.x + mViewSize.x, origin.y + mViewSize.y)); // children too
}

void UIScrollArea::onUpdate(float)
{
    if (!mScrollBarLookedUp) {
        // Set before the search, so a missing bar is not searched for every frame. The layout runs
        // even then, since the clipping does not depend on a bar.
        mScrollBarLookedUp = true;
        mScrollBar = findScrollBar();
        if (mScrollBar)
            mScrollBar->setValue(0.0f);
        updateLayout();
    }
    if (!mScrollBar)
        return;
    const float overflow = mContentHeight - mViewSize.y;
    if (overflow < 0.0f)
        return; // the content fits
    const float value = mScrollBar->layoutValue();
    // Only the difference is applied: content 300 high in a view of 100 moves up by 200 * 0.25 =
    // 50 when the bar goes from 0.25 to 0.5.
    for (UIWidget* child : mChildren)
        child->mPosition.y -= overflow * (value - mLastValue);
    mLastValue = value;
}

bool UIScrollArea::onInput(UIEvent event)
{
    if (!mScrollBar)
        return true;
    const uint32_t kind = uiEventKind(event);
    if (kind == UI_WHEEL_UP)
        mScrollBar->stepDown();
    else if (kind == UI_WHEEL_DOWN)
        mScrollBar->stepUp();
    return true;
}

} // namespace KX
