#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "core/function.h"
#include "core/lex_binded_function_manager.h"
#include "core/lex_binder.h"
#include "core/timer_manager.h"
#include "files/file_system.h"
#include "input/input_manager.h"
#include "lua/script_fixture.h"
#include "platform/input.h"
#include "platform/recording_device.h"
#include "render/render_system.h"
#include "render/vertex_array.h"
#include "script/lua_script.h"
#include "sound_system/sound_manager.h"
#include "textures/image_fixtures.h"
#include "textures/texture_manager.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

// One tick of the keyboard: what was down becomes the previous state, then `down` is held.
inline void tickKeys(KX::InputManager& input, const std::vector<uint8_t>& down)
{
    uint8_t* states = input.mKeyStates.get();
    std::memcpy(states + KX::InputManager::KEY_COUNT, states, KX::InputManager::KEY_COUNT);
    std::memset(states, 0, KX::InputManager::KEY_COUNT);
    for (uint8_t key : down)
        states[key] = 0x80;
}

// The engine reads its configuration, file lists, texts and fonts from the runnable tree.
class UIMediaRoot : public testing::Environment {
public:
    void SetUp() override { gDataRootPath = std::string(KX_RUN_DIR) + "/media/"; }
};

// What probe widgets saw, in order: "draw a", "after a", "update a", "input a 3", "state a onIdle".
inline std::vector<std::string>& probeLog()
{
    static std::vector<std::string> log;
    return log;
}

// A bitmap font whose glyph 0 is the space, 10 x 20; "a" 20 wide, "b" 15, e acute 12. Every
// glyph has its own column of the picture, so a quad's texel x tells the glyph.
inline const char* const TEST_FONT = R"(
Image = "test_font_image"
CharList = {
    { 32, 0, 0, 10, 20 },
    { 97, 10, 0, 20, 20 },
    { 98, 30, 0, 15, 20 },
    { 10, 45, 0, 2, 20 },
    { 233, 47, 0, 12, 20 },
}
)";

// A widget that logs its virtual operations, reads a "size", and, like a button, keeps the
// functions connected to "clicked" and queues them when the mouse button is released over it.
class ProbeWidget : public KX::UIWidget {
public:
    using UIWidget::UIWidget;

    static KX::UIWidget* create(KX::LuaScript&, const std::string& name, KX::UIWidget* parent)
    {
        return new ProbeWidget(name, parent);
    }

    void connect(const std::string& signal, KX::IFunction* function) override
    {
        mSignals.push_back(signal);
        if (signal == "clicked")
            mClicked.emplace_back(function);
        else
            delete function;
    }
    bool onInput(KX::UIEvent event) override
    {
        probeLog().push_back("input " + mName + " " + std::to_string(event));
        if (KX::uiEventKind(event) == KX::UI_MOUSE_RELEASED && !mClicked.empty())
            KX::UIManager::instance->queueCalls(&mClicked);
        return false;
    }
    // The base keys and, for a hit box of its own, "size".
    void load(KX::LuaScript& script) override
    {
        UIWidget::load(script);
        KX::Vector2 size;
        if (script.getVector2("size", &size))
            mSize = size;
    }
    void draw() override { probeLog().push_back("draw " + mName); }
    void drawAfterChildren() override { probeLog().push_back("after " + mName); }
    void onUpdate(float) override { probeLog().push_back("update " + mName); }

    std::vector<std::string> mSignals;
    KX::UIListenerList mClicked;
};

// The system mouse of a tick: unreadable (most tests write the mouse device's fields
// themselves), or a state the test sets.
class TestMouse final : public platform::Mouse {
public:
    bool setClientWindow(const platform::Window*) override { return true; }
    bool read(platform::MouseState& state) override
    {
        if (mReadable)
            state = mState;
        return mReadable;
    }
    bool mReadable = false;
    platform::MouseState mState;
};

class UITestApplication : public Application {
public:
    void update() override { ++mUpdates; }
    void render() override { ++mRenders; }
    void renderLoading() override { ++mLoadingRenders; }
    int mUpdates = 0, mRenders = 0, mLoadingRenders = 0;
};

