// UI scripts: fixture trees through the UI manager's loader, with related and instanced tables,
// states, events and the fatal reports of malformed scripts.
#include <gtest/gtest.h>

#include "core/lex_binded_function_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_sprite.h"
#include "ui_fixture.h"

namespace {

using KX::UIWidget;
using KX::Vector2;

// Registered while the namespace-scope variables are initialised, so the environment exists before
// the tests run. googletest takes ownership of the object, so nothing here may delete it; the
// constant only gives the registration call a place to run.
const testing::Environment* const gMediaRoot = testing::AddGlobalTestEnvironment(new UIMediaRoot);

// Gives "(none)" for a widget without a current state, so a mismatch shows up as a readable text
// instead of a null dereference.
std::string stateOf(const UIWidget* widget)
{
    return widget->mCurrentState ? widget->mCurrentState->mName : "(none)";
}

// Keeps the order of the widgets, because the tests check the order of children and roots as well
// as their presence.
std::vector<std::string> names(const std::vector<UIWidget*>& widgets)
{
    std::vector<std::string> result;
    for (const UIWidget* w : widgets)
        result.push_back(w->mName);
    return result;
}

// A window with a background sprite widget, a label and a probe; hidden at load.
const char* const WINDOW = R"(
Window = {
    id = "Window", class = "UIWidget", position = {100, "50"}, modal = 0,
    childs = {
        { id = "background", class = "UISprite" },
        { id = "title", class = "UILabel", text = "Hello", size = {200, 30}, color = {255, 255, 255, 255} },
        { id = "probe", class = "UIProbe", position = {10, 40} },
    },
    states = {
        { id = "onSelect", propertyChanges = {
            { target = "Window", property = "color", duration = 0.1, value = {200, 200, 255, 255} } } },
        { id = "onIdle", propertyChanges = {
            { target = "Window", property = "transparency", transition = "linear", duration = 0.25, value = 1 },
            { target = "title", property = "offset", duration = 0.2, value = {0, 5} } } },
        { id = "onHide", propertyChanges = {
            { target = "Window", property = "transparency", duration = 0.25, value = 0 } } },
    },
}
Other = { id = "NotOther", class = "UIWidget" }
)";

class UIScriptTest : public UITest {};

