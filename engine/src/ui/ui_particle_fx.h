#pragma once

#include <string>

#include "ui/ui_widget.h"

namespace KX {

class ParticleFX;

// A particle effect run and drawn at the widget's place, faded with the widget.
class UIParticleFX : public UIWidget {
public:
    // The widget hands the effect (may be null: the pool was full) back when it goes.
    UIParticleFX(const std::string& name, UIWidget* parent, ParticleFX* effect);
    ~UIParticleFX() override;

    // The effect of "filename"; a table without one is a fatal report.
    static UIWidget* create(LuaScript& script, const std::string& name, UIWidget* parent);

    void draw() override;
    void onUpdate(float dt) override;

    ParticleFX* mEffect = nullptr;
};

} // namespace KX
