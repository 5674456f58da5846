// Buttons, check boxes, progress bars and scroll areas, fed scripted frames of mouse input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "render/sprite.h"
#include "ui/ui_button.h"
#include "ui/ui_check_box.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_sprite.h"
#include "ui_fixture.h"

namespace {

using KX::UIButton;
using KX::UICheckBox;
using KX::UIProgressBar;
using KX::UIScrollArea;
using KX::UIWidget;
using KX::Vector2;

// Initialised before main() runs, which registers the environment in time for the first test. The
// framework takes ownership, so the pointer is not deleted here.
const testing::Environment* const gMediaRoot = testing::AddGlobalTestEnvironment(new UIMediaRoot);

// A shown window over a background that takes no capture, so any point of the screen reaches
// the widgets under it.
const char* const PRELUDE = R"(
local function window(id, childs, extra)
    table.insert(childs, 1, { id = id .. "Back", class = "UIProbe", size = {1024, 768} })
    local w = { id = id, class = "UIWidget", initialState = "onIdle", childs = childs,
        states = { { id = "onIdle", propertyChanges = { { target = id, property = "transparency", duration = 0, value = 1 } } } } }
    for k, v in pairs(extra or {}) do w[k] = v end
    return w
end
local function look(id, idle, select, press)
    local function state(name, value)
        return { id = name, propertyChanges = { { target = id, property = "transparency", duration = 0, value = value } } }
    end
    return { state("onSelect", select), state("onPress", press), state("onIdle", idle) }
end
)";

class UIControlsTest : public UITest {
protected:
    // The base set-up comes first, and the log command is registered before any window names it.
    // The source rectangles all fit the 128 x 128 picture. "fill" starts at x 10 rather than 0, so
    // a lost offset would show, and "long" stretches 100 source pixels over 1000 on screen.
    void SetUp() override
    {
        UITest::SetUp();
        registerLogCommand();
        writePicture("bar_png", 128, 128);
        write("bar_sprites", R"(
fill = { Image0 = "bar_png", SrcRect0 = {10, 20, 110, 30}, Size = {100, 10} }
vfill = { Image0 = "bar_png", SrcRect0 = {0, 0, 10, 100}, Size = {10, 100} }
long = { Image0 = "bar_png", SrcRect0 = {0, 0, 100, 10}, Size = {1000, 10} }
knob = { Image0 = "bar_png", SrcRect0 = {0, 0, 20, 20}, Size = {20, 20} }
)");
    }

    // Both arguments are pasted into a Lua script: childs is a list of table entries, where a
    // trailing comma is fine, and extra is a table whose keys are copied over the window's own. A
    // failed load is reported here but does not stop the test, so callers assert the result before
    // using it.
    UIWidget* window(const std::string& childs, const std::string& extra = "{}")
    {
        UIWidget* w = loadRoot(std::string(PRELUDE) + "W = window('W', {" + childs + "}, " + extra + ")", "W");
        EXPECT_NE(w, nullptr);
        return w;
    }

    // Picks the entries of the log command out of the shared probe log, which takes other entries
    // too. The command "log:b" appears as "log b".
    std::vector<std::string> commandsRun()
    {
        std::vector<std::string> run;
        for (const std::string& entry : probeLog()) {
            if (entry.rfind("log ", 0) == 0)
                run.push_back(entry);
        }
        return run;
    }
};

// The first three lie inside the buttons placed below: "b" covers x 100 to 300 and y 100 to 150,
// for example. EMPTY is clear of all controls in these tests, so only a window's background can be
// under it.
const Vector2 OVER_B(150, 125), OVER_OTHER(500, 125), OVER_OFF(150, 325), EMPTY(700, 600);

