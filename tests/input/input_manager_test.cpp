/*
 * Checks how window positions become positions in the game's fixed resolution, and how mouse and
 * keyboard input is turned into states that last for one tick. The lighter fixture starts the
 * engine without a window and feeds the mouse device from a scripted list of reads. The fuller one
 * adds an offscreen window and pushes SDL events, which tick() takes in before the application's
 * own tick looks at them. Both depend on the media path being set first, and on the engine being
 * taken down before the window it points to.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

#include "application.h"
#include "script/config_manager.h"
#include "files/file_system.h"
#include "input/input_manager.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "support/gl_driver.h"
#include "core/window_info.h"

namespace {

using Point = KX::Vector2T<int>;

// The engine reads its configuration, file lists, texts and fonts from the runnable tree.
class MediaRoot : public testing::Environment {
public:
    void SetUp() override { gDataRootPath = std::string(KX_RUN_DIR) + "/media/"; }
};
// Registered while globals are initialised, so it is known before the tests are started and its
// SetUp runs ahead of the first fixture. GoogleTest owns the object and deletes it.
const testing::Environment* const gMediaRoot = testing::AddGlobalTestEnvironment(new MediaRoot);

class TestApplication : public Application {
public:
    // Grows by one for each update() the application's tick makes, which lets a test confirm that
    // a tick leads to exactly one update.
    int mUpdates = 0;
    void update() override { ++mUpdates; }
};

// The engine with a 1280 x 720 client area and no window.
class InputManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mApp = std::make_unique<TestApplication>();
        // Stands in for what a real window would report; the input manager takes the size from
        // this record when it converts positions.
        mApp->mWindowInfo->mWidth = 1280;
        mApp->mWindowInfo->mHeight = 720;
    }
    void TearDown() override
    {
        // The engine is shut down while the application object still exists, and the object goes
        // afterwards.
        mApp->destroyEngine();
        mApp.reset();
    }

    // The reference goes stale in TearDown, when the engine behind it is destroyed.
    KX::InputManager& input() { return *mApp->mInputManager; }

    std::unique_ptr<TestApplication> mApp;
};

TEST(WindowToVirtual, LetterboxedCornersBarsAndPillarbox)
{
    // The fitted area uses the smaller of the two ratios: min(1280 / 1024, 720 / 768) = 0.9375,
    // which leaves bars of (1280 - 960) / 2 = 160. A position then loses the offset and is divided
    // by the scale: x = 1200 gives 1040 / 0.9375 = 1109.33, cut to 1109. Positions on the bars or
    // outside the window are not clamped, so results can be negative or larger than the
    // resolution.
    const struct {
        int windowWidth, windowHeight, x, y;
        Point expected;
    } cases[] = {
        // 1024 x 768 in 1280 x 720: fitted 960 x 720 at (160, 0)
        {1280, 720, 160, 0, {0, 0}},
        {1280, 720, 1120, 720, {1024, 768}},
        {1280, 720, 0, 0, {-170, 0}},      // left bar: -170.67 truncates towards zero
        {1280, 720, 80, 360, {-85, 384}},  // inside the left bar
        {1280, 720, 1200, 100, {1109, 106}}, // inside the right bar
        {1280, 720, 640, 360, {512, 384}},
        {1280, 720, -5, -5, {-176, -5}},   // outside the window
        // 1024 x 1024: fitted 1024 x 768 at (0, 128)
        {1024, 1024, 0, 128, {0, 0}},
        {1024, 1024, 512, 64, {512, -64}},
        {1024, 1024, 1024, 896, {1024, 768}},
    };
    for (const auto& c : cases) {
        const KX::Letterbox box = KX::computeLetterbox(1024.0f, 768.0f, float(c.windowWidth), float(c.windowHeight));
        EXPECT_EQ(KX::InputManager::windowToVirtual(c.x, c.y, box, 1024, 768), c.expected)
            << c.windowWidth << "x" << c.windowHeight << " at " << c.x << "," << c.y;
    }
    // No fitted area: nothing to divide by.
    const KX::Letterbox empty = KX::computeLetterbox(1024.0f, 768.0f, 0.0f, 0.0f);
    EXPECT_EQ(KX::InputManager::windowToVirtual(10, 10, empty, 1024, 768), Point(0, 0));
}

TEST_F(InputManagerTest, MapsThroughTheWindowRecordAndTheConfiguredResolution)
{
    KX::Platform& platform = *KX::ConfigManager::instance->mCurrentPlatform;
    // The numbers below are worked out for this resolution, so the test stops here if the
    // configuration says otherwise.
    ASSERT_EQ(platform.mWidth, 1024);
    ASSERT_EQ(platform.mHeight, 768);
    KX::Vector2 size, offset;
    float scale = 0.0f;
    input().computeViewport(size, offset, scale);
    EXPECT_EQ(size, KX::Vector2(960.0f, 720.0f));
    EXPECT_EQ(offset, KX::Vector2(160.0f, 0.0f));
    EXPECT_FLOAT_EQ(scale, 0.9375f);
    EXPECT_EQ(input().windowToVirtual(160, 0), Point(0, 0));
    EXPECT_EQ(input().windowToVirtual(1120, 720), Point(1024, 768));
    EXPECT_EQ(input().windowToVirtual(0, 0), Point(-170, 0));

    // 640 x 480 in the same window: fitted 960 x 720 again, two thirds of a pixel each.
    platform.mWidth = 640;
    platform.mHeight = 480;
    // The scale is now 960 / 640 = 1.5, so x = 1120 gives (1120 - 160) / 1.5 = 640. In the next
    // check y = 361 gives 240.67, cut to 240. No call announces the new resolution; each
    // conversion reads it afresh.
    EXPECT_EQ(input().windowToVirtual(1120, 720), Point(640, 480));
    EXPECT_EQ(input().windowToVirtual(640, 361), Point(320, 240));
    // A window of another shape is read from the window record.
    mApp->mWindowInfo->mWidth = 640;
    mApp->mWindowInfo->mHeight = 960;
    // 640 x 480 fits a window of 640 x 960 at scale 1, with bars of (960 - 480) / 2 = 240 above
    // and below, so y = 240 is the top of the picture.
    EXPECT_EQ(input().windowToVirtual(0, 240), Point(0, 0));
}

// A mouse that replays scripted reads.
struct Read {
    // When false, the read reports failure and the state beside it is never handed over.
    bool ok;
    platform::MouseState state;
};

class ScriptedMouse final : public platform::Mouse {
public:
    // Keeps a reference to the list and takes entries from it, so the list must outlive the mouse.
    // The flag is the answer given when the mouse is tied to a window.
    explicit ScriptedMouse(std::deque<Read>& reads, bool attaches = true) : mReads(reads), mAttaches(attaches) {}
    bool setClientWindow(const platform::Window*) override { return mAttaches; }
    bool read(platform::MouseState& state) override
    {
        // A script that has run out behaves like a device that fails to read.
        if (mReads.empty())
            return false;
        const Read next = mReads.front();
        mReads.pop_front();
        // On failure the caller's state is left untouched, so the device under test has to clear
        // its values by itself.
        if (next.ok)
            state = next.state;
        return next.ok;
    }

private:
    std::deque<Read>& mReads;
    bool mAttaches;
};

// A pressed button has the value 0x80, and one wheel notch counts 120. x and y are the position in
// the window; moveX and moveY are the step since the last read, which matters in relative mode.
platform::MouseState mouseAt(int x, int y, uint8_t left, uint8_t right, int wheel, int moveX = 0, int moveY = 0)
{
    platform::MouseState s;
    s.x = x;
    s.y = y;
    s.buttons[0] = left;
    s.buttons[1] = right;
    s.wheel = wheel;
    s.moveX = moveX;
    s.moveY = moveY;
    return s;
}

TEST_F(InputManagerTest, MouseKeepsTwoTicksOfButtonsTheTicksWheelAndZerosAFailedRead)
{
    std::deque<Read> reads = {
        {true, mouseAt(300, 200, 0x80, 0, 240)}, // pressed, two notches
        {true, mouseAt(310, 205, 0x80, 0x80, 0)},
        {true, mouseAt(320, 210, 0, 0x80, 0)},   // left released: the click
        {false, mouseAt(999, 999, 0x80, 0x80, 120)}, // the read fails
        {true, mouseAt(330, 215, 0, 0, -120)},
    };
    KX::MouseDeviceWin mouse(mApp.get(), std::make_unique<ScriptedMouse>(reads));
    // No read has been used up yet: the device starts at the window's origin, which lies on the
    // left bar and so maps to -170.
    EXPECT_EQ(mouse.mVirtualPosition, Point(-170, 0)); // the window origin
    EXPECT_EQ(mouse.mWindowPosition, Point(0, 0));

    // The previous buttons are the current ones of the tick before. The left button goes 0x80,
    // 0x80, 0, and in the third tick current 0 with previous 0x80 marks the click. The failed
    // fourth read clears buttons and wheel but keeps the position, so the right button, held until
    // then, also looks released in that tick.
    const struct {
        Point position;
        uint8_t left, right, previousLeft, previousRight;
        int wheel;
    } expected[] = {
        {{300, 200}, 0x80, 0, 0, 0, 240},
        {{310, 205}, 0x80, 0x80, 0x80, 0, 0},  // the wheel is this tick's only
        {{320, 210}, 0, 0x80, 0x80, 0x80, 0},
        {{320, 210}, 0, 0, 0, 0x80, 0},        // no buttons, no movement
        {{330, 215}, 0, 0, 0, 0, -120},
    };
    int tick = 0;
    for (const auto& e : expected) {
        mouse.update();
        EXPECT_EQ(mouse.mWindowPosition, e.position) << "tick " << tick;
        EXPECT_EQ(mouse.mButtons[0], e.left) << "tick " << tick;
        EXPECT_EQ(mouse.mButtons[1], e.right) << "tick " << tick;
        EXPECT_EQ(mouse.mPreviousButtons[0], e.previousLeft) << "tick " << tick;
        EXPECT_EQ(mouse.mPreviousButtons[1], e.previousRight) << "tick " << tick;
        EXPECT_EQ(mouse.mWheel, e.wheel) << "tick " << tick;
        ++tick;
    }
}

TEST_F(InputManagerTest, RelativeModeAccumulatesMovementAndWheel)
{
    std::deque<Read> reads = {
        {true, mouseAt(0, 0, 0, 0, 120, 5, -3)},
        {false, {}},
        {true, mouseAt(0, 0, 0x80, 0, 120, -2, 10)},
    };
    KX::MouseDeviceWin mouse(mApp.get(), std::make_unique<ScriptedMouse>(reads));
    // In this mode the position is the sum of the movements and the wheel adds up over ticks,
    // instead of both being replaced. From (0, 0) the reads give (5, -3), then (5 - 2, -3 + 10) =
    // (3, 7). The failed read in between adds nothing and, unlike in the normal mode, leaves the
    // wheel at 120.
    mouse.mRelativeMode = true;
    mouse.update();
    mouse.update();
    EXPECT_EQ(mouse.mWindowPosition, Point(5, -3));
    EXPECT_EQ(mouse.mWheel, 120);
    mouse.update();
    EXPECT_EQ(mouse.mWindowPosition, Point(3, 7));
    EXPECT_EQ(mouse.mWheel, 240);
    EXPECT_EQ(mouse.mButtons[0], 0x80);
}

TEST_F(InputManagerTest, AMouseThatCannotBeMadeIsFatal)
{
    // Runs the test binary again for each expected exit instead of only forking, which matters
    // when the process may already have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Set in the environment because the child process inherits it, and removed at the end so that
    // later tests don't see it.
    setenv("KX_FATAL_ANSWER", "cancel", 1);
    std::deque<Read> reads;
    // Without a mouse object the constructor ends the process. The next case has an object that
    // refuses the window, which leads to the other message. Both texts are patterns matched
    // against the error output, hence the escaped dots.
    EXPECT_EXIT(KX::MouseDeviceWin(mApp.get(), std::unique_ptr<platform::Mouse>()), ::testing::ExitedWithCode(255),
                "Failed to create DirectInput Mouse Device\\.");
    EXPECT_EXIT(KX::MouseDeviceWin(mApp.get(), std::make_unique<ScriptedMouse>(reads, false)),
                ::testing::ExitedWithCode(255), "Failed to set DirectInput mouse device data format\\.");
    unsetenv("KX_FATAL_ANSWER");
}

// The real input system on an offscreen window, fed with pushed SDL events and polled by the
// application's tick.
class InputTickTest : public InputManagerTest {
protected:
    void SetUp() override
    {
        // The engine has to exist before the window can be entered in its record, and the record
        // has to be filled before init() sets up the input on that window. If no window can be
        // made, the fatal check skips the test body, but TearDown still runs.
        InputManagerTest::SetUp();
        mWindow = platform::createWindow("input", 0, 0, 1280, 720);
        ASSERT_NE(mWindow, nullptr) << platform::lastError();
        keepGlDriverLoaded();
        mApp->mWindowInfo->mHwnd = mWindow.get();
        input().init();
        // Throws out the events that opening the window caused, so the first tick of a test sees
        // just what the test pushed.
        drain();
    }
    void TearDown() override
    {
        InputManagerTest::TearDown(); // the input system goes with the engine
        mWindow.reset();
        // Comes last, once the window is gone, so the next test starts SDL from a clean state.
        SDL_Quit();
    }

    static void drain()
    {
        platform::Event e;
        // The returned event isn't used. Polling is what matters, since it also brings the key,
        // button, wheel and text states up to date.
        while (platform::pollEvent(e)) {
        }
    }

    // The scancode names the key's position and the keycode what the layout puts there; they are
    // passed separately so a test can make them differ. The rest of the event is zero. SDL copies
    // the event on pushing, so a local one is enough.
    static void pushKey(SDL_Scancode scancode, SDL_Keycode keycode, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = keycode;
        SDL_PushEvent(&e);
    }
    static void pushText(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Copies at most one byte less than the buffer holds. As the event starts out zeroed, the
        // text stays terminated even when a long one is cut.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
    static void pushMotion(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    static void pushButton(uint8_t button, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    static void pushWheel(int y, uint32_t direction = SDL_MOUSEWHEEL_NORMAL)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        // With the flipped direction SDL reports the opposite sign, and the reader has to turn it
        // back.
        e.wheel.direction = direction;
        SDL_PushEvent(&e);
    }
    // What the loop does: every pending event first, then one tick.
    void tick()
    {
        // Must come before the tick, or the tick would work with the states of the round before.
        drain();
        mApp->tick();
    }

    // The window record holds a plain pointer to this window, so it has to outlive the engine.
    std::unique_ptr<platform::Window> mWindow;
};

TEST_F(InputTickTest, AReleasedKeyShowsOnlyInTheTickAfterTheRelease)
{
    using platform::VK_F5;
    pushKey(SDL_SCANCODE_F5, SDLK_F5, true);
    for (int i = 0; i < 3; ++i) {
        tick();
        // The table has two halves: entries 0 to 255 are the keys in this tick, and the same key
        // plus 256 is its state in the tick before. The high bit, 0x80, means down.
        EXPECT_NE(input().mKeyStates[VK_F5] & 0x80, 0) << i;
        EXPECT_FALSE(input().wasKeyReleased(VK_F5)) << i;
    }
    EXPECT_NE(input().mKeyStates[256 + VK_F5] & 0x80, 0); // held: down in both states

    pushKey(SDL_SCANCODE_F5, SDLK_F5, false);
    tick();
    // Released means down in the tick before and up in this one. The tick after has the key up in
    // both halves, so the answer is true for one tick.
    EXPECT_TRUE(input().wasKeyReleased(VK_F5));
    tick();
    EXPECT_FALSE(input().wasKeyReleased(VK_F5));
    EXPECT_EQ(input().mKeyStates[VK_F5], 0);
    EXPECT_EQ(input().mKeyStates[256 + VK_F5], 0);
    // Three ticks held, one for the release and one after it, with one update each.
    EXPECT_EQ(mApp->mUpdates, 5);
}

TEST_F(InputTickTest, ButtonsReachTheMouseAndTheKeyStatesAndTheWheelIsPerTick)
{
    KX::MouseDeviceWin& mouse = *input().mMouse;
    pushButton(SDL_BUTTON_LEFT, true);
    pushButton(SDL_BUTTON_RIGHT, true);
    pushButton(SDL_BUTTON_MIDDLE, true);
    pushWheel(1);
    pushWheel(2);
    tick();
    EXPECT_EQ(mouse.mButtons[0], 0x80);
    EXPECT_EQ(mouse.mButtons[1], 0x80);
    // Wheel events between two ticks add up: (1 + 2) * 120 = 360.
    EXPECT_EQ(mouse.mWheel, 360);
    // Mouse buttons also have entries in the key table, so code that asks about keys can ask about
    // them in the same way.
    EXPECT_EQ(input().mKeyStates[platform::VK_LBUTTON], 0x80);
    EXPECT_EQ(input().mKeyStates[platform::VK_RBUTTON], 0x80);
    EXPECT_EQ(input().mKeyStates[platform::VK_MBUTTON], 0x80);

    pushButton(SDL_BUTTON_LEFT, false);
    pushWheel(1, SDL_MOUSEWHEEL_FLIPPED);
    tick();
    EXPECT_EQ(mouse.mPreviousButtons[0], 0x80); // the click
    EXPECT_EQ(mouse.mButtons[0], 0);
    // Still down without a new event; a button keeps its state until its release arrives.
    EXPECT_EQ(mouse.mButtons[1], 0x80);
    // One notch with the flipped direction counts as -120.
    EXPECT_EQ(mouse.mWheel, -120);
    EXPECT_TRUE(input().wasKeyReleased(platform::VK_LBUTTON));

    tick();
    EXPECT_EQ(mouse.mWheel, 0);
    EXPECT_EQ(mouse.mPreviousButtons[0], 0);

    // A press and a release between two ticks are not seen.
    pushButton(SDL_BUTTON_LEFT, true);
    pushButton(SDL_BUTTON_LEFT, false);
    // The tick looks at the buttons as they stand, not at the events in between, so the press has
    // already been undone and neither the current nor the previous state shows it.
    tick();
    EXPECT_EQ(mouse.mButtons[0], 0);
    EXPECT_EQ(mouse.mPreviousButtons[0], 0);
}

TEST_F(InputTickTest, SidedModifiersDriveTheGenericOne)
{
    using namespace platform;
    // The generic key is down as long as either side is. In the third step the left key goes up
    // while the right one is still held, so VK_SHIFT stays down, and the last release clears it.
    // Letting any release clear it would fail at that step.
    const struct {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        bool down;
        bool shift, left, right; // afterwards
    } steps[] = {
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true, true, true, false},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true, true, true, true},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false, true, false, true},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false, false, false, false},
    };
    int i = 0;
    for (const auto& step : steps) {
        pushKey(step.scancode, step.keycode, step.down);
        tick();
        EXPECT_EQ(input().mKeyStates[VK_SHIFT] == 0x80, step.shift) << i;
        EXPECT_EQ(input().mKeyStates[VK_LSHIFT] == 0x80, step.left) << i;
        EXPECT_EQ(input().mKeyStates[VK_RSHIFT] == 0x80, step.right) << i;
        ++i;
    }
    // The other two modifiers, right side only.
    pushKey(SDL_SCANCODE_RCTRL, SDLK_RCTRL, true);
    pushKey(SDL_SCANCODE_RALT, SDLK_RALT, true);
    tick();
    // One sided key is enough to set the generic one, and the other side stays at 0.
    EXPECT_EQ(input().mKeyStates[VK_CONTROL], 0x80);
    EXPECT_EQ(input().mKeyStates[VK_RCONTROL], 0x80);
    EXPECT_EQ(input().mKeyStates[VK_LCONTROL], 0);
    EXPECT_EQ(input().mKeyStates[VK_MENU], 0x80);
    EXPECT_EQ(input().mKeyStates[VK_RMENU], 0x80);
}

TEST_F(InputTickTest, KeyStatesStartAtZeroAndLetterKeysFollowTheLayout)
{
    // Both halves of the table, 256 entries for this tick and 256 for the one before. Leftovers in
    // the second half could pass for a release in the first tick.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(input().mKeyStates[i], 0) << i;
    // The key at the position of Q types "a" on this layout.
    pushKey(SDL_SCANCODE_Q, SDLK_a, true);
    tick();
    // The entry follows the keycode, not the scancode. Letters use their capital ASCII code as key
    // number, so the key is found under 'A' and the one for its position stays untouched.
    EXPECT_EQ(input().mKeyStates['A'], 0x80);
    EXPECT_EQ(input().mKeyStates['Q'], 0);
    pushKey(SDL_SCANCODE_Q, SDLK_a, false);
    tick();
    EXPECT_TRUE(input().wasKeyReleased('A'));
}

} // namespace

namespace {

TEST_F(InputTickTest, MotionInsideTheWindowMovesTheCursorWhenTheDesktopPositionStandsStill)
{
    // The offscreen desktop never reports a move, like X servers that refresh the global
    // position only on clicks.
    KX::MouseDeviceWin& mouse = *input().mMouse;
    tick();
    // Taken as a copy, so it still holds the old position for the comparison at the end.
    const Point start = mouse.mWindowPosition;
    pushMotion(300, 200);
    pushMotion(310, 205);
    tick();
    // The latest position counts. The two motions are neither added up nor spread over two ticks.
    EXPECT_EQ(mouse.mWindowPosition, Point(310, 205));
    tick(); // no motion: where it was
    EXPECT_EQ(mouse.mWindowPosition, Point(310, 205));
    EXPECT_NE(start, Point(310, 205));
}

TEST_F(InputTickTest, TextTypedWithAKeyIsWhatThatKeyTypesForOneTick)
{
    using namespace platform;
    pushKey(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
    pushKey(SDL_SCANCODE_A, SDLK_a, true);
    // Text belongs to the key pressed last before it. Shift went down first, so the text goes to
    // the A key and Shift keeps none.
    pushText("A");
    // A dead key types nothing; the letter after it carries the composed character.
    pushKey(SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, true);
    pushKey(SDL_SCANCODE_E, SDLK_e, true);
    // The bytes C3 AA are UTF-8 for U+00EA. The bracket key pressed before has no text of its own,
    // so asking for it gives nothing.
    pushText("\xC3\xAA"); // e circumflex
    // AltGr: the letter key types the third-level character.
    pushKey(SDL_SCANCODE_RALT, SDLK_RALT, true);
    pushKey(SDL_SCANCODE_Q, SDLK_q, true);
    pushText("@");
    // Outside the basic plane: the first unit, a high surrogate.
    pushKey(SDL_SCANCODE_1, SDLK_1, true);
    // Four bytes of UTF-8 for U+1F600, which needs two UTF-16 units. Taking off 0x10000 leaves
    // 0xF600, whose upper ten bits are 0x3D, so the first unit is 0xD800 + 0x3D = 0xD83D.
    pushText("\xF0\x9F\x98\x80");
    // Text without a key of its own (an input method) belongs to no key.
    pushText("x");
    // The 1 key already has its text when "x" arrives, so that later text must not replace it; the
    // check for '1' would show it.
    tick();
    EXPECT_EQ(typedCharacter('A'), std::optional<char16_t>(u'A'));
    EXPECT_EQ(typedCharacter('E'), std::optional<char16_t>(u'\u00EA'));
    EXPECT_EQ(typedCharacter('Q'), std::optional<char16_t>(u'@'));
    EXPECT_EQ(typedCharacter('1'), std::optional<char16_t>(char16_t(0xD83D)));
    EXPECT_EQ(typedCharacter(VK_OEM_4), std::nullopt);
    EXPECT_EQ(typedCharacter(VK_SHIFT), std::nullopt);
    EXPECT_EQ(typedCharacter(VK_F5), std::nullopt);

    // The next tick only knows what was typed since.
    pushKey(SDL_SCANCODE_B, SDLK_b, true);
    pushText("b");
    tick();
    EXPECT_EQ(typedCharacter('B'), std::optional<char16_t>(u'b'));
    // The A key was never released, yet it has no character now: the text is tied to the tick in
    // which it arrived, not to the key being held.
    EXPECT_EQ(typedCharacter('A'), std::nullopt);
    tick();
    EXPECT_EQ(typedCharacter('B'), std::nullopt);
}

} // namespace
