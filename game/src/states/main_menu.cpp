/*
 * Loads the menu on a background job, passes frames on to mImpl and turns named script commands
 * into level starts. A start command goes to mImpl.startGame, which either enters the level or
 * stores it in mQueuedLevel and asks the player; the two queued commands then take it from there
 * to enterLevel. update and render do nothing until mLoaded is set at the very end of initialize.
 */
#include "states/main_menu.h"

#include "application.h"
#include "core/function.h"
#include "core/job_manager.h"
#include "core/lex_binded_function_manager.h"
#include "core/lex_binder.h"
#include "field/game_field.h"
#include "player/game_properties.h"
#include "sound_system/sound_manager.h"
#include "states/game_state_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

MainMenu::MainMenu() = default;

MainMenu::~MainMenu() = default;

void MainMenu::load()
{
    // mLoading covers the time before the job ends; without it a second call would queue another
    // job and create the windows twice.
    if (mLoaded || mLoading)
        return;
    mLoading = true;
    KX::JobManager::instance->addJob(new KX::Function<MainMenu>(this, &MainMenu::initialize));
}

void MainMenu::initialize()
{
    // The commands come before the windows, so a script run while the windows are made can already
    // find them.
    registerCommands();
    mImpl.createWindows(this);
    if (gSoundManager) {
        gSoundManager->loadSoundResources("sound_resources_lua", "default");
        auto found = gSoundManager->mNames.find("main_menu_ogg");
        // Slot 0 stands for no music: it is used when sound is off or the name is unknown, and
        // playMenuMusic plays only slots above 0.
        mMenuMusic = gSoundManager->mEnabled && found != gSoundManager->mNames.end() ? found->second : 0;
    }
    // This activation runs on the job while mLoaded is still false, so update cannot work on the
    // menu at the same time.
    onActivate();
    mLoading = false;
    mLoaded = true;
}

void MainMenu::registerCommands()
{
    mImpl.registerCommands();
    KX::LexBindedFunctionManager& commands = *KX::LexBindedFunctionManager::instance;
    if (gApplication)
        commands.registerBinder("shutdown", new KX::LexBinder<Application>(
                                                new KX::Function<Application>(gApplication, &Application::shutdown)));
    using Start = KX::Function2<int, int, MainMenu>;
    commands.registerBinder("loadCampaignLevel",
                            new KX::LexBinder2<int, int, MainMenu>(new Start(this, &MainMenu::loadCampaignLevel)));
    commands.registerBinder("loadPuzzleLevel",
                            new KX::LexBinder2<int, int, MainMenu>(new Start(this, &MainMenu::loadPuzzleLevel)));
    // Commands without arguments share one signature and can be bound from a table; those that
    // take an episode and a level need the two-argument binder above.
    const struct {
        const char* name;
        void (MainMenu::*method)();
    } plain[] = {
        {"playUnlimitedGame", &MainMenu::playUnlimitedGame},
        {"loadQueuedLevelAndContinue", &MainMenu::loadQueuedLevelAndContinue},
        {"loadQueuedLevelFromBeginning", &MainMenu::loadQueuedLevelFromBeginning},
    };
    for (const auto& command : plain)
        commands.registerBinder(command.name,
                                new KX::LexBinder<MainMenu>(new KX::Function<MainMenu>(this, command.method)));
}

void MainMenu::playMenuMusic()
{
    if (gSoundManager) {
        gSoundManager->stopAll();
        if (gSoundManager->mEnabled && mMenuMusic > 0 && mMenuMusic < KX::SoundManager::SLOT_COUNT)
            gSoundManager->playSlot(mMenuMusic);
    }
    // Set even when nothing could be played, otherwise update would stop all sounds again on every
    // frame.
    mMenuMusicStarted = true;
}

void MainMenu::update(float dt)
{
    if (!mLoaded)
        return;
    if (!mMenuMusicStarted)
        playMenuMusic();
    mImpl.update(dt);
}

void MainMenu::render()
{
    if (mLoaded)
        mImpl.render();
}

void MainMenu::onActivate()
{
    mImpl.updateGameButtons();
    if (mImpl.mMainWindow && mShowWindows)
        mImpl.mMainWindow->show();
    // The request was noted by showLevelSelect before the menu had loaded. It is cleared once
    // served, so the window does not open again on a later activation.
    if (mImpl.mCampaignSelectPending && mImpl.mLevelSelectWindow) {
        mImpl.mLevelSelectWindow->show();
        mImpl.mCampaignSelectPending = false;
    }
    if (mImpl.mPuzzleSelectPending && mImpl.mPuzzleLevelSelectWindow) {
        mImpl.mPuzzleLevelSelectWindow->show();
        mImpl.mPuzzleSelectPending = false;
    }
    if (mShowWindows)
        mImpl.promptForPlayerName();
    // The music is left to the next update, which runs only once loading is complete.
    mMenuMusicStarted = false;
}

void MainMenu::onDeactivate()
{
    if (KX::UIManager::instance) {
        // This takes in all root windows of the UI manager, not just those the menu keeps pointers
        // to.
        for (KX::UIWidget* root : KX::UIManager::instance->mRoots)
            root->hideForcibly();
    }
    if (gSoundManager)
        gSoundManager->stopAll();
    mMenuMusicStarted = false;
}

void MainMenu::loadCampaignLevel(int episode, int level)
{
    mImpl.startGame(LevelInfo{GAME_TYPE_CAMPAIGN, 0, episode, level, 1, -1}, GameField::readSaveHeader(GAME_TYPE_CAMPAIGN));
}

void MainMenu::loadPuzzleLevel(int episode, int level)
{
    mImpl.startGame(LevelInfo{GAME_TYPE_PUZZLE, 1, episode, level, 1, -1}, GameField::readSaveHeader(GAME_TYPE_PUZZLE));
}

void MainMenu::playUnlimitedGame()
{
    // The level asked for is always episode 1, level 1, yet savedGameMatches accepts any unlimited
    // save with a positive episode and level, so a run saved further on can still be continued.
    mImpl.startGame(LevelInfo{GAME_TYPE_UNLIMITED, 1, 1, 1, 1, 3}, GameField::readSaveHeader(GAME_TYPE_UNLIMITED));
}

void MainMenu::loadQueuedLevelAndContinue()
{
    enterLevel(mQueuedLevel, true);
}

void MainMenu::loadQueuedLevelFromBeginning()
{
    // Starting an unlimited game over also clears its statistics in the profile; continuing it, or
    // restarting another game type, keeps them.
    if (mQueuedLevel.mGameType == GAME_TYPE_UNLIMITED && gGameProperties)
        gGameProperties->mCurrentRecord.getGameTypeStats(GAME_TYPE_UNLIMITED).reset();
    enterLevel(mQueuedLevel, false);
}

void MainMenu::enterLevel(const LevelInfo& level, bool continueSaved)
{
    if (gGameStateManager)
        gGameStateManager->startLevel(level, continueSaved);
}
