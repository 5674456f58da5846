// Widget trees, states and timed property changes, built in code.
#include <gtest/gtest.h>

#include "ui/ui_label.h"
#include "ui/ui_sprite.h"
#include "ui_fixture.h"

namespace {

using KX::Color;
using KX::UIState;
using KX::UIWidget;
using KX::Vector2;

// The initialiser registers the environment before the tests start, and googletest deletes the
// object itself.
const testing::Environment* const gMediaRoot = testing::AddGlobalTestEnvironment(new UIMediaRoot);

// A state of one transparency change.
std::unique_ptr<UIState> fade(const std::string& name, UIWidget* widget, float duration, float value)
{
    // The name given here is the state's own; addState takes a name too, and the tests pass the
    // same one to both.
    auto state = std::make_unique<UIState>(name);
    // The change keeps the address of the widget's transparency and writes through it, so the
    // widget must outlive the state. The start value is not passed: a change runs from whatever
    // the value is at the time.
    state->addPropertyChange(std::make_unique<UIState::PropertyChange<float>>(widget, duration,
                                                                             &widget->mTransparency, value));
    return state;
}

// The constructor is told the parent and insertChild enters the widget into the parent's list.
// Using the current number of children as the index appends it.
UIWidget* child(UIWidget* parent, const std::string& name)
{
    auto* widget = new UIWidget(name, parent);
    parent->insertChild(widget, int(parent->mChildren.size()));
    return widget;
}

std::string currentState(const UIWidget& widget)
{
    return widget.mCurrentState ? widget.mCurrentState->mName : "(none)";
}

TEST(PropertyChange, RunsAheadOfALinearRampAndTurnsInactiveOneUpdateLate)
{
    UIWidget widget("w", nullptr);
    // Each update moves the value by f = step / time left after the step, applied to the distance
    // still to go. For 1 to 0 over 0.5 s in steps of 0.1: f = 0.1 / 0.4 gives 0.75, then f = 0.1 /
    // 0.3 gives 0.5, where a linear ramp would be at 0.8 and 0.6.
    const struct {
        float start, end, duration;
        std::vector<float> steps;
        std::vector<float> values;
        std::vector<bool> active;
    } cases[] = {
        // f = 0.1 / 0.15, then 1 with time left, then the end.
        {0, 1, 0.25f, {0.1f, 0.1f, 0.1f}, {2.0f / 3.0f, 1, 1}, {true, true, false}},
        {1, 0, 0.5f, {0.1f, 0.1f}, {0.75f, 0.5f}, {true, true}},
        // No duration: the end value at the first update.
        {0.3f, 0.8f, 0.0f, {0.01f}, {0.8f}, {false}},
        {0.3f, 0.8f, -1.0f, {0.01f}, {0.8f}, {false}},
        // A step longer than the time left lands on the end value.
        {0, 1, 0.25f, {1.0f, 0.1f}, {1, 1}, {false, false}},
    };
    for (const auto& c : cases) {
        // The rows share one widget, so the start value is put back before each change is made.
        widget.mTransparency = c.start;
        UIState::PropertyChange<float> change(&widget, c.duration, &widget.mTransparency, c.end);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            change.update(c.steps[i]);
            EXPECT_NEAR(widget.mTransparency, c.values[i], 1e-5f) << c.start << "->" << c.end << " step " << i;
            // In the first row the second step has 0.05 s left, so f would be 2 and is capped at
            // 1: the value is at its end while the change is still active, and the third step is
            // what turns it inactive.
            EXPECT_EQ(change.mActive, c.active[i]) << c.start << "->" << c.end << " step " << i;
        }
    }

    // An inactive change does nothing until restarted, and restarting runs from the value now.
    UIState::PropertyChange<float> change(&widget, 0.25f, &widget.mTransparency, 1.0f);
    // finish also writes the end value, so the transparency is reset afterwards to see whether the
    // inactive change touches it.
    change.finish();
    widget.mTransparency = 0.0f;
    change.update(0.1f);
    EXPECT_EQ(widget.mTransparency, 0.0f);
    // Restarting gives the full 0.25 s back: from 0, a step of 0.1 moves by 0.1 / 0.15, which is
    // 2/3.
    change.restart();
    change.update(0.1f);
    EXPECT_NEAR(widget.mTransparency, 2.0f / 3.0f, 1e-5f);
}

