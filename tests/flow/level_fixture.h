#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <initializer_list>
#include <memory>
#include <string>
#include <unistd.h>

#include "field/game_field.h"
#include "files/file_system.h"
#include "flow_fixture.h"
#include "game_application.h"
#include "input/input_manager.h"
#include "input/mouse_device_win.h"
#include "platform/recording_device.h"
#include "player/game_properties.h"
#include "player/save_file.h"
#include "render/render_system.h"
#include "states/game_level.h"
#include "states/game_state_manager.h"

// The game application headless on the runnable tree's media, with its level state built on the
// main thread. Each test names the level scripts that exist: every one of them is the small test
// board (or the same board as a logic level), every other level name of the game is missing.
class LevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A user folder of each test's own: the tests of this binary run side by side.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::filesystem::path home = std::filesystem::path(KX_TEST_BINARY_DIR) / "test-home" / "level" /
                                           (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        gGameProperties = new GameProperties();
        mApp = std::make_unique<GameApplication>();
        prepareHeadlessGame(*mApp);
        mApp->create();
        mLevel = mApp->mStateManager->mGameLevel;
    }

    void TearDown() override
    {
        if (mApp)
            mApp->destroyEngine();
        mApp.reset();
    }

    static std::string fixture(const std::string& name)
    {
        return std::string(KX_TEST_SOURCE_DIR) + "/tests/flow/fixtures/" + name;
    }

    // Exactly these level scripts exist ("c_1_1", "u_1_2", "c_1_1_relax"); "*" after a name
    // makes it the logic board.
    void levels(std::initializer_list<const char*> names)
    {
        KX::FileSystem& files = *KX::FileSystem::instance;
        for (const char* type : {"c", "p", "u"})
            for (int episode = 0; episode <= 8; ++episode)
                for (int level = 0; level <= 9; ++level)
                    for (const char* relax : {"", "_relax"})
                        files.setEntry("default",
                                       "level_" + std::string(type) + "_" + std::to_string(episode) + "_" +
                                           std::to_string(level) + relax + "_lua",
                                       "no/such/level.lua");
        for (std::string name : names) {
            const bool logic = !name.empty() && name.back() == '*';
            if (logic)
                name.pop_back();
            files.setEntry("default", "level_" + name + "_lua", logic ? logicBoard() : fixture("small_level.lua"));
        }
    }

    // The small board with its logic flag set, written beside the test binary.
    static std::string logicBoard()
    {
        std::ifstream in(fixture("small_level.lua"));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string flag = "IsLogicLevel = 0";
        text.replace(text.find(flag), flag.size(), "IsLogicLevel = 1");
        // One file a process: tests run side by side.
        const std::string path =
            std::string(KX_TEST_BINARY_DIR) + "/small_logic_level_" + std::to_string(getpid()) + ".lua";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }

    // The level state built on this thread with the level to start.
    GameLevel& build(const LevelInfo& first)
    {
        mLevel->setPendingLevel(first, false);
        mLevel->initialize();
        mApp->mStateManager->mCurrentState = mLevel;
        return *mLevel;
    }

    static LevelInfo campaign(int episode, int level) { return {GAME_TYPE_CAMPAIGN, 0, episode, level, 1, -1}; }
    static LevelInfo puzzle(int episode, int level) { return {GAME_TYPE_PUZZLE, 1, episode, level, 1, -1}; }
    static LevelInfo unlimited(int level, int colours) { return {GAME_TYPE_UNLIMITED, 1, 1, level, 1, colours}; }

    // One frame of the level: the input of this tick becomes the previous one first.
    void frame(float dt = 0.033f, bool clickNow = false, std::initializer_list<uint8_t> keysUp = {})
    {
        KX::InputManager& input = *mApp->mInputManager;
        uint8_t* states = input.mKeyStates.get();
        std::memset(states + KX::InputManager::KEY_COUNT, 0, KX::InputManager::KEY_COUNT);
        for (uint8_t key : keysUp)
            states[KX::InputManager::KEY_COUNT + key] = 0x80; // down before, up now
        std::memset(states, 0, KX::InputManager::KEY_COUNT);
        input.mMouse->mPreviousButtons[0] = clickNow ? 1 : 0;
        input.mMouse->mButtons[0] = 0;
        mLevel->update(dt);
    }
    void click() { frame(0.033f, true); }

    // Out of the preview and on until the field has come in and is still.
    void play()
    {
        mLevel->mPreviewMode = false;
        mLevel->mFieldVisibility = 1.0f;
        for (int i = 0; i < 300 && !mLevel->mField->isAppearanceFinished(); ++i)
            frame(0.033f);
    }

    GameField& field() { return *mLevel->mField; }
    ProfileRecord& record() { return gGameProperties->mCurrentRecord; }

    std::unique_ptr<GameApplication> mApp;
    GameLevel* mLevel = nullptr;
};
