// The UI manager's roots, shown stack, reachability, window commands and pending calls, and
// the input controller fed scripted frames.
#include <gtest/gtest.h>

#include "core/job_manager.h"
#include "core/lex_binded_function_manager.h"
#include "platform/virtual_keys.h"
#include "support/us_key_translator.h"
#include "ui_fixture.h"

namespace {

using KX::UIWidget;
using KX::Vector2;

const testing::Environment* const gMediaRoot = testing::AddGlobalTestEnvironment(new UIMediaRoot);

// Windows shown and hidden at once, covering the screen unless given a size.
const char* const WINDOWS = R"(
local function window(name, modal, x, y, w, h)
    return { id = name, class = "UIProbe", modal = modal, position = {x, y},
        childs = { { id = name .. "Area", class = "UIProbe", size = {w, h},
                     childs = { { id = name .. "Inner", class = "UIProbe", position = {10, 10}, size = {20, 20} } } } },
        states = {
            { id = "onIdle", propertyChanges = { { target = name, property = "transparency", duration = 0, value = 1 } } },
            { id = "onHide", propertyChanges = { { target = name, property = "transparency", duration = 0, value = 0 } } },
        } }
end
A = window("A", 1, 0, 0, 1024, 768)
B = window("B", 0, 0, 0, 1024, 768)
C = window("C", 1, 500, 500, 100, 100)
)";

class UIManagerTest : public UITest {
protected:
    UIWidget* window(const std::string& name)
    {
        if (!mLoaded) {
            write("windows_ui", WINDOWS);
            mLoaded = true;
        }
        return ui().loadScript("windows_ui", name, nullptr, "default");
    }
    void runCommand(const std::string& name, const std::string& argument)
    {
        const KX::ILexBinder* binder = KX::LexBindedFunctionManager::instance->find(name);
        ASSERT_NE(binder, nullptr) << name;
        std::unique_ptr<KX::ILexBinder> bound(binder->bind({argument}));
        bound->invoke();
    }

    bool mLoaded = false;
};

TEST_F(UIManagerTest, OnlyWindowsAtOrAboveTheTopmostVisibleModalOneAreReachable)
{
    UIWidget* a = window("A");
    UIWidget* b = window("B");
    UIWidget* c = window("C");
    auto reachable = [&](const char* name) { return ui().isReachable(ui().findInRoots(name)); };
    EXPECT_FALSE(reachable("AInner")); // not shown yet
    a->show();
    b->show();
    EXPECT_TRUE(reachable("A"));
    EXPECT_TRUE(reachable("AInner"));
    EXPECT_TRUE(reachable("BInner"));
    c->show();
    EXPECT_EQ(ui().mShownStack, (std::vector<UIWidget*>{a, b, c}));
    EXPECT_TRUE(reachable("CInner"));
    EXPECT_FALSE(reachable("BInner"));
    EXPECT_FALSE(reachable("A"));
    // A hidden window stays on the stack but blocks nothing.
    c->hide();
    EXPECT_EQ(ui().mShownStack.size(), 3u);
    EXPECT_FALSE(reachable("CInner"));
    EXPECT_TRUE(reachable("AInner"));
    // Showing again brings to the top.
    a->show();
    EXPECT_EQ(ui().mShownStack, (std::vector<UIWidget*>{b, c, a}));
    EXPECT_FALSE(reachable("BInner"));
    EXPECT_EQ(ui().topVisibleRoot(), a);
}