TEST_F(UIControlsTest, AButtonClicksOnlyWhenTheButtonIsLetGoOverItAndNeverKeepsTheCapture)
{
    UIWidget* w = window(R"(
        { id = "b", class = "UIButton", position = {100, 100}, size = {200, 50}, states = look("b", 1, 0.9, 0.8) },
        { id = "other", class = "UIButton", position = {400, 100}, size = {200, 50} },
        { id = "off", class = "UIButton", position = {100, 300}, size = {200, 50}, enabled = 0 },
    )",
                         R"({ events = { { element = "b", slot = "clicked", command = "log:b" },
                                         { element = "other", slot = "clicked", command = "log:other" },
                                         { element = "off", slot = "clicked", command = "log:off" } } })");
    ASSERT_NE(w, nullptr);
    struct Step {
        Vector2 at;
        bool down;
    };
    // Each case lists its frames as cursor place and button state, then the commands and sounds
    // expected. What counts is who holds the capture when the button is let go. A press that began
    // on empty space leaves "b" free to take it on the way, while one captured by "b" keeps
    // "other" from clicking.
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> run;
        int sounds;
    } cases[] = {
        {"pressed and let go over it", {{OVER_B, true}, {OVER_B, true}, {OVER_B, false}}, {"log b"}, 1},
        {"a tap of two frames", {{OVER_B, true}, {OVER_B, false}}, {"log b"}, 1},
        {"let go elsewhere", {{OVER_B, true}, {OVER_B, true}, {EMPTY, true}, {EMPTY, false}}, {}, 0},
        {"then another button clicks", {{OVER_OTHER, true}, {OVER_OTHER, true}, {OVER_OTHER, false}}, {"log other"}, 1},
        {"pressed on empty space", {{EMPTY, true}, {EMPTY, true}, {OVER_B, true}, {OVER_B, false}}, {"log b"}, 1},
        {"dragged onto another button", {{OVER_B, true}, {OVER_B, true}, {OVER_OTHER, true}, {OVER_OTHER, false}}, {}, 0},
        {"disabled", {{OVER_OFF, true}, {OVER_OFF, true}, {OVER_OFF, false}}, {}, 0},
    };
    // Each call gives the sounds started since the call before. The result is dropped here so that
    // the first case counts from 0.
    soundsStarted();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        probeLog().clear();
        for (const Step& step : c.steps)
            frame(step.at, step.down);
        EXPECT_EQ(commandsRun(), c.run);
        EXPECT_EQ(ui().mCapturedWidget, nullptr);
        EXPECT_EQ(soundsStarted(), c.sounds);
        // One frame with the button up and nothing under the cursor returns the controls to rest
        // before the next case.
        frame(EMPTY, false);
    }

    // A disabled button still runs its commands when activated from code.
    probeLog().clear();
    // Only mouse input is blocked by the disabled state. No frame runs here, so the test has to
    // run the pending calls itself before the command shows in the log.
    w->findChild<UIButton>("off")->activate();
    ui().runPendingCalls();
    EXPECT_EQ(commandsRun(), std::vector<std::string>{"log off"});
    EXPECT_EQ(soundsStarted(), 1);
    // So does the activate event.
    probeLog().clear();
    // The result says that the button took the event. The command again waits for the pending
    // calls.
    EXPECT_TRUE(w->findChild<UIButton>("b")->onInput(KX::UI_ACTIVATE));
    ui().runPendingCalls();
    EXPECT_EQ(commandsRun(), std::vector<std::string>{"log b"});
}

TEST_F(UIControlsTest, AButtonLooksHoveredPressedAndIdleAsTheMouseGoes)
{
    UIWidget* w = window(R"({ id = "b", class = "UIButton", position = {100, 100}, size = {200, 50}, states = look("b", 1, 0.9, 0.8) },)");
    ASSERT_NE(w, nullptr);
    auto* b = w->findChild<UIButton>("b");
    // The rows are consecutive frames of one run, so their order matters: the same place and
    // button state gives "onSelect" on the first frame of a press and "onPress" on the next. The
    // transparency values are the ones handed to look(), and they show that the state's changes
    // were applied and not just its name set.
    const struct {
        Vector2 at;
        bool down;
        const char* state;
        float transparency;
        UIWidget* captured;
    } frames[] = {
        {OVER_B, false, "onSelect", 0.9f, nullptr},
        {OVER_B, true, "onSelect", 0.9f, nullptr}, // the first frame of a press does nothing yet
        {OVER_B, true, "onPress", 0.8f, b},
        {EMPTY, true, "onPress", 0.8f, b}, // held outside: still pressed
        {OVER_B, true, "onPress", 0.8f, b},
        {OVER_B, false, "onSelect", 0.9f, nullptr},
        {EMPTY, false, "onIdle", 1.0f, nullptr},
    };
    int i = 0;
    for (const auto& f : frames) {
        frame(f.at, f.down);
        // Asserted, because the next line reads the name through this pointer.
        ASSERT_NE(b->mCurrentState, nullptr);
        EXPECT_EQ(b->mCurrentState->mName, f.state) << "frame " << i;
        EXPECT_FLOAT_EQ(b->mTransparency, f.transparency) << "frame " << i;
        EXPECT_EQ(ui().mCapturedWidget, f.captured) << "frame " << i;
        ++i;
    }
}

