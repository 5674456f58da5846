#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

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
// board (or its logic variant), every other level name of the game is missing.
class LevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* file : {"profiles.dat", "profile0.dat", "hints0.sav", "savegame_campaign0.sav",
                                 "savegame_puzzle0.sav", "savegame_unlimited0.sav"})
            std::filesystem::remove(SaveFile::path(file));
        gGameProperties = new GameProperties();
        mApp = makeHeadlessGame();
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
            files.setEntry("default", "level_" + name + "_lua",
                           fixture(logic ? "small_logic_level.lua" : "small_level.lua"));
        }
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
