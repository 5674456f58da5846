/*
 * Edits the text of a child label from key presses and draws a blinking caret over it. The label
 * is looked up when first needed and the result is kept, even when it is null. The caret is an
 * index into text that other code may change, so the edits and the drawing check it against the
 * current length.
 */
#include "ui/ui_text_edit.h"

#include <algorithm>
#include <cmath>

#include "core/function.h"
#include "script/lua_script.h"
#include "ui/ui_controller.h"
#include "ui/ui_font.h"
#include "ui/ui_label.h"

namespace KX {

void UITextEdit::load(LuaScript& script)
{
    loadProperties(script);
    unsigned length = 0;
    if (script.get("maxLength", &length))
        mMaxLength = length;
}

// Takes ownership in either case: a function for an unknown signal is deleted, so the caller must
// not use it afterwards.
void UITextEdit::connect(const std::string& signal, IFunction* function)
{
    if (signal == "textEntered")
        addListener(mTextEnteredListeners, function);
    else
        delete function;
}

void UITextEdit::findCaption()
{
    mCaption = findChild<UILabel>("caption");
    mCaptionLookedUp = true;
}

UILabel* UITextEdit::caption()
{
    if (!mCaptionLookedUp)
        findCaption();
    return mCaption;
}

std::u16string UITextEdit::getText()
{
    // The call comes first because it fills mCaption, which is read next.
    return caption() ? mCaption->mText : std::u16string();
}

// A coarse filter on key codes; insertCharacter then asks the keyboard layout whether the key
// types anything. The space, 0x20, is outside the ranges and is ignored.
bool UITextEdit::acceptsCharacter(unsigned key)
{
    return (key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A) || (key >= 0x61 && key <= 0x7A) ||
           (key >= 0x80 && key <= 0xFF);
}

bool UITextEdit::onInput(UIEvent event)
{
    // Only the frame a key goes down: a held key types once.
    if (uiEventKind(event) != UI_KEY_PRESSED)
        return true;
    const unsigned key = uiEventKey(event);
    switch (key) {
    case KEY_BACK:
        if (UILabel* label = caption()) {
            // The text may have been shortened from outside since the caret last moved.
            const size_t at = std::min<size_t>(mCaret, label->mText.size());
            if (at > 0) {
                // With the text "abc" and a stale caret of 5, the caret counts as 3, the "c" goes
                // and the caret becomes 2.
                label->mText.erase(at - 1, 1);
                mCaret = unsigned(at - 1);
            }
        }
        break;
    case KEY_DELETE:
        // At the end of the text there is nothing to delete; elsewhere the caret stays and the
        // text closes up to it.
        if (UILabel* label = caption(); label && mCaret < label->mText.size())
            label->mText.erase(mCaret, 1);
        break;
    case KEY_RETURN:
        // Queued, so the listeners run later from runPendingCalls and not in the middle of this
        // input.
        UIManager::instance->queueCalls(&mTextEnteredListeners);
        break;
    case KEY_LEFT:
        if (mCaret > 0)
            --mCaret;
        break;
    case KEY_RIGHT:
        if (mCaption)
            mCaret = std::min<unsigned>(mCaret + 1, unsigned(mCaption->mText.size()));
        break;
    default:
        if (acceptsCharacter(key))
            insertCharacter(key);
        break;
    }
    return true;
}

void UITextEdit::insertCharacter(unsigned key)
{
    // Keys that type nothing in this layout (function keys, modifiers) insert nothing.
    const std::optional<char16_t> typed = UIManager::instance->translateKey(key);
    UILabel* label = caption();
    if (!typed || !label || label->mText.size() >= mMaxLength)
        return;
    const size_t at = std::min<size_t>(mCaret, label->mText.size());
    // Typing "b" at caret 1 of "ad" gives "abd" with the caret at 2.
    label->mText.insert(at, 1, *typed);
    mCaret = unsigned(at + 1);
}

void UITextEdit::onUpdate(float dt)
{
    // Two units a second, as the blink reads the lowest bit of the whole part: after 0.6 s the
    // timer is 1.2, its whole part 1 is odd, and the caret shows.
    mCaretTimer += 2.0f * dt;
}

void UITextEdit::drawAfterChildren()
{
    UILabel* label = caption();
    if (!label || !label->mFont)
        return;
    UIFont& font = *label->mFont;
    // Half a second hidden, half a second shown.
    const bool shown = (int64_t(std::trunc(mCaretTimer)) & 1) != 0;
    const float alpha = float(mColor.alpha()) / 255.0f * mTransparency * (shown ? 1.0f : 0.0f);
    font.mColor = Color::fromBytes(uint8_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f), mColor.red(), mColor.green(),
                                   mColor.blue());
    const std::u16string& text = label->mText;
    mCaret = std::min<unsigned>(mCaret, unsigned(text.size()));
    // The caption is centred: the caret goes after the text before it, its glyph a third in.
    const float bar = font.glyph(font.glyphIndex(u'|')).mW;
    const float whole = font.textWidth(text, label->mXCoeff);
    const float before = font.textWidth(text.substr(0, mCaret), label->mXCoeff);
    // A label 200 wide, a text of 60 with 20 before the caret and a glyph 3 wide give 100 + 1 + 20
    // - 30 = 91.
    const float x = label->mSize.x * 0.5f + bar / 3.0f + before - whole * 0.5f;
    const Vector2 origin = label->absolutePosition();
    font.drawString(mClipRect, Vector2(origin.x + x, origin.y), "|", 1, label->mXCoeff, label->mYCoeff, mClipping,
                    label->mSize);
}

} // namespace KX
