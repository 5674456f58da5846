/*
 * Plays out the end of a level on one clock, the field's seconds since the goal: sound and effects
 * first, then the window with its bar, stars and lines, then the next level. init() loads
 * everything, reset() rearms it for a level, and updateRegular() or updateRelax() runs every
 * frame, both through updateLevelEnd(), which opens the window by show(). From there the filling
 * bar starts the stars and, together with the time used, the lines. The button commands either
 * jump to the finished picture or hide the window and load the next level.
 */
#include "states/level_stats.h"

#include <algorithm>

#include "animation/animation.h"
#include "core/function.h"
#include "core/lex_binded_function_manager.h"
#include "core/lex_binder.h"
#include "core/string_utils.h"
#include "field/game_field.h"
#include "particles/particle_emitter.h"
#include "particles/particle_emitters.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "player/profile_record.h"
#include "render/sprite.h"
#include "sound_system/sound_manager.h"
#include "states/game_level.h"
#include "states/window_widgets.h"
#include "ui/ui_label.h"
#include "ui/ui_particle_fx.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_sprite.h"

namespace {

// Caption and value alternate: line k of the window is labels 2k and 2k + 1. updateRows() fades
// them by that rule and the show methods write to 1, 3 and 5, so the order must hold.
const char* const LABEL_NAMES[LevelStats::LABELS] = {
    "levelTime", "levelTimeValue", "levelPoints", "levelPointsValue", "totalPoints", "totalPointsValue",
};
// The caption of the last line to fade in; once it is nearly opaque, the button closes the window
// instead of skipping.
constexpr int TOTAL_POINTS_CAPTION = 4;
// Where the layout of level_stats_ui puts things: the lines' middles below the window's corner,
// the stars' places on the bar, the time gauge's star marks, the bar's left end.
constexpr float ROW_X = 218.0f;
constexpr std::array<float, LevelStats::ROWS> ROW_Y{263.4f, 297.0f, 330.6f};
constexpr std::array<float, LevelStats::ROWS> RELAX_ROW_Y{113.4f, 147.0f, 180.6f};
const KX::Vector2 STAR_WINDOW_PLACES[LevelStats::STARS] = {{396.0f, 343.0f}, {460.0f, 343.0f}, {565.0f, 343.0f}};
const KX::Vector2 TIME_STAR_PLACES[LevelStats::STARS] = {{539.0f, 52.0f}, {468.0f, 52.0f}, {444.0f, 20.0f}};
const KX::Vector2 FLY_IN_STARTS[LevelStats::STARS] = {{15.0f, 106.0f}, {-19.0f, 106.0f}, {-12.0f, 106.0f}};
constexpr float BAR_LEFT = 53.0f;
constexpr float BAR_END_Y = 198.0f;
constexpr float DESCRIPTION_SHARE = 0.95f;
constexpr float SHINE_LOOPS_PER_FLIGHT = 4.0f;

// Null when the particle system gives no effect, which the helpers below accept. The position is
// copied, so a local's address will do.
KX::ParticleFX* inactiveEffect(const char* name, const KX::Vector2* position = nullptr)
{
    KX::ParticleFX* effect = KX::ParticleSystem::instance->createParticleFX(name);
    if (effect) {
        if (position)
            effect->mPosition = *position;
        effect->mActive = false;
    }
    return effect;
}

// Rewinds an effect without letting it show: restart() activates it, so the flag has to be cleared
// afterwards.
void restartInactive(KX::ParticleFX* effect)
{
    if (!effect)
        return;
    effect->restart();
    effect->mActive = false;
}

void start(KX::ParticleFX* effect)
{
    if (effect)
        effect->restart();
}

void advance(KX::ParticleFX* effect, float dt)
{
    if (effect)
        effect->update(dt);
}

void drawActive(const KX::ParticleFX* effect)
{
    if (!effect || !effect->mActive)
        return;
    for (KX::ParticleEmitter* emitter : effect->mParticleEmitters)
        emitter->draw(effect->mPosition);
}

// Takes the pointer by reference to null it. Without a particle system there is nothing to give
// the effect back to.
void release(KX::ParticleFX*& effect)
{
    if (effect && KX::ParticleSystem::instance)
        KX::ParticleSystem::instance->releaseParticleFX(effect);
    effect = nullptr;
}

void play(const char* sound)
{
    if (gSoundManager)
        gSoundManager->play(sound);
}

void stopAllAndPlay(const char* sound)
{
    if (!gSoundManager)
        return;
    gSoundManager->stopAll();
    gSoundManager->play(sound);
}

void setTransparency(const std::array<KX::UILabel*, LevelStats::LABELS>& labels, float transparency)
{
    for (KX::UILabel* label : labels)
        label->mTransparency = transparency;
}

void registerCommand(const char* name, LevelStats* stats, void (LevelStats::*method)())
{
    KX::LexBindedFunctionManager::instance->registerBinder(
        name, new KX::LexBinder<LevelStats>(new KX::Function<LevelStats>(stats, method)));
}

} // namespace

