#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "player/level_info.h"

class Achievement;
class MainMenu;
class Movie;

namespace KX {
class Sprite;
class UIButton;
class UILabel;
class UIListView;
class UIProgressBar;
class UISprite;
class UITextEdit;
class UIWidget;
} // namespace KX

// The working half of the main menu: its two movies (the menu's and the campaign intro's lobby),
// its windows, the achievements with their hover description, the level selection, the campaign
// intro, the game-mode buttons, the player's name, the profiles and the options. Windows belong
// to the UI manager; this object only points at them.
class MainMenuImplLM2 {
public:
    static constexpr int ACHIEVEMENT_SLOTS = 21;
    static constexpr int BORDER_SPRITES = 6;
    // The achievement icons' hit box.
    static constexpr float ICON_SIZE = 94.0f;
    // The campaign intro: the zoom into the screen, then the lobby movie, then the first level.
    static constexpr float INTRO_ZOOM_TIME = 3.0f;
    static constexpr float INTRO_LOBBY_TIME = 5.0f;
    // The options window's sound preview: at most this often, for a change above the step.
    static constexpr float PREVIEW_INTERVAL = 2.0f;
    static constexpr float PREVIEW_STEP = 0.15f;

    struct AchievementSlot {
        KX::UISprite* mIcon = nullptr;
        KX::UISprite* mBorder = nullptr;
    };

    MainMenuImplLM2();
    ~MainMenuImplLM2();
    MainMenuImplLM2(const MainMenuImplLM2&) = delete;
    MainMenuImplLM2& operator=(const MainMenuImplLM2&) = delete;

    // On the menu's loading worker: movies, windows, achievement slots, the player's name. A
    // window or widget the code relies on that the scripts lack is a fatal report naming it.
    void createWindows(MainMenu* owner);
    // Nothing until both movies exist.
    void update(float dt);
    void render();
    void registerCommands();

    // The one way the menu hands a level to the level state: a matching saved level is offered
    // through the continue-game window, a level without a script is refused (logged).
    void startGame(const LevelInfo& level, const LevelInfo& saved);
    static bool savedGameMatches(const LevelInfo& level, const LevelInfo& saved);

    // --- Commands: windows, level selection, the intro ---
    void showCampaignLvlSelectWindow();
    void showPuzzleLvlSelectWindow();
    void playCampaignGame();
    void playRelax();
    void playNotRelax();

    // --- Commands: profiles and options ---
    void createProfile();
    void showProfilesWindow();
    void deleteProfile();
    void changeProfile();
    void clearProfileTextEdit();
    void askForProfileDeletion();
    void saveSettings();
    void updateOptionsWindow();

    void updateGameButtons();
    void promptForPlayerName();
    void updateUserName();
    void renameCurrentProfile();
    void fillProfilesList();
    void scrollProfilesToCurrent();
    void updateOptions(float dt);

    void updateAchievementIcons();
    void showAchievementDescription();
    // "name (value/next)" for an achievement of several levels, the brief alone otherwise.
    static std::u16string achievementBriefText(Achievement& achievement);
    void updateCamera(float dt);
    // Debug: every achievement of the profile at level n (0 to 5), value at its threshold.
    void setAllAchievementsLevel(unsigned level);
    // The episodes whose first level is opened, counted from 1 without a gap; at least 1.
    static int openedEpisodeCount(int gameType);
    void fillCampaignLevelSelect();
    void fillPuzzleLevelSelect();
    void fillLevelSelect(KX::UIWidget* window, int gameType);

    MainMenu* mOwner = nullptr;
    std::unique_ptr<Movie> mMenuMovie;
    std::unique_ptr<Movie> mLobbyMovie;
    KX::UIWidget* mMainWindow = nullptr;
    KX::UIWidget* mAchievementsWindow = nullptr;
    std::array<KX::Sprite*, BORDER_SPRITES> mBorderSprites{}; // the sprite manager's, given back here
    KX::UIWidget* mLevelSelectWindow = nullptr;
    KX::UIWidget* mPuzzleLevelSelectWindow = nullptr;
    KX::UIWidget* mContinueGameWindow = nullptr;
    KX::UIWidget* mRelaxModeWindow = nullptr;
    KX::UIWidget* mProfilesWindow = nullptr;
    KX::UIListView* mProfilesList = nullptr;
    KX::UIWidget* mProfileNameWindow = nullptr;
    KX::UITextEdit* mProfileNameEdit = nullptr;
    KX::UILabel* mUserNameLabel = nullptr;
    KX::UIWidget* mLastProfileWindow = nullptr;
    KX::UIWidget* mAskDeletionWindow = nullptr;
    KX::UIWidget* mOptionsWindow = nullptr;
    KX::UIWidget* mNameConflictsWindow = nullptr;
    std::array<AchievementSlot, ACHIEVEMENT_SLOTS> mAchievementSlots{};
    KX::UIWidget* mAchievementDescWindow = nullptr;
    KX::UILabel* mAchievementBrief = nullptr;
    KX::UILabel* mAchievementDesc = nullptr;
    bool mIntroRunning = false;
    float mIntroTime = 0.0f;
    bool mCampaignSelectPending = false;
    bool mPuzzleSelectPending = false;
    bool mIntroSoundPlayed = false;
    float mVolumePreviewTimer = 0.0f;
    float mPreviewedSoundVolume = 0.0f;

private:
    void startIntro(int relaxMode);
    void handleDebugKeys();
    void showLevelSelect(KX::UIWidget* window, bool& pending, int gameType);
    bool menuLoaded() const;
    // The edit's caption emptied.
    void clearEdit();
    // Position of the current profile in the list, 0 when absent.
    int currentProfileIndex() const;
    void setProfilesScroll(float value);
};
