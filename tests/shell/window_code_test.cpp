/*
 * Drives the window procedure, the layout and the message loop with a fake window and a scripted
 * source of events. The fixture sets up the globals these use: the properties, the application,
 * the main window and the measured desktop size. Events go in through windowProc or
 * runMessageLoop, and the results are read from the application's flags and counters and from the
 * calls the fake window recorded. In the loop tests the source writes to that same list, so the
 * order of events and window calls can be compared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>

#include "application.h"
#include "fake_window.h"
#include "platform/recording_device.h"
#include "render/render_system.h"
#include "player/game_properties.h"
#include "window/main_window.h"

namespace {

using platform::EventKind;

class CountingApplication : public Application {
public:
    int mUpdates = 0;
    int mRenders = 0;
    int mShutdownAtUpdate = 0; // the update that asks to quit, as the menu's "shutdown" does
    void update() override
    {
        // The count is raised before the comparison, so updates are numbered from 1 and the
        // default of 0 asks for no shutdown.
        if (++mUpdates == mShutdownAtUpdate)
            shutdown();
    }
    void render() override { ++mRenders; }
};

class WindowCodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gGameProperties = new GameProperties();
        mApp = new CountingApplication();
        gApplication = mApp;
        auto window = std::make_unique<FakeWindow>();
        // The plain pointer is taken before the move, since the unique_ptr is empty afterwards. It
        // is only borrowed, and is good while the window stays installed.
        mWindow = window.get();
        installMainWindow(std::move(window));
        // As after the first layout: the desktop has been measured.
        gDesktopWidth = mWindow->mDesktopWidth;
        gDesktopHeight = mWindow->mDesktopHeight;
    }

    void TearDown() override
    {
        // The window is taken out while the application and its engine still stand. The properties
        // are deleted by hand below because CountingApplication, unlike the game's own
        // application, does not delete them in its destroy.
        installMainWindow(nullptr);
        mApp->destroyEngine();
        delete mApp;
        gApplication = nullptr;
        delete gGameProperties;
        gGameProperties = nullptr;
        // Zero means the desktop has not been measured, the state
        // FirstLayoutMeasuresTheDesktopAndLaysOutAgain starts from.
        gDesktopWidth = gDesktopHeight = 0;
    }

    void send(EventKind kind) { windowProc(platform::Event{kind}); }

    CountingApplication* mApp = nullptr;
    FakeWindow* mWindow = nullptr;
};

// Steps of an activation sequence: an event, or the user iconifying/restoring the window.
enum Step { LOST, GAINED, USER_MINIMISES, USER_RESTORES, ICONIFIED_SILENTLY };

// minimiseCalls counts requests made by the code under test, not the user's own action. A
// fullscreen USER_MINIMISES therefore expects 1: the window is already down, yet the code asks
// once more.
struct ActivationCase {
    const char* what;
    int fullscreen;
    std::vector<Step> steps;
    bool active;
    int minimiseCalls;
};

TEST_F(WindowCodeTest, ActivationRules)
{
    // What a gained focus does depends on the state before it. After a fullscreen loss the
    // application is inactive and the window minimised, and it activates; if the application is
    // still active while the window is minimised, the same event deactivates it. A second loss
    // finds the application inactive already, so the minimise count stays at 1.
    const ActivationCase cases[] = {
        {"windowed focus loss deactivates", 0, {LOST}, false, 0},
        {"fullscreen focus loss deactivates and minimises", 1, {LOST}, false, 1},
        {"a second loss minimises no more", 1, {LOST, LOST}, false, 1},
        {"focus back after a loss activates", 0, {LOST, GAINED}, true, 0},
        {"inactive and minimised: activation still activates", 1, {LOST, GAINED}, true, 1},
        {"windowed minimise deactivates", 0, {USER_MINIMISES}, false, 0},
        {"fullscreen minimise deactivates", 1, {USER_MINIMISES}, false, 1},
        {"restored after minimise activates", 0, {USER_MINIMISES, USER_RESTORES}, true, 0},
        {"activation while active but minimised deactivates", 0, {ICONIFIED_SILENTLY, GAINED}, false, 0},
        {"activation while active and shown changes nothing", 0, {GAINED}, true, 0},
        {"restore while active changes nothing", 1, {USER_RESTORES}, true, 0},
    };
    for (const ActivationCase& c : cases) {
        gGameProperties->mFullscreen = c.fullscreen;
        // The rows share one application and one window, so each starts again from active, shown
        // and uncounted.
        mApp->mActive = true;
        mWindow->mMinimised = false;
        mWindow->mMinimiseCalls = 0;
        for (Step step : c.steps) {
            switch (step) {
            case LOST: send(EventKind::FOCUS_LOST); break;
            case GAINED: send(EventKind::FOCUS_GAINED); break;
            case USER_MINIMISES:
                // The flag is set before the event is sent, so the handler finds the window
                // already minimised when it asks.
                mWindow->mMinimised = true;
                send(EventKind::MINIMISED);
                break;
            case USER_RESTORES:
                mWindow->mMinimised = false;
                send(EventKind::RESTORED);
                break;
            // No event is sent here, which leaves the application active with its window
            // minimised.
            case ICONIFIED_SILENTLY: mWindow->mMinimised = true; break;
            }
        }
        EXPECT_EQ(mApp->mActive, c.active) << c.what;
        EXPECT_EQ(mWindow->mMinimiseCalls, c.minimiseCalls) << c.what;
    }
}

TEST_F(WindowCodeTest, TheCursorRuleFollowsEveryActivationChange)
{
    const struct {
        const char* what;
        int hide;
        EventKind event;
        bool startActive;
        bool visible;
    } cases[] = {
        {"focus lost: the system cursor comes back", 1, EventKind::FOCUS_LOST, true, true},
        {"focus gained: the game's cursor takes over", 1, EventKind::FOCUS_GAINED, false, false},
        {"focus gained, system cursor wanted", 0, EventKind::FOCUS_GAINED, false, true},
        {"restored", 1, EventKind::RESTORED, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Windowed, so that a lost focus does not also minimise the window.
        gGameProperties->mFullscreen = 0;
        gGameProperties->mHideSystemCursor = c.hide;
        mApp->mActive = c.startActive;
        // Starts as the opposite of what is expected, so a row passes only if the event really set
        // the cursor.
        mWindow->mCursorVisible = !c.visible;
        send(c.event);
        EXPECT_EQ(mWindow->mCursorVisible, c.visible);
    }
}

// A size change the layout did not make (the window manager's) is taken like a new layout.
TEST_F(WindowCodeTest, AnImposedSizeUpdatesTheRecordAndResetsTheDevice)
{
    auto device = std::make_unique<platform::RecordingDevice>();
    // Taken before the device is moved into the render system, to read its counters afterwards.
    platform::RecordingDevice* recording = device.get();
    mApp->mWindowInfo->mWidth = 1024;
    mApp->mWindowInfo->mHeight = 768;
    mApp->mRenderSystem->init(std::move(device), 1024, 768);
    mApp->mRunning = true;
    // Later checks are relative to this count, so resets made during init do not matter.
    const int resets = recording->mResets;

    // A size equal to the record is the echo of a layout already made. Resetting the device for it
    // would do the work twice.
    windowProc(platform::Event{EventKind::SIZE_CHANGED, 1024, 768});
    EXPECT_EQ(recording->mResets, resets) << "the size the layout made";
    // An empty client area must change nothing, as a device cannot be given a 0 by 0 back buffer.
    windowProc(platform::Event{EventKind::SIZE_CHANGED, 0, 0});
    EXPECT_EQ(recording->mResets, resets) << "no client area";

    windowProc(platform::Event{EventKind::SIZE_CHANGED, 1000, 700});
    EXPECT_EQ(mApp->mWindowInfo->mWidth, 1000u);
    EXPECT_EQ(mApp->mWindowInfo->mHeight, 700u);
    EXPECT_EQ(recording->mResets, resets + 1);
    EXPECT_EQ(recording->backBufferWidth(), 1000);
    EXPECT_EQ(recording->backBufferHeight(), 700);
}

TEST_F(WindowCodeTest, AltEnterOnlyFlipsTheSetting)
{
    gGameProperties->mFullscreen = 1;
    send(EventKind::TOGGLE_FULLSCREEN);
    EXPECT_EQ(gGameProperties->mFullscreen, 0);
    send(EventKind::TOGGLE_FULLSCREEN);
    EXPECT_EQ(gGameProperties->mFullscreen, 1);
    // An empty call list shows that the handler did no layout itself;
    // AltEnterLayoutIsAppliedOnTheNextPass covers where it happens.
    EXPECT_TRUE(mWindow->mCalls.empty()) << "the layout waits for the next loop pass";
}

TEST_F(WindowCodeTest, WindowedAndFullscreenLayouts)
{
    // The work area is lower than the 1024 of the desktop, so the available height, and not the
    // preferred size, decides the windowed layout.
    mWindow->mWorkArea = {0, 0, 1280, 760};
    mWindow->mMetrics = {5, 30};
    gGameProperties->mFullscreen = 0;
    resetWindow();
    // maxH = 760 - 30 - 5 = 725: client 966 x 725, outer corner centred in the work area.
    EXPECT_EQ(mApp->mWindowInfo->mWidth, 966u);
    EXPECT_EQ(mApp->mWindowInfo->mHeight, 725u);
    EXPECT_EQ(mWindow->mWidth, 966);
    EXPECT_EQ(mWindow->mHeight, 725);
    // The width keeps 4:3 to the height: 725 * 4 / 3 is 966 after truncation. Half of 1280 less
    // half of 966, plus the 5 of the border, gives x = 162; 380 less 362 (half of 725, truncated),
    // plus 30, gives y = 48. The frame is added because the position is that of the client area.
    EXPECT_EQ(mWindow->mX, 640 - 483 + 5);
    EXPECT_EQ(mWindow->mY, 380 - 362 + 30);
    EXPECT_TRUE(mWindow->mBordered);
    EXPECT_FALSE(mWindow->mOnTop);
    // Restoring comes first, so a minimised window is brought back before it is sized and moved.
    EXPECT_EQ(mWindow->mCalls.front(), "restore");
    EXPECT_EQ(mWindow->count("show"), 1);

    mWindow->mCalls.clear();
    gGameProperties->mFullscreen = 1;
    resetWindow();
    // Fullscreen takes the whole 1280 by 1024 desktop and ignores the smaller work area.
    EXPECT_EQ(mApp->mWindowInfo->mWidth, 1280u);
    EXPECT_EQ(mApp->mWindowInfo->mHeight, 1024u);
    EXPECT_EQ(mWindow->mX, 0);
    EXPECT_EQ(mWindow->mY, 0);
    EXPECT_FALSE(mWindow->mBordered);
    EXPECT_TRUE(mWindow->mOnTop);
}

TEST_F(WindowCodeTest, AnUnknownWorkAreaLaysOutOnTheWholeDisplay)
{
    mWindow->mWorkArea = {};
    mWindow->mMetrics = {5, 30};
    gGameProperties->mFullscreen = 0;
    resetWindow();
    // With an empty work area the 1280 by 1024 desktop is used. Its 1024 - 30 - 5 = 989 of height
    // is more than enough, so the window gets 1024 by 768, centred on the display with the frame
    // added: 133, 158.
    EXPECT_EQ(mApp->mWindowInfo->mWidth, 1024u);
    EXPECT_EQ(mApp->mWindowInfo->mHeight, 768u);
    EXPECT_EQ(mWindow->mX, 640 - 512 + 5);
    EXPECT_EQ(mWindow->mY, 512 - 384 + 30);
}

TEST_F(WindowCodeTest, FirstLayoutMeasuresTheDesktopAndLaysOutAgain)
{
    gDesktopWidth = gDesktopHeight = 0;
    mApp->mActive = false;
    resetWindow();
    // Two shows mean two layouts: the first runs with the desktop still unmeasured, the second
    // with the size just found.
    EXPECT_EQ(mWindow->count("show"), 2);
    EXPECT_EQ(gDesktopWidth, 1280);
    EXPECT_EQ(gDesktopHeight, 1024);
    EXPECT_TRUE(mApp->mActive) << "the layout ends by activating the application";
}

TEST_F(WindowCodeTest, DesktopChangeIsNoticedOnlyAtActivation)
{
    gGameProperties->mFullscreen = 1;
    mWindow->mDesktopWidth = 1920;
    mWindow->mDesktopHeight = 1080;
    send(EventKind::FOCUS_LOST);
    // The application is inactive by now, and an exposure does not look at the desktop size, so no
    // layout follows.
    send(EventKind::EXPOSED);
    EXPECT_EQ(mWindow->count("show"), 0);

    send(EventKind::FOCUS_GAINED);
    EXPECT_EQ(mWindow->count("size 1920x1080"), 1);
    EXPECT_EQ(gDesktopWidth, 1920);
    EXPECT_EQ(mApp->mWindowInfo->mWidth, 1920u);

    mWindow->mDesktopWidth = 1600;
    mWindow->mDesktopHeight = 900;
    // The application is already active here, so the desktop is compared on a restore even when
    // the activation itself changes nothing.
    send(EventKind::RESTORED);
    EXPECT_EQ(mWindow->count("size 1600x900"), 1);
}

// Plays a script of passes: an event, or nothing pending. Ends with the quit event.
class ScriptedSource : public MessageSource {
public:
    std::deque<std::optional<EventKind>> mScript;
    std::deque<bool> mActivations;
    FakeWindow* mWindow = nullptr;

    bool peek(platform::Event& event) override
    {
        // Starting from QUIT means a script that has run out answers with the quit event, so each
        // script ends its loop without naming it.
        std::optional<EventKind> next = EventKind::QUIT;
        if (!mScript.empty()) {
            next = mScript.front();
            mScript.pop_front();
        }
        // Noted in the window's own list, which puts each peek in sequence with the window calls
        // around it.
        mWindow->mCalls.push_back(next ? "event" : "idle");
        if (!next)
            return false;
        event.kind = *next;
        return true;
    }

    bool activationRequested() override
    {
        // Each question uses up one answer, and an empty list answers no, so scripts that do not
        // care about activation need not fill it.
        if (mActivations.empty())
            return false;
        const bool a = mActivations.front();
        mActivations.pop_front();
        return a;
    }
};

TEST_F(WindowCodeTest, LoopTicksAndRendersOnlyOnIdlePassesWhileRunningAndActive)
{
    struct LoopCase {
        const char* what;
        bool running, active;
        std::deque<std::optional<EventKind>> script;
        int frames;
        int paints; // exposure repaints, outside the frames
    };
    const std::optional<EventKind> idle;
    // Only an idle pass makes a frame, which is one update and one render. In the exposure row the
    // event renders once and the idle pass once more, giving 1 update and 2 renders. In the row
    // where focus comes back, the first idle pass is spent inactive, so 2 of the 3 make frames.
    const LoopCase cases[] = {
        {"message passes do not tick", true, true, {EventKind::OTHER, EventKind::SET_CURSOR, EventKind::OTHER}, 0, 0},
        {"an exposure repaints without a tick", true, true, {EventKind::EXPOSED, idle}, 1, 1},
        {"each idle pass is one frame", true, true, {idle, EventKind::OTHER, idle, idle}, 3, 0},
        {"inactive: idle passes and exposures do nothing", true, false, {idle, EventKind::EXPOSED, idle}, 0, 0},
        {"not running: idle passes do nothing", false, true, {idle, idle}, 0, 0},
        {"focus regained mid-way", true, false, {idle, EventKind::FOCUS_GAINED, idle, idle}, 2, 0},
        {"focus lost mid-way", true, true, {idle, EventKind::FOCUS_LOST, idle}, 1, 0},
    };
    for (const LoopCase& c : cases) {
        mApp->mUpdates = mApp->mRenders = 0;
        // Set for each row because the previous row's loop ended with mRunning false.
        mApp->mRunning = c.running;
        mApp->mActive = c.active;
        ScriptedSource source;
        source.mWindow = mWindow;
        source.mScript = c.script;
        EXPECT_EQ(runMessageLoop(source), 0) << c.what;
        EXPECT_EQ(mApp->mUpdates, c.frames) << c.what;
        EXPECT_EQ(mApp->mRenders, c.frames + c.paints) << c.what;
        EXPECT_FALSE(mApp->mRunning) << c.what;
    }
}

TEST_F(WindowCodeTest, AQuitRequestEndsTheLoopAfterItsFrameWithTheEngineStillStanding)
{
    mApp->mShutdownAtUpdate = 2;
    ScriptedSource source;
    source.mWindow = mWindow;
    source.mScript = {std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(runMessageLoop(source), 0);
    // The frame that asked still renders; no pass follows it.
    EXPECT_EQ(mApp->mUpdates, 2);
    EXPECT_EQ(mApp->mRenders, 2);
    // Four idle passes were scripted and two are left: the request is acted on before a third
    // peek, so the loop ends without any quit event.
    EXPECT_EQ(source.mScript.size(), 2u);
    // Tearing down is left to the loop's caller.
    EXPECT_NE(mApp->mTimerManager, nullptr);
    EXPECT_NE(mApp->mUIManager, nullptr);
}

TEST_F(WindowCodeTest, AltEnterLayoutIsAppliedOnTheNextPass)
{
    gGameProperties->mFullscreen = 0;
    ScriptedSource source;
    source.mWindow = mWindow;
    source.mScript = {EventKind::TOGGLE_FULLSCREEN, std::nullopt, EventKind::TOGGLE_FULLSCREEN};
    runMessageLoop(source);
    // A pending layout is made before the next event is fetched, so its calls stand ahead of that
    // pass's own entry. The last flip is laid out even though the event fetched after it is quit.
    // With no frame metrics, 640 - 512 and 512 - 384 both give 128.
    const std::vector<std::string> expected = {
        "event",                                                      // Alt+Enter: setting flips
        "restore", "size 1280x1024", "move 0,0", "show", "idle",      // next pass: fullscreen
        "event",                                                      // Alt+Enter again
        "restore", "size 1024x768", "move 128,128", "show", "event"}; // windowed, then quit
    EXPECT_EQ(mWindow->mCalls, expected);
}

TEST_F(WindowCodeTest, AnotherCopysRequestBringsTheWindowToTheFront)
{
    ScriptedSource source;
    source.mWindow = mWindow;
    source.mScript = {std::nullopt, std::nullopt};
    // One answer per pass: the second pass gets the yes, so restore and raise fall between the two
    // idle entries. The request is therefore handled before the event is fetched.
    source.mActivations = {false, true, false};
    mWindow->mMinimised = true;
    runMessageLoop(source);
    const std::vector<std::string> expected = {"idle", "restore", "raise", "idle", "event"};
    EXPECT_EQ(mWindow->mCalls, expected);
}

using WindowCodeDeathTest = WindowCodeTest;

// EXPECT_EXIT runs the block in a child process, so neither the environment changes nor the exit
// reach the other tests. The text is matched against what the child writes to standard error.
// googletest runs suites whose names end in DeathTest first.
TEST_F(WindowCodeDeathTest, NoWindowIsAFatalReport)
{
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            setenv("KX_FATAL_ANSWER", "cancel", 1);
            createMainWindow();
        },
        ::testing::ExitedWithCode(255), "Failed to create main window");
}

} // namespace