// The window lists three states in the order onSelect, onIdle, onHide. Loading applies them one
// after another, so what the widget looks like afterwards depends on their order in the script.
TEST_F(UIScriptTest, BuildsTheTreeHiddenWithTheLastListedStateCurrent)
{
    // loadRoot makes the text available as script "test_ui" and loads the named table from it;
    // later calls to loadScript in these tests use that same script name.
    UIWidget* window = loadRoot(WINDOW, "Window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ui().mRoots, std::vector<UIWidget*>{window});
    EXPECT_EQ(window->mParent, nullptr);
    // The script gives the second component as the string "50"; numeric strings are accepted as
    // numbers.
    EXPECT_EQ(window->mPosition, Vector2(100, 50));
    EXPECT_FALSE(window->mModal);
    EXPECT_EQ(names(window->mChildren), (std::vector<std::string>{"background", "title", "probe"}));
    for (UIWidget* child : window->mChildren)
        EXPECT_EQ(child->mParent, window);
    EXPECT_NE(dynamic_cast<KX::UISprite*>(window->mChildren[0]), nullptr);
    EXPECT_NE(dynamic_cast<ProbeWidget*>(window->mChildren[2]), nullptr);
    // findChild filters by class as well as by name, so a non-null result also proves that the
    // table's class key produced a label.
    auto* title = window->findChild<KX::UILabel>("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->mText, u"Hello");

    // Each new state was applied when it got its first change; the last one stays current and
    // all of its changes are finished. onSelect's colour was applied on the way, onIdle's
    // offset (its second change) was not.
    EXPECT_EQ(stateOf(window), "onHide");
    EXPECT_FALSE(window->mVisible);
    EXPECT_EQ(window->mTransparency, 0.0f);
    // Script colours are listed red, green, blue, alpha, while fromBytes takes alpha first: {200,
    // 200, 255, 255} becomes (255, 200, 200, 255).
    EXPECT_EQ(window->mColor, KX::Color::fromBytes(255, 200, 200, 255));
    // onIdle did pass through on the way to onHide, but only its first change was in it when it
    // was applied. The offset change joined afterwards and has to wait until the state is entered
    // again.
    EXPECT_EQ(title->mOffset, Vector2(0, 0));
    // Scripted children got the default hide state, and no idle state.
    EXPECT_EQ(stateOf(title), "onHide");
    EXPECT_EQ(title->findState("onIdle"), nullptr);
    EXPECT_TRUE(ui().mShownStack.empty());

    window->show();
    // Showing the window is what puts it on the shown stack; loading it hidden left the stack
    // empty.
    EXPECT_EQ(ui().mShownStack, std::vector<UIWidget*>{window});
    // The 0.25 s step covers both the 0.25 s fade and the 0.2 s offset move of onIdle. The
    // zero-length update after it gives a change that ends exactly on the step one more chance to
    // settle on its end value.
    window->update(0.25f);
    window->update(0.0f);
    EXPECT_EQ(window->mTransparency, 1.0f);
    // The offset belongs to the title but is driven by the window's state: a change may target
    // another widget of the tree, and it is the window's update that moves it.
    EXPECT_EQ(title->mOffset, Vector2(0, 5));
    EXPECT_EQ(title->mTransparency, 0.0f); // no idle state of its own: it stays transparent
}

TEST_F(UIScriptTest, LoadingATableAgainIsANoOpUnlessItsIdDiffers)
{
    UIWidget* window = loadRoot(WINDOW, "Window");
    ASSERT_NE(window, nullptr);
    // A root named "Window" exists already, so the request returns null and adds nothing. Callers
    // must not read null here as a failure to load.
    EXPECT_EQ(ui().loadScript("test_ui", "Window", nullptr, "default"), nullptr);
    EXPECT_EQ(ui().mRoots.size(), 1u);

    // The table is called "Other" but its widget is named by its id, "NotOther". The second
    // request therefore finds no root called "Other" and builds another widget, which makes 1 + 2
    // = 3 roots.
    UIWidget* first = ui().loadScript("test_ui", "Other", nullptr, "default");
    UIWidget* second = ui().loadScript("test_ui", "Other", nullptr, "default");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->mName, "NotOther");
    EXPECT_EQ(ui().mRoots.size(), 3u);
}

TEST_F(UIScriptTest, RelatedTablesLoadFirstAsRootsAndInstancesTakeTheirTablesKeys)
{
    // Must be written before the window is loaded, since both the related list and the instance
    // urls of the window refer to this script.
    write("parts_ui", R"(
Dialog = { id = "Dialog", class = "UIWidget", modal = 1 }
Template = {
    id = "Template", class = "UIWidget", position = {1, 2},
    childs = { { id = "icon", class = "UIProbe" }, { id = "label", class = "UILabel", text = "T" } },
}
)");
    // Only the first related entry is complete. The one without an id and the one that is not a
    // table are passed over without a fatal report, so the root list below holds just Dialog and
    // Window.
    UIWidget* window = loadRoot(R"(
Window = {
    id = "Window", class = "UIWidget",
    related = { { filename = "parts_ui", id = "Dialog" }, { filename = "parts_ui" }, "not a table" },
    childs = {
        { id = "first", class = "UIWidget", instance = "#parts_ui:Template", position = {30, 40},
          hideStateDuration = 2 },
        { id = "second", class = "UIWidget", instance = "#parts_ui:Template" },
    },
}
Shared = { id = "Shared", class = "UIWidget", instance = "#parts_ui:Template" }
)",
                                "Window");
    ASSERT_NE(window, nullptr);
    // The related root came first; the template never became one.
    EXPECT_EQ(names(ui().mRoots), (std::vector<std::string>{"Dialog", "Window"}));

    ASSERT_EQ(names(window->mChildren), (std::vector<std::string>{"first", "second"}));
    UIWidget* first = window->mChildren[0];
    EXPECT_EQ(first->mParent, window);
    EXPECT_EQ(first->mPosition, Vector2(30, 40)); // this table's keys override the template's
    // This child has no position key, so the template's {1, 2} stays. Both children are built from
    // the same template, yet each gets a widget of its own.
    EXPECT_EQ(window->mChildren[1]->mPosition, Vector2(1, 2));
    // Neither instancing table lists childs, so the template's children are built below the
    // instance.
    EXPECT_EQ(names(first->mChildren), (std::vector<std::string>{"icon", "label"}));
    // The child's own hideStateDuration = 2 does not survive: the window has no hide state in its
    // script, so it gets the default one, and adding that overwrites the child's value with the
    // window's 0.25.
    EXPECT_EQ(first->mHideStateDuration, 0.25f); // the parent's default hide state hands its own down

    // An instance as a root is registered once, under the instancing table's id.
    UIWidget* shared = ui().loadScript("test_ui", "Shared", nullptr, "default");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->mName, "Shared");
    // Building an instance involves two tables, the instancing one and the template. The count
    // guards against entering the same widget once for each; with Dialog and Window the total must
    // be 3.
    EXPECT_EQ(std::count(ui().mRoots.begin(), ui().mRoots.end(), shared), 1);
    EXPECT_EQ(ui().mRoots.size(), 3u);
    ui().destroyRoot(shared);
    EXPECT_EQ(ui().mRoots.size(), 2u);
}

