/*
 * Shows the totals of a finished game as rows that fade in one after another, each with a particle
 * effect and a sound. The window and its widgets are fetched once, then each showing fills in the
 * texts, hides what the game type does not use and sets a clock back to zero. The per-frame update
 * derives each row's state from that clock, and rendering draws the effects that are active.
 */
#include "states/final_stats.h"

#include <algorithm>
#include <cmath>

#include "core/string_utils.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "player/profile_record.h"
#include "sound_system/sound_manager.h"
#include "states/game_level.h"
#include "states/window_widgets.h"
#include "ui/ui_label.h"
#include "ui/ui_sprite.h"

namespace {

// The names are also widget names: the caption uses the name itself and the figure uses it with
// "Value" added. The order must match the values array in show(), and since the unlimited game
// shows only the leading rows, it also decides which ones those are.
const char* const ROW_NAMES[FinalStats::ROWS] = {
    "totalGameScores", "totalGameTime", "totalChipsDestroyed", "totalBonusesDestroyed", "totalCombos",
    "totalPenalties",  "totalClicks",   "fastestLevel",        "slowestLevel",
};
constexpr float ROW_EFFECT_X = 512.0f;

void restartInactive(KX::ParticleFX* effect)
{
    if (!effect)
        return;
    effect->restart();
    // Cleared after the restart, so the effect is rewound but waits for update() to start it.
    effect->mActive = false;
}

} // namespace

FinalStats::FinalStats(GameLevel& level) : mLevel(level) {}

// Must run before show(), which uses the window and widgets without checking them.
void FinalStats::init()
{
    mWindow = requiredWindow("final_stats_campaign_ui", "FinalStatsCampaign");
    mMessage = requiredWidget<KX::UILabel>(*mWindow, "message");
    for (int i = 0; i < ROWS; ++i) {
        Row& row = mRows[size_t(i)];
        row.mCaption = requiredWidget<KX::UILabel>(*mWindow, ROW_NAMES[i]);
        row.mValue = requiredWidget<KX::UILabel>(*mWindow, std::string(ROW_NAMES[i]) + "Value");
        row.mEffect = KX::ParticleSystem::instance->createParticleFX("inscription_fx");
        if (row.mEffect) {
            row.mEffect->mPosition = KX::Vector2(ROW_EFFECT_X, rowEffectY(i, 0.0f));
            row.mEffect->mActive = false;
        }
    }
    mRoll = requiredWidget<KX::UISprite>(*mWindow, "roll");
    mAchievBorder = requiredWidget<KX::UISprite>(*mWindow, "achievBorder");
    mAchievWinnerImg = requiredWidget<KX::UISprite>(*mWindow, "achievWinnerImg");
    mAchievSageImg = requiredWidget<KX::UISprite>(*mWindow, "achievSageImg");
    mAchievBrief = requiredWidget<KX::UILabel>(*mWindow, "achievBrief");
    mAchievDesc = requiredWidget<KX::UILabel>(*mWindow, "achievDesc");
}

void FinalStats::destroyWindow()
{
    // The UI manager may already be gone at shutdown. Clearing the pointer afterwards makes
    // update() return early.
    if (mWindow && KX::UIManager::instance)
        KX::UIManager::instance->destroyRoot(mWindow);
    mWindow = nullptr;
}

int FinalStats::rowCount(int gameType)
{
    return gameType == GAME_TYPE_UNLIMITED ? UNLIMITED_ROWS : ROWS;
}

float FinalStats::rowEffectY(int row, float shift)
{
    // Rows are 30 apart, with a further 30 after row 1 and again after row 4. Without a shift,
    // rows 0 and 1 lie at 342 and 372, row 2 at 432, row 5 at 552 and row 8 at 642.
    return 342.0f + shift + 30.0f * float(row) + (row > 1 ? 30.0f : 0.0f) + (row > 4 ? 30.0f : 0.0f);
}

std::string FinalStats::totalTimeText(float seconds)
{
    // Negative times count as 0 and fractions are dropped: 3725.9 seconds gives 01:02:05.
    const int whole = int(std::max(seconds, 0.0f));
    return KX::formatString("%.2i:%.2i:%.2i", whole / 3600, whole / 60 % 60, whole % 60);
}

std::string FinalStats::levelTimeText(float seconds)
{
    // Minutes are not split into hours, so 3725 seconds gives 62:05. A fastest level still at its
    // tiny initial value shows as 00:00.
    const int whole = int(std::max(seconds, 0.0f));
    return KX::formatString("%.2i:%.2i", whole / 60, whole % 60);
}

