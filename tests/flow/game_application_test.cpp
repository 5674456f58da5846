// The game application on the runnable tree's media, headless: what create builds, the frame
// time the states see, the debug keys, the letterbox borders, the loading screen, the menu's
// loading job and the "openUrl" command.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/job_manager.h"
#include "support/waiting_function.h"
#include "core/lex_binded_function_manager.h"
#include "core/timer_manager.h"
#include "flow_fixture.h"
#include "game_application.h"
#include "platform/paths.h"
#include "platform/virtual_keys.h"
#include "player/achievement.h"
#include "player/achievement_refs.h"
#include "player/game_properties.h"
#include "particles/particle_system.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "render/vertex_array.h"
#include "sound_system/sound.h"
#include "sound_system/sound_manager.h"
#include "states/game_state_manager.h"
#include "states/main_menu.h"
#include "states/movie.h"
#include "states/popup_achievement.h"

namespace fs = std::filesystem;

namespace {

// A state that counts what the application asks of it.
class ProbeState : public IGameState {
public:
    // load does nothing, so the flag is set here; without it the application would pass the probe
    // over and record nothing.
    ProbeState() { mLoaded = true; }
    void load() override {}
    void unload() override {}
    void update(float dt) override { mDts.push_back(dt); }
    void render() override { ++mRenders; }
    std::string getName() const override { return "Probe"; }
    std::vector<float> mDts;
    int mRenders = 0;
};

// Gives each test its own application, created headless on a recording device, with the game
// properties made before it and the engine taken down after it.
class GameApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gGameProperties = new GameProperties();
        mApp = std::make_unique<GameApplication>();
        // Has to come before create, which then finds the window size, the mouse, the key states
        // and the device in place.
        mDevice = prepareHeadlessGame(*mApp);
        mApp->create();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mFolder = fs::path(KX_TEST_BINARY_DIR) / "test-data" / info->test_suite_name() / info->name();
        // Removes what an earlier run of the same test left behind.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        // The list belongs to the whole process, so commands recorded before this test must not
        // count in it.
        spawnedCommands().clear();
    }

    void TearDown() override
    {
        // A test may already have taken the application down itself and left the pointer null.
        if (mApp)
            mApp->destroyEngine();
        mApp.reset();
    }

    // The probe made current.
    ProbeState& probe()
    {
        // Handed to the state manager as a raw pointer; the fixture never deletes it.
        auto* state = new ProbeState();
        mApp->mStateManager->addState(state);
        mApp->mStateManager->setState("Probe");
        return *state;
    }

    // One frame of keys: what was down becomes the previous state.
    void keys(const std::vector<uint8_t>& down)
    {
        tickKeys(*mApp->mInputManager, down);
    }

    // A sprite of the cursor's picture drawn at the given size.
    KX::Sprite* sizedSprite(float width, float height)
    {
        KX::Sprite* sprite = mApp->mSpriteManager->createSprite("cursor_sprites", "cursor", "default");
        sprite->setSize(KX::Vector2(width, height));
        return sprite;
    }

    // Each quad drawn into the current frame since the last call, as four vertices.
    std::vector<std::vector<KX::Vertex>> drawnQuads()
    {
        // Sprites may still wait in a batch, so they are pushed out to the device before its log
        // is read.
        mApp->mRenderSystem->flush();
        std::vector<std::vector<KX::Vertex>> quads;
        for (const auto& draw : mDevice->mDraws) {
            // A quad is 4 vertices of 24 bytes, 96 in all. A draw of 192 bytes gives two quads,
            // and a tail too short for a whole quad is dropped.
            for (size_t at = 0; at + 4 * 24 <= draw.vertices.size(); at += 4 * 24) {
                std::vector<KX::Vertex> quad;
                for (size_t v = 0; v < 4; ++v) {
                    // An array of one vertex serves as the decoder: the raw bytes go in and come
                    // out as named fields. The 24 copied bytes must match the vertex size of this
                    // format.
                    KX::VertexArray array(1, 0x15);
                    std::memcpy(array.mVertices.get(), draw.vertices.data() + at + v * 24, 24);
                    quad.push_back(array.vertex(0));
                }
                quads.push_back(quad);
            }
        }
        // Emptied so that the next call returns new quads alone. The tests also call this just to
        // throw away earlier draws.
        mDevice->clearLog();
        return quads;
    }

    // A file of the test binary's folder, where the application looks for what it opens.
    fs::path besideExecutable(const std::string& name) { return fs::path(platform::executableFolder()) / name; }

    std::unique_ptr<GameApplication> mApp;
    platform::RecordingDevice* mDevice = nullptr;
    fs::path mFolder;
};