// The windows stay null here; init() has to run before the updates, which use them unchecked.
LevelStats::LevelStats(GameField& field, GameLevel& level) : mField(field), mLevel(level), mFinalStats(level)
{
    registerCommand("closeStatsWindowRegular", this, &LevelStats::closeStatsWindowRegular);
    registerCommand("closeStatsWindowRelax", this, &LevelStats::closeStatsWindowRelax);
}

LevelStats::~LevelStats()
{
    // The windows go first, while the animations bound to their star sprites still exist: those
    // are members and are destroyed after this body.
    if (KX::UIManager* ui = KX::UIManager::instance) {
        if (mWindow)
            ui->destroyRoot(mWindow);
        if (mRelaxWindow)
            ui->destroyRoot(mRelaxWindow);
    }
    mFinalStats.destroyWindow();
    for (int i = 0; i < STARS; ++i) {
        release(mRowFX[size_t(i)]);
        release(mStarWindowFX[size_t(i)]);
        release(mStarBurstFX[size_t(i)]);
        release(mTimeStarFX[size_t(i)]);
    }
    release(mLevelCompleteFX);
    release(mPlus30SecFX);
    release(mTimeIsUpFX);
}

// The order matters: the star animations need the window's sprites, and the effects need the
// window's corner and the length of the flights.
void LevelStats::init()
{
    loadRegularWindow();
    createStarAnimations();
    createEffects();
    loadRelaxWindow();
    mFinalStats.init();
    reset();
}

void LevelStats::loadRegularWindow()
{
    mWindow = requiredWindow("level_stats_ui", "LevelStats");
    for (int i = 0; i < LABELS; ++i)
        mTexts[size_t(i)] = requiredWidget<KX::UILabel>(*mWindow, LABEL_NAMES[i]);
    mStatBar = requiredWidget<KX::UIProgressBar>(*mWindow, "statBar");
    for (int i = 0; i < STARS; ++i) {
        const std::string n = std::to_string(i + 1);
        mBigStarShines[size_t(i)] = requiredWidget<KX::UIParticleFX>(*mWindow, "bigStarShine" + n);
        mUnderBigStarShines[size_t(i)] = requiredWidget<KX::UIParticleFX>(*mWindow, "underBigStarShine" + n);
        mStars[size_t(i)] = requiredWidget<KX::UISprite>(*mWindow, "star" + n);
        mStaticStars[size_t(i)] = requiredWidget<KX::UISprite>(*mWindow, "staticStar" + n);
        if (!mStars[size_t(i)]->mSprite)
            KX_FATAL(KX::formatString("The star %s of LevelStats has no picture", n.c_str()));
    }
    mStatBarFX = requiredWidget<KX::UIParticleFX>(*mWindow, "statBarFX")->mEffect;
    if (mStatBarFX) {
        // The window drives the rectangles of the first two emitters along the bar.
        for (size_t k = 0; k < mStatBarBoxes.size(); ++k) {
            auto* box = k < mStatBarFX->mParticleEmitters.size()
                            ? dynamic_cast<KX::ParticleBoxEmitter*>(mStatBarFX->mParticleEmitters[k])
                            : nullptr;
            if (!box)
                KX_FATAL("The first two emitters of the effect of statBarFX must be box emitters");
            // Kept as loaded, because updateBar() scales from this rectangle every frame; scaling
            // the current one would shrink it further each time.
            mStatBarBoxes[k] = box->mRect;
        }
    }
    mBarEndFX = requiredWidget<KX::UIParticleFX>(*mWindow, "progressbarEndingFX");
}

