/*
 * The widget tree that the other widgets build on: places add up through the parents, while
 * updating, drawing, clipping and the idle and hide states go down to the children. Entering a
 * state selects it and either restarts its changes, which update then carries on, or finishes them
 * at once. Showing and hiding are state changes followed by a word to the manager, which keeps the
 * stack of windows.
 */
#include "ui/ui_widget.h"

#include <algorithm>

#include "animation/animation.h"
#include "core/function.h"
#include "script/lua_script.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"

namespace KX {

namespace {

// The state names with rules of their own: idle and hide are passed to the children, hide makes a
// widget invisible, select leaves the hover flag alone, and disable stands in for idle on a
// disabled widget.
const char* const ON_IDLE = "onIdle";
const char* const ON_SELECT = "onSelect";
const char* const ON_HIDE = "onHide";
const char* const ON_DISABLE = "onDisable";

// The transparency change of the default states.
std::unique_ptr<UIState> transparencyState(const char* name, UIWidget* widget, float duration, float value)
{
    auto state = std::make_unique<UIState>(name);
    state->addPropertyChange(
        std::make_unique<UIState::PropertyChange<float>>(widget, duration, &widget->mTransparency, value));
    return state;
}

} // namespace

UIWidget::UIWidget(const std::string& name, UIWidget* parent) : mName(name), mParent(parent) {}

UIWidget::~UIWidget()
{
    // Children still in the list are deleted with their parent, so one that is to live on, or is
    // deleted elsewhere, has to be removed first.
    for (UIWidget* child : mChildren)
        delete child;
}

void UIWidget::connect(const std::string&, IFunction* function)
{
    delete function;
}

bool UIWidget::onInput(UIEvent)
{
    return false;
}

void UIWidget::load(LuaScript& script)
{
    loadProperties(script);
}

void UIWidget::loadProperties(LuaScript& script)
{
    // Each value is read into a local first, so a key missing from the table leaves the member as
    // it was.
    Vector2 position;
    if (script.getVector2("position", &position))
        mPosition = position;
    bool modal = false;
    if (script.getBool("modal", &modal))
        mModal = modal;
    float hideDuration = 0.0f;
    if (script.get("hideStateDuration", &hideDuration)) {
        mHideStateDuration = hideDuration;
        // Reaches only the direct children present now; addDefaultHideState later hands the
        // duration further down.
        for (UIWidget* child : mChildren)
            child->mHideStateDuration = hideDuration;
    }
    bool enabled = false;
    // Only a real change goes through, because enable and disable both force a state.
    if (script.getBool("enabled", &enabled) && enabled != mEnabled) {
        if (enabled)
            enable();
        else
            disable();
    }
    int number = 0;
    if (script.get("tabOrder", &number))
        mTabOrder = number;
    unsigned char hotkey = 0;
    if (script.get("hotkey", &hotkey))
        mHotkey = hotkey;
    if (script.get("defaultChildTabOrder", &number))
        mDefaultChildTabOrder = number;
    if (script.get("tabNavigation", &number))
        mTabNavigation = number;
}

// Returns 0 when inserted and 1 for a negative index or a child already here; an index past the
// end appends. The child is not taken out of a former parent's list, which the caller must do, or
// both parents would delete it.
int UIWidget::insertChild(UIWidget* child, int index)
{
    if (index < 0 || std::find(mChildren.begin(), mChildren.end(), child) != mChildren.end())
        return 1;
    child->mParent = this;
    if (size_t(index) >= mChildren.size())
        mChildren.push_back(child);
    else
        mChildren.insert(mChildren.begin() + index, child);
    return 0;
}

// Deletes nothing: the child passes to the caller, and its parent pointer still leads here, so its
// absolute position still counts this widget.
int UIWidget::removeChild(UIWidget* child)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end())
        return 1;
    mChildren.erase(it);
    return 0;
}

void UIWidget::clearChildren()
{
    // Forgets the children without deleting them; someone else must hold them.
    mChildren.clear();
}

bool UIWidget::isDescendant(const UIWidget* widget) const
{
    for (const UIWidget* child : mChildren) {
        if (child == widget || child->isDescendant(widget))
            return true;
    }
    return false;
}

Vector2 UIWidget::absolutePosition() const
{
    Vector2 position;
    for (const UIWidget* w = this; w; w = w->mParent)
        position += w->mPosition + w->mOffset;
    return position;
}

// The box grows to the right and down only: a widget 100 wide with a child 50 wide at 80 measures
// 130, while a child sticking out to the left adds nothing there.
Vector2 UIWidget::contentSize() const
{
    const Vector2 origin = absolutePosition();
    Vector2 end = origin + mSize;
    for (const UIWidget* child : mChildren) {
        const Vector2 childEnd = child->absolutePosition() + child->contentSize();
        end.x = std::max(end.x, childEnd.x);
        end.y = std::max(end.y, childEnd.y);
    }
    return end - origin;
}

bool UIWidget::hitTest(const Vector2& point) const
{
    const Vector2 origin = absolutePosition();
    const Vector2 end = origin + contentSize();
    Rect box(origin.x, origin.y, end.x, end.y);
    if (mClipping)
        box = Rect::overlap(box, mClipRect);
    // The right and bottom edges are outside, so a point on the border between two adjoining
    // widgets hits just one.
    return box.mLeft <= point.x && point.x < box.mRight && box.mTop <= point.y && point.y < box.mBottom;
}

bool UIWidget::isClippedOut() const
{
    if (!mClipping)
        return false;
    const Vector2 origin = absolutePosition();
    const Vector2 end = origin + contentSize();
    return end.x < mClipRect.mLeft || origin.x > mClipRect.mRight || end.y < mClipRect.mTop ||
           origin.y > mClipRect.mBottom;
}