TEST_F(UIManagerTest, OnlyRootsGoOnTheStackAndARootIsAddedOnce)
{
    UIWidget* a = window("A");
    ui().addRoot(a);
    EXPECT_EQ(ui().mRoots.size(), 1u);
    // A child shown (by the game or a command) changes its state only.
    UIWidget* area = ui().findInRoots("AArea");
    area->show();
    runCommand("show", "AInner");
    EXPECT_TRUE(ui().mShownStack.empty());
    runCommand("show", "A");
    EXPECT_EQ(ui().mShownStack, std::vector<UIWidget*>{a});
    runCommand("hide", "A");
    EXPECT_FALSE(a->mVisible);
    runCommand("showForcibly", "A");
    EXPECT_TRUE(a->mVisible);
    EXPECT_EQ(a->mTransparency, 1.0f);
    runCommand("hideForcibly", "A");
    EXPECT_EQ(a->mTransparency, 0.0f);
    runCommand("show", "Nobody"); // nothing

    // Destroying takes the window off both lists and drops the capture.
    UIWidget* b = window("B");
    b->show();
    ui().mCapturedWidget = ui().findInRoots("BInner");
    UIWidget stray("stray", nullptr);
    ui().destroyRoot(&stray); // not a root: nothing else happens
    EXPECT_EQ(ui().mRoots.size(), 2u);
    ui().destroyRoot(b);
    EXPECT_EQ(ui().mRoots, std::vector<UIWidget*>{a});
    EXPECT_EQ(ui().mShownStack, std::vector<UIWidget*>{a});
    EXPECT_EQ(ui().mCapturedWidget, nullptr);
}

TEST_F(UIManagerTest, PendingCallsRunInQueueOrderAndCallsQueuedMeanwhileInTheSamePass)
{
    KX::UIListenerList later, first;
    later.push_back(std::make_unique<KX::Function<UIManagerTest>>(+[] { probeLog().push_back("later"); }));
    first.push_back(std::make_unique<KX::Function<UIManagerTest>>(+[] { probeLog().push_back("first"); }));
    first.push_back(std::make_unique<KX::Function<UIManagerTest>>(+[] { probeLog().push_back("first 2"); }));
    struct Queuer : KX::IFunction {
        KX::UIListenerList* list;
        void invoke() override
        {
            probeLog().push_back("queue");
            KX::UIManager::instance->queueCalls(list);
        }
    };
    auto queuer = std::make_unique<Queuer>();
    queuer->list = &later;
    first.push_back(std::move(queuer));
    ui().queueCalls(&first);
    ui().queueCalls(&later);
    ui().runPendingCalls();
    EXPECT_EQ(probeLog(), (std::vector<std::string>{"first", "first 2", "queue", "later", "later"}));
    EXPECT_TRUE(ui().mPendingCalls.empty());
}

TEST_F(UIManagerTest, UpdateCapsTheFrameTimeAtATenth)
{
    UIWidget* a = window("A");
    auto* change = static_cast<KX::UIState::PropertyChange<float>*>(a->findState("onIdle")->mPropertyChanges[0].get());
    change->mDuration = 0.5f;
    a->mTransparency = 0.0f;
    a->setState("onIdle");
    frame({0, 0}, false, {}, 0, 3.0f); // as 0.1: f = 0.1 / 0.4
    EXPECT_NEAR(a->mTransparency, 0.25f, 1e-5f);
}

// Frames in, one event per frame out, seen by a window covering the screen.
TEST_F(UIManagerTest, OneEventPerFrameMouseFirstThenKeyEdgesThenHeldKeysThenTheWheel)
{
    using namespace platform;
    UIWidget* b = window("B");
    b->show();
    constexpr uint8_t A = 'A', K = 'K';
    const struct Frame {
        bool left;
        std::vector<uint8_t> keys;
        int wheel;
        KX::UIEvent event; // UI_NONE: none delivered
    } frames[] = {
        // The mouse button hides the keys until it is released; the key then counts as held.
        {true, {K}, 120, KX::UI_MOUSE_PRESSED},
        {true, {K}, 0, KX::UI_MOUSE_HELD},
        {true, {K}, 0, KX::UI_MOUSE_HELD},
        {false, {K}, 0, KX::UI_MOUSE_RELEASED},
        {false, {K}, 0, KX::uiKeyEvent(KX::UI_KEY_HELD, K)},
        // Two keys at once: the lower code, pressed, then held.
        {false, {K, A}, 0, KX::uiKeyEvent(KX::UI_KEY_PRESSED, A)},
        {false, {K, A}, 0, KX::uiKeyEvent(KX::UI_KEY_HELD, A)},
        // A release beats a held key.
        {false, {K}, 0, KX::uiKeyEvent(KX::UI_KEY_RELEASED, A)},
        {false, {}, -120, KX::uiKeyEvent(KX::UI_KEY_RELEASED, K)},
        // The wheel alone.
        {false, {}, 120, KX::UI_WHEEL_UP},
        {false, {}, -240, KX::UI_WHEEL_DOWN},
        {false, {}, 0, KX::UI_NONE},
        // Key code 255 is never looked at.
        {false, {255}, 0, KX::UI_NONE},
    };
    int i = 0;
    for (const Frame& f : frames) {
        probeLog().clear();
        frame({512, 384}, f.left, f.keys, f.wheel);
        // Mouse events go to the widgets under the cursor, deepest first.
        std::vector<std::string> expected;
        if (f.event != KX::UI_NONE)
            expected = {"input BArea " + std::to_string(f.event), "input B " + std::to_string(f.event)};
        std::vector<std::string> seen;
        for (const std::string& entry : probeLog()) {
            if (entry.rfind("input", 0) == 0)
                seen.push_back(entry);
        }
        if (KX::uiEventKind(f.event) >= KX::UI_KEY_PRESSED && KX::uiEventKind(f.event) <= KX::UI_KEY_RELEASED)
            // Keys on the way down, to every reachable widget below widgets under the cursor.
            expected = {"input B " + std::to_string(f.event), "input BArea " + std::to_string(f.event),
                        "input BInner " + std::to_string(f.event)};
        EXPECT_EQ(seen, expected) << "frame " << i;
        ++i;
    }
}