// The whole engine as the game makes it, without a window: a 1024 x 768 client area (so window
// and virtual pixels agree), a mouse and key states the tests set frame by frame, loose fixture
// files beside the runnable tree's media, and "UIProbe" as a widget class.
class UITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        probeLog().clear();
        mApp = std::make_unique<UITestApplication>();
        mApp->mWindowInfo->mWidth = 1024;
        mApp->mWindowInfo->mHeight = 768;
        KX::InputManager& input = *mApp->mInputManager;
        auto mouse = std::make_unique<TestMouse>();
        mMouse = mouse.get();
        input.mMouse = std::make_unique<KX::MouseDeviceWin>(mApp.get(), std::move(mouse));
        input.mKeyStates = std::make_unique<uint8_t[]>(2 * KX::InputManager::KEY_COUNT);
        ui().registerWidgetClass("UIProbe", ProbeWidget::create);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mFolder = std::filesystem::path(KX_TEST_BINARY_DIR) / "test-data" / info->test_suite_name() / info->name();
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
    }

    void TearDown() override
    {
        mApp->destroyEngine();
        mApp.reset();
    }

    KX::UIManager& ui() { return *mApp->mUIManager; }

    // A loose file listed as (package, name).
    void write(const std::string& name, const std::string& text, const std::string& package = "default")
    {
        const std::filesystem::path path = mFolder / (package + "_" + name);
        std::ofstream(path, std::ios::binary) << text;
        mApp->mFileSystem->setEntry(package, name, path.string());
    }
    void writeBytes(const std::string& name, const fixtures::Bytes& bytes)
    {
        const std::filesystem::path path = mFolder / ("default_" + name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        mApp->mFileSystem->setEntry("default", name, path.string());
    }
    // An opaque white RGBA picture.
    void writePicture(const std::string& name, int width, int height)
    {
        fixtures::PngSpec picture;
        picture.width = width;
        picture.height = height;
        picture.colorType = 6; // RGBA
        picture.samples.assign(size_t(width) * size_t(height) * 4, 0xFF);
        writeBytes(name, fixtures::writePng(picture));
    }

    // The script "test_ui" holding the given text, and its table as a root.
    KX::UIWidget* loadRoot(const std::string& script, const std::string& table)
    {
        write("test_ui", script);
        return ui().loadScript("test_ui", table, nullptr, "default");
    }

    // One frame of input: the previous state becomes what the last frame set, then the UI
    // manager's update turns it into one event.
    void frame(KX::Vector2 cursor, bool leftButton, const std::vector<uint8_t>& keys = {}, int wheel = 0,
               float dt = 0.0f)
    {
        KX::InputManager& input = *mApp->mInputManager;
        KX::MouseDeviceWin& mouse = *input.mMouse;
        mouse.mPreviousButtons[0] = mouse.mButtons[0];
        mouse.mButtons[0] = leftButton ? 0x80 : 0;
        mouse.mWindowPosition = KX::Vector2T<int>(int(cursor.x), int(cursor.y));
        mouse.mWheel = wheel;
        tickKeys(input, keys);
        mApp->mTimerManager->mFrameTime = dt;
        ui().update();
    }

    KX::UIPCController& controller() { return static_cast<KX::UIPCController&>(*ui().mController); }

    // The command "log:TEXT" of scripts' events: it logs "log TEXT" when it runs.
    void registerLogCommand()
    {
        using Log = KX::Function1<std::string, UITest>;
        KX::LexBindedFunctionManager::instance->registerBinder(
            "log", new KX::LexBinder1<std::string, UITest>(
                       new Log(+[](const std::string& text) { probeLog().push_back("log " + text); })));
    }

    // The sounds started since the last call; stops them (the null audio back end plays them).
    int soundsStarted()
    {
        KX::SoundManager& sounds = *gSoundManager;
        EXPECT_TRUE(sounds.mEnabled) << "the null OpenAL back end should open";
        int started = 0;
        for (const KX::Sound* sound : sounds.mChannels)
            started += sound ? 1 : 0;
        sounds.stopAll();
        sounds.update();
        return started;
    }

    // Presses (two frames: the press and the first held frame) or releases the left button.
    void press(KX::Vector2 at)
    {
        frame(at, true);
        frame(at, true);
    }
    void release(KX::Vector2 at) { frame(at, false); }

    // Draws into the scene go to a recording device from now on.
    void recordDraws()
    {
        auto device = std::make_unique<platform::RecordingDevice>(0, 0, true);
        mDevice = device.get();
        mApp->mRenderSystem->init(std::move(device), 1024, 768);
    }

    // The vertices of every draw into the scene texture while `draw` runs in a frame.
    template <class Draw>
    std::vector<KX::Vertex> drawnVertices(Draw&& draw)
    {
        mApp->mTextureManager->uploadPending();
        mDevice->clearLog();
        KX::RenderSystem& renderSystem = *mApp->mRenderSystem;
        renderSystem.beginFrame();
        draw();
        renderSystem.flush();
        std::vector<KX::Vertex> vertices;
        const platform::TextureHandle scene = renderSystem.deviceState()->mSceneTexture->mDeviceTexture;
        for (const auto& recorded : mDevice->mDraws) {
            if (recorded.target != scene)
                continue;
            for (size_t at = 0; at + 24 <= recorded.vertices.size(); at += 24) {
                KX::VertexArray array(1, 0x15);
                std::memcpy(array.mVertices.get(), recorded.vertices.data() + at, 24);
                vertices.push_back(array.vertex(0));
            }
        }
        renderSystem.endFrame();
        return vertices;
    }

    std::unique_ptr<UITestApplication> mApp;
    TestMouse* mMouse = nullptr;
    std::filesystem::path mFolder;
    platform::RecordingDevice* mDevice = nullptr;
};
