#pragma once

#include <string>

#include "math/rect.h"
#include "math/vector2.h"
#include "ui/ui_widget.h"

namespace KX {

class UISprite;

// A value from 0 to 1 shown by revealing a bar picture from its left (or top) margin, with an
// optional thumb at the value's place. Unless locked it is also a slider: dragging moves the
// value. A kinetic bar eases its value towards the target that setValue gives.
class UIProgressBar : public UIWidget {
public:
    // The longest time one kinetic step covers; longer frames take several.
    static constexpr float MAX_KINETIC_STEP = 1.0f / 60.0f;

    using UIWidget::UIWidget;


    bool onInput(UIEvent event) override;
    void onUpdate(float dt) override;
    // The base keys and the bar keys.
    void load(LuaScript& script) override;

    // Clamped to [0, 1]; the target of a kinetic bar, else the value.
    void setValue(float value);
    void stepUp();
    void stepDown();
    // The value as the bar, the thumb and a scroll area lay out: a kinetic bar may swing past
    // the ends for a moment.
    float layoutValue() const;
    bool isHorizontal() const { return mOrientation == 0; }

    std::string mBarName;
    UISprite* mBar = nullptr; // found by name at the first update
    bool mBarLookedUp = false;
    float mValue = 0.0f;
    float mTarget = 0.0f;
    bool mKinetic = false;
    float mKineticSpeed = 10.0f;
    Rect mBarSrcRect;
    Vector2 mBarSize{0.0f, 0.0f};
    Vector2 mLROffsets{0.0f, 0.0f}; // the fixed margins before and after the track
    UISprite* mThumb = nullptr;
    bool mThumbLookedUp = false;
    std::string mThumbName;
    bool mDragging = false;
    float mTrackLength = -1.0f; // measured at the first update
    unsigned mOrientation = 0;  // 0 horizontal, anything else vertical
    float mStep = 0.15f;
    bool mLocked = false;

private:
    void kineticStep(float dt);
    void findParts();
    void layOutBar(float value);
    void placeThumb(float value);
};

} // namespace KX
