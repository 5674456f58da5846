/*
 * Keeps the game's screens in a map that owns them and holds which one is current. Switches run
 * through setState, which deactivates the old state and then either activates the new one or has
 * it load itself. Starting a level builds on that switch and takes one of two ways, depending on
 * whether the level state is loaded yet.
 */
#include "states/game_state_manager.h"

#include "core/function.h"
#include "core/lex_binded_function_manager.h"
#include "core/lex_binder.h"
#include "core/log_system.h"
#include "field/level_context.h"
#include "states/game_level.h"
#include "states/logo_game_state.h"
#include "states/main_menu.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

GameStateManager::GameStateManager()
{
    registerCommand();
    mLogoState = new LogoGameState();
    mMainMenu = new MainMenu();
    mGameLevel = new GameLevel();
    addState(mLogoState);
    addState(mMainMenu);
    addState(mGameLevel);
    setState("LogoGameState");
}

GameStateManager::GameStateManager(NoStates)
{
    registerCommand();
}

GameStateManager::~GameStateManager()
{
    // The raw pointer goes first, since it points into the map that the next line empties; the
    // state left gets no onDeactivate here.
    mCurrentState = nullptr;
    mStates.clear();
}

void GameStateManager::registerCommand()
{
    using Command = KX::Function1<std::string, GameStateManager>;
    KX::LexBindedFunctionManager::instance->registerBinder(
        "setState", new KX::LexBinder1<std::string, GameStateManager>(new Command(this, &GameStateManager::setState)));
}

void GameStateManager::addState(IGameState* state)
{
    std::unique_ptr<IGameState> owned(state);
    if (!state)
        return;
    auto [it, added] = mStates.emplace(state->getName(), std::move(owned));
    if (added && !mCurrentState)
        mCurrentState = state;
}

IGameState* GameStateManager::findState(const std::string& name) const
{
    auto it = mStates.find(name);
    return it == mStates.end() ? nullptr : it->second.get();
}

void GameStateManager::setState(const std::string& name)
{
    IGameState* state = findState(name);
    if (!state)
        return;
    // Entering the current state again skips the deactivation: at start-up the logo state is
    // already current through addState, yet was not activated.
    if (mCurrentState && mCurrentState != state)
        mCurrentState->onDeactivate();
    mCurrentState = state;
    if (state->mLoaded)
        state->onActivate();
    else
        state->load();
}

void GameStateManager::startLevel(const LevelInfo& level, bool fromSavedGame)
{
    auto* target = dynamic_cast<LevelContext*>(findState("GameLevel"));
    if (!target) {
        KX::logLine("WARNING: there is no level state to start level %i-%i in", int(level.mEpisode), int(level.mLevel));
        return;
    }
    // Read once before the switch, so the level goes in by exactly one way: pending or loaded
    // directly.
    const bool loaded = target->isLoaded();
    if (!loaded)
        target->setPendingLevel(level, fromSavedGame);
    setState("GameLevel");
    if (loaded)
        target->loadLevel(level, true, fromSavedGame);
}

void renderShownWindows()
{
    for (KX::UIWidget* window : KX::UIManager::instance->mShownStack)
        window->render();
}
