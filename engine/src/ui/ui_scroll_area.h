#pragma once

#include <string>

#include "math/vector2.h"
#include "ui/ui_widget.h"

namespace KX {

class UIProgressBar;

// A viewport that clips its children and shifts them up as a named progress bar (its scroll
// bar) goes from 0 (the top of the content) to 1 (its bottom); the mouse wheel steps the bar.
class UIScrollArea : public UIWidget {
public:
    using UIWidget::UIWidget;


    bool onInput(UIEvent event) override;
    void onUpdate(float dt) override;
    // The base keys and the area keys.
    void load(LuaScript& script) override;
    // "progressBar" and "size" only; a list view gives its own to its area.
    void loadAreaKeys(LuaScript& script);

    // After the children changed: the bar back to 0, the content measured again and the
    // children clipped to the viewport. Children keep their places.
    void updateLayout();

    UIProgressBar* mScrollBar = nullptr; // found by name at the first update
    std::string mScrollBarName;
    bool mScrollBarLookedUp = false;
    float mLastValue = 0.0f; // the bar value the children are shifted for
    float mContentHeight = -1.0f;
    Vector2 mViewSize{0.0f, 0.0f};

private:
    UIProgressBar* findScrollBar() const;
};

} // namespace KX