TEST_F(GameApplicationTest, CreateBuildsThePartsOfEveryScreenAndShowsTheLogos)
{
    EXPECT_EQ(mApp->mName, "Lumorra 2");
    EXPECT_FALSE(mApp->mParticleSystem->mAutoUpdate);
    EXPECT_EQ(gPopupAchievement, mApp->mPopup.get());
    ASSERT_NE(mApp->mLoadingMovie, nullptr);
    EXPECT_TRUE(mApp->mLoadingMovie->mLoaded);
    EXPECT_NE(mApp->mTitleSprite, nullptr);
    EXPECT_NE(mApp->mLeftBorderSprite, nullptr);
    EXPECT_NE(mApp->mTopBorderSprite, nullptr);
    EXPECT_NE(mApp->mCursorSprite, nullptr);
    EXPECT_NE(mApp->mLoadingFont, nullptr);
    EXPECT_NE(mApp->mSmallFont, nullptr);
    ASSERT_NE(mApp->mStateManager, nullptr);
    IGameState* current = mApp->mStateManager->currentState();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getName(), "LogoGameState");
    EXPECT_TRUE(current->mLoaded);
    EXPECT_NE(mApp->mStateManager->findState("MainMenu"), nullptr);
    for (const char* command : {"openUrl", "setState"})
        EXPECT_NE(KX::LexBindedFunctionManager::instance->find(command), nullptr) << command;

    // The achievements' raises reach the pop-up.
    Achievement achievement;
    AchievementRefs::queuePopup(achievement);
    ASSERT_EQ(mApp->mPopup->mQueue.size(), 1u);
    EXPECT_EQ(mApp->mPopup->mQueue[0].mAchievement, &achievement);
    // The queue keeps a pointer to the local achievement, so it is emptied before that goes out of
    // scope; the application outlives the test body.
    mApp->mPopup->mQueue.clear();
}

TEST_F(GameApplicationTest, TheStatesAndThePopupSeeTheFrameTimeCappedAndTheSettingsReachTheEngine)
{
    ProbeState& state = probe();
    Achievement achievement;
    mApp->mPopup->queue(achievement);
    gGameProperties->mMusicVolume = 0.25f;
    gGameProperties->mSoundVolume = 0.75f;
    gGameProperties->mHideSystemCursor = 1;
    // Each pair is the measured frame time and the one the state should see: 0.5 is capped to
    // 0.033, while 0.01 passes unchanged. The pop-up's shown time adds up the capped values, 0.033
    // and then 0.043.
    const float frames[][2] = {{0.5f, 0.033f}, {0.01f, 0.01f}};
    float shown = 0.0f;
    for (const auto& f : frames) {
        // Set by hand in place of a timer tick, which makes the step exact.
        mApp->mTimerManager->mFrameTime = f[0];
        mApp->update();
        ASSERT_FALSE(state.mDts.empty());
        EXPECT_FLOAT_EQ(state.mDts.back(), f[1]);
        shown += f[1];
        EXPECT_FLOAT_EQ(mApp->mPopup->mQueue.front().mShownTime, shown);
    }
    EXPECT_EQ(mApp->mWindowInfo->mHideCursor, 1);
    ASSERT_TRUE(mApp->mSoundManager->mEnabled);
    // Group 1 holds the music volume and group 0 the sound volume; the two different values would
    // reveal a swap.
    EXPECT_FLOAT_EQ(mApp->mSoundManager->mGroupVolumes[1], 0.25f);
    EXPECT_FLOAT_EQ(mApp->mSoundManager->mGroupVolumes[0], 0.75f);
    mApp->mPopup->mQueue.clear();

    // A state that is not loaded is left alone.
    state.mLoaded = false;
    mApp->update();
    mApp->render();
    // Still the two updates from the loop above, so the third call to update did not reach the
    // state.
    EXPECT_EQ(state.mDts.size(), 2u);
    EXPECT_EQ(state.mRenders, 0);
}