TEST_F(UIControlsTest, ButtonsKeepEachClickedFunctionOnceAndDropOtherSignals)
{
    // A button without a parent or a script is enough here, as connecting and activating need no
    // window.
    UIButton button("b", nullptr);
    // The plus sign turns the lambda, which captures nothing, into a plain function pointer.
    auto* function = new KX::Function<UIControlsTest>(+[] { probeLog().push_back("ran"); });
    button.connect("clicked", function);
    button.connect("clicked", function); // already there
    // A button has no such signal, so this function is not added to the clicked list and must not
    // run on activation.
    button.connect("textEntered", new KX::Function<UIControlsTest>(+[] { probeLog().push_back("never"); }));
    ASSERT_EQ(button.mClickedListeners.size(), 1u);
    probeLog().clear();
    button.activate();
    // The listeners run with the pending calls. A single "ran" shows that connecting the same
    // function twice did not make it run twice.
    ui().runPendingCalls();
    EXPECT_EQ(probeLog(), std::vector<std::string>{"ran"});
}

TEST_F(UIControlsTest, ACheckBoxTogglesOnAClickOverItAndShowsItsThumbWhileTicked)
{
    UIWidget* w = window(R"(
        { id = "box", class = "UICheckBox", position = {100, 100}, size = {40, 40}, thumb = "tick",
          childs = { { id = "tick", class = "UISprite" } } },
        { id = "bare", class = "UICheckBox", position = {400, 100}, size = {40, 40} },
    )");
    ASSERT_NE(w, nullptr);
    auto* box = w->findChild<UICheckBox>("box");
    auto* bare = w->findChild<UICheckBox>("bare");
    const Vector2 overBox(120, 120), overBare(420, 120);
    // The thumb is shown or hidden during an update, so one frame has to pass before the unticked
    // look can be checked.
    frame(EMPTY, false);
    EXPECT_FALSE(w->findChild<KX::UISprite>("tick")->mDrawn);
    soundsStarted();
    // Each row starts from what the row before left: unticked, then true, true, false, true. The
    // third shows that the place where the button is let go decides, not where it was pressed.
    const struct {
        const char* name;
        Vector2 pressAt, releaseAt;
        bool checked;
        int sounds;
    } clicks[] = {
        {"a click ticks", overBox, overBox, true, 1},
        {"let go elsewhere", overBox, EMPTY, true, 0},
        {"pressed elsewhere, let go over it", EMPTY, overBox, false, 1},
        {"a click unticks", overBox, overBox, true, 1},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name);
        press(c.pressAt);
        // The cursor moves while the button is still down, so the release happens at a place the
        // box has already seen.
        frame(c.releaseAt, true);
        release(c.releaseAt);
        EXPECT_EQ(box->mChecked, c.checked);
        EXPECT_EQ(box->mThumb->mDrawn, c.checked);
        EXPECT_EQ(ui().mCapturedWidget, nullptr);
        EXPECT_EQ(soundsStarted(), c.sounds);
        frame(EMPTY, false);
    }
    // The game sets the flag; the thumb follows at the next update.
    box->mChecked = false;
    frame(EMPTY, false);
    EXPECT_FALSE(box->mThumb->mDrawn);

    // Without a thumb picture the box still toggles.
    press(overBare);
    release(overBare);
    EXPECT_TRUE(bare->mChecked);
    EXPECT_EQ(bare->mThumb, nullptr);
    // The flag is separate from the pointer, so "looked for and not there" can be told from "not
    // looked for yet".
    EXPECT_TRUE(bare->mThumbLookedUp);
}