// A state is stored only when it has an id and at least one change that could be built. Missing
// values and durations, in contrast, are tolerated and read as zero.
TEST_F(UIScriptTest, StatesWithoutAValidChangeDoNotExistAndMissingValuesReadAsZero)
{
    UIWidget* window = loadRoot(R"(
Window = {
    id = "Window", class = "UIWidget",
    childs = { { id = "inner", class = "UIWidget" } },
    states = {
        { id = "ghost", propertyChanges = { { target = "nobody", property = "transparency", value = 1 } } },
        { id = "odd", propertyChanges = { { target = "Window", property = "size", duration = 1, value = 1 } } },
        { id = "empty", propertyChanges = {} },
        { id = "noPropertyChanges" },
        { propertyChanges = { { target = "Window", property = "transparency", duration = 1, value = 1 } } },
        { id = "bare", propertyChanges = {
            { target = "inner", property = "transparency" },
            { target = "inner", property = "color", duration = 1 },
            { target = "inner", property = "offset", duration = 1, value = {3} } } },
        { id = "initial", propertyChanges = { { target = "Window", property = "transparency", value = 0.5 } } },
    },
    initialState = "initial",
}
)",
                                "Window");
    ASSERT_NE(window, nullptr);
    std::vector<std::string> stored;
    for (const auto& [name, state] : window->mStates)
        stored.push_back(name);
    // Five states are dropped: ghost has a target that is not in the tree, odd uses the property
    // size, which yields no change, empty and noPropertyChanges have nothing to apply, and one has
    // no id. onHide is not in the script; it is the default hide state.
    EXPECT_EQ(stored, (std::vector<std::string>{"bare", "initial", "onHide"}));
    // Entering a state the widget lacks changes nothing on it.
    window->mTransparency = 0.7f;
    window->setStateForcibly("ghost");
    EXPECT_EQ(window->mTransparency, 0.7f);

    // No value: 0 (and a zero colour or offset); no duration: done at the first update.
    UIWidget* inner = window->mChildren[0];
    // The values are set away from zero first, so that the zeros found afterwards can only have
    // been written by the state.
    inner->mTransparency = 1.0f;
    inner->mColor = KX::Color(0xFFFFFFFFu);
    inner->mOffset = Vector2(9, 9);
    // Entered without force, so the changes run through update: the transparency change has no
    // duration and ends on the 0.01 s step, while the two others have a duration of 1 s.
    window->setState("bare");
    window->update(0.01f);
    EXPECT_EQ(inner->mTransparency, 0.0f);
    // With about 0.99 s left, a step of 1 s is longer than the remaining time and lands both
    // changes on their end values.
    window->update(1.0f);
    EXPECT_EQ(inner->mColor, KX::Color(0u));
    // The script's {3} lacks a second component, so the whole vector reads as (0, 0) and not as
    // (3, 0).
    EXPECT_EQ(inner->mOffset, Vector2(0, 0));
}