TEST(PropertyChange, OffsetsMovePerComponent)
{
    UIWidget widget("w", nullptr);
    widget.mOffset = Vector2(10, 0);
    // Halfway, with f = 0.5, x goes from 10 by half of -30 to -5 and y from 0 by half of 40 to 20.
    UIState::PropertyChange<Vector2> change(&widget, 0.3f, &widget.mOffset, Vector2(-20, 40));
    change.update(0.1f); // f = 0.1 / 0.2
    EXPECT_NEAR(widget.mOffset.x, -5.0f, 1e-4f);
    EXPECT_NEAR(widget.mOffset.y, 20.0f, 1e-4f);
    // The step of 0.3 exceeds the 0.2 s left and lands on the end value; the zero-length update
    // after it must leave that value alone.
    change.update(0.3f);
    change.update(0.0f);
    EXPECT_EQ(widget.mOffset, Vector2(-20, 40));
    EXPECT_FALSE(change.mActive);
}

TEST(PropertyChange, ColoursStepInWhole255thsTruncatedTowardZeroAndStayInRange)
{
    UIWidget widget("w", nullptr);
    // f = 0.25 / 0.5 gives k = 127: 200 + (-100 * 127) / 255 = 200 - 49 (not 50), 50 + 49 = 99.
    widget.mColor = Color::fromBytes(255, 200, 50, 0);
    // The other two channels follow the same rule: alpha goes 255 + (-255 * 127) / 255 = 128, and
    // blue 0 + (255 * 127) / 255 = 127. Arguments are alpha, red, green, blue.
    UIState::PropertyChange<Color> first(&widget, 0.75f, &widget.mColor, Color::fromBytes(0, 100, 150, 255));
    first.update(0.25f);
    EXPECT_EQ(widget.mColor, Color::fromBytes(128, 151, 99, 127));

    // 200 -> 100 over a second in small steps: never outside [100, 200], ends at 100.
    widget.mColor = Color::fromBytes(255, 200, 200, 200);
    UIState::PropertyChange<Color> change(&widget, 1.0f, &widget.mColor, Color::fromBytes(255, 100, 100, 100));
    int previous = 200;
    // Twelve steps of 0.1 s run past the 1 s duration, so rounding of the step sum cannot leave
    // the change active. Comparing with the previous value also checks that red does not climb
    // back on the way.
    for (int i = 0; i < 12; ++i) {
        change.update(0.1f);
        const int red = widget.mColor.red();
        EXPECT_GE(red, 100) << i;
        EXPECT_LE(red, previous) << i;
        previous = red;
    }
    // Truncation at each step leaves red slightly off the exact curve, but the last update writes
    // the end value itself, so the error does not remain.
    EXPECT_EQ(widget.mColor.red(), 100);
    EXPECT_FALSE(change.mActive);
}

class WidgetStates : public UITest {};

TEST_F(WidgetStates, DisabledWidgetsTurnIdleIntoDisableAndIgnoreSelect)
{
    // A disabled widget turns only onIdle into onDisable; onPress is still entered. Entering a
    // state clears the hover flag, except for onSelect, and an ignored onSelect leaves both state
    // and flag as they were.
    const struct {
        bool enabled;
        const char* request;
        const char* state; // current afterwards
        bool hovered;
    } cases[] = {
        {true, "onIdle", "onIdle", false},
        {true, "onSelect", "onSelect", true},
        {true, "onDisable", "onDisable", false},
        {false, "onIdle", "onDisable", false},
        {false, "onSelect", "start", true}, // unchanged, hover kept
        {false, "onPress", "onPress", false},
    };
    for (const auto& c : cases) {
        UIWidget widget("w", nullptr);
        // Each state becomes current as it is added, so after this loop the widget is in onPress.
        for (const char* name : {"start", "onIdle", "onSelect", "onDisable", "onPress"})
            widget.addState(name, fade(name, &widget, 0.1f, 1.0f));
        // Puts the widget into a state that no row asks for, so an unchanged state can be told
        // from an entered one.
        widget.setStateForcibly("start");
        // Set after "start" is entered, because entering a state can clear the flag. Enabled is
        // set last, so that adding the states happens on an enabled widget.
        widget.mHovered = true;
        widget.mEnabled = c.enabled;
        widget.setState(c.request);
        EXPECT_EQ(currentState(widget), c.state) << c.enabled << " " << c.request;
        EXPECT_EQ(widget.mHovered, c.hovered) << c.enabled << " " << c.request;
    }
}

