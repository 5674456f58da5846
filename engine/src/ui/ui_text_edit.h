#pragma once

#include <string>

#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace KX {

class UILabel;

// A one-line text entry: the keyboard edits the text of its child label "caption", a blinking
// caret shows where the next character goes, and Enter fires its "textEntered" signal.
class UITextEdit : public UIWidget {
public:
    static constexpr unsigned KEY_BACK = 8;
    static constexpr unsigned KEY_RETURN = 13;
    static constexpr unsigned KEY_LEFT = 37;
    static constexpr unsigned KEY_RIGHT = 39;
    static constexpr unsigned KEY_DELETE = 46;

    using UIWidget::UIWidget;


    void connect(const std::string& signal, IFunction* function) override;
    bool onInput(UIEvent event) override;
    void onUpdate(float dt) override;
    void drawAfterChildren() override;
    // The base keys and "maxLength".
    void load(LuaScript& script) override;

    // Digits, letters and the codes from 0x80 up type characters.
    static bool acceptsCharacter(unsigned key);
    // The character the key types with the current layout, at the caret, while there is room.
    void insertCharacter(unsigned key);
    // The caption's text; empty without a caption.
    std::u16string getText();
    void findCaption();

    UIListenerList mTextEnteredListeners;
    UILabel* mCaption = nullptr;
    bool mCaptionLookedUp = false;
    unsigned mMaxLength = 10;
    float mCaretTimer = 0.0f;
    unsigned mCaret = 0; // index in the caption's text

private:
    UILabel* caption();
};

} // namespace KX