TEST_F(GameApplicationTest, F11AndF10FlipTheOverlayAndTheSlowFramesOnRelease)
{
    using platform::VK_F10;
    using platform::VK_F11;
    // Each row is the keys held in one frame and the two flags expected after its update. A flag
    // flips in the frame where its key is no longer down but was in the frame before, so holding
    // F11 for two frames still flips the overlay once.
    const struct {
        std::vector<uint8_t> down;
        bool overlay, slow;
    } frames[] = {
        {{VK_F11}, false, false},          // pressed
        {{VK_F11}, false, false},          // held
        {{}, true, false},                 // released
        {{}, true, false},
        {{VK_F11, VK_F10}, true, false},
        {{}, false, true},                 // both released
        {{VK_F10}, false, true},
        {{}, false, false},
    };
    mApp->mTimerManager->mFrameTime = 0.01f;
    for (size_t i = 0; i < std::size(frames); ++i) {
        // The keys move on before update, which compares this frame's keys with the last one's.
        keys(frames[i].down);
        mApp->update();
        EXPECT_EQ(mApp->mOverlayShown, frames[i].overlay) << "frame " << i;
        EXPECT_EQ(mApp->mSlowFrames, frames[i].slow) << "frame " << i;
    }
    // The overlay draws its lines over the state.
    keys({VK_F11});
    keys({});
    mApp->update();
    ASSERT_TRUE(mApp->mOverlayShown);
    mDevice->clearLog();
    mApp->render();
    EXPECT_GT(mDevice->mDraws.size(), 1u);
}