void UIWidget::setClipRect(const Rect& rect)
{
    // In absolute coordinates, and it replaces the rectangles of the whole subtree instead of
    // being cut with them. A child added later does not get it.
    mClipRect = rect;
    mClipping = true;
    for (UIWidget* child : mChildren)
        child->setClipRect(rect);
    onClipChanged();
}

void UIWidget::bindPositionToAnimation(Animation& animation)
{
    animation.addParameter<Vector2>("pos", &mPosition);
}

// A widget without the named state keeps its current state and visibility, but still passes idle
// and hide to its children.
template <bool FORCIBLY>
void UIWidget::enterState(const std::string& name)
{
    std::string state = name;
    if (!mEnabled) {
        if (state == ON_SELECT)
            return;
        if (state == ON_IDLE)
            state = ON_DISABLE;
    }
    if (state != ON_SELECT)
        mHovered = false;
    if (UIState* found = findState(state)) {
        mCurrentState = found;
        for (auto& change : found->mPropertyChanges) {
            if (FORCIBLY)
                change->finish();
            else
                change->restart();
        }
        // Visibility changes at once, while a hide state may still be fading; render goes by the
        // transparency, so the fade is still drawn.
        mVisible = state != ON_HIDE;
    }
    // Tests the replaced name: a disabled widget told to go idle is in disable by now and passes
    // nothing on.
    if (state == ON_IDLE || state == ON_HIDE) {
        for (UIWidget* child : mChildren)
            child->enterState<FORCIBLY>(state);
    }
}

void UIWidget::setState(const std::string& name)
{
    enterState<false>(name);
}

void UIWidget::setStateForcibly(const std::string& name)
{
    enterState<true>(name);
}

void UIWidget::addState(const std::string& name, std::unique_ptr<UIState> state)
{
    // The first state of a name stays; a later one is destroyed on return.
    if (!state || mStates.count(name) != 0)
        return;
    UIState* added = state.get();
    if (mStates.empty())
        mCurrentState = added;
    mStates.emplace(name, std::move(state));
    // Takes effect at once on an enabled widget, so while states are being added the latest one is
    // current, and adding a hide state hides the widget.
    applyStateForcibly(added);
}

UIState* UIWidget::findState(const std::string& name) const
{
    auto it = mStates.find(name);
    return it == mStates.end() ? nullptr : it->second.get();
}

void UIWidget::applyStateForcibly(UIState* state)
{
    if (!state || !mEnabled)
        return;
    if (state->mName != ON_SELECT)
        mHovered = false;
    mCurrentState = state;
    for (auto& change : state->mPropertyChanges)
        change->finish();
    mVisible = state->mName != ON_HIDE;
    if (state->mName == ON_IDLE || state->mName == ON_HIDE) {
        for (UIWidget* child : mChildren)
            child->setStateForcibly(state->mName);
    }
}

void UIWidget::addDefaultIdleState()
{
    addState(ON_IDLE, transparencyState(ON_IDLE, this, 0.25f, 1.0f));
}

void UIWidget::addDefaultHideState()
{
    if (!findState(ON_HIDE))
        addState(ON_HIDE, transparencyState(ON_HIDE, this, mHideStateDuration, 0.0f));
    // Also below a widget with its own hide state: the children the manager made for it (a
    // caption) have none of their own and would stay drawn on a hidden window.
    for (UIWidget* child : mChildren) {
        child->mHideStateDuration = mHideStateDuration;
        child->addDefaultHideState();
    }
}

void UIWidget::showWith(bool forcibly)
{
    const char* state = mEnabled ? ON_IDLE : ON_DISABLE;
    if (forcibly)
        setStateForcibly(state);
    else
        setState(state);
    if (UIManager* manager = UIManager::instance)
        manager->bringToTop(this);
}

void UIWidget::hideWith(bool forcibly)
{
    if (forcibly)
        setStateForcibly(ON_HIDE);
    else
        setState(ON_HIDE);
    // Comes after the state change, so a widget that has just become invisible no longer counts as
    // the top window.
    if (UIManager* manager = UIManager::instance)
        manager->mController->onTopRootChanged(manager->topVisibleRoot());
}

void UIWidget::show()
{
    showWith(false);
}

void UIWidget::showForcibly()
{
    showWith(true);
}

void UIWidget::hide()
{
    hideWith(false);
}

void UIWidget::hideForcibly()
{
    hideWith(true);
}

void UIWidget::enable()
{
    // The flag goes first, or the idle state would be turned into disable.
    mEnabled = true;
    setStateForcibly(ON_IDLE);
}

void UIWidget::disable()
{
    // Disable is not passed on, so the children keep their own states and flags.
    setStateForcibly(ON_DISABLE);
    mEnabled = false;
}

void UIWidget::update(float dt)
{
    if (mCurrentState) {
        // The changes run before onUpdate, which thus sees this frame's transparency and offset.
        for (auto& change : mCurrentState->mPropertyChanges)
            change->update(dt);
    }
    onUpdate(dt);
    // Walked by index, so a child appended during the walk does no harm and is updated in the same
    // pass.
    for (size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->update(dt);
}

void UIWidget::render()
{
    if (!mDrawn)
        return;
    // Zero transparency skips only this widget's own drawing, since children have their own;
    // mDrawn above switches off the whole subtree.
    if (mTransparency > 0.0f)
        draw();
    for (size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->render();
    if (mTransparency > 0.0f)
        drawAfterChildren();
}

} // namespace KX