TEST_F(WidgetStates, EnteringTheCurrentStateAgainRestartsItFromTheValueNow)
{
    UIWidget widget("w", nullptr);
    widget.addState("onIdle", fade("onIdle", &widget, 0.25f, 1.0f));
    // Adding the state already drove the transparency to 1, so it is set back to give the fade a
    // distance to cover.
    widget.mTransparency = 0.0f;
    widget.setState("onIdle");
    widget.update(0.1f);
    widget.update(0.1f);
    EXPECT_FLOAT_EQ(widget.mTransparency, 1.0f);
    widget.mTransparency = 0.4f;
    // After two steps of 0.1 the first run had 0.05 s left. Without a restart the next step would
    // reach 1; with one it has 0.25 s again and gets to 0.8.
    widget.setState("onIdle");
    widget.update(0.1f); // 0.4 + 0.6 * 2/3
    EXPECT_NEAR(widget.mTransparency, 0.8f, 1e-5f);
    // Forcibly: the end value at once.
    widget.mTransparency = 0.4f;
    widget.setStateForcibly("onIdle");
    EXPECT_EQ(widget.mTransparency, 1.0f);
}

TEST_F(WidgetStates, IdleAndHideReachEveryChildOtherStatesOnlyTheWidget)
{
    UIWidget root("root", nullptr);
    UIWidget* a = child(&root, "a");
    UIWidget* b = child(a, "b");
    // Both levels below the root get the same three states, so a state that is passed down can be
    // seen on a as well as on b.
    for (UIWidget* w : {a, b}) {
        w->addState("onIdle", fade("onIdle", w, 0.1f, 1.0f));
        w->addState("onHide", fade("onHide", w, 0.1f, 0.0f));
        w->addState("onSelect", fade("onSelect", w, 0.1f, 0.5f));
    }
    // The root has no state of these names: it changes nothing on itself, its children follow.
    root.setStateForcibly("onHide");
    EXPECT_EQ(root.mCurrentState, nullptr);
    // Visibility changes only on widgets that have the state. The root lacks onHide and stays
    // visible while its descendants are hidden.
    EXPECT_TRUE(root.mVisible);
    EXPECT_EQ(currentState(*b), "onHide");
    EXPECT_FALSE(b->mVisible);
    EXPECT_EQ(b->mTransparency, 0.0f);

    root.setStateForcibly("onIdle");
    EXPECT_EQ(currentState(*a), "onIdle");
    EXPECT_TRUE(a->mVisible);
    EXPECT_EQ(b->mTransparency, 1.0f);

    a->setStateForcibly("onSelect");
    EXPECT_EQ(currentState(*a), "onSelect");
    // b has an onSelect state as well, so its staying in onIdle shows that the request was not
    // passed down from a.
    EXPECT_EQ(currentState(*b), "onIdle");
}

TEST_F(WidgetStates, AddingStatesKeepsTheFirstOfANameAndAppliesANewOneAtOnce)
{
    UIWidget widget("w", nullptr);
    widget.mTransparency = 0.3f;
    // The duration of 1 s plays no part here: a newly added state is applied with its end values,
    // without an update.
    widget.addState("onIdle", fade("onIdle", &widget, 1.0f, 0.9f));
    EXPECT_EQ(currentState(widget), "onIdle"); // the first state is current
    EXPECT_EQ(widget.mTransparency, 0.9f);     // and finished at once

    // The second state of the same name is dropped. Had it replaced the first, the transparency
    // would now be 0.1.
    widget.addState("onIdle", fade("onIdle", &widget, 1.0f, 0.1f));
    ASSERT_EQ(widget.mStates.size(), 1u);
    EXPECT_EQ(widget.mTransparency, 0.9f);

    widget.addState("other", fade("other", &widget, 1.0f, 0.5f));
    EXPECT_EQ(currentState(widget), "other");
    EXPECT_EQ(widget.mTransparency, 0.5f);

    // A disabled widget stores the state but is not changed by it.
    UIWidget disabled("d", nullptr);
    // Disabled before the state is added, since an enabled widget would have gone to transparency
    // 0 at once. The state still becomes the current one, only its changes are held back.
    disabled.mEnabled = false;
    disabled.addState("onHide", fade("onHide", &disabled, 1.0f, 0.0f));
    EXPECT_EQ(disabled.mTransparency, 1.0f);
    EXPECT_EQ(currentState(disabled), "onHide");
}

