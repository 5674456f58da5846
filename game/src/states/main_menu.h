#pragma once

#include <string>

#include "player/level_info.h"
#include "states/i_game_state.h"
#include "states/main_menu_impl_lm2.h"

// The main menu state "MainMenu": it loads on a background job behind the loading screen, plays
// the menu music once per activation, forwards update and render to its working half, publishes
// the commands by which the menu's windows start levels and quit, and hands a chosen level to
// the level state "GameLevel".
class MainMenu : public IGameState {
public:
    MainMenu();
    ~MainMenu() override;

    // Starts the loading job; its thread starts at the next job poll.
    void load() override;
    void unload() override {}
    void update(float dt) override;
    void render() override;
    void onActivate() override;
    void onDeactivate() override;
    std::string getName() const override { return "MainMenu"; }

    // The job's body, on the worker: ends with the first activation, then marks the state loaded.
    void initialize();
    void registerCommands();
    void playMenuMusic();

    // The start commands: a saved level of the same game type may be continued first.
    void loadCampaignLevel(int episode, int level);
    void loadPuzzleLevel(int episode, int level);
    void playUnlimitedGame();
    void loadQueuedLevelAndContinue();
    void loadQueuedLevelFromBeginning();

    // Hands the level to the level state (GameStateManager::startLevel).
    void enterLevel(const LevelInfo& level, bool continueSaved);

    MainMenuImplLM2 mImpl;
    LevelInfo mQueuedLevel{GAME_TYPE_CAMPAIGN, 0, -1, -1, 0, -1};
    int mMenuMusic = 0; // the sound manager's slot of "main_menu_ogg", 0 for none
    bool mMenuMusicStarted = false;
    bool mLoading = false;
    bool mShowWindows = true; // the menu's window and, on a first start, the name prompt
};