// Five bars, each for one matter. "h" and "v" are the same bar lying and standing, with margins of
// 5 at both ends, and "locked" takes no input. "k" eases towards its target on a track of 1000.
// "z" has two margins of 50 on a picture 100 wide, which leaves no track at all.
const char* const BARS = R"(
    { id = "h", class = "UIProgressBar", position = {100, 100}, bar = "hFill", thumb = "hKnob", lrOffsets = {5, 5},
      childs = { { id = "hFill", class = "UISprite", imagename = "bar_sprites", tablename = "fill" },
                 { id = "hKnob", class = "UISprite", imagename = "bar_sprites", tablename = "knob" } } },
    { id = "v", class = "UIProgressBar", position = {400, 100}, orientation = 1, bar = "vFill", thumb = "vKnob",
      lrOffsets = {5, 5}, step = 0.3,
      childs = { { id = "vFill", class = "UISprite", imagename = "bar_sprites", tablename = "vfill" },
                 { id = "vKnob", class = "UISprite", imagename = "bar_sprites", tablename = "knob" } } },
    { id = "locked", class = "UIProgressBar", position = {100, 300}, locked = 1,
      childs = { { id = "lFill", class = "UISprite", imagename = "bar_sprites", tablename = "fill" } } },
    { id = "k", class = "UIProgressBar", position = {0, 500}, kinetic = 1, bar = "kFill", thumb = "kKnob",
      childs = { { id = "kFill", class = "UISprite", imagename = "bar_sprites", tablename = "long" },
                 { id = "kKnob", class = "UISprite", imagename = "bar_sprites", tablename = "knob" } } },
    { id = "z", class = "UIProgressBar", position = {100, 650}, kinetic = 1, lrOffsets = {50, 50}, thumb = "zKnob",
      childs = { { id = "zFill", class = "UISprite", imagename = "bar_sprites", tablename = "fill" },
                 { id = "zKnob", class = "UISprite", imagename = "bar_sprites", tablename = "knob" } } },
)";

TEST_F(UIControlsTest, SetValueAndStepsClampAndAKineticBarOnlyMovesItsTarget)
{
    UIWidget* w = window(BARS);
    ASSERT_NE(w, nullptr);
    auto* h = w->findChild<UIProgressBar>("h");
    auto* v = w->findChild<UIProgressBar>("v");
    auto* k = w->findChild<UIProgressBar>("k");
    // The first checks cover what the script leaves out: a bar is not kinetic, and its step is
    // 0.15. The kinetic speed of 10 is a default as well.
    EXPECT_FALSE(h->mKinetic);
    EXPECT_TRUE(k->mKinetic);
    EXPECT_FLOAT_EQ(k->mKineticSpeed, 10.0f);
    EXPECT_EQ(v->mOrientation, 1u);
    EXPECT_FLOAT_EQ(h->mStep, 0.15f);
    // 1.7 is stored as 1 and -0.2 as 0. The plain bar takes the value at once. The kinetic one
    // takes it as its target, and since no update runs in this test, its value stays at 0
    // throughout.
    for (auto [given, stored] : {std::pair{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}}) {
        h->setValue(given);
        EXPECT_FLOAT_EQ(h->mValue, stored) << given;
        k->setValue(given);
        EXPECT_FLOAT_EQ(k->mTarget, stored) << given;
        EXPECT_FLOAT_EQ(k->mValue, 0.0f) << given; // until the next update
    }
    // With a step of 0.3 the value goes 0.5, 0.8 and then 1.0 instead of 1.1; downwards, 0.2 less
    // 0.3 stops at 0.
    v->setValue(0.5f);
    v->stepUp();
    EXPECT_FLOAT_EQ(v->mValue, 0.8f);
    v->stepUp();
    EXPECT_FLOAT_EQ(v->mValue, 1.0f);
    v->setValue(0.2f);
    v->stepDown();
    EXPECT_FLOAT_EQ(v->mValue, 0.0f);
}