// Forced entry means that the end values are there right after loading, although the changes have
// durations of 1 s and no update has run.
TEST_F(UIScriptTest, InitialStateIsEnteredForciblyAndDisabledWidgetsShowDisabled)
{
    UIWidget* window = loadRoot(R"(
Window = {
    id = "Window", class = "UIWidget", initialState = "onIdle",
    childs = { { id = "off", class = "UIWidget", enabled = 0, initialState = "onIdle",
                 states = { { id = "onDisable", propertyChanges = {
                     { target = "off", property = "transparency", duration = 1, value = 0.3 } } } } } },
    states = { { id = "onIdle", propertyChanges = {
        { target = "Window", property = "transparency", duration = 1, value = 1 } } } },
}
)",
                                "Window");
    ASSERT_NE(window, nullptr);
    // The window's own onIdle is asked for by initialState, after the default hide state has been
    // added; without that key the window would end up hidden, as in the first test.
    EXPECT_EQ(stateOf(window), "onIdle");
    EXPECT_TRUE(window->mVisible);
    EXPECT_EQ(window->mTransparency, 1.0f);
    // Visible at load: on the shown stack at once.
    EXPECT_EQ(ui().mShownStack, std::vector<UIWidget*>{window});
    UIWidget* off = window->mChildren[0];
    EXPECT_FALSE(off->mEnabled);
    // The child asks for onIdle too, but enabled = 0 turns that request into onDisable. Its
    // transparency is 0.3 at once, without waiting for the 1 s duration.
    EXPECT_EQ(stateOf(off), "onDisable");
    EXPECT_EQ(off->mTransparency, 0.3f);
}

// Records the argument texts it is bound with.
class RecordingBinder : public KX::ILexBinder {
public:
    // The default empty list is for the binder that gets registered; the binders that do the work
    // are made by bind and carry the arguments.
    explicit RecordingBinder(std::vector<std::string> arguments = {})
        : ILexBinder(new KX::Function<RecordingBinder>()), mArguments(std::move(arguments))
    {
    }
    // Writes "call" followed by each argument in brackets, so {"a1", "b"} becomes "call [a1] [b]".
    // The brackets make the borders between arguments visible. The entry goes to the same log as
    // the probes' entries, which lets a test compare their order.
    void invoke() override
    {
        std::string call = "call";
        for (const auto& a : mArguments)
            call += " [" + a + "]";
        probeLog().push_back(call);
    }
    // Leaves the registered binder untouched and returns a new one with its own copy of the
    // arguments, so one registration can serve several events with different arguments.
    KX::ILexBinder* bind(const std::vector<std::string>& arguments) const override
    {
        return new RecordingBinder(arguments);
    }
    std::vector<std::string> mArguments;
};

// The command is split at its first colon: the name stands before it, the arguments after it.
// Blanks are removed even inside an argument, and empty arguments are dropped.
TEST_F(UIScriptTest, EventCommandsAreNameColonCommaSeparatedArgumentsWithoutBlanks)
{
    KX::LexBindedFunctionManager::instance->registerBinder("record", new RecordingBinder());
    // Registered so that the "r:1" case fails on the length of the name alone and not because the
    // name is unknown.
    KX::LexBindedFunctionManager::instance->registerBinder("r", new RecordingBinder());
    // Worked cases: "a 1,,b" loses its blank and its empty middle part and gives a1 and b; "x::y"
    // is split at the first colon of the command only, so its own colons stay in the argument.
    const struct {
        const char* command;
        const char* call; // what the connected function does; "" when nothing was connected
    } cases[] = {
        {"record:GameLevel", "call [GameLevel]"},
        {"record", "call"},
        {"record:", "call"},
        {"record:a 1,,b", "call [a1] [b]"},
        {"record: a1 , b2 ,c3", "call [a1] [b2] [c3]"},
        {"record:x::y", "call [x::y]"},
        {"r:1", ""},        // a one-character name
        {"recordx:1", ""},  // not registered
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        UIWidget* window = loadRoot(std::string(R"(
Window = { id = "Window", class = "UIWidget",
    childs = { { id = "button", class = "UIProbe" } },
    events = { { element = "button", slot = "clicked", command = ")") + c.command + R"(" } } }
)",
                                    "Window");
        ASSERT_NE(window, nullptr);
        auto* button = window->findChild<ProbeWidget>("button");
        ASSERT_NE(button, nullptr);
        probeLog().clear();
        // The connected functions are invoked directly, without a click, so only the parsing and
        // binding of the command are tested here.
        for (auto& f : button->mClicked)
            f->invoke();
        // An empty expectation must become an empty list, not a list with one empty string,
        // because an unconnected event leaves no log entry at all.
        EXPECT_EQ(probeLog(), std::string(c.call).empty() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{c.call});
        // Each case loads a root called "Window" again. If the old one stayed, the next load would
        // find that name taken and return null.
        ui().destroyRoot(window);
    }
}

