/*
 * Reads a label's look from script keys and draws its text through a UIFont held by the font
 * manager. An absent key leaves its field as it was, apart from a font that is still null, so
 * several tables can be read over one another. draw() hands the resulting fields to the font.
 */
#include "ui/ui_label.h"

#include <algorithm>

#include "script/lua_script.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_manager.h"

namespace KX {

UILabel::UILabel(const std::string& name, UIWidget* parent) : UIWidget(name, parent) {}

void UILabel::load(LuaScript& script)
{
    UIWidget::loadProperties(script);
    loadProperties(script);
}

void UILabel::loadProperties(LuaScript& script)
{
    std::string text;
    // The preset goes first so that the label's own keys below override it. "menu:title" means
    // table "title" of script "menu"; without a colon, or when loading fails, nothing is applied.
    if (script.getString("fontPreset", &text)) {
        const size_t colon = text.find(':');
        UIFontPreset preset;
        if (colon != std::string::npos &&
            UIManager::instance->loadFontPreset(text.substr(0, colon), text.substr(colon + 1), preset) == 0)
            applyFontPreset(preset);
    }
    if (script.getString("text", &text))
        setText(text);
    Vector2 size;
    if (script.getVector2("size", &size))
        mSize = size;
    unsigned number = 0;
    if (script.get("halign", &number))
        mHAlign = number;
    if (script.get("valign", &number))
        mVAlign = number;
    // Read after "size", so it wins when the named widget is found under the parent.
    if (script.getString("sizeof", &text) && mParent) {
        if (const UIWidget* measured = mParent->findChild<UIWidget>(text))
            mSize = measured->contentSize();
    }
    bool flag = false;
    if (script.getBool("wordWrap", &flag))
        mWordWrap = flag;
    // Without a "font" key, a font from a preset or an earlier load stays; the system font only
    // fills a null.
    if (script.getString("font", &text))
        mFont = gUIFontManager->getFont(text);
    else if (!mFont)
        mFont = gUIFontManager->getFont("system_font_fnt");
    float factor = 0.0f;
    if (script.get("xcoeff", &factor))
        mXCoeff = factor;
    if (script.get("ycoeff", &factor))
        mYCoeff = factor;
    if (script.getBool("pixelPrecision", &flag))
        mPixelPrecision = flag;
    Color color;
    if (script.getColor("color", &color))
        mTextColor = color;
}

void UILabel::setText(const std::string& text)
{
    mText = scriptText(text);
}

void UILabel::applyFontPreset(const UIFontPreset& preset)
{
    mHAlign = preset.mHAlign;
    mVAlign = preset.mVAlign;
    mWordWrap = preset.mWordWrap;
    mXCoeff = preset.mXCoeff;
    mYCoeff = preset.mYCoeff;
    mFont = preset.mFont;
    mTextColor = preset.mColor;
}

void UILabel::draw()
{
    if (!mFont || mText.empty())
        return;
    const float alpha = std::clamp(float(mTextColor.alpha()) * mTransparency, 0.0f, 255.0f);
    // Labels share the font object, so its colour is set before each draw. Text alpha 200 at
    // transparency 0.5 gives 100, which replaces the top byte while the low three bytes stay.
    mFont->mColor = Color((mTextColor.mValue & 0x00FFFFFFu) | (uint32_t(alpha) << 24));
    mFont->drawText(mClipRect, absolutePosition(), mText, mWordWrap, int(mHAlign), int(mVAlign), mXCoeff, mYCoeff,
                    mClipping, mPixelPrecision, mSize.x, mSize.y);
}

} // namespace KX