TEST_F(UIControlsTest, TheBarPictureIsRevealedFromItsMarginAndTheThumbFollowsTheValue)
{
    UIWidget* w = window(BARS);
    ASSERT_NE(w, nullptr);
    auto* h = w->findChild<UIProgressBar>("h");
    auto* v = w->findChild<UIProgressBar>("v");
    // An update of no length is enough to find the pictures and measure the track, and it moves
    // nothing by time.
    w->update(0.0f);
    EXPECT_FLOAT_EQ(h->mTrackLength, 90.0f); // 100 less both margins
    EXPECT_FLOAT_EQ(v->mTrackLength, 90.0f);
    KX::Sprite& hFill = *w->findChild<KX::UISprite>("hFill")->mSprite;
    KX::Sprite& vFill = *w->findChild<KX::UISprite>("vFill")->mSprite;
    UIWidget* hKnob = w->findChild<UIWidget>("hKnob");
    UIWidget* vKnob = w->findChild<UIWidget>("vKnob");
    // The drawn length is the margin plus the value's share of the track: 5 + 0.5 * 90 = 50. The
    // source edge is that length from the rectangle's start, 10 + 50 = 60. The thumb, 20 wide, is
    // centred on the end of the bar, 50 - 10 = 40, and is held between 5 and 80.
    const struct {
        float value;
        float length;  // drawn width (height of the vertical bar)
        float srcEnd;  // the source rectangle's right (bottom) edge
        float thumb;   // the thumb's x (y)
    } cases[] = {
        {0.5f, 50.0f, 60.0f, 40.0f},
        {0.0f, 5.0f, 15.0f, 5.0f},  // the left margin stays; the thumb stops at it
        {1.0f, 95.0f, 105.0f, 80.0f}, // the thumb stops half its width before the track's end
        {0.25f, 27.5f, 37.5f, 17.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        h->setValue(c.value);
        // The vertical bar gets the same values, and its numbers are expected along y instead of
        // x.
        v->setValue(c.value);
        w->update(0.0f);
        EXPECT_EQ(hFill.mSize, Vector2(c.length, 10));
        EXPECT_EQ(hFill.getSrcRect(), KX::Rect(10, 20, c.srcEnd, 30));
        EXPECT_FLOAT_EQ(hFill.mVertexTexCoords.back().x, c.srcEnd); // the texture follows
        EXPECT_FLOAT_EQ(hKnob->mPosition.x, c.thumb);
        EXPECT_FLOAT_EQ(hKnob->mPosition.y, 0.0f);
        EXPECT_EQ(vFill.mSize, Vector2(10, c.length));
        // This source rectangle starts at 0 instead of 10, so its edge is 10 less than the
        // table's: 50 for a value of 0.5.
        EXPECT_EQ(vFill.getSrcRect(), KX::Rect(0, 0, 10, c.srcEnd - 10));
        EXPECT_FLOAT_EQ(vKnob->mPosition.y, c.thumb);
        EXPECT_FLOAT_EQ(vKnob->mPosition.x, 0.0f);
    }
}

// The gap to the target over frames of one length, from a bar at 0 heading for 1 on a track
// long enough that the easing runs at its floor.
TEST_F(UIControlsTest, AKineticBarConvergesAtAnyFrameRateAndIsDrawnInsideItsPicture)
{
    // One sixtieth of a second turns the gap into -2/3 of itself: the value overshoots, but ends
    // nearer than it was. Longer frames repeat that sub-step. Two give (-2/3)^2 = 4/9, and six
    // give 64/729.
    const struct {
        float dt;
        float ratio; // the gap after one frame over the gap before
    } rates[] = {
        {1.0f / 60.0f, -2.0f / 3.0f},
        {1.0f / 30.0f, 4.0f / 9.0f},
        {0.1f, 64.0f / 729.0f}, // the frame cap: six sub-steps
    };
    for (const auto& rate : rates) {
        SCOPED_TRACE(rate.dt);
        // The window of the rate before uses the same ids, so it is removed before the next one is
        // loaded.
        while (!ui().mRoots.empty())
            ui().destroyRoot(ui().mRoots.front());
        UIWidget* w = window(BARS);
        ASSERT_NE(w, nullptr);
        auto* k = w->findChild<UIProgressBar>("k");
        KX::Sprite& fill = *w->findChild<KX::UISprite>("kFill")->mSprite;
        UIWidget* knob = w->findChild<UIWidget>("kKnob");
        // Measures the track before the target is set. This bar has no margins, so the track is
        // the whole 1000.
        w->update(0.0f);
        ASSERT_FLOAT_EQ(k->mTrackLength, 1000.0f);
        k->setValue(1.0f);
        float gap = 1.0f;
        // Stops once the gap is under a millionth. Closer than that, rounding of values near 1
        // could break the rule that each frame shrinks it.
        for (int frame = 0; frame < 40 && std::fabs(gap) > 1e-6f; ++frame) {
            w->update(rate.dt);
            const float next = k->mTarget - k->mValue;
            if (frame == 0) {
                // From 0, the first sixtieth takes the value to about 1.67, past the end of the
                // bar. That is why the drawn size is checked as well as the gap.
                EXPECT_NEAR(next / gap, rate.ratio, 1e-4f);
            }
            EXPECT_LT(std::fabs(next), std::fabs(gap)) << "frame " << frame;
            gap = next;
            // Swinging past the end draws the full bar, never more.
            EXPECT_LE(fill.mSize.x, 1000.0f);
            EXPECT_GE(fill.mSize.x, 0.0f);
            EXPECT_LE(fill.getSrcRect().mRight, 100.0f);
            EXPECT_GE(knob->mPosition.x, 0.0f);
            // 990 is the track's length less half the knob's width of 20.
            EXPECT_LE(knob->mPosition.x, 990.0f);
        }
        EXPECT_LT(std::fabs(gap), 1e-3f);
    }
}

TEST_F(UIControlsTest, DraggingSetsTheValueFromTheBarsOwnPlaceUntilTheButtonIsLetGo)
{
    UIWidget* w = window(BARS);
    ASSERT_NE(w, nullptr);
    auto* h = w->findChild<UIProgressBar>("h"); // at (100, 100), track 90 between margins of 5
    frame(EMPTY, false);
    // The frame in which the button goes down only registers the press. The drag and the capture
    // start with the second frame, so two equal calls are needed.
    frame(Vector2(145, 105), true);
    EXPECT_FALSE(h->mDragging); // the press itself
    frame(Vector2(145, 105), true);
    EXPECT_TRUE(h->mDragging);
    EXPECT_EQ(ui().mCapturedWidget, h);
    // The cursor's distance from the widget itself over the track, the margins left out.
    for (auto [x, value] : {std::pair{145.0f, 0.5f}, {100.0f, 0.0f}, {20.0f, 0.0f}, {190.0f, 1.0f},
                            {900.0f, 1.0f}, {118.0f, 0.2f}}) {
        // The value is (x - 100) / 90, held to 0 and 1: 145 gives 45 / 90 = 0.5 and 118 gives 18 /
        // 90 = 0.2, while 20 and 900 fall outside and stop at the ends.
        frame(Vector2(x, 400), true); // far below the bar: it has the capture
        EXPECT_FLOAT_EQ(h->mValue, value) << x;
    }
    release(Vector2(118, 400));
    EXPECT_FALSE(h->mDragging);
    EXPECT_EQ(ui().mCapturedWidget, nullptr);
    // Moving over the bar with the button up must leave the last dragged value, 0.2, alone.
    frame(Vector2(190, 105), false);
    EXPECT_FLOAT_EQ(h->mValue, 0.2f);

    // A locked bar is a display: no drag, no capture.
    auto* locked = w->findChild<UIProgressBar>("locked");
    // The press starts inside the locked bar's picture and moves along it, which would drag an
    // ordinary bar.
    press(Vector2(150, 305));
    frame(Vector2(180, 305), true);
    EXPECT_FALSE(locked->mDragging);
    EXPECT_FLOAT_EQ(locked->mValue, 0.0f);
    EXPECT_EQ(ui().mCapturedWidget, nullptr);
    release(Vector2(180, 305));
}

TEST_F(UIControlsTest, ABarAsLongAsItsMarginsNeitherDragsNorEasesIntoInfinity)
{
    UIWidget* w = window(BARS);
    ASSERT_NE(w, nullptr);
    auto* z = w->findChild<UIProgressBar>("z");
    w->update(0.0f);
    // 100 less two margins of 50. Both the easing and the drag work with the track's length, and
    // dividing by this 0 would give infinity or no number.
    ASSERT_FLOAT_EQ(z->mTrackLength, 0.0f);
    z->setValue(1.0f);
    // Three seconds in steps of 0.1 are time enough for the value to settle at its target even
    // without a track.
    for (int i = 0; i < 30; ++i)
        w->update(0.1f);
    EXPECT_NEAR(z->mValue, 1.0f, 1e-3f);
    // Pressing and moving over the picture tries the drag path. Both the value and the thumb's
    // place, which is worked out from it, have to stay finite.
    press(Vector2(150, 655));
    frame(Vector2(170, 655), true);
    w->update(0.1f);
    EXPECT_TRUE(std::isfinite(z->mValue));
    EXPECT_TRUE(std::isfinite(w->findChild<UIWidget>("zKnob")->mPosition.x));
    release(Vector2(170, 655));
}

// The first area shows 100 of its five rows of 40, which make 200, so 100 can be scrolled. The
// second has a single row of 40 in a view of 300 and nothing to scroll. The bars are siblings of
// the areas, found by the name in progressBar.
const char* const SCROLLING = R"(
    { id = "area", class = "UIScrollArea", position = {100, 100}, size = {200, 100}, progressBar = "sb",
      childs = { { id = "r0", class = "UIProbe", position = {0, 0}, size = {200, 40} },
                 { id = "r1", class = "UIProbe", position = {0, 40}, size = {200, 40} },
                 { id = "r2", class = "UIProbe", position = {0, 80}, size = {200, 40} },
                 { id = "r3", class = "UIProbe", position = {0, 120}, size = {200, 40} },
                 { id = "r4", class = "UIProbe", position = {0, 160}, size = {200, 40} } } },
    { id = "sb", class = "UIProgressBar", position = {320, 100}, orientation = 1,
      childs = { { id = "sbTrack", class = "UIProbe", size = {16, 100} } } },
    { id = "fits", class = "UIScrollArea", position = {600, 100}, size = {200, 300}, progressBar = "sb2",
      childs = { { id = "f0", class = "UIProbe", size = {200, 40} } } },
    { id = "sb2", class = "UIProgressBar", position = {820, 100}, orientation = 1,
      childs = { { id = "sb2Track", class = "UIProbe", size = {16, 100} } } },
)";

