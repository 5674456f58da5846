#pragma once

#include <string>

#include "math/color.h"
#include "ui/ui_widget.h"

namespace KX {

class UIFont;

// A label's font, alignment, factors and colour as one named bundle of a preset script.
struct UIFontPreset {
    float mXCoeff = 1.0f;
    float mYCoeff = 1.0f;
    unsigned mHAlign = 0;
    unsigned mVAlign = 0;
    bool mWordWrap = false;
    UIFont* mFont = nullptr; // the UI font manager's
    Color mColor;
};

// A text drawn through a UI font: aligned in its size, optionally wrapped. Also the caption of
// buttons, check boxes and text entries and the item of list views.
class UILabel : public UIWidget {
public:
    UILabel(const std::string& name, UIWidget* parent);


    bool onInput(UIEvent) override { return true; }
    void draw() override;
    // The base keys, then the label keys.
    void load(LuaScript& script) override;
    // The label keys only; captions read them from their owner's table.
    void loadProperties(LuaScript& script);

    // "#KEY" is looked up in the text table; any other text takes one code unit per byte.
    void setText(const std::string& text);
    void applyFontPreset(const UIFontPreset& preset);

    UIFont* mFont = nullptr;
    std::u16string mText;
    unsigned mHAlign = 0; // 0 left, 1 centre, 2 right
    unsigned mVAlign = 0; // 0 top, 1 centre, 2 bottom
    bool mWordWrap = false;
    float mXCoeff = 1.0f;
    float mYCoeff = 1.0f;
    bool mPixelPrecision = true;
    Color mTextColor; // transparent until a key or a preset gives one
};

} // namespace KX