TEST_F(GameApplicationTest, TheBordersFrameTheSceneMirroredAndKeepTheirAspect)
{
    // The sprites made by create are destroyed before their pointers are replaced by ones of known
    // size.
    mApp->mSpriteManager->destroySprite(mApp->mLeftBorderSprite);
    mApp->mSpriteManager->destroySprite(mApp->mTopBorderSprite);
    mApp->mLeftBorderSprite = sizedSprite(20.0f, 100.0f);
    mApp->mTopBorderSprite = sizedSprite(100.0f, 10.0f);
    // A 1600 x 960 window: the scene fills 1280 x 960 with bars left and right.
    KX::Vector2 size(1280.0f, 960.0f), offset(160.0f, 0.0f);
    mApp->mRenderSystem->beginFrame();
    // Throws away anything already drawn, so the count of four below is the borders' alone.
    drawnQuads();
    mApp->renderBorders(size, offset);
    // The picture is 100 high and has to cover 960, so its scale is 960 / 100 = 9.6.
    EXPECT_FLOAT_EQ(mApp->mLeftBorderSprite->mScale.y, 9.6f);
    const auto quads = drawnQuads();
    mApp->mRenderSystem->endFrame();
    ASSERT_EQ(quads.size(), 4u);

    struct Box {
        float left, top, right, bottom;
        float uAtLeft, vAtTop; // the texture coordinate at the box's left (top) edge
    };
    auto box = [](const std::vector<KX::Vertex>& quad) {
        // The box starts inside out, so the first vertex replaces all four edges.
        Box b{1e9f, 1e9f, -1e9f, -1e9f, 0, 0};
        for (const KX::Vertex& v : quad) {
            b.left = std::min(b.left, v.x);
            b.right = std::max(b.right, v.x);
            b.top = std::min(b.top, v.y);
            b.bottom = std::max(b.bottom, v.y);
        }
        // A second pass is needed because the edges are known only after all vertices were seen.
        // Exact comparison works here, since each edge was copied from one of these same vertices.
        for (const KX::Vertex& v : quad) {
            if (v.x == b.left)
                b.uAtLeft = v.u;
            if (v.y == b.top)
                b.vAtTop = v.v;
        }
        return b;
    };
    // The quads are expected in drawing order: left, right, above, below.
    const Box left[2] = {box(quads[0]), box(quads[1])};
    const Box top[2] = {box(quads[2]), box(quads[3])};
    // Left and right: 20 x 9.6 = 192 wide, the full height, touching the scene.
    EXPECT_NEAR(left[0].left, -32.0f, 1e-3f);
    EXPECT_NEAR(left[0].right, 160.0f, 1e-3f);
    EXPECT_NEAR(left[1].left, 1440.0f, 1e-3f);
    EXPECT_NEAR(left[1].right, 1632.0f, 1e-3f);
    for (const Box& b : left) {
        EXPECT_NEAR(b.top, 0.0f, 1e-3f);
        EXPECT_NEAR(b.bottom, 960.0f, 1e-3f);
    }
    // Above and below: 10 x 12.8 = 128 high, the full width.
    EXPECT_NEAR(top[0].top, -128.0f, 1e-3f);
    EXPECT_NEAR(top[0].bottom, 0.0f, 1e-3f);
    EXPECT_NEAR(top[1].top, 960.0f, 1e-3f);
    EXPECT_NEAR(top[1].bottom, 1088.0f, 1e-3f);
    // The near copy is the mirror image: the same edge of the picture faces the scene.
    EXPECT_NE(left[0].uAtLeft, left[1].uAtLeft);
    EXPECT_NE(top[0].vAtTop, top[1].vAtTop);

    // A picture without size draws nothing rather than dividing by it.
    mApp->mSpriteManager->destroySprite(mApp->mLeftBorderSprite);
    // With a height of 0 the scale would be 960 / 0, so the pair of side borders has to be left
    // out while the other pair is still drawn.
    mApp->mLeftBorderSprite = sizedSprite(20.0f, 0.0f);
    mApp->mRenderSystem->beginFrame();
    drawnQuads();
    mApp->renderBorders(size, offset);
    EXPECT_EQ(drawnQuads().size(), 2u); // the top border only
    mApp->mRenderSystem->endFrame();
}

TEST_F(GameApplicationTest, WhileAJobRunsTheLoadingScreenShowsAndTheStateIsLeftAlone)
{
    ProbeState& state = probe();
    // Keeps the job running for as long as the test wants; it is atomic because the worker thread
    // reads it while this thread writes it.
    std::atomic<bool> release{false};
    mApp->mJobManager->addJob(new WaitingFunction(release));
    const float before = mApp->mLoadingMovie->mPosition;
    for (int i = 0; i < 3; ++i) {
        mApp->tick();
        // Set after tick, so the movie moves on by a known step whatever time tick left there.
        mApp->mTimerManager->mFrameTime = 0.05f;
        mApp->updateLoading();
        mDevice->clearLog();
        const int presents = mDevice->mPresents;
        mApp->renderFrame();
        EXPECT_GT(mDevice->mDraws.size(), 0u); // the movie, the title, the text
        // Each frame must be presented exactly once, also while loading.
        EXPECT_EQ(mDevice->mPresents, presents + 1);
    }
    EXPECT_GT(mApp->mLoadingMovie->mPosition, before);
    EXPECT_TRUE(state.mDts.empty());
    EXPECT_EQ(state.mRenders, 0);

    release = true;
    // Both conditions are needed: a job not launched yet isn't running either, and would look
    // finished. Yielding lets the worker thread get on.
    while (!mApp->mJobManager->jobAt(0)->isLaunched() || mApp->mJobManager->jobAt(0)->isRunning())
        sched_yield();
    mApp->tick();
    mApp->renderFrame();
    // One tick and one frame after the job has ended give the state exactly one update and one
    // render, with nothing made up for the frames spent loading.
    EXPECT_EQ(state.mDts.size(), 1u);
    EXPECT_EQ(state.mRenders, 1);
}

