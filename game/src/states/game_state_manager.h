#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/singleton.h"
#include "player/level_info.h"
#include "states/i_game_state.h"

class GameLevel;
class LogoGameState;
class MainMenu;

// The game's states by name and the current one, switched directly or through the command
// "setState" (one string).
class GameStateManager : public KX::Singleton<GameStateManager> {
public:
    struct NoStates {};

    // Registers "setState", makes the game's states and enters "LogoGameState" at once.
    GameStateManager();
    // Registers "setState" only; the caller adds the states.
    explicit GameStateManager(NoStates);
    ~GameStateManager() override;

    // Takes the state over and enters it under its name; a name already there keeps its first
    // state (the new one is deleted). The first state added becomes current, neither loaded nor
    // activated.
    void addState(IGameState* state);
    // Unknown names change nothing. The state left is deactivated unless it is the one entered;
    // the state entered is activated when loaded and loaded otherwise.
    void setState(const std::string& name);
    IGameState* findState(const std::string& name) const;
    // Switches to the level state "GameLevel" and plays the level there: at once when the state
    // is built, else as the pending level, written before the switch can start the loading job
    // that reads it. Without a level state nothing happens (logged).
    void startLevel(const LevelInfo& level, bool fromSavedGame);
    IGameState* currentState() const { return mCurrentState; }

    std::map<std::string, std::unique_ptr<IGameState>> mStates;
    IGameState* mCurrentState = nullptr;
    MainMenu* mMainMenu = nullptr;
    LogoGameState* mLogoState = nullptr;
    GameLevel* mGameLevel = nullptr;

private:
    void registerCommand();
};

inline GameStateManager*& gGameStateManager = GameStateManager::instance;

// What every screen draws over itself: the UI manager's shown windows, bottom first (the
// achievement pop-up among them).
void renderShownWindows();
