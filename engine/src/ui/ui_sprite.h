#pragma once

#include <string>

#include "ui/ui_widget.h"

namespace KX {

class Sprite;

// A picture at the widget's place, tinted by the widget colour and transparency. The sprite's
// own position is an offset inside the widget.
class UISprite : public UIWidget {
public:
    // The widget owns the sprite (may be null) until another one is set from outside.
    UISprite(UIWidget* parent, const std::string& name, Sprite* sprite);
    ~UISprite() override;

    // The sprite of "imagename", "tablename" and "package" ("default"); none unless both names
    // are given.
    static UIWidget* create(LuaScript& script, const std::string& name, UIWidget* parent);

    void draw() override;
    // A sprite set from outside stays its giver's.
    void setSprite(Sprite* sprite);

    Sprite* mSprite = nullptr;
    bool mOwnsSprite = true;
};

} // namespace KX