TEST_F(GameApplicationTest, TheMenuLoadsOnAJobStartedAtTheNextPollAndPlaysItsMusicOncePerActivation)
{
    ASSERT_TRUE(mApp->mSoundManager->mEnabled);
    auto* menu = static_cast<MainMenu*>(mApp->mStateManager->findState("MainMenu"));
    mApp->mStateManager->setState("MainMenu");
    // Asked for inside a frame's update, the job waits for the next poll to start.
    ASSERT_EQ(mApp->mJobManager->jobCount(), 1u);
    EXPECT_FALSE(mApp->mJobManager->jobAt(0)->isStarted());
    EXPECT_FALSE(menu->mLoaded);
    // Drawing a frame also polls the jobs, so the loop both starts the job and takes it off the
    // list once done. A loop that only waited would never end.
    while (mApp->mJobManager->jobCount() > 0) {
        mApp->renderFrame(); // the loading screen, and the poll
        sched_yield();
    }
    ASSERT_TRUE(menu->mLoaded);
    ASSERT_NE(menu->mImpl.mMenuMovie, nullptr);
    EXPECT_FLOAT_EQ(menu->mImpl.mMenuMovie->mUpdateRate, 60.0f);
    // The worker filled the sound list: the music loops in the music group.
    const int slot = mApp->mSoundManager->mNames.at("main_menu_ogg");
    const KX::SoundResource* music = mApp->mSoundManager->mSlots[size_t(slot)].get();
    // Counts the channels that play this very resource. A channel may be empty, so the pointer is
    // tested before it is used.
    auto playingMusic = [&] {
        int n = 0;
        for (KX::Sound* sound : mApp->mSoundManager->mChannels)
            n += sound && sound->mResource == music && !sound->mStopped ? 1 : 0;
        return n;
    };
    mApp->mTimerManager->mFrameTime = 0.016f;
    // Three frames per activation show that the music is not started again on each update; the
    // second round shows that it does start again after the menu was left.
    for (int activation = 0; activation < 2; ++activation) {
        for (int i = 0; i < 3; ++i) {
            mApp->update();
            mApp->render();
            EXPECT_EQ(playingMusic(), 1) << activation;
        }
        // Making another state current is what leaves the menu.
        probe();
        EXPECT_EQ(playingMusic(), 0) << activation; // left: the music stops
        mApp->mStateManager->setState("MainMenu");
    }
}