TEST_F(UIScriptTest, EventsConnectToTheirElementInOrderAndRunAfterTheEventsDelivery)
{
    // The commands log to the probe log, which also receives the widgets' input entries; that
    // shared log is what shows delivery and commands in one sequence.
    KX::LexBindedFunctionManager::instance->registerBinder("record", new RecordingBinder());
    // The window needs an idle state entered at load: otherwise the default hide state would leave
    // it hidden and off the shown stack. The event for "nothing" has no element in the tree and is
    // skipped without a report.
    UIWidget* window = loadRoot(R"(
Window = {
    id = "Window", class = "UIProbe", initialState = "onIdle",
    childs = { { id = "button", class = "UIProbe", position = {10, 10},
                 childs = { { id = "face", class = "UISprite" } } } },
    states = { { id = "onIdle", propertyChanges = {
        { target = "Window", property = "transparency", duration = 0, value = 1 } } } },
    events = {
        { element = "button", slot = "clicked", command = "record:first" },
        { element = "nothing", slot = "clicked", command = "record:lost" },
        { element = "button", slot = "pressed", command = "record:other slot" },
        { element = "button", slot = "clicked", command = "record:second" },
        { element = "Window", slot = "clicked", command = "record:window" },
    },
}
)",
                                "Window");
    auto* button = window->findChild<ProbeWidget>("button");
    ASSERT_NE(button, nullptr);
    // The probe notes the slot name of every connection it is asked for, in script order, while
    // mClicked holds only those for "clicked". That is why three signals go with two functions.
    EXPECT_EQ(button->mSignals, (std::vector<std::string>{"clicked", "pressed", "clicked"}));
    ASSERT_EQ(button->mClicked.size(), 2u);

    // The button's hit box is its content; give it one through a size.
    button->mSize = Vector2(50, 20);
    // One frame with the pointer button down and one with it up make up a click. The window is
    // clicked as well, since the button lies inside it.
    frame({20, 15}, true);
    frame({20, 15}, false);
    std::vector<std::string> seen;
    for (const std::string& entry : probeLog()) {
        // The frames also update the widgets, which the probes log. Comparing rfind at position 0
        // tests for the prefix "update" and keeps those entries out.
        if (entry.rfind("update", 0) != 0)
            seen.push_back(entry);
    }
    // Delivery goes deepest first; the queued commands run after it, in queue order.
    EXPECT_EQ(seen, (std::vector<std::string>{"input button 1", "input Window 1", "input button 3",
                                                    "input Window 3", "call [first]", "call [second]",
                                                    "call [window]"}));
}