// Each star gets two animations: a looped shine of its picture and a single flight of its place
// and scale, four shine loops long. Both wait paused until startStar().
void LevelStats::createStarAnimations()
{
    for (int i = 0; i < STARS; ++i) {
        KX::Sprite& sprite = *mStars[size_t(i)]->mSprite;
        auto shine = std::make_unique<KX::Animation>();
        sprite.bindToAnimation(*shine);
        if (!shine->load("big_star_sprites", "default", "s_big_star"))
            KX_FATAL("Failed to load the star shine s_big_star of big_star_sprites");
        shine->mLooped = true;
        const float flight = SHINE_LOOPS_PER_FLIGHT * shine->mTotalTime;

        auto flyIn = std::make_unique<KX::Animation>();
        flyIn->mSmooth = true;
        // The shares add up to 1, so with a shine of 0.5 s the flight takes 2 s and reaches its
        // keys at 0, 0.8, 1.46 and 2 s. The last key, with no share, is the landing.
        for (float share : {0.4f, 0.33f, 0.27f, 0.0f})
            flyIn->addFrame(share * flight);
        const KX::Vector2 at = sprite.mPosition;
        sprite.bindPositionToAnimation(*flyIn);
        sprite.bindScaleToAnimation(*flyIn);
        // The star passes below left of its place, swings above it and drops onto it, growing from
        // a quarter to full size.
        const KX::Vector2 keys[4] = {FLY_IN_STARTS[i], {at.x - 40.0f, at.y + 64.0f}, {at.x - 25.0f, at.y - 126.0f}, at};
        const float scales[4] = {0.25f, 0.45f, 0.75f, 1.0f};
        for (int f = 0; f < 4; ++f) {
            flyIn->getKeyValue<KX::Vector2>("pos", f) = keys[f];
            flyIn->getKeyValue<KX::Vector2>("scale", f) = KX::Vector2(scales[f], scales[f]);
        }
        flyIn->mLooped = false;
        flyIn->mPlaying = false;
        shine->mPlaying = false;
        mStarShine[size_t(i)] = std::move(shine);
        mStarFlyIn[size_t(i)] = std::move(flyIn);
    }
}

void LevelStats::createEffects()
{
    mTimeTrailFX = inactiveEffect("time_trail_fx");
    const KX::Vector2 corner = mWindow->absolutePosition();
    for (int i = 0; i < ROWS; ++i) {
        const KX::Vector2 place(corner.x + ROW_X, corner.y + ROW_Y[size_t(i)]);
        mRowFX[size_t(i)] = inactiveEffect("inscription_fx", &place);
    }
    for (int i = 0; i < STARS; ++i) {
        mStarWindowFX[size_t(i)] = inactiveEffect("star_window_fx", &STAR_WINDOW_PLACES[i]);
        const KX::UISprite& star = *mStars[size_t(i)];
        const KX::Vector2 centre = star.absolutePosition() + star.mSprite->mSize * 0.5f;
        KX::ParticleFX* burst = inactiveEffect("star2_fx", &centre);
        if (burst) {
            // The burst comes just before the star lands.
            const float lead = mStarFlyIn[size_t(i)]->mTotalTime - BURST_LEAD;
            for (KX::ParticleEmitter* emitter : burst->mParticleEmitters) {
                // Delay and life time grow by the same lead: a 2 s flight gives 1.75 s to both.
                emitter->mEmitterDelay += lead;
                emitter->mEmitterLifeTime += lead;
            }
        }
        mStarBurstFX[size_t(i)] = burst;
        mTimeStarFX[size_t(i)] = inactiveEffect("time_star_fx", &TIME_STAR_PLACES[i]);
    }
    mLevelCompleteFX = inactiveEffect("level_complete_fx");
    mPlus30SecFX = inactiveEffect("plus30sec_fx");
}

