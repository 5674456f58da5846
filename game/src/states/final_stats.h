#pragma once

#include <array>
#include <string>

class GameLevel;

namespace KX {
class ParticleFX;
class UILabel;
class UISprite;
class UIWidget;
} // namespace KX

// The statistics of a whole game type, shown when its last level is done (or the unlimited game
// runs out of time): the game's message, the award of the campaign or the puzzle game, and nine
// lines of totals that fade in one after the other, each with its effect and sound.
class FinalStats {
public:
    static constexpr int ROWS = 9;
    // The unlimited game has no fastest and slowest level.
    static constexpr int UNLIMITED_ROWS = 7;
    static constexpr float UNLIMITED_ROW_SHIFT = -65.0f;
    static constexpr float ROW_DELAY = 0.5f;
    static constexpr float ROW_INTERVAL = 0.25f;
    static constexpr float ROW_FADE = 0.5f;

    struct Row {
        KX::UILabel* mCaption = nullptr;
        KX::UILabel* mValue = nullptr;
        KX::ParticleFX* mEffect = nullptr; // the particle system's
        bool mSoundPlayed = false;
    };

    explicit FinalStats(GameLevel& level);
    FinalStats(const FinalStats&) = delete;
    FinalStats& operator=(const FinalStats&) = delete;

    // On the level's loading job: the window, its widgets and the row effects.
    void init();
    // Fills the window for the level's game type and shows it.
    void show();
    // Only while the window shows: the rows fade in one after the other.
    void update(float dt);
    // A level was loaded: the row effects restarted inactive.
    void resetEffects();
    void render();
    void destroyWindow();

    // The rows of a game type.
    static int rowCount(int gameType);
    // "hh:mm:ss" and "mm:ss", every part truncated.
    static std::string totalTimeText(float seconds);
    static std::string levelTimeText(float seconds);
    // Where row i's effect sits on the screen, with the rows moved by shift.
    static float rowEffectY(int row, float shift);

    GameLevel& mLevel;
    KX::UIWidget* mWindow = nullptr;
    KX::UILabel* mMessage = nullptr;
    std::array<Row, ROWS> mRows{};
    KX::UISprite* mRoll = nullptr;
    KX::UISprite* mAchievBorder = nullptr;
    KX::UISprite* mAchievWinnerImg = nullptr;
    KX::UISprite* mAchievSageImg = nullptr;
    KX::UILabel* mAchievBrief = nullptr;
    KX::UILabel* mAchievDesc = nullptr;
    float mClock = 0.0f; // seconds since shown
    int mShownRows = ROWS;
};