TEST_F(UIManagerTest, HoverFollowsTheCursorAndCoveredOrDisabledWidgetsGetNoMouse)
{
    UIWidget* a = window("A");
    UIWidget* c = window("C");
    a->show();
    UIWidget* inner = ui().findInRoots("AInner"); // at (10, 10), 20 x 20
    frame({15, 15}, false);
    EXPECT_TRUE(inner->mHovered);
    EXPECT_TRUE(a->mHovered);
    frame({35, 15}, false);
    EXPECT_FALSE(inner->mHovered);
    EXPECT_TRUE(a->mHovered);

    // C (modal) on top covers A: A's widgets under the cursor get neither hover nor events,
    // and what they hovered turns idle.
    frame({15, 15}, false);
    c->show();
    probeLog().clear();
    frame({15, 15}, true);
    EXPECT_FALSE(inner->mHovered);
    EXPECT_FALSE(a->mHovered);
    frame({15, 15}, false);
    c->hide();
    for (const std::string& entry : probeLog())
        EXPECT_EQ(entry.rfind("input", 0), std::string::npos) << entry;

    // Disabled: no hover, no mouse events, still keys (held after the release frame).
    inner->disable();
    probeLog().clear();
    frame({15, 15}, true);
    frame({15, 15}, false, {'Q'});
    frame({15, 15}, false, {'Q'});
    EXPECT_FALSE(inner->mHovered);
    std::vector<std::string> innerSeen;
    for (const std::string& entry : probeLog()) {
        if (entry.rfind("input AInner", 0) == 0)
            innerSeen.push_back(entry);
    }
    EXPECT_EQ(innerSeen, std::vector<std::string>{"input AInner " +
                                                  std::to_string(KX::uiKeyEvent(KX::UI_KEY_HELD, 'Q'))});
}

TEST_F(UIManagerTest, ACapturedWidgetGetsEveryEventAloneAndClippedOutWidgetsNone)
{
    UIWidget* a = window("A");
    a->show();
    UIWidget* inner = ui().findInRoots("AInner");
    ui().mCapturedWidget = inner;
    probeLog().clear();
    frame({900, 700}, true); // far from it
    EXPECT_EQ(probeLog(), (std::vector<std::string>{"input AInner 1", "update A", "update AArea", "update AInner"}));
    EXPECT_TRUE(inner->mHovered);
    ui().mCapturedWidget = nullptr;
    frame({900, 700}, false);

    inner->setClipRect(KX::Rect(600, 600, 700, 700)); // wholly outside its clip
    probeLog().clear();
    frame({15, 15}, false, {'Z'});
    frame({15, 15}, true, {'Z'});
    for (const std::string& entry : probeLog())
        EXPECT_EQ(entry.find("input AInner"), std::string::npos) << entry;
    const std::string pressed = std::to_string(KX::uiKeyEvent(KX::UI_KEY_PRESSED, 'Z'));
    EXPECT_NE(std::find(probeLog().begin(), probeLog().end(), "input AArea " + pressed), probeLog().end());
}