void LevelStats::loadRelaxWindow()
{
    mRelaxWindow = requiredWindow("level_stats_relax_ui", "LevelStatsRelax");
    for (int i = 0; i < LABELS; ++i)
        mRelaxTexts[size_t(i)] = requiredWidget<KX::UILabel>(*mRelaxWindow, LABEL_NAMES[i]);
    mTimeIsUpFX = inactiveEffect("time_is_up_fx");
}

// Clears the flags of the end, line and star sounds, which showing the window does not, so each
// sounds once per level. The line, window and burst effects are rewound when the regular window is
// shown.
void LevelStats::reset()
{
    mTrailTime = -1.0f;
    mDescriptionStart = -1.0f;
    mShowing = false;
    mEndSoundPlayed = false;
    mTimeRatio = 0.0f;
    for (KX::ParticleFX* effect : mTimeStarFX)
        restartInactive(effect);
    mStarDone.fill(false);
    mStarStarted.fill(false);
    mRowSoundPlayed.fill(false);
    mStarSoundPlayed.fill(false);
}

bool LevelStats::goalDone() const
{
    return mField.isLevelComplete();
}

// Share of the level time used, at most 1. The negated test also turns away a NaN, and with no
// level time the result is 0 instead of a division by zero.
float LevelStats::ratio() const
{
    if (!(mField.mLevelTime > 0.0f))
        return 0.0f;
    return std::min(mField.mPlayTime / mField.mLevelTime, 1.0f);
}

bool LevelStats::unlimited() const
{
    return mLevel.currentLevel().mGameType == GAME_TYPE_UNLIMITED;
}

float LevelStats::windowDelay() const
{
    return unlimited() ? UNLIMITED_DELAY : WINDOW_DELAY;
}

// Each mark still ahead is a star kept: at 0.5 the marks 0.68 and 0.9 are ahead, giving 2. Exactly
// on a mark the star is lost. The marks mirror BAR_MARKS, as in 1 - 0.68 = 0.32.
int LevelStats::earnedStars(float ratio)
{
    int stars = 0;
    for (float mark : TIME_MARKS)
        stars += ratio < mark ? 1 : 0;
    return stars;
}

// Cuts fractions off and pads the seconds: 65.9 gives 1:05, and a negative time 0:00.
std::string LevelStats::levelTimeText(float seconds)
{
    const int whole = int(std::max(seconds, 0.0f));
    return KX::formatString("%i:%.2i", whole / 60, whole % 60);
}

void LevelStats::updateLevelEndEffects(float dt)
{
    const bool done = goalDone();
    // Level complete outside the unlimited game, 30 seconds more in it: once a level.
    for (auto [effect, wanted] : {std::pair{mLevelCompleteFX, !unlimited()}, std::pair{mPlus30SecFX, unlimited()}}) {
        if (!effect)
            continue;
        if (!done)
            effect->mActive = false;
        else if (wanted && !effect->mActive)
            effect->restart();
        if (effect->mActive)
            effect->update(dt);
    }
    if (!mTimeIsUpFX)
        return;
    if (unlimited() || !mLevel.relaxMode()) {
        // Time exactly at the limit is not yet up. The sound goes with the effect's start, so it
        // does not repeat while the effect is active.
        if (!(mField.mPlayTime > mField.mLevelTime)) {
            mTimeIsUpFX->mActive = false;
        } else if (!mTimeIsUpFX->mActive) {
            mTimeIsUpFX->restart();
            stopAllAndPlay("time_is_up_ogg");
        }
    } else {
        mTimeIsUpFX->mActive = false;
    }
    if (mTimeIsUpFX->mActive)
        mTimeIsUpFX->update(dt);
}