TEST_F(UIScriptTest, CaptionedClassesGetTheirCaptionFromTheirOwnTable)
{
    // Stand-ins for the captioned classes: only the caption is looked at here.
    ui().registerWidgetClass("UIButton", ProbeWidget::create);
    ui().registerWidgetClass("UICheckBox", ProbeWidget::create);
    UIWidget* window = loadRoot(R"(
Window = {
    id = "Window", class = "UIWidget",
    childs = {
        { id = "play", class = "UIButton", text = "Play", color = {1, 2, 3, 4}, halign = 2,
          childs = { { id = "face", class = "UISprite" }, { id = "box", class = "UILabel", size = {120, 40} } },
          captionOrder = 1 },
        { id = "own", class = "UICheckBox", text = "Mine",
          childs = { { id = "caption", class = "UILabel", text = "old", size = {10, 10} } } },
        { id = "hides", class = "UIButton",
          states = { { id = "onHide", propertyChanges = {
              { target = "hides", property = "transparency", duration = 1, value = 0.5 } } } } },
    },
}
)",
                                "Window");
    UIWidget* play = window->findChild<UIWidget>("play");
    // captionOrder = 1 is the index at which the caption is inserted, so it lands between face and
    // box although the script lists neither it nor its place among the childs.
    ASSERT_EQ(names(play->mChildren), (std::vector<std::string>{"face", "caption", "box"}));
    auto* caption = play->findChild<KX::UILabel>("caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->mText, u"Play");
    // Only the box has a size among the script's children, 120 by 40, and that makes up the
    // content size of the button.
    EXPECT_EQ(caption->mSize, Vector2(120, 40)); // the owner's content size
    EXPECT_EQ(caption->mHAlign, 2u);           // the table's key over the centring
    // The table has no key for the vertical alignment, so the centring value 1 remains, while
    // halign = 2 replaced it horizontally.
    EXPECT_EQ(caption->mVAlign, 1u);
    EXPECT_EQ(caption->mTextColor, KX::Color::fromBytes(4, 1, 2, 3));
    // A caption made by the manager needs its own idle state: a child without one stays
    // transparent after its window is shown, as the title in the first test does.
    EXPECT_NE(caption->findState("onIdle"), nullptr);

    // A declared caption is styled, not replaced.
    UIWidget* own = window->findChild<UIWidget>("own");
    // The existing child called "caption" is reused, so there is still one child; only its text
    // changes from "old" to "Mine", and it gets no idle state added.
    ASSERT_EQ(own->mChildren.size(), 1u);
    auto* ownCaption = static_cast<KX::UILabel*>(own->mChildren[0]);
    EXPECT_EQ(ownCaption->mText, u"Mine");
    EXPECT_EQ(ownCaption->findState("onIdle"), nullptr);

    // A window hidden its own way still hides the caption the manager made for it.
    UIWidget* hides = window->findChild<UIWidget>("hides");
    // This button has no text key and gets a caption all the same.
    auto* hiddenCaption = hides->findChild<KX::UILabel>("caption");
    ASSERT_NE(hiddenCaption, nullptr);
    EXPECT_NE(hiddenCaption->findState("onHide"), nullptr);
    EXPECT_FALSE(hiddenCaption->mVisible);
    // The button's own hide state ends at 0.5, but the caption has the default one and goes to 0;
    // the owner's end value is not handed down.
    EXPECT_EQ(hiddenCaption->mTransparency, 0.0f);
}

TEST_F(UIScriptTest, BaseKeysAndAWidgetWithoutKeysKeepTheirDefaults)
{
    UIWidget* window = loadRoot(R"(
Window = { id = "Window", class = "UIWidget", tabOrder = 3, hotkey = 65, defaultChildTabOrder = "4",
           tabNavigation = 1, enabled = 1, modal = false, hideStateDuration = 2,
           childs = { { id = "plain", class = "UIWidget", position = {1} } } }
)",
                                "Window");
    EXPECT_EQ(window->mTabOrder, 3);
    EXPECT_EQ(window->mHotkey, 65);
    // Given as the string "4" in the script, and read as a number like the position component in
    // the first test.
    EXPECT_EQ(window->mDefaultChildTabOrder, 4);
    EXPECT_EQ(window->mTabNavigation, 1);
    EXPECT_TRUE(window->mEnabled);
    // Scripts must write modal = 0 to turn the flag off. With modal = false the key counts as
    // missing and the default, true, stays.
    EXPECT_TRUE(window->mModal); // a Lua boolean reads as absent
    // The cast is unchecked. It relies on the first change of the default hide state being the
    // float change of the transparency.
    auto* hide = static_cast<KX::UIState::PropertyChange<float>*>(window->findState("onHide")->mPropertyChanges[0].get());
    EXPECT_EQ(hide->mDuration, 2.0f);
    UIWidget* plain = window->mChildren[0];
    EXPECT_EQ(plain->mPosition, Vector2(0, 0)); // an incomplete vector reads as absent
    // The window's defaultChildTabOrder of 4 is not written into the child; without a key of its
    // own the child keeps -1.
    EXPECT_EQ(plain->mTabOrder, -1);
    EXPECT_EQ(plain->mHideStateDuration, 2.0f); // handed down by the default hide state
}

