/*
 * Runs the platform window and its event translation against real SDL. The fixture creates a
 * hidden window and empties the event queue before a test starts; the tests then compare what the
 * wrapper reports with what SDL reports, or push SDL events and read back the translated ones. SDL
 * is shut down after each test, so the next one initialises it afresh. The last test needs that,
 * because it picks a video driver that does not exist.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <vector>

#include "platform/events.h"
#include "platform/window.h"
#include "support/gl_driver.h"

namespace {

// A real SDL window on the offscreen driver: no display needed.
class PlatformWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The title ends in a two-byte UTF-8 character, so the title check also covers text
        // outside ASCII.
        mWindow = platform::createWindow("Lumorra 2 \xC3\xBC", 10, 20, 640, 480);
        ASSERT_NE(mWindow, nullptr) << platform::lastError();
        keepGlDriverLoaded();
        // Creating a window queues events of its own; they are dropped so that a test sees its own
        // events.
        drain();
    }
    void TearDown() override
    {
        // The window goes before SDL_Quit, while SDL can still destroy it.
        mWindow.reset();
        SDL_Quit();
    }

    static void drain()
    {
        platform::Event e;
        while (platform::pollEvent(e)) {
        }
    }

    SDL_Window* sdl() const { return static_cast<SDL_Window*>(mWindow->nativeHandle()); }

    std::unique_ptr<platform::Window> mWindow;
};

TEST_F(PlatformWindowTest, IsAHiddenFixedSizeOpenGlWindowUntilShown)
{
    const Uint32 flags = SDL_GetWindowFlags(sdl());
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
    EXPECT_FALSE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl()), "Lumorra 2 \xC3\xBC");
    mWindow->show();
    EXPECT_FALSE(SDL_GetWindowFlags(sdl()) & SDL_WINDOW_HIDDEN);

    // The attributes set before creation give a 3.3 core context (the offscreen driver's
    // surfaces are single pbuffers, so double buffering shows only on a display).
    SDL_GLContext context = SDL_GL_CreateContext(sdl());
    ASSERT_NE(context, nullptr) << SDL_GetError();
    int major = 0, minor = 0, profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    // Major and minor are folded into one number: 3.3 gives 33 and 4.1 gives 41, so a newer
    // context passes as well.
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_EQ(profile, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_DeleteContext(context);
}

TEST_F(PlatformWindowTest, SizePositionDecorationAndDisplay)
{
    int w = 0, h = 0, x = 0, y = 0;
    mWindow->clientSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    mWindow->setClientSize(933, 700);
    mWindow->setPosition(46, 0);
    mWindow->clientSize(w, h);
    mWindow->position(x, y);
    EXPECT_EQ(w, 933);
    EXPECT_EQ(h, 700);
    EXPECT_EQ(x, 46);
    EXPECT_EQ(y, 0);

    // The offscreen driver keeps no decoration state; the end-to-end test checks it on X11.
    mWindow->setBordered(false);
    mWindow->setAlwaysOnTop(true);
    mWindow->setBordered(true);

    // No window manager here: no decoration.
    const platform::FrameMetrics metrics = mWindow->frameMetrics();
    EXPECT_EQ(metrics.frame, 0);
    EXPECT_EQ(metrics.caption, 0);

    int dw = 0, dh = 0;
    mWindow->desktopSize(dw, dh);
    EXPECT_GT(dw, 0);
    EXPECT_GT(dh, 0);
    int pw = 0, ph = 0;
    platform::primaryDesktopSize(pw, ph);
    // The window's desktop and the primary one are expected to be the same display here.
    EXPECT_EQ(pw, dw);
    EXPECT_EQ(ph, dh);
    const platform::ScreenRect work = mWindow->workArea();
    EXPECT_GT(work.width, 0);
    EXPECT_LE(work.width, dw);
    EXPECT_LE(work.height, dh);

    // One 32-bit value per pixel, 256 in all.
    const std::vector<uint32_t> icon(16 * 16, 0xFF8040C0u);
    mWindow->setIcon(16, 16, icon.data());
    // Nothing is checked after these calls; they only have to return.
    mWindow->show();
    mWindow->minimise();
    mWindow->restore();
    mWindow->raise();
}

// For a size change data1 and data2 carry the new width and height; the other cases leave them at
// 0.
SDL_Event windowEvent(SDL_Window* window, Uint8 which, Sint32 data1 = 0, Sint32 data2 = 0)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = which;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod)
{
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    // The scancode is looked up in SDL's current key map, so it agrees with the key code.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event mouseButtonEvent()
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 13;
    e.button.y = 0;
    return e;
}

// The observer is a plain function without a context argument, so its count has to live outside
// the test.
int gRawSeen = 0;
void countRaw(const SDL_Event&)
{
    ++gRawSeen;
}

TEST_F(PlatformWindowTest, EventsTranslateOneAtATime)
{
    using platform::EventKind;
    // Every pushed event must come out as exactly one translated event, in this order. Events
    // without a meaning of their own are expected as OTHER rather than swallowed, which keeps the
    // counts comparable. Alt makes Return or keypad Enter toggle full screen, but only on the
    // press.
    const struct {
        const char* what;
        SDL_Event event;
        EventKind expected;
    } cases[] = {
        {"focus gained", windowEvent(sdl(), SDL_WINDOWEVENT_FOCUS_GAINED), EventKind::FOCUS_GAINED},
        {"focus lost", windowEvent(sdl(), SDL_WINDOWEVENT_FOCUS_LOST), EventKind::FOCUS_LOST},
        {"minimised", windowEvent(sdl(), SDL_WINDOWEVENT_MINIMIZED), EventKind::MINIMISED},
        {"restored", windowEvent(sdl(), SDL_WINDOWEVENT_RESTORED), EventKind::RESTORED},
        {"exposed", windowEvent(sdl(), SDL_WINDOWEVENT_EXPOSED), EventKind::EXPOSED},
        {"pointer entered", windowEvent(sdl(), SDL_WINDOWEVENT_ENTER), EventKind::SET_CURSOR},
        {"moved", windowEvent(sdl(), SDL_WINDOWEVENT_MOVED), EventKind::OTHER},
        {"size changed", windowEvent(sdl(), SDL_WINDOWEVENT_SIZE_CHANGED, 700, 500), EventKind::SIZE_CHANGED},
        {"left Alt+Return down", keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), EventKind::TOGGLE_FULLSCREEN},
        {"right Alt+Return down", keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_RALT), EventKind::TOGGLE_FULLSCREEN},
        {"Alt+keypad Enter down", keyEvent(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_LALT), EventKind::TOGGLE_FULLSCREEN},
        {"keypad Enter alone", keyEvent(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_NONE), EventKind::OTHER},
        {"Alt+Return up", keyEvent(SDL_KEYUP, SDLK_RETURN, KMOD_LALT), EventKind::OTHER},
        {"Return alone", keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE), EventKind::OTHER},
        {"Ctrl+Return", keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LCTRL), EventKind::OTHER},
        {"Alt+Space", keyEvent(SDL_KEYDOWN, SDLK_SPACE, KMOD_LALT), EventKind::OTHER},
        {"a click at (13, 0) is no system command", mouseButtonEvent(), EventKind::OTHER},
    };
    platform::setRawEventObserver(countRaw);
    gRawSeen = 0;
    for (const auto& c : cases) {
        // SDL_PushEvent takes a pointer to a non-const event, hence the copy. It returns 1 when
        // the event was queued and 0 when a filter dropped it.
        SDL_Event e = c.event;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << c.what;
    }
    // Pushed last, so that QUIT has to be the final event read.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    std::vector<EventKind> got;
    platform::Event event;
    int sizeChanges = 0;
    while (platform::pollEvent(event)) {
        got.push_back(event.kind);
        if (event.kind == EventKind::SIZE_CHANGED && event.width == 700 && event.height == 500)
            ++sizeChanges;
    }
    EXPECT_EQ(sizeChanges, 1) << "the new size comes with the event";
    // The observer is set for the whole process and would go on counting in later tests.
    platform::setRawEventObserver(nullptr);

    // SDL may add events of its own (e.g. keymap changes); ours arrive in order.
    std::size_t at = 0;
    for (const auto& c : cases) {
        // Skips an OTHER only while the case wants something else: with OTHER, FOCUS_GAINED
        // received and FOCUS_GAINED expected, at moves from 0 to 1. Any other wrong kind stops the
        // loop and fails below. Where OTHER is expected, the next one is taken, whether pushed
        // here or added by SDL.
        while (at < got.size() && got[at] != c.expected && got[at] == EventKind::OTHER && c.expected != EventKind::OTHER)
            ++at;
        ASSERT_LT(at, got.size()) << c.what;
        EXPECT_EQ(got[at], c.expected) << c.what;
        ++at;
    }
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), EventKind::QUIT);
    // The observer runs once for each event that pollEvent returns, including those SDL added.
    EXPECT_EQ(gRawSeen, int(got.size()));
}

TEST(PlatformVideo, NoDriverGivesNoWindow)
{
    // SDL reads this variable when video starts, so it has an effect only while video is shut
    // down.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(platform::initVideo());
    EXPECT_EQ(platform::createWindow("x", 0, 0, 64, 64), nullptr);
    EXPECT_FALSE(platform::lastError().empty());
    // Puts the offscreen driver back for tests that run later in this process.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_Quit();
}

} // namespace