void LevelStats::updateStarEffects(float currentRatio)
{
    for (int k = 0; k < STARS; ++k) {
        const float mark = TIME_MARKS[size_t(k)];
        // The half-open test lets a mark fire once as time runs on: going from 0.30 to 0.31 passes
        // 0.305, and the next frame begins at 0.31.
        if (mTimeRatio <= mark && mark < currentRatio)
            start(mTimeStarFX[size_t(k)]);
    }
}

bool LevelStats::updateLevelEnd(float dt, KX::UIWidget& window, bool relax)
{
    const bool done = goalDone();
    if (done && !mEndSoundPlayed) {
        stopAllAndPlay(unlimited() && !relax ? "plus_30_seconds_ogg" : "level_complete_ogg");
        mEndSoundPlayed = true;
    }
    updateLevelEndEffects(dt);
    const float current = ratio();
    if (!relax)
        updateStarEffects(current);
    // Stored after the star check, which needs the last frame's share to see a mark crossed.
    mTimeRatio = current;

    const float s = mField.mCompletedTime;
    const float delay = windowDelay();
    if (unlimited() && done && s > delay) {
        mLevel.loadNextLevel();
        return false;
    }
    // mShowing stays true after the button hides the window, so it does not open again before
    // reset(). The other branch puts away a window still open when the goal no longer holds.
    if (done && s > delay && !window.mVisible && !mShowing)
        show();
    else if (!done && s > delay && window.mVisible)
        window.hide();
    return true;
}

void LevelStats::updateRegular(float dt)
{
    if (!updateLevelEnd(dt, *mWindow, false))
        return;

    mTrailTime -= dt;
    // The trail runs at double speed. Once its time is used up it stops looping instead of being
    // switched off.
    if (mTimeTrailFX && mTimeTrailFX->mActive) {
        if (mTrailTime < 0.0f)
            mTimeTrailFX->setLooped(false);
        mTimeTrailFX->update(2.0f * dt);
    }

    // Stars before the bar: one started by the bar this frame first moves in the next.
    updateStars(dt);
    updateBar();

    const float s = mField.mCompletedTime;
    // Fills over one second, beginning one second after the window is due: with the 4.25 s delay
    // it is 0 at 5.25, 0.5 at 5.75 and 1 at 6.25. With 0.4 of the time used and
    // mRemainingTimeFraction at 0.6, the lines start once it passes about 0.92.
    const float fill = std::clamp(s - windowDelay() - 1.0f, 0.0f, 1.0f);
    // The lines wait for the window: a level won with the time nearly gone would otherwise
    // count them before the window is there.
    if (mShowing && mDescriptionStart < 0.0f && mLevel.mRemainingTimeFraction * fill + ratio() > DESCRIPTION_SHARE)
        mDescriptionStart = s;
    // A skip has already made the lines opaque, and updateRows() would fade them back.
    if (!mSkipped && mShowing && mDescriptionStart >= 0.0f)
        updateRows(ROW_DELAYS, mDescriptionStart, mTexts);

    for (int i = 0; i < STARS; ++i) {
        advance(mRowFX[size_t(i)], dt);
        advance(mStarWindowFX[size_t(i)], dt);
        advance(mStarBurstFX[size_t(i)], dt);
        advance(mTimeStarFX[size_t(i)], dt);
        const float shown = mStaticStars[size_t(i)]->mTransparency;
        mBigStarShines[size_t(i)]->mTransparency = shown;
        mUnderBigStarShines[size_t(i)]->mTransparency = shown;
    }
}

