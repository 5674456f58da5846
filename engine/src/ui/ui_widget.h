#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "math/color.h"
#include "math/rect.h"
#include "math/vector2.h"
#include "ui/ui_state.h"

namespace KX {

class Animation;
class IFunction;
class LuaScript;

// One UI event: the kind in the low 16 bits, the virtual-key code of key events above them.
using UIEvent = uint32_t;

// A node of a window: a named widget with its place, look, states and children. Roots (windows)
// belong to the UI manager, every other widget to its parent.
class UIWidget {
public:
    UIWidget(const std::string& name, UIWidget* parent);
    virtual ~UIWidget();
    UIWidget(const UIWidget&) = delete;
    UIWidget& operator=(const UIWidget&) = delete;

    // Takes ownership of the function; a widget without that signal deletes it.
    virtual void connect(const std::string& signal, IFunction* function);
    virtual bool onInput(UIEvent event);
    virtual void draw() {}
    virtual void drawAfterChildren() {}
    virtual void onUpdate(float) {}
    // The widget's keys from the script table that is open.
    virtual void load(LuaScript& script);
    virtual void onClipChanged() {}

    // The base keys; an absent key leaves its field as it is.
    void loadProperties(LuaScript& script);

    // 1 when the child is one already or the index is negative; past the end appends.
    int insertChild(UIWidget* child, int index);
    // Takes the pointer out without deleting the child; 1 when it is not a child.
    int removeChild(UIWidget* child);
    void clearChildren();
    bool isDescendant(const UIWidget* widget) const;

    Vector2 absolutePosition() const;
    Vector2 contentSize() const;
    bool hitTest(const Vector2& point) const;
    bool containsPoint(const Vector2& point) const { return hitTest(point); }
    bool isClippedOut() const;
    void setClipRect(const Rect& rect);

    void bindPositionToAnimation(Animation& animation);

    // A widget of that exact name and class in this subtree, this widget first. A name match of
    // another class ends the search of that branch.
    template <class T>
    T* findChild(const std::string& name);

    void setState(const std::string& name);
    void setStateForcibly(const std::string& name);
    // Takes ownership; a name the widget has already keeps the existing state.
    void addState(const std::string& name, std::unique_ptr<UIState> state);
    UIState* findState(const std::string& name) const;
    void applyStateForcibly(UIState* state);
    void addDefaultIdleState();
    void addDefaultHideState();

    void show();
    void showForcibly();
    void hide();
    void hideForcibly();
    void enable();
    void disable();

    void update(float dt);
    void render();

    std::string mName;
    UIWidget* mParent;
    std::vector<UIWidget*> mChildren; // owned
    Vector2 mPosition{0.0f, 0.0f};
    Vector2 mOffset{0.0f, 0.0f};
    Vector2 mSize{0.0f, 0.0f};
    float mTransparency = 1.0f;
    bool mHovered = false;
    bool mVisible = true;
    bool mModal = true;
    Rect mClipRect;
    bool mClipping = false;
    float mHideStateDuration = 0.25f;
    std::map<std::string, std::unique_ptr<UIState>> mStates;
    UIState* mCurrentState = nullptr;
    bool mDrawn = true;
    bool mEnabled = true;
    Color mColor{0xFFFFFFFFu};
    int mTabOrder = -1;
    int mDefaultChildTabOrder = -1;
    uint8_t mHotkey = 0;
    int mTabNavigation = 0;

private:
    template <bool FORCIBLY>
    void enterState(const std::string& name);
    void showWith(bool forcibly);
    void hideWith(bool forcibly);
};

template <class T>
T* UIWidget::findChild(const std::string& name)
{
    if (mName == name)
        return dynamic_cast<T*>(this);
    for (UIWidget* child : mChildren) {
        if (T* found = child->template findChild<T>(name))
            return found;
    }
    return nullptr;
}

} // namespace KX