void FinalStats::show()
{
    const int gameType = mLevel.currentLevel().mGameType;
    ProfileRecord* profile = mLevel.profile();
    if (!profile)
        KX_FATAL("The final statistics have no profile to show");
    const GameTypeStats& stats = profile->getGameTypeStats(gameType);

    // Every row's start is measured from this clock, so zeroing it plays the whole sequence again.
    mClock = 0.0f;
    mWindow->show();

    const bool unlimited = gameType == GAME_TYPE_UNLIMITED;
    if (gameType == GAME_TYPE_CAMPAIGN)
        mMessage->setText("#YOU_HAVE_COMPLETE_CAMPAIGN_GAME");
    else if (gameType == GAME_TYPE_PUZZLE)
        mMessage->setText("#YOU_HAVE_COMPLETE_PUZZLE_GAME");
    else
        mMessage->setText("#UNLIMITED_GAME_RESULTS");

    for (KX::UIWidget* widget : {static_cast<KX::UIWidget*>(mRoll), static_cast<KX::UIWidget*>(mAchievBorder),
                                 static_cast<KX::UIWidget*>(mAchievBrief), static_cast<KX::UIWidget*>(mAchievDesc)})
        widget->mDrawn = !unlimited;
    mAchievWinnerImg->mDrawn = gameType == GAME_TYPE_CAMPAIGN;
    mAchievSageImg->mDrawn = gameType == GAME_TYPE_PUZZLE;
    if (gameType == GAME_TYPE_CAMPAIGN) {
        mAchievBrief->setText("#WINNER_BRIEF");
        mAchievDesc->setText("#D1_WINNER_1");
    } else if (gameType == GAME_TYPE_PUZZLE) {
        mAchievBrief->setText("#SAGE_BRIEF");
        mAchievDesc->setText("#D1_SAGE_1");
    }

    const std::string values[ROWS] = {
        KX::formatThousands(stats.mScore),      totalTimeText(stats.mTotalTime),
        KX::formatThousands(stats.mChipsDestroyed), KX::formatThousands(stats.mBonusesDestroyed),
        KX::formatThousands(stats.mCombos),     KX::formatThousands(stats.mPenalties),
        KX::formatThousands(stats.mClicks),     levelTimeText(stats.mFastestLevel),
        levelTimeText(stats.mSlowestLevel),
    };
    mShownRows = rowCount(gameType);
    const float shift = unlimited ? UNLIMITED_ROW_SHIFT : 0.0f;
    // Goes over all rows, not just the shown ones, because an earlier showing for another game
    // type may have left them visible.
    for (int i = 0; i < ROWS; ++i) {
        Row& row = mRows[size_t(i)];
        row.mValue->setText(values[i]);
        for (KX::UILabel* label : {row.mCaption, row.mValue}) {
            label->mOffset = KX::Vector2(0.0f, shift);
            // Rows start at 0, and update() raises this to 1 as they appear.
            label->mTransparency = 0.0f;
            label->mDrawn = i < mShownRows;
        }
        row.mSoundPlayed = false;
        // Rows the game type does not show keep their effects out of sight.
        restartInactive(row.mEffect);
        if (row.mEffect && i < mShownRows)
            row.mEffect->mPosition = KX::Vector2(ROW_EFFECT_X, rowEffectY(i, shift));
    }
}

void FinalStats::update(float dt)
{
    if (!mWindow || !mWindow->mVisible)
        return;
    mClock += dt;
    for (int i = 0; i < mShownRows; ++i) {
        Row& row = mRows[size_t(i)];
        if (row.mEffect)
            row.mEffect->update(dt);
        // Row i begins ROW_INTERVAL * i after the initial delay, so the rows appear from top to
        // bottom.
        const float start = ROW_DELAY + ROW_INTERVAL * float(i);
        float alpha = 0.0f;
        if (mClock > start) {
            // Rises evenly over ROW_FADE and then holds at 1 for as long as the window stays up.
            alpha = std::min((mClock - start) / ROW_FADE, 1.0f);
            // This covers both the row's first appearance and an effect found inactive later on.
            if (row.mEffect && !row.mEffect->mActive)
                row.mEffect->restart();
            if (!row.mSoundPlayed) {
                // Set even without a sound manager, so the sound gets one chance per showing
                // rather than one per frame.
                row.mSoundPlayed = true;
                if (gSoundManager)
                    gSoundManager->play("stats_description_ogg");
            }
        }
        row.mCaption->mTransparency = alpha;
        row.mValue->mTransparency = alpha;
    }
}

// While the window is visible, the next update() brings back the effects of rows already due, so
// this has a lasting result only once the window is hidden.
void FinalStats::resetEffects()
{
    for (Row& row : mRows)
        restartInactive(row.mEffect);
}

// Does not check whether the window is visible: effects left active are still drawn after it is
// hidden, until resetEffects() or show() clears them.
void FinalStats::render()
{
    for (const Row& row : mRows) {
        if (!row.mEffect || !row.mEffect->mActive)
            continue;
        for (KX::ParticleEmitter* emitter : row.mEffect->mParticleEmitters)
            emitter->draw(row.mEffect->mPosition);
    }
}