TEST_F(WidgetStates, DefaultHideStateHidesTheTreeEvenBelowAWidgetWithItsOwn)
{
    UIWidget root("root", nullptr);
    UIWidget* owned = child(&root, "owned");
    UIWidget* plain = child(owned, "plain");
    // Must be set before addDefaultHideState, which uses the duration for the change it creates
    // and hands it to the widgets below.
    root.mHideStateDuration = 0.5f;
    // "owned" hides itself its own way; its child has no hide state at all.
    owned->addState("onHide", fade("onHide", owned, 2.0f, 0.2f));
    // Walks on below a widget that has its own hide state: "owned" keeps its end value 0.2, while
    // "plain" under it still gets the default with the root's 0.5 s.
    root.addDefaultHideState();

    EXPECT_FALSE(root.mVisible);
    EXPECT_EQ(root.mTransparency, 0.0f);
    EXPECT_EQ(owned->mTransparency, 0.2f); // its own state, entered from the root's
    ASSERT_NE(plain->findState("onHide"), nullptr);
    EXPECT_FALSE(plain->mVisible);
    EXPECT_EQ(plain->mTransparency, 0.0f);
    // The unchecked cast relies on the default state's first change being the float change of the
    // transparency.
    auto* change = static_cast<UIState::PropertyChange<float>*>(plain->findState("onHide")->mPropertyChanges[0].get());
    EXPECT_EQ(change->mDuration, 0.5f);
    EXPECT_EQ(change->mEndValue, 0.0f);

    // The default idle state: transparency 1 over 0.25 s.
    UIWidget idle("idle", nullptr);
    idle.mTransparency = 0.0f;
    // Adding the idle state applies it at once, which takes the transparency from 0 to 1 without
    // an update.
    idle.addDefaultIdleState();
    EXPECT_EQ(idle.mTransparency, 1.0f);
    auto* idleChange = static_cast<UIState::PropertyChange<float>*>(idle.findState("onIdle")->mPropertyChanges[0].get());
    EXPECT_EQ(idleChange->mDuration, 0.25f);
}

TEST_F(WidgetStates, EnableDisableShowAndHide)
{
    auto* window = new UIWidget("window", nullptr);
    window->addDefaultIdleState();
    window->addState("onDisable", fade("onDisable", window, 0.1f, 0.5f));
    // Added last on purpose of order: each new state becomes current, so the window is hidden when
    // it is made a root and is not put on the shown stack.
    window->addDefaultHideState();
    ui().addRoot(window);
    EXPECT_TRUE(ui().mShownStack.empty()); // hidden: not on the stack

    window->show();
    EXPECT_EQ(currentState(*window), "onIdle");
    EXPECT_TRUE(window->mVisible);
    EXPECT_EQ(ui().mShownStack, std::vector<UIWidget*>{window});
    // The fade starts from the hidden value 0 with 0.25 s to run, so 0.1 s brings it to 0.1 / 0.15
    // = 2/3.
    window->update(0.1f);
    EXPECT_NEAR(window->mTransparency, 2.0f / 3.0f, 1e-5f);

    // Hiding fades; the window stays on the stack and is still rendered.
    window->hide();
    EXPECT_EQ(currentState(*window), "onHide");
    // The visible flag drops at once while the transparency has still to fade, so the flag does
    // not tell whether the window can be seen.
    EXPECT_FALSE(window->mVisible);
    EXPECT_EQ(ui().mShownStack, std::vector<UIWidget*>{window});
    // Hiding runs from the value reached so far: 2/3 less two thirds of itself is 2/9.
    window->update(0.1f);
    EXPECT_NEAR(window->mTransparency, 2.0f / 9.0f, 1e-5f);

    // Disabling applies the state's end value at once, without an update, and so does enabling
    // further down; show and hide fade unless their forcible forms are used.
    window->disable();
    EXPECT_FALSE(window->mEnabled);
    EXPECT_EQ(currentState(*window), "onDisable");
    EXPECT_EQ(window->mTransparency, 0.5f);
    window->showForcibly(); // a disabled window shows as disabled
    EXPECT_EQ(currentState(*window), "onDisable");
    window->enable();
    EXPECT_TRUE(window->mEnabled);
    EXPECT_EQ(currentState(*window), "onIdle");
    EXPECT_EQ(window->mTransparency, 1.0f);
    window->hideForcibly();
    EXPECT_EQ(window->mTransparency, 0.0f);
}