TEST_F(GameApplicationTest, OpenUrlHandsOnlyDocumentsOfTheGamesFolderToTheDesktop)
{
    // The files lie in a folder shared by every run of this binary, so the process id keeps tests
    // running at the same time from touching each other's files.
    const std::string tag = "openurl_" + std::to_string(getpid()) + "_";
    const fs::path sub = besideExecutable(tag + "sub");
    fs::create_directories(sub / "fscommand");
    auto touch = [](const fs::path& path) { std::ofstream(path) << "x"; };
    touch(besideExecutable(tag + "doc.url"));
    touch(sub / "doc.url");
    // This file really exists, so its refusal below comes from the leading dash, which a command
    // could take for an option.
    touch(besideExecutable("-" + tag + "doc.url"));
    touch(besideExecutable(tag + "tool.sh"));
    // The content is the same as that of the documents, so the execute permission is what sets
    // this file apart.
    fs::permissions(besideExecutable(tag + "tool.sh"), fs::perms::owner_exec, fs::perm_options::add);
    touch(sub / "fscommand" / "vexrun.exe");
    fs::create_directories(besideExecutable(tag + "dir.url"));
    fs::create_symlink("/etc/hostname", besideExecutable(tag + "link.url"));

    // The opener gets a path with symbolic links resolved, so the expected folder has to be
    // resolved as well.
    const std::string folder = fs::canonical(platform::executableFolder()).string();
    // A refused name can still point at a good document: the one through "sub/../" leads to the
    // same doc.url that the first row opens, and is turned down for its "..".
    const struct {
        std::string name;
        bool opened;
    } cases[] = {
        {tag + "doc.url", true},
        {tag + "sub/doc.url", true},
        {besideExecutable(tag + "doc.url").string(), false}, // absolute
        {"../flow/" + tag + "doc.url", false},
        {tag + "sub/../" + tag + "doc.url", false},
        {"-" + tag + "doc.url", false},
        {tag + "tool.sh", false},                    // executable
        {tag + "sub/fscommand/vexrun.exe", false},   // a program, whatever its permissions
        {tag + "sub/fscommand/VEXRUN.EXE", false},
        {tag + "missing.url", false},
        {tag + "dir.url", false},                    // not a file
        {tag + "link.url", false},                   // leads out of the folder
        {"", false},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so a command from the row before can't be counted again.
        spawnedCommands().clear();
        mApp->openUrl(c.name);
        if (c.opened) {
            ASSERT_EQ(spawnedCommands().size(), 1u) << c.name;
            // The name is joined to the folder and passed as one argument, with no shell in
            // between to interpret it.
            const std::vector<std::string> argv = {"xdg-open", folder + "/" + c.name};
            EXPECT_EQ(spawnedCommands()[0], argv) << c.name;
        } else {
            EXPECT_TRUE(spawnedCommands().empty()) << c.name;
        }
    }
    // The command any UI script can bind takes the same path.
    spawnedCommands().clear();
    // Binding to a refused file shows that the check also holds for calls that come from a script.
    // The binder returned by bind is owned here.
    std::unique_ptr<KX::ILexBinder> bound(KX::LexBindedFunctionManager::instance->find("openUrl")->bind({tag + "tool.sh"}));
    bound->invoke();
    EXPECT_TRUE(spawnedCommands().empty());

    // These files lie outside the test's own folder, which SetUp clears, so they are removed by
    // hand. Removing the link takes away the link itself and not the file it points to.
    for (const char* name : {"doc.url", "sub", "tool.sh", "dir.url", "link.url"})
        fs::remove_all(besideExecutable(tag + name));
    fs::remove(besideExecutable("-" + tag + "doc.url"));
}

TEST_F(GameApplicationTest, LeavingSavesThenOpensPlayUrlButNeverTheLauncher)
{
    // Only this test puts these two beside the test binary.
    const fs::path playUrl = besideExecutable("play.url");
    const fs::path launcher = besideExecutable("fscommand/vexrun.exe");
    fs::create_directories(launcher.parent_path());
    std::ofstream(playUrl) << "[InternetShortcut]\n";
    // The launcher is really there, so the single spawn expected below can't be explained by its
    // absence.
    std::ofstream(launcher) << "MZ";
    // Leaving is what is tested, so the engine is taken down here; the reset that follows makes
    // TearDown skip it.
    mApp->destroyEngine();
    mApp.reset();
    EXPECT_EQ(gGameProperties, nullptr);
    // One command in total proves both halves: play.url was opened and the launcher was not.
    ASSERT_EQ(spawnedCommands().size(), 1u);
    EXPECT_EQ(spawnedCommands()[0][1], fs::canonical(playUrl).string());
    // Left in place, these two files would be found by later tests too, since each of them also
    // leaves through destroyEngine.
    fs::remove(playUrl);
    fs::remove_all(launcher.parent_path());
    // The profile went to the user's folder on the way out.
    EXPECT_TRUE(fs::exists(fs::path(platform::userDataRoot()) / "Lumorra2" / "profiles.dat"));
}

} // namespace