void LevelStats::updateStars(float dt)
{
    if (!(mWindow->mTransparency > 0.0f))
        return;
    for (int i = 0; i < STARS; ++i) {
        if (mStarDone[size_t(i)])
            continue;
        KX::Animation& flyIn = *mStarFlyIn[size_t(i)];
        KX::Animation& shine = *mStarShine[size_t(i)];
        // Landed: the flying star is swapped for the static one, and mStarDone keeps this from
        // being repeated. The time has to pass the end, not just reach it.
        if (!flyIn.mLooped && flyIn.mTime > flyIn.mTotalTime) {
            mStars[size_t(i)]->mTransparency = 0.0f;
            shine.mPlaying = false;
            mStaticStars[size_t(i)]->mTransparency = 1.0f;
            mStarDone[size_t(i)] = true;
        } else {
            shine.update(dt);
            flyIn.update(dt);
        }
    }
}

void LevelStats::updateBar()
{
    const float s = mField.mCompletedTime;
    const float fill = std::clamp(s - windowDelay() - 1.0f, 0.0f, 1.0f);
    // After a skip the bar goes straight to the unused share of the time, without waiting for the
    // fill.
    const float target = mSkipped ? 1.0f - ratio() : mLevel.mRemainingTimeFraction * fill;
    mStatBar->setValue(std::clamp(target, 0.0f, 1.0f));
    const float value = mStatBar->layoutValue();

    // The bar's track is its content width less a margin at each end.
    const float width = mStatBar->contentSize().x;
    const float margin = mStatBar->mLROffsets.x;
    // For a width of 300, a margin of 10 and a value of 0.5 the end lies at 140 + 10 + 53 = 203.
    mBarEndFX->mPosition = KX::Vector2((width - 2.0f * margin) * value + margin + BAR_LEFT, BAR_END_Y);
    if (mStatBarFX) {
        for (size_t k = 0; k < mStatBarBoxes.size(); ++k) {
            // loadRegularWindow() has checked the type of these two emitters. The right edge and
            // the rate follow the value, so a shorter bar gives off fewer particles.
            auto* box = static_cast<KX::ParticleBoxEmitter*>(mStatBarFX->mParticleEmitters[k]);
            const KX::Rect& loaded = mStatBarBoxes[k];
            box->mRect = KX::Rect(loaded.mLeft, loaded.mTop, loaded.mRight * value, loaded.mBottom);
            box->mRateFactor = value;
        }
    }

    if (!mWindow->mVisible)
        return;
    for (int i = 0; i < STARS; ++i) {
        // Every star is checked, so a jump past several marks starts several at once; a bar at 0.5
        // has started the first two.
        if (value >= BAR_MARKS[size_t(i)] && !mStarStarted[size_t(i)])
            startStar(i);
    }
}

void LevelStats::startStar(int i)
{
    mStarFlyIn[size_t(i)]->mPlaying = true;
    mStarShine[size_t(i)]->mPlaying = true;
    mStars[size_t(i)]->mTransparency = 1.0f;
    start(mStarWindowFX[size_t(i)]);
    start(mStarBurstFX[size_t(i)]);
    mStarStarted[size_t(i)] = true;
    if (!mStarSoundPlayed[size_t(i)]) {
        mStarSoundPlayed[size_t(i)] = true;
        play("stats_stars_ogg");
    }
}

// Serves both windows, which differ in start times and labels. The two labels of a line fade
// together: 0.1 s after the line's start they are at 0.1 * 5 = 0.5, and at 0.2 s opaque.
void LevelStats::updateRows(const std::array<float, ROWS>& starts, float from,
                            const std::array<KX::UILabel*, LABELS>& texts)
{
    const float s = mField.mCompletedTime;
    for (int k = 0; k < ROWS; ++k) {
        const float start = from + starts[size_t(k)];
        if (s < start)
            continue;
        const float alpha = std::min(std::max(s - start, 0.0f) * ROW_FADE_RATE, 1.0f);
        texts[size_t(2 * k)]->mTransparency = alpha;
        texts[size_t(2 * k + 1)]->mTransparency = alpha;
        // restart() is called directly because the local start hides the helper of that name.
        if (mRowFX[size_t(k)] && !mRowFX[size_t(k)]->mActive)
            mRowFX[size_t(k)]->restart();
        if (!mRowSoundPlayed[size_t(k)]) {
            mRowSoundPlayed[size_t(k)] = true;
            play("stats_description_ogg");
        }
    }
}

