#pragma once

#include <array>
#include <memory>
#include <string>

#include "math/rect.h"
#include "states/final_stats.h"
#include "states/level_statistics.h"

class GameField;
class GameLevel;

namespace KX {
class Animation;
class ParticleFX;
class UILabel;
class UIParticleFX;
class UIProgressBar;
class UISprite;
class UIWidget;
} // namespace KX

// The end of a level: the level-complete window, whose bar fills with the time that was left
// while up to three big stars fly in and the level's time and points appear line by line (in
// relax mode a window with the lines only), the effects of the level's end and of the stars on
// the time gauge, and the final statistics of the game type. The first press of the window's
// button shows the whole picture at once; the next one (or one after the animation) goes on to
// the next level. The unlimited game goes on by itself, without a window.
class LevelStats : public LevelStatistics {
public:
    static constexpr int STARS = 3;
    static constexpr int ROWS = 3;
    static constexpr int LABELS = 6;
    // Seconds from the goal to the window.
    static constexpr float WINDOW_DELAY = 4.25f;
    static constexpr float UNLIMITED_DELAY = 3.0f;
    // The bar values at which the stars fly in, and the time shares that lose them.
    static constexpr std::array<float, STARS> BAR_MARKS{0.1f, 0.32f, 0.695f};
    static constexpr std::array<float, STARS> TIME_MARKS{0.305f, 0.68f, 0.9f};
    static constexpr std::array<float, ROWS> ROW_DELAYS{1.5f, 1.995f, 2.49f};
    static constexpr std::array<float, ROWS> RELAX_ROW_DELAYS{1.0f, 1.33f, 1.66f};
    static constexpr float ROW_FADE_RATE = 5.0f; // the 0.2 s fade of a line
    static constexpr float TRAIL_SECONDS = 3.75f; // how long a whole level time pours out
    static constexpr float BURST_LEAD = 0.25f;    // the burst comes this much before a star lands

    // Registers "closeStatsWindowRegular" and "closeStatsWindowRelax".
    LevelStats(GameField& field, GameLevel& level);
    ~LevelStats() override;
    LevelStats(const LevelStats&) = delete;
    LevelStats& operator=(const LevelStats&) = delete;

    // On the level's loading job: the windows, the stars' animations and every effect.
    void init();

    // --- LevelStatistics ---
    void reset() override;
    void resetFinalEffects() override { mFinalStats.resetEffects(); }
    void updateRegular(float dt) override;
    void updateRelax(float dt) override;
    void updateFinal(float dt) override { mFinalStats.update(dt); }
    void render() override;
    void showFinalStats() override { mFinalStats.show(); }
    float trailTime() const override { return mTrailTime; }

    // The first step of the window, by the player's relax mode.
    void show();
    // The commands of the two windows' buttons: skip, or close and go on.
    void closeStatsWindowRegular();
    void closeStatsWindowRelax();

    // The stars a level earns with that share of its time used.
    static int earnedStars(float ratio);
    // "m:ss" of a level time, whole seconds.
    static std::string levelTimeText(float seconds);

    // The terms both updates share.
    bool goalDone() const;
    float ratio() const;
    float windowDelay() const;
    bool unlimited() const;

    GameField& mField;
    GameLevel& mLevel;
    KX::UIWidget* mWindow = nullptr;
    std::array<KX::UILabel*, LABELS> mTexts{};
    KX::UIProgressBar* mStatBar = nullptr;
    std::array<std::unique_ptr<KX::Animation>, STARS> mStarShine;
    std::array<std::unique_ptr<KX::Animation>, STARS> mStarFlyIn;
    float mDescriptionStart = -1.0f;
    std::array<KX::ParticleFX*, STARS> mStarWindowFX{};
    std::array<KX::ParticleFX*, STARS> mStarBurstFX{};
    std::array<KX::UIParticleFX*, STARS> mBigStarShines{};
    std::array<KX::UIParticleFX*, STARS> mUnderBigStarShines{};
    std::array<KX::UISprite*, STARS> mStars{};
    std::array<KX::UISprite*, STARS> mStaticStars{};
    KX::ParticleFX* mStatBarFX = nullptr;
    std::array<KX::Rect, 2> mStatBarBoxes{};
    std::array<bool, STARS> mStarDone{};
    std::array<bool, STARS> mStarStarted{};
    KX::UIParticleFX* mBarEndFX = nullptr;
    KX::UIWidget* mRelaxWindow = nullptr;
    std::array<KX::UILabel*, LABELS> mRelaxTexts{};
    KX::ParticleFX* mTimeTrailFX = nullptr;
    float mTrailTime = -1.0f;
    std::array<KX::ParticleFX*, ROWS> mRowFX{};
    std::array<KX::ParticleFX*, STARS> mTimeStarFX{};
    KX::ParticleFX* mLevelCompleteFX = nullptr;
    KX::ParticleFX* mPlus30SecFX = nullptr;
    KX::ParticleFX* mTimeIsUpFX = nullptr;
    float mTimeRatio = 0.0f;
    bool mShowing = false;
    bool mEndSoundPlayed = false;
    FinalStats mFinalStats;
    bool mSkipped = false;
    std::array<bool, ROWS> mRowSoundPlayed{};
    std::array<bool, STARS> mStarSoundPlayed{};
    int mEarnedStars = 0;

private:
    void loadRegularWindow();
    void createStarAnimations();
    void createEffects();
    void loadRelaxWindow();
    void updateLevelEndEffects(float dt);
    void updateStarEffects(float currentRatio);
    // Steps 1 to 4 of both updates; false when nothing else runs this frame.
    bool updateLevelEnd(float dt, KX::UIWidget& window, bool relax);
    void updateStars(float dt);
    void updateBar();
    void updateRows(const std::array<float, ROWS>& starts, float from, const std::array<KX::UILabel*, LABELS>& texts);
    void startStar(int i);
    void showRegular();
    void showRelax();
};