class UIScriptDeathTest : public UITest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so the answer is already in place while the fixture is being
        // prepared. The death tests expect a fatal report to end the process with code 255.
        answerFatalWithCancel();
        UITest::SetUp();
    }
};

TEST_F(UIScriptDeathTest, MalformedScriptsAreFatalWithTheirTexts)
{
    write("parts_ui", "Root = { id = 'Root', class = 'UIWidget' }\nT = { id = 'T', class = 'UIWidget' }");
    // Root is loaded here so that the cases with '#parts_ui:Root' meet a template that is already
    // a root. T is left unloaded.
    ASSERT_NE(ui().loadScript("parts_ui", "Root", nullptr, "default"), nullptr);
    // Each row has one defect. The three malformed urls lack the file name, the colon, or the
    // table name after it, and share one message; a well-formed url fails later, with a text that
    // names the script or table.
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"W = { class = 'UIWidget' }", "Failed to read UI identity"},
        {"W = { id = 'W' }", "Failed to read UI class name"},
        {"W = { id = 'W', class = 'UIWidget', childs = { { id = 'c' } } }", "Failed to read UI class name"},
        {"W = { id = 'W', class = 'UIWidget', instance = '#:T' }", "Bad url specified in UI"},
        {"W = { id = 'W', class = 'UIWidget', instance = '#parts_ui' }", "Bad url specified in UI"},
        {"W = { id = 'W', class = 'UIWidget', instance = '#parts_ui:' }", "Bad url specified in UI"},
        {"W = { id = 'W', class = 'UIWidget', instance = '#missing_ui:T' }", "Failed to load ui script missing_ui"},
        {"W = { id = 'W', class = 'UIWidget', instance = '#parts_ui:None' }", "Failed to load UI table None from parts_ui"},
        {"W = { id = 'W', class = 'UIButtons' }", "Unknown UI class UIButtons of W"},
        {"W = { id = 'W', class = 'UIWidget', instance = '#parts_ui:Root' }",
         "UI instance Root from parts_ui is already a root"},
        {"W = { id = 'W', class = 'UIWidget', childs = { { id = 'c', class = 'UIWidget', instance = '#parts_ui:Root' } } }",
         "UI instance Root from parts_ui is already a root"},
        {"W = { id = 'W', class = 'UIParticles' }", "Unknown UI class UIParticles of W"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // The file is overwritten for every case, so only the current row's script can be loaded
        // as bad_ui.
        write("bad_ui", c.script);
        // EXPECT_EXIT runs the load in a child process and matches the message against its error
        // output. The roots of this process are not changed, so every case starts from the same
        // manager state.
        EXPECT_EXIT(ui().loadScript("bad_ui", "W", nullptr, "default"), ::testing::ExitedWithCode(255),
                    c.message);
    }
    EXPECT_EXIT(ui().loadScript("absent_ui", "W", nullptr, "default"), ::testing::ExitedWithCode(255),
                "Failed to load ui script absent_ui");
    // The script itself is valid here; only the requested table is absent, which is reported with
    // the table's name and not as a load failure.
    write("bad_ui", "W = { id = 'W', class = 'UIWidget' }");
    EXPECT_EXIT(ui().loadScript("bad_ui", "Nope", nullptr, "default"), ::testing::ExitedWithCode(255),
                "Failed to load UI table Nope from bad_ui");
    // A syntax error gives the same text as a missing file.
    write("bad_ui", "W = {");
    EXPECT_EXIT(ui().loadScript("bad_ui", "W", nullptr, "default"), ::testing::ExitedWithCode(255),
                "Failed to load ui script bad_ui");
}

} // namespace