TEST_F(UIControlsTest, AScrollAreaClipsItsChildrenAndShiftsThemByWheelAndScrollBar)
{
    UIWidget* w = window(SCROLLING);
    ASSERT_NE(w, nullptr);
    auto* area = w->findChild<UIScrollArea>("area");
    auto* sb = w->findChild<UIProgressBar>("sb");
    UIWidget* r0 = w->findChild<UIWidget>("r0");
    UIWidget* r4 = w->findChild<UIWidget>("r4");
    // Written straight into the bar before the first frame, to show that the area resets whatever
    // value it finds there.
    sb->mValue = 0.7f;
    frame(EMPTY, false);
    EXPECT_EQ(area->mScrollBar, sb);
    EXPECT_FLOAT_EQ(sb->mValue, 0.0f); // found and set to the top
    EXPECT_FLOAT_EQ(area->mContentHeight, 200.0f);
    // The area's own rectangle on screen: from (100, 100) to (100 + 200, 100 + 100).
    EXPECT_EQ(r4->mClipRect, KX::Rect(100, 100, 300, 200));
    EXPECT_TRUE(r4->mClipping);

    // Content 100 taller than the view: the value moves the rows by 100 times its change.
    const Vector2 overArea(150, 150);
    // The steps build on each other. A wheel notch is 120 and moves the bar by its default step:
    // 0.5 becomes 0.65, and two notches back make 0.35. The drag to y 180 gives (180 - 100) / 100
    // = 0.8 on a track without margins. The first row is then at -100 times the value.
    const struct {
        const char* name;
        std::function<void()> input;
        float value;
        float r0;
    } steps[] = {
        {"set by the game", [&] { sb->setValue(0.5f); frame(EMPTY, false); }, 0.5f, -50.0f},
        {"wheel down", [&] { frame(overArea, false, {}, -120); }, 0.65f, -65.0f},
        {"wheel up twice", [&] { frame(overArea, false, {}, 120); frame(overArea, false, {}, 120); }, 0.35f, -35.0f},
        {"bar dragged", [&] { press(Vector2(328, 150)); frame(Vector2(328, 180), true); }, 0.8f, -80.0f},
        {"dragged past the end", [&] { frame(Vector2(328, 700), true); release(Vector2(328, 700)); }, 1.0f, -100.0f},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.input();
        w->update(0.0f); // the area follows the bar's value of the frame before
        EXPECT_NEAR(sb->mValue, step.value, 1e-5f);
        EXPECT_NEAR(r0->mPosition.y, step.r0, 1e-3f);
        // Row four starts 160 below row zero, and the distance has to stay the same as they shift
        // together.
        EXPECT_NEAR(r4->mPosition.y, step.r0 + 160.0f, 1e-3f);
    }
    // At the end the last row's bottom is the view's bottom; the first row is clipped out.
    EXPECT_TRUE(r0->isClippedOut());

    // A new layout puts the bar back; the children stay where they are.
    area->updateLayout();
    EXPECT_FLOAT_EQ(sb->mValue, 0.0f);
    EXPECT_FLOAT_EQ(sb->mTarget, 0.0f);
    EXPECT_FLOAT_EQ(area->mLastValue, 0.0f);
    EXPECT_NEAR(r0->mPosition.y, -100.0f, 1e-3f);

    // Content that fits never moves.
    auto* sb2 = w->findChild<UIProgressBar>("sb2");
    // Content height less view height is 40 - 300 = -260. Used as it is, that would move the row
    // downwards, so neither the bar nor the wheel may shift it.
    sb2->setValue(1.0f);
    frame(Vector2(650, 120), false, {}, -120);
    EXPECT_FLOAT_EQ(w->findChild<UIWidget>("f0")->mPosition.y, 0.0f);
}