void LevelStats::updateRelax(float dt)
{
    if (!updateLevelEnd(dt, *mRelaxWindow, true))
        return;
    // With no bar to wait for, the lines count from the window's delay: 4.25 + 1.0 = 5.25 s for
    // the first.
    if (!mSkipped && mShowing)
        updateRows(RELAX_ROW_DELAYS, windowDelay(), mRelaxTexts);
    for (KX::ParticleFX* effect : mRowFX)
        advance(effect, dt);
}

void LevelStats::show()
{
    mSkipped = false;
    mShowing = true;
    if (mLevel.relaxMode())
        showRelax();
    else
        showRegular();
}

void LevelStats::showRegular()
{
    const ProfileRecord* profile = mLevel.profile();
    const unsigned total = profile ? unsigned(profile->getGameTypeStatsConst(mLevel.currentLevel().mGameType).mScore) : 0u;
    const unsigned score = unsigned(mField.mScore);
    mTexts[1]->setText(levelTimeText(mField.mPlayTime));
    mTexts[3]->setText(KX::formatThousands(mField.mScore));
    // The larger of the two, so the total does not read below the level's own points, for instance
    // without a profile, where it would be 0.
    mTexts[5]->setText(KX::formatThousands(int(std::max(total, score))));
    mLevel.disableClickableMode();
    mWindow->show();
    // Besides hiding the lines, this makes an early press a skip, since the button tests the last
    // caption.
    setTransparency(mTexts, 0.0f);

    const KX::Vector2 corner = mWindow->absolutePosition();
    for (int i = 0; i < STARS; ++i) {
        // The relax window may have moved the lines' effects.
        if (mRowFX[size_t(i)])
            mRowFX[size_t(i)]->mPosition = KX::Vector2(corner.x + ROW_X, corner.y + ROW_Y[size_t(i)]);
        restartInactive(mRowFX[size_t(i)]);
        restartInactive(mStarWindowFX[size_t(i)]);
        restartInactive(mStarBurstFX[size_t(i)]);
        mStars[size_t(i)]->mTransparency = 0.0f;
        mStaticStars[size_t(i)]->mTransparency = 0.0f;
        mStarDone[size_t(i)] = false;
        mStarStarted[size_t(i)] = false;
    }
    start(mStatBarFX);
    if (mTimeTrailFX) {
        mTimeTrailFX->setLooped(true);
        mTimeTrailFX->restart();
    }
    // With 0.4 of the time used the trail lasts 0.6 * 3.75 = 2.25 s.
    mTrailTime = (1.0f - ratio()) * TRAIL_SECONDS;
    mLevel.mRemainingTimeFraction = 0.0f;
    for (int i = 0; i < STARS; ++i) {
        for (KX::Animation* animation : {mStarFlyIn[size_t(i)].get(), mStarShine[size_t(i)].get()}) {
            // Rewound as well as paused: with the time still past the end from the last level,
            // updateStars() would take the star as landed at once.
            animation->mTime = 0.0f;
            animation->mPlaying = false;
        }
    }
    mDescriptionStart = -1.0f;
}