TEST(WidgetGeometry, PositionsSumUpAndContentGrowsOnlyRightAndDown)
{
    UIWidget root("root", nullptr);
    root.mPosition = Vector2(100, 50);
    root.mOffset = Vector2(5, 5);
    root.mSize = Vector2(20, 20);
    UIWidget* inner = child(&root, "inner");
    inner->mPosition = Vector2(10, 30);
    inner->mSize = Vector2(40, 10);
    UIWidget* left = child(&root, "left"); // left of and above the root: no growth that way
    left->mPosition = Vector2(-50, -50);
    left->mSize = Vector2(10, 10);
    // The parent's offset counts as well as its position: 100 + 5 + 10 = 115 and 50 + 5 + 30 = 85.
    EXPECT_EQ(inner->absolutePosition(), Vector2(115, 85));
    // Measured from the root's own corner, inner reaches 10 + 40 = 50 and 30 + 10 = 40, beyond the
    // root's size of 20 by 20. The widget at -50 ends at -40 and adds nothing.
    EXPECT_EQ(root.contentSize(), Vector2(50, 40));
    EXPECT_EQ(left->contentSize(), Vector2(10, 10));

    // Edges: left and top belong to the box, right and bottom do not.
    const struct {
        Vector2 point;
        bool hit;
    } cases[] = {
        {{105, 55}, true}, {{154.9f, 94.9f}, true}, {{155, 60}, false}, {{110, 95}, false},
        {{104.9f, 60}, false}, {{60, 10}, false}, // the child outside the box is not hit through it
    };
    for (const auto& c : cases)
        EXPECT_EQ(root.hitTest(c.point), c.hit) << c.point.x << "," << c.point.y;

    // Clipping narrows the box.
    root.setClipRect(KX::Rect(0, 0, 120, 1000));
    EXPECT_TRUE(root.hitTest({119, 60}));
    EXPECT_FALSE(root.hitTest({121, 60}));
    EXPECT_TRUE(inner->mClipping); // set down the tree
    EXPECT_EQ(inner->mClipRect, KX::Rect(0, 0, 120, 1000));
}

TEST(WidgetGeometry, ClippedOutOnlyWhenWhollyOutside)
{
    UIWidget widget("w", nullptr);
    widget.mPosition = Vector2(100, 100);
    widget.mSize = Vector2(50, 50);
    EXPECT_FALSE(widget.isClippedOut()); // clipping off
    // The widget spans 100 to 150 both ways. A clip that starts at 150 only touches it and does
    // not count as outside; one that starts at 151 or ends at 99 does. hitTest differs: there the
    // right and bottom edges are excluded.
    const struct {
        KX::Rect clip;
        bool out;
    } cases[] = {
        {{0, 0, 1024, 768}, false}, {{140, 140, 300, 300}, false}, {{150, 0, 300, 768}, false}, // touching
        {{151, 0, 300, 768}, true}, {{0, 0, 99, 768}, true},       {{0, 151, 1024, 768}, true},
        {{0, 0, 1024, 99}, true},
    };
    for (const auto& c : cases) {
        widget.setClipRect(c.clip);
        EXPECT_EQ(widget.isClippedOut(), c.out) << c.clip.mLeft << "," << c.clip.mTop;
    }
}