TEST_F(UIManagerTest, TheCursorIsMappedIntoTheVirtualScreen)
{
    mApp->mWindowInfo->mWidth = 1280;
    mApp->mWindowInfo->mHeight = 720;
    frame({160 + 480, 360}, false);
    EXPECT_EQ(controller().mCursor, Vector2(512, 384));
    EXPECT_EQ(mApp->mInputManager->mMouse->mVirtualPosition, KX::Vector2T<int>(512, 384));
}

TEST_F(UIManagerTest, KeysTranslateThroughTheInstalledLayout)
{
    // The window system's text: nothing typed without a window.
    EXPECT_EQ(ui().translateKey('A'), std::nullopt);

    ui().setKeyTranslator(std::make_unique<UsKeyTranslator>());
    uint8_t* keys = mApp->mInputManager->mKeyStates.get();
    const struct {
        bool shift, capsLock;
        unsigned key;
        std::optional<char16_t> typed;
    } cases[] = {
        {false, false, 'A', u'a'},  {true, false, 'A', u'A'},   {false, true, 'A', u'A'},
        {true, true, 'A', u'a'},    {false, false, '7', u'7'},  {true, false, '7', u'&'},
        {false, false, platform::VK_OEM_MINUS, u'-'}, {true, false, platform::VK_OEM_MINUS, u'_'},
        {false, false, platform::VK_NUMPAD0 + 5, u'5'}, {false, false, platform::VK_SPACE, u' '},
        {false, false, platform::VK_F5, std::nullopt},  {false, false, platform::VK_LEFT, std::nullopt},
    };
    for (const auto& c : cases) {
        keys[platform::VK_SHIFT] = c.shift ? 0x80 : 0;
        keys[UsKeyTranslator::VK_CAPITAL] = c.capsLock ? 0x01 : 0;
        EXPECT_EQ(ui().translateKey(c.key), c.typed) << c.key << " shift " << c.shift << " caps " << c.capsLock;
    }
}

// A command whose job starts only at the next job poll.
class JobStartingBinder : public KX::ILexBinder {
public:
    JobStartingBinder() : ILexBinder(new KX::Function<JobStartingBinder>()) {}
    void invoke() override { gJob = KX::JobManager::instance->addJob(new KX::Function<JobStartingBinder>()); }
    KX::ILexBinder* bind(const std::vector<std::string>&) const override { return new JobStartingBinder(); }
    static inline KX::Job* gJob = nullptr;
};

TEST_F(UIManagerTest, AJobStartedByACommandRunsOnlyFromTheNextPollBeforeTheFrameIsDrawn)
{
    KX::LexBindedFunctionManager::instance->registerBinder("startJob", new JobStartingBinder());
    UIWidget* root = loadRoot(R"(
Menu = { id = "Menu", class = "UIProbe", initialState = "onIdle",
    childs = { { id = "play", class = "UIProbe", size = {100, 40} } },
    states = { { id = "onIdle", propertyChanges = { { target = "Menu", property = "transparency", duration = 0, value = 1 } } } },
    events = { { element = "play", slot = "clicked", command = "startJob" } } }
)",
                              "Menu");
    ASSERT_NE(root, nullptr);
    JobStartingBinder::gJob = nullptr;
    mMouse->mReadable = true;
    mMouse->mState.x = 50;
    mMouse->mState.y = 20;
    mMouse->mState.buttons[0] = 0x80;
    mApp->tick();
    mMouse->mState.buttons[0] = 0;
    const int updatesBefore = mApp->mUpdates;
    mApp->tick(); // the release: the command runs inside the UI update
    ASSERT_NE(JobStartingBinder::gJob, nullptr);
    EXPECT_FALSE(JobStartingBinder::gJob->isStarted());
    EXPECT_EQ(mApp->mUpdates, updatesBefore + 1); // the rest of the tick ran with no worker beside it
    mApp->renderFrame(); // its poll starts the thread; the frame is the loading screen
    EXPECT_TRUE(JobStartingBinder::gJob->isStarted());
    EXPECT_EQ(mApp->mLoadingRenders, 1);
    EXPECT_EQ(mApp->mRenders, 0);
}

} // namespace
