#pragma once

#include <string>

#include "ui/ui_widget.h"

namespace KX {

class UISprite;

// A box ticked and unticked by clicks; its "thumb" picture is drawn while it is ticked.
class UICheckBox : public UIWidget {
public:
    using UIWidget::UIWidget;


    bool onInput(UIEvent event) override;
    void onUpdate(float dt) override;
    // The base keys and "thumb".
    void load(LuaScript& script) override;

    bool mChecked = false;
    UISprite* mThumb = nullptr; // found by name at the first update
    bool mThumbLookedUp = false;
    std::string mThumbName = "thumb";
};

} // namespace KX