TEST_F(UIControlsTest, AScrollAreaFindsItsBarInAnotherWindowWhenItHasNoGrandparent)
{
    // A list view that is a window of its own: its area's parent has no parent.
    write("test_ui", std::string(PRELUDE) + R"(
L = { id = "L", class = "UIListView", progressBar = "lsb", size = {100, 64}, initialState = "onIdle",
      states = { { id = "onIdle", propertyChanges = { { target = "L", property = "transparency", duration = 0, value = 1 } } } } }
S = window("S", { { id = "lsb", class = "UIProgressBar" } })
A = { id = "A", class = "UIScrollArea", progressBar = "nowhere" }
)");
    // All three are loaded without a parent, so each is a root. The bar is in "S" and can be
    // reached from the list view only by looking through the other windows.
    UIWidget* s = ui().loadScript("test_ui", "S", nullptr, "default");
    UIWidget* l = ui().loadScript("test_ui", "L", nullptr, "default");
    UIWidget* lonely = ui().loadScript("test_ui", "A", nullptr, "default");
    ASSERT_TRUE(s && l && lonely);
    frame(EMPTY, false);
    // The script does not declare this child; the list view makes it and passes its progressBar
    // name on.
    auto* area = l->findChild<UIScrollArea>("childScrollArea");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->mScrollBar, s->findChild<UIProgressBar>("lsb"));
    // Here the area is itself the root and has no parent at all, and no widget is called
    // "nowhere". The search has to end with an empty pointer and still be marked as done.
    auto* root = static_cast<UIScrollArea*>(lonely);
    EXPECT_EQ(root->mScrollBar, nullptr);
    EXPECT_TRUE(root->mScrollBarLookedUp);
    // The wheel event counts as handled even when there is no bar to move.
    EXPECT_TRUE(root->onInput(KX::UI_WHEEL_DOWN));
}

} // namespace
