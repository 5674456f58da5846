#pragma once

#include <memory>
#include <string>

#include "field/level_context.h"
#include "player/level_info.h"
#include "states/i_game_state.h"
#include "states/music_channel.h"

namespace KX {
class Animation;
class ParticleFX;
class Sprite;
class UIFont;
class UILabel;
class UISprite;
class UIWidget;
} // namespace KX

class GameField;
class GameFieldRenderer;
class LevelHints;
class LevelStatistics;
class Movie;
class ProgressBar;

// The level screen, the state "GameLevel": the field and its renderer, the level hints, the
// statistics, the flask, the background movie and the level's windows. It is built once on a
// background job the first time it becomes current and lives until shut-down; levels load into
// it by their LevelInfo.
//
// To start a level from elsewhere (the main menu, the test switch): GameLevel::start.
class GameLevel : public IGameState, public LevelContext {
public:
    static constexpr float PERSISTENCE_PLAY_TIME = 15.0f;
    static constexpr float PREVIEW_END_VISIBILITY = 0.05f;
    static constexpr int LAST_EPISODE = 7;

    GameLevel();
    ~GameLevel() override;
    GameLevel(const GameLevel&) = delete;
    GameLevel& operator=(const GameLevel&) = delete;

    // Switches to the level state and plays the level there: at once when the state is built
    // (its activation then reloads nothing), else as the pending level its loading job starts.
    static void start(const LevelInfo& level, bool fromSavedGame);

    // --- IGameState ---
    void load() override { initializeAsync(); }
    void unload() override {}
    void update(float dt) override;
    void render() override;
    void onActivate() override;
    void onDeactivate() override;
    std::string getName() const override { return "GameLevel"; }

    // --- LevelContext ---
    const LevelInfo& currentLevel() const override { return mCurrentLevel; }
    bool isClickable() const override { return mClickable; }
    float interactionFactor() const override { return mInteractionFactor; }
    bool relaxMode() const override;
    ProfileRecord* profile() override;
    std::int32_t profileId() const override;
    KX::Vector2T<int> cursorPosition() override;
    void onTimeAdded() override;
    void onTimeReduced() override;
    float fieldVisibility() const override { return mFieldVisibility; }
    bool isLoaded() const override { return mLoaded; }
    void loadLevel(const LevelInfo& level, bool preview, bool fromSavedGame) override;
    void setPendingLevel(const LevelInfo& level, bool fromSavedGame) override;

    // --- Loading and the level flow ---

    // The loading job; its thread starts at the next job poll.
    void initializeAsync();
    // The job's body, on the worker: builds the screen, marks it loaded and activates it.
    void initialize();
    // Loads at once when the state is built, else leaves the level pending.
    void setLevel(const LevelInfo& level, bool fromSavedGame, bool preview);
    // The relax script (in relax mode) or the normal one loads and runs.
    bool levelScriptExists(const LevelInfo& level) const;
    void loadNextLevel();
    void restartLevel();
    void skipLevel();
    void showLevelSelectWindow();
    void recordLevelResult();
    void startEpisodeMovie();

    // The commands without arguments.
    void togglePreviewMode();
    void toggleClickableMode() { mClickable = !mClickable; }
    void enableClickableMode();
    void disableClickableMode() { mClickable = false; }
    void showInGameMenu();
    void showBackground();
    void skipCurrentMovieAnimation();

    // --- Shared rules of a frame ---

    // Timed play: the unlimited game, or relax mode off.
    bool timedPlay() const;
    // The music of a level: four tracks, repeating every four levels.
    static std::string musicTrackName(int level);
    // mPlayTime / mLevelTime, at most 1 (0 without a level time).
    float usedShare() const;

    // The parts of update.
    void updateKeys();
    void updateClick();
    void updateTimeArrow(float dt);
    void updatePointsLabel();
    void updateLogicLevelWindows();
    void updateLowTimeEffect();
    void updateHintEvents();
    void updateTimeOut();
    void updateCamera(float dt);
    void updateMusic();
    void updateOptionsSliders(float dt);
    void updateSkipMovieButton();
    void resetCamera();
    void loadBackgroundMovie(const LevelInfo& level);

    // Owned parts of the screen.
    std::unique_ptr<GameField> mField;
    std::unique_ptr<GameFieldRenderer> mRenderer;
    std::unique_ptr<ProgressBar> mProgressBar;
    KX::Sprite* mPanelHotspotSprite = nullptr;
    std::unique_ptr<KX::Animation> mPanelHotspotAnimation;
    std::unique_ptr<KX::Animation> mPanelAnimation;
    KX::ParticleFX* mLowTimeFX = nullptr;
    KX::ParticleFX* mTimePenaltyFX = nullptr;
    KX::ParticleFX* mTimeAddedFX = nullptr;

    LevelInfo mCurrentLevel;
    LevelInfo mPreviousLevel;
    LevelInfo mPendingLevel{GAME_TYPE_CAMPAIGN, 0, 1, 1, 1, -1};
    bool mPendingFromSavedGame = false;
    bool mHidden = false;
    float mInteractionFactor = 0.0f;
    KX::UIWidget* mInterface = nullptr;
    KX::UISprite* mArrow = nullptr;
    KX::UILabel* mPointsInfoValue = nullptr;
    KX::UILabel* mLevelInfoValue = nullptr;
    KX::UISprite* mTimeCover = nullptr;
    bool mPreviewMode = true;
    float mFieldVisibility = 0.0f;
    bool mClickable = true;
    bool mPreviousClickable = true;
    bool mPreviewLocked = false;
    float mRemainingTimeFraction = 0.0f;
    float mTimeArrowValue = -1.0f;
    std::unique_ptr<LevelStatistics> mLevelStats;
    KX::UIWidget* mLogicLevelCampaign = nullptr;
    KX::UIWidget* mLogicLevelPuzzle = nullptr;
    KX::UIWidget* mRestartButton = nullptr;
    std::unique_ptr<KX::Animation> mRestartButtonAnimation;
    std::unique_ptr<LevelHints> mLevelHints;
    std::unique_ptr<Movie> mMovie;
    int mMovieEpisode = -1;        // the episode whose movie is loaded
    int mPlayingMovieEpisode = -1; // the movie episode being played
    KX::UIWidget* mInGameMenu = nullptr;
    std::int32_t mLastMisses = 0;
    bool mResultRecorded = false;
    bool mNextLevelRequested = false; // without statistics: the level went on by itself
    bool mTimeOutHandled = false;
    bool mEpisodeMovieStarted = false;
    bool mCameraSequenceRunning = false;
    bool mCameraSoundPlayed = false;
    KX::UIWidget* mOutOfTimeWindow = nullptr;
    float mCameraClock = 0.0f;
    float mSlowDownClock = 1.0f;
    KX::UIWidget* mSkipMovieButton = nullptr;
    std::unique_ptr<KX::Animation> mSkipMovieAnimation;
    MusicChannel mMusic;
    KX::UIWidget* mOptionsWindow = nullptr;
    float mOptionsSampleTimer = 0.0f;
    float mLastSoundVolume = 0.0f;
    KX::UIFont* mTextFont = nullptr;
    bool mGameOver = false;
    std::int32_t mShownScore = 0;
    bool mLoading = false;
};