void LevelStats::showRelax()
{
    const ProfileRecord* profile = mLevel.profile();
    const int total = profile ? profile->getGameTypeStatsConst(mLevel.currentLevel().mGameType).mScore : 0;
    mRelaxTexts[1]->setText(levelTimeText(mField.mPlayTime));
    mRelaxTexts[3]->setText(KX::formatThousands(mField.mScore));
    mRelaxTexts[5]->setText(KX::formatThousands(total));
    mLevel.disableClickableMode();
    mRelaxWindow->show();
    setTransparency(mRelaxTexts, 0.0f);
    const KX::Vector2 corner = mWindow->absolutePosition();
    for (int i = 0; i < ROWS; ++i) {
        // Both windows share these effects, so they are moved to the relax layout before being
        // rewound.
        if (mRowFX[size_t(i)])
            mRowFX[size_t(i)]->mPosition = KX::Vector2(corner.x + ROW_X, corner.y + RELAX_ROW_Y[size_t(i)]);
        restartInactive(mRowFX[size_t(i)]);
    }
}

void LevelStats::closeStatsWindowRegular()
{
    // An opaque last line means the whole picture is there, either by the animation or by an
    // earlier press, which sets all labels to 1.
    if (mTexts[TOTAL_POINTS_CAPTION]->mTransparency > 0.95f) {
        mWindow->hide();
        mStatBar->setValue(0.0f);
        // Clickable goes back on before the next level loads: at an episode's end or the end of
        // the game type, loading the next level clears it and locks the preview for the movie
        // or the final statistics, and that must hold.
        mLevel.enableClickableMode();
        mLevel.loadNextLevel();
        return;
    }
    mSkipped = true;
    setTransparency(mTexts, 1.0f);
    const float used = ratio();
    mEarnedStars = earnedStars(used);
    for (int i = 0; i < STARS; ++i) {
        restartInactive(mRowFX[size_t(i)]);
        restartInactive(mStarWindowFX[size_t(i)]);
        restartInactive(mStarBurstFX[size_t(i)]);
        mStars[size_t(i)]->mTransparency = 0.0f;
        // Marked done and started, so that updateStars() does not move the star and updateBar()
        // does not launch it.
        mStarDone[size_t(i)] = true;
        mStarStarted[size_t(i)] = true;
        KX::Animation& flyIn = *mStarFlyIn[size_t(i)];
        flyIn.mTime = flyIn.mTotalTime;
        flyIn.mPlaying = false;
        KX::Animation& shine = *mStarShine[size_t(i)];
        shine.mTime = 0.0f;
        shine.mPlaying = false;
        mStars[size_t(i)]->mSprite->setScale(1.0f, 1.0f);
        // With half the time used mEarnedStars is 2, so the first two stand and the third stays
        // hidden.
        mStaticStars[size_t(i)]->mTransparency = i < mEarnedStars ? 1.0f : 0.0f;
    }
    if (mTimeTrailFX) {
        mTimeTrailFX->restart();
        mTimeTrailFX->setLooped(false);
    }
}

void LevelStats::closeStatsWindowRelax()
{
    // Two presses as in the regular window, and clickable mode is again enabled before the next
    // level loads.
    if (mRelaxTexts[TOTAL_POINTS_CAPTION]->mTransparency > 0.95f) {
        mRelaxWindow->hide();
        mLevel.enableClickableMode();
        mLevel.loadNextLevel();
        return;
    }
    mSkipped = true;
    setTransparency(mRelaxTexts, 1.0f);
    for (KX::ParticleFX* effect : mRowFX)
        restartInactive(effect);
    if (mTimeTrailFX) {
        mTimeTrailFX->restart();
        mTimeTrailFX->setLooped(false);
    }
}

// Later calls draw over earlier ones, so the final statistics lie on top. The bar's effects are
// widgets of the window and are not drawn here.
void LevelStats::render()
{
    drawActive(mTimeTrailFX);
    for (int i = 0; i < STARS; ++i) {
        drawActive(mRowFX[size_t(i)]);
        drawActive(mStarWindowFX[size_t(i)]);
        drawActive(mStarBurstFX[size_t(i)]);
        drawActive(mTimeStarFX[size_t(i)]);
    }
    drawActive(mLevelCompleteFX);
    drawActive(mPlus30SecFX);
    drawActive(mTimeIsUpFX);
    mFinalStats.render();
}