TEST_F(WidgetStates, FindChildIsExactAndAWrongClassEndsItsBranch)
{
    UIWidget root("root", nullptr);
    auto* sprite = new KX::UISprite(&root, "name", nullptr);
    root.insertChild(sprite, 0);
    // Placed below a widget that has the searched name but another class. The search gives up on
    // that branch, so this label is not found by name.
    auto* hidden = new KX::UILabel("name", sprite); // below a sprite of the same name
    sprite->insertChild(hidden, 0);
    auto* later = new KX::UILabel("Name", &root);
    root.insertChild(later, 5); // past the end: appended
    auto* label = new KX::UILabel("name", &root);
    root.insertChild(label, 2);

    // The sprite matches by name and fails by class, so its children are skipped and the search
    // moves on to the next siblings. "Name" differs in case and is passed over.
    EXPECT_EQ(root.findChild<KX::UILabel>("name"), label);
    EXPECT_EQ(root.findChild<KX::UISprite>("name"), sprite);
    EXPECT_EQ(root.findChild<UIWidget>("name"), sprite);
    // The search begins with the widget it is called on, so here the class mismatch ends it at
    // once, although a matching label is a direct child.
    EXPECT_EQ(sprite->findChild<KX::UILabel>("name"), nullptr);
    EXPECT_EQ(root.findChild<KX::UILabel>("Name"), later);
    EXPECT_EQ(root.findChild<UIWidget>("root"), &root);
    EXPECT_EQ(root.findChild<UIWidget>("none"), nullptr);

    EXPECT_EQ(root.mChildren, (std::vector<UIWidget*>{sprite, later, label}));
    EXPECT_EQ(root.insertChild(label, 0), 1); // already a child: nothing moves
    UIWidget stray("x", nullptr);
    // insertChild returns 1 when it refuses, for a negative index as for a widget that is already
    // a child, and leaves the list as it was.
    EXPECT_EQ(root.insertChild(&stray, -1), 1);
    EXPECT_EQ(root.mChildren.size(), 3u);
    EXPECT_TRUE(root.isDescendant(hidden));
    EXPECT_FALSE(sprite->isDescendant(label));
    EXPECT_EQ(label->mParent, &root);

    EXPECT_EQ(root.removeChild(later), 0);
    // The second removal finds nothing and reports 1, where 0 means removed.
    EXPECT_EQ(root.removeChild(later), 1);
    // After its removal the widget is no longer in the root's list, so the test has to free it
    // itself.
    delete later;
}

TEST_F(WidgetStates, UpdateAndRenderWalkTheTreeInOrder)
{
    ProbeWidget root("root", nullptr);
    auto* a = new ProbeWidget("a", &root);
    root.insertChild(a, 0);
    auto* b = new ProbeWidget("b", a);
    a->insertChild(b, 0);
    auto* c = new ProbeWidget("c", &root);
    root.insertChild(c, 1);
    root.addState("onIdle", fade("onIdle", &root, 0.2f, 0.5f));
    // Reset after addState, which had already taken the value to 0.5. The update below then covers
    // the whole distance: 0.1 s of 0.2 leaves 0.1, so f is 1.
    root.mTransparency = 0.0f;
    root.setState("onIdle");

    root.update(0.1f);
    // Parents come before their children and siblings follow in list order, so b is updated before
    // c.
    EXPECT_EQ(probeLog(), (std::vector<std::string>{"update root", "update a", "update b", "update c"}));
    EXPECT_NEAR(root.mTransparency, 0.5f, 1e-5f); // the state's changes run before onUpdate

    // A transparent parent is not drawn, its children are; an undrawn widget skips its subtree.
    probeLog().clear();
    root.mTransparency = 0.0f;
    // The two cases differ. The transparent root loses both its draw and its after entry but still
    // renders its children, while a, with mDrawn off, takes b out with it.
    a->mDrawn = false;
    root.render();
    EXPECT_EQ(probeLog(), (std::vector<std::string>{"draw c", "after c"}));
    probeLog().clear();
    root.mTransparency = 1.0f;
    a->mDrawn = true;
    // With everything drawn, the after entry of a widget follows those of its whole subtree, so
    // draw and after entries nest like brackets.
    root.render();
    EXPECT_EQ(probeLog(), (std::vector<std::string>{"draw root", "draw a", "draw b", "after b", "after a", "draw c",
                                                    "after c", "after root"}));
}

} // namespace
