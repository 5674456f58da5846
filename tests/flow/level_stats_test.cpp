// The level-complete window and the final statistics on the real level state (not loaded, so
// the next level it chooses stays pending where the test reads it) and a field whose counters
// the test sets: the timeline of the window, its stars, lines and sounds, the button's skip and
// continue, where the level leads on, the relax and unlimited variants, the final statistics.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "field/game_field.h"
#include "flow_fixture.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "player/game_properties.h"
#include "sound_system/sound.h"
#include "sound_system/sound_manager.h"
#include "states/game_level.h"
#include "states/level_stats.h"
#include "ui/ui_label.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_sprite.h"

namespace {

// Thirty frames make a second. Times noted at the end of a frame can be up to one DT late, which
// is why the tests below compare them with a tolerance of DT plus a little rounding.
constexpr float DT = 1.0f / 30.0f;

// Each element of mText is converted to one char on its own, so the comparison holds for plain
// ASCII texts such as those expected here.
std::string text(const KX::UILabel* label)
{
    return std::string(label->mText.begin(), label->mText.end());
}

// Drives real LevelStats, GameLevel and GameField objects that are wired together by hand. A test
// sets the field's counters with finish(), advances frames with step() and then reads the members
// of the statistics and the sounds counted on the way.
class LevelStatsTest : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        gGameProperties = new GameProperties();
        mLevel = std::make_unique<GameLevel>();
        mLevel->mCurrentLevel = LevelInfo{GAME_TYPE_CAMPAIGN, 0, 1, 1, 1, -1};
        mLevel->mField = std::make_unique<GameField>(nullptr);
        makeStats();
    }

    // The level goes before the properties and the base fixture, so the field and statistics it
    // owns are destroyed while both still exist. The global is set to null so that it does not
    // point at the deleted object.
    void TearDown() override
    {
        mLevel.reset();
        delete gGameProperties;
        gGameProperties = nullptr;
        FlowTest::TearDown();
    }

    // LevelStats is built on references to the field and the level, so both must exist before this
    // runs. It is separate from SetUp() so that a test can replace the window layout and build the
    // statistics again.
    void makeStats()
    {
        auto stats = std::make_unique<LevelStats>(*mLevel->mField, *mLevel);
        stats->init();
        // The plain pointer has to be taken before the move empties the unique_ptr; from then on
        // the level owns the object.
        mStats = stats.get();
        mLevel->mLevelStats = std::move(stats);
    }

    GameField& field() { return *mLevel->mField; }

    // The goal is done with that share of a 100 s level time used.
    void finish(float ratio, int score = 1234)
    {
        field().mGoalTotal = 12;
        field().mGoalCleared = 12;
        field().mLevelTime = 100.0f;
        // A ratio of 0.2 means 20 of the 100 s are used, so the bar is expected to end at 0.8.
        field().mPlayTime = 100.0f * ratio;
        field().mScore = score;
    }

    // One frame as the level runs it: the field's clock since the goal, the time gauge's count
    // of the time that was left (all of it at once here), the windows, then the statistics.
    void step(float dt = DT)
    {
        // The test advances the field's clock itself, so mCompletedTime stands still while the
        // goal is not complete, as in the time gauge and time-up tests.
        if (field().isLevelComplete())
            field().mCompletedTime += dt;
        // Play time past the level time counts as all of it: 10.5 s of 10 s gives 0 left and not
        // -0.05.
        if (mStats->trailTime() > 0.0f)
            mLevel->mRemainingTimeFraction = 1.0f - std::min(field().mPlayTime / field().mLevelTime, 1.0f);
        frame({0.0f, 0.0f}, false, {}, 0, dt);
        // Just one of the two timelines runs in a frame. A test picks the relax one by setting
        // mRelaxMode in the current record before it steps; the final statistics are updated in
        // both modes.
        if (mLevel->relaxMode())
            mStats->updateRelax(dt);
        else
            mStats->updateRegular(dt);
        mStats->updateFinal(dt);
        // Collected after the updates, so a sound is counted in the same frame that started it.
        collectSounds();
    }
    // Runs whole frames until the time is covered, so the last frame may go slightly past it: 5.5
    // s is about 165 frames.
    void steps(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += DT)
            step();
    }

    // Every sound playing is counted once by name and stopped.
    void collectSounds()
    {
        KX::SoundManager& sounds = *gSoundManager;
        for (const KX::Sound* sound : sounds.mChannels) {
            // A channel with nothing on it holds null.
            if (!sound)
                continue;
            for (const auto& [name, slot] : sounds.mNames) {
                // A sound does not give its name here, so the name is found by comparing its
                // resource with the one in each named slot.
                if (sounds.mSlots[size_t(slot)].get() == sound->mResource)
                    ++mSounds[name];
            }
        }
        // Without this stop a sound lasting several frames would be counted again in each of them,
        // and the checks for exactly one would fail.
        sounds.stopAll();
        sounds.update();
    }

    int starsStarted() const
    {
        int n = 0;
        for (bool started : mStats->mStarStarted)
            n += started ? 1 : 0;
        return n;
    }
    // mTransparency works as opacity in these widgets: 1 is fully shown and 0 is invisible. Half
    // is enough to count a star as shown.
    int staticStarsShown() const
    {
        int n = 0;
        for (const KX::UISprite* star : mStats->mStaticStars)
            n += star->mTransparency > 0.5f ? 1 : 0;
        return n;
    }

    // The same call serves both presses of the button. While the window is still filling it only
    // completes the display; once everything is up it closes the window and leads on.
    void close() { mStats->closeStatsWindowRegular(); }

    std::unique_ptr<GameLevel> mLevel;
    // Points into mLevel->mLevelStats and is valid only as long as that object lives.
    LevelStats* mStats = nullptr;
    // Counts since the last clear(). Reading a name that never played creates it with 0, so a test
    // can check for silence in the same way as for a sound.
    std::map<std::string, int> mSounds;
};

TEST_F(LevelStatsTest, TheWindowOpensAfterTheGoalAndTheBarAndStarsFollowTheTimeLeft)
{
    struct Case {
        float ratio;
        int stars;
    };
    // The shares left are 0.8, 0.5, 0.3 and 0.05. Against the star marks 0.1, 0.32 and 0.695 they
    // pass three, two, one and none of them.
    for (const Case c : {Case{0.2f, 3}, Case{0.5f, 2}, Case{0.7f, 1}, Case{0.95f, 0}}) {
        SCOPED_TRACE(c.ratio);
        mSounds.clear();
        // All cases share one fixture, so the level number, the field's clock and the window's
        // state are put back before the next goal is set.
        mLevel->mCurrentLevel.mLevel = 1;
        field().mCompletedTime = 0.0f;
        mStats->reset();
        finish(c.ratio);
        step();
        EXPECT_EQ(mSounds["level_complete_ogg"], 1) << "the sound comes with the goal";
        // Ends with the clock no more than one frame short of WINDOW_DELAY, so the window must
        // still be hidden. The two steps after the checks carry the clock past the delay even if
        // rounding costs one frame.
        while (field().mCompletedTime <= LevelStats::WINDOW_DELAY - DT)
            step();
        EXPECT_FALSE(mStats->mWindow->mVisible);
        EXPECT_TRUE(mLevel->mClickable);
        step();
        step();
        ASSERT_TRUE(mStats->mWindow->mVisible);
        EXPECT_FALSE(mLevel->mClickable);
        EXPECT_EQ(mStats->mStatBar->mValue, 0.0f) << "the bar waits a second";
        // Long enough for the second of waiting, the filling of the bar and the last of the three
        // lines, so the close() below goes on instead of skipping.
        steps(5.5f);
        EXPECT_NEAR(mStats->mStatBar->mValue, 1.0f - c.ratio, 1e-4f);
        EXPECT_EQ(starsStarted(), c.stars);
        EXPECT_EQ(mSounds["stats_stars_ogg"], c.stars) << "once per star";
        EXPECT_EQ(staticStarsShown(), c.stars) << "the stars that flew in stay";
        EXPECT_EQ(mSounds["stats_description_ogg"], 3) << "one per line";
        EXPECT_EQ(mSounds["level_complete_ogg"], 1);
        for (const KX::UILabel* label : mStats->mTexts)
            EXPECT_GT(label->mTransparency, 0.95f);
        close();
        EXPECT_TRUE(mLevel->mClickable);
        step();
    }
}

TEST_F(LevelStatsTest, StarsFlyInAsTheBarPassesTheirMarksAndTheLinesFollowTheBar)
{
    finish(0.2f);
    while (!mStats->mWindow->mVisible)
        step();
    // The stars are timed from the opening of the window, whereas the lines are timed on the
    // field's clock, because mDescriptionStart is a time on that clock.
    const float opened = field().mCompletedTime;
    // -1 means not seen yet, so each entry keeps the first frame in which its star or line
    // appeared.
    std::vector<float> starStart(3, -1.0f), barAtStart(3, -1.0f), rowStart(3, -1.0f);
    for (int n = 0; n < 300; ++n) {
        step();
        for (int i = 0; i < 3; ++i) {
            if (starStart[size_t(i)] < 0.0f && mStats->mStarStarted[size_t(i)]) {
                starStart[size_t(i)] = field().mCompletedTime - opened;
                barAtStart[size_t(i)] = mStats->mStatBar->mValue;
            }
            // mTexts alternates captions and values: line i has its caption at 2 * i and its value
            // at 2 * i + 1, so mTexts[3] is the value of the points line.
            if (rowStart[size_t(i)] < 0.0f && mStats->mTexts[size_t(2 * i)]->mTransparency > 0.0f)
                rowStart[size_t(i)] = field().mCompletedTime;
        }
    }
    const float marks[3] = {0.1f, 0.32f, 0.695f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The bar moves in steps, so a star starts at or a little above its mark: the first one
        // between 0.1 and 0.14. A start delayed by several frames would leave that range.
        EXPECT_GE(barAtStart[size_t(i)], marks[i]);
        EXPECT_LT(barAtStart[size_t(i)], marks[i] + 0.04f) << "in the frame the bar passes the mark";
        EXPECT_GT(starStart[size_t(i)], 1.0f) << "the bar fills from the second second on";
    }
    ASSERT_GE(mStats->mDescriptionStart, 0.0f);
    // The lines follow each other 0.495 s apart, counted from mDescriptionStart and not from the
    // opening of the window.
    const float delays[3] = {1.5f, 1.995f, 2.49f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rowStart[size_t(i)], mStats->mDescriptionStart + delays[i], DT + 1e-4f) << i;
    EXPECT_EQ(text(mStats->mTexts[3]), "1,234");
}

TEST_F(LevelStatsTest, TheFirstPressShowsTheWholeWindowAndTheSecondGoesOn)
{
    finish(0.7f);
    while (!mStats->mWindow->mVisible)
        step();
    // The bar stands still for the first second, so it has been filling for about 0.2 s. The check
    // below it makes sure that it is still short of its end at 0.3, or the press would not be a
    // skip in mid-fill.
    steps(1.2f); // the bar is filling
    ASSERT_LT(mStats->mStatBar->mValue, 0.29f);
    close();
    EXPECT_TRUE(mStats->mSkipped);
    EXPECT_EQ(mLevel->mPendingLevel.mLevel, 1) << "a skip does not go on";
    step();
    for (const KX::UILabel* label : mStats->mTexts)
        EXPECT_EQ(label->mTransparency, 1.0f);
    EXPECT_NEAR(mStats->mStatBar->mValue, 0.3f, 1e-4f);
    // With 0.3 of the time left only the mark at 0.1 is passed; the next one is at 0.32.
    EXPECT_EQ(mStats->mEarnedStars, 1);
    EXPECT_EQ(staticStarsShown(), 1);
    // The stars that fly in are hidden after a skip, and the static star in the socket shows the
    // result alone.
    for (const KX::UISprite* star : mStats->mStars)
        EXPECT_EQ(star->mTransparency, 0.0f);
    // Gives any star or line that was still waiting its turn time to start, so the zero counts
    // show that the skip cancelled the sounds and did not merely delay them.
    steps(3.0f);
    EXPECT_EQ(mSounds["stats_stars_ogg"], 0) << "skipped stars make no sound";
    EXPECT_EQ(mSounds["stats_description_ogg"], 0);

    close();
    EXPECT_FALSE(mStats->mWindow->mVisible);
    EXPECT_TRUE(mLevel->mClickable);
    EXPECT_EQ(mLevel->mPendingLevel.mEpisode, 1);
    EXPECT_EQ(mLevel->mPendingLevel.mLevel, 2);
    EXPECT_EQ(mLevel->mPendingLevel.mFreshStart, 1);
}

TEST_F(LevelStatsTest, TheWindowLeadsOnToTheNextLevelTheEpisodeMovieOrTheFinalStatistics)
{
    struct Case {
        const char* what;
        LevelInfo level;
        // Tells the two visits to the end of a game apart: false leads to the episode movie, true
        // means the movie has been started and the final statistics come next.
        bool movieStarted;
        // What follows: the next level pending, the episode movie, or the final statistics.
        enum { NEXT, MOVIE, FINAL } outcome;
        const char* message;
    };
    const Case cases[] = {
        {"a level with one after it", {GAME_TYPE_CAMPAIGN, 0, 1, 1, 1, -1}, false, Case::NEXT, ""},
        {"the campaign's last level", {GAME_TYPE_CAMPAIGN, 0, 7, 7, 1, -1}, false, Case::MOVIE, ""},
        {"after the campaign's last movie", {GAME_TYPE_CAMPAIGN, 0, 7, 7, 1, -1}, true, Case::FINAL,
         "You have completed the whole campaign!"},
        {"after the puzzle game's last movie", {GAME_TYPE_PUZZLE, 1, 7, 7, 1, -1}, true, Case::FINAL,
         "You have solved every puzzle!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mLevel->mCurrentLevel = c.level;
        // The pending level starts equal to the current one, so any difference after close() was
        // made by the statistics.
        mLevel->mPendingLevel = c.level;
        mLevel->mEpisodeMovieStarted = c.movieStarted;
        // The movie and final cases leave the preview locked, the level not clickable and perhaps
        // the final window open. All of it is undone here, or it would carry over into the next
        // case's checks.
        mLevel->mPreviewLocked = false;
        mLevel->mClickable = true;
        mStats->mFinalStats.mWindow->hideForcibly();
        field().mCompletedTime = 0.0f;
        mStats->reset();
        finish(0.5f);
        steps(LevelStats::WINDOW_DELAY + 6.0f);
        // mTexts[4] is the caption of the last line. Unless it is up, close() would only skip and
        // none of the outcomes below would follow.
        ASSERT_GT(mStats->mTexts[4]->mTransparency, 0.95f);
        close();
        switch (c.outcome) {
        case Case::NEXT:
            EXPECT_EQ(mLevel->mPendingLevel.mLevel, c.level.mLevel + 1);
            EXPECT_TRUE(mLevel->mClickable);
            break;
        case Case::MOVIE:
        case Case::FINAL:
            // Clickable came back on before the level locked the preview and cleared it again.
            EXPECT_FALSE(mLevel->mClickable);
            EXPECT_TRUE(mLevel->mPreviewLocked);
            EXPECT_EQ(mLevel->mPendingLevel.mLevel, c.level.mLevel);
            // The flag changes in both cases: starting the movie sets it, and going on to the
            // final statistics clears it.
            EXPECT_EQ(mLevel->mEpisodeMovieStarted, c.outcome == Case::MOVIE);
            EXPECT_EQ(mStats->mFinalStats.mWindow->mVisible, c.outcome == Case::FINAL);
            if (c.outcome == Case::FINAL) {
                EXPECT_EQ(text(mStats->mFinalStats.mMessage), c.message);
            }
            break;
        }
        step();
    }
}

TEST_F(LevelStatsTest, TheTimeTextsTruncateToWholeSeconds)
{
    // 125.9 s is cut to 125, which is 2 * 60 + 5; rounding would show 2:06. LevelStats leaves the
    // minutes without a leading zero, while FinalStats pads them to two digits.
    EXPECT_EQ(LevelStats::levelTimeText(125.9f), "2:05");
    EXPECT_EQ(LevelStats::levelTimeText(59.99f), "0:59");
    EXPECT_EQ(FinalStats::totalTimeText(3725.0f), "01:02:05");
    EXPECT_EQ(FinalStats::totalTimeText(0.5f), "00:00:00");
    EXPECT_EQ(FinalStats::levelTimeText(59.9f), "00:59");
    EXPECT_EQ(FinalStats::levelTimeText(754.0f), "12:34");

    finish(0.5f);
    // Raised from the 100 s that finish() sets, so that the 125.9 s played stay within the level
    // time.
    field().mLevelTime = 200.0f;
    field().mPlayTime = 125.9f;
    while (!mStats->mWindow->mVisible)
        step();
    EXPECT_EQ(text(mStats->mTexts[1]), "2:05");
}

TEST_F(LevelStatsTest, TheTimeGaugeLosesEachStarInTheFrameItsMarkIsPassed)
{
    field().mGoalTotal = 12;
    field().mLevelTime = 100.0f;
    KX::ParticleFX* lost = mStats->mTimeStarFX[1];
    ASSERT_NE(lost, nullptr);
    float startedAt = -1.0f;
    int framesSince = 0;
    // Each frame uses up 0.005 of the level time. The values are multiples of 0.25, which a float
    // holds exactly, so startedAt can be compared without a tolerance.
    for (float played = 60.25f; played < 80.0f; played += 0.5f) {
        field().mPlayTime = played;
        step();
        if (startedAt < 0.0f && lost->mActive)
            startedAt = played;
        // The frame of the start counts too. A restart in a later frame would set the emitter's
        // clock back, and it would fall short of this count.
        framesSince += startedAt >= 0.0f ? 1 : 0;
    }
    EXPECT_EQ(startedAt, 68.25f) << "0.6775 to 0.6825";
    // Started once: its clock has run ever since.
    EXPECT_NEAR(lost->mParticleEmitters[0]->time(), float(framesSince) * DT, 1e-3f);
    // The last frame has 79.75 s played, so 0.2025 is left: below the marks 0.695 and 0.32 but
    // above 0.1. Two stars are therefore lost and the third is not.
    EXPECT_TRUE(mStats->mTimeStarFX[0]->mActive);
    EXPECT_FALSE(mStats->mTimeStarFX[2]->mActive);
}

TEST_F(LevelStatsTest, RelaxModeShowsOnlyTheLinesOneAfterTheOther)
{
    gGameProperties->mCurrentRecord.mRelaxMode = 1;
    gGameProperties->mCurrentRecord.getGameTypeStats(GAME_TYPE_CAMPAIGN).mScore = 56789;
    finish(0.2f);
    std::vector<float> rowStart(3, -1.0f);
    while (field().mCompletedTime < 8.0f) {
        step();
        for (int i = 0; i < 3; ++i) {
            if (rowStart[size_t(i)] < 0.0f && mStats->mRelaxTexts[size_t(2 * i)]->mTransparency > 0.0f)
                rowStart[size_t(i)] = field().mCompletedTime;
        }
    }
    EXPECT_TRUE(mStats->mRelaxWindow->mVisible);
    EXPECT_FALSE(mStats->mWindow->mVisible);
    // Relax mode has no bar to wait for, so the lines are timed from the opening of the window and
    // come 0.33 s apart.
    const float delays[3] = {1.0f, 1.33f, 1.66f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rowStart[size_t(i)], LevelStats::WINDOW_DELAY + delays[i], DT + 1e-4f) << i;
    // 0.8 of the time is left, which would earn three stars in the regular window, yet neither the
    // bar nor a star moves.
    EXPECT_EQ(mStats->mStatBar->mValue, 0.0f);
    EXPECT_EQ(starsStarted(), 0);
    EXPECT_EQ(mSounds["stats_stars_ogg"], 0);
    EXPECT_EQ(mSounds["stats_description_ogg"], 3);
    // The level's own 1,234 points are not added, which would give 58,023.
    EXPECT_EQ(text(mStats->mRelaxTexts[5]), "56,789") << "the game's total alone";

    mStats->closeStatsWindowRelax();
    EXPECT_FALSE(mStats->mRelaxWindow->mVisible);
    EXPECT_EQ(mLevel->mPendingLevel.mLevel, 2);
}

TEST_F(LevelStatsTest, RelaxSkipShowsTheLinesAtOnce)
{
    gGameProperties->mCurrentRecord.mRelaxMode = 1;
    finish(0.2f);
    // Stops in the frame that opens the window, a second before its first line is due, so the
    // press below is a skip.
    while (!mStats->mRelaxWindow->mVisible)
        step();
    mStats->closeStatsWindowRelax();
    EXPECT_EQ(mLevel->mPendingLevel.mLevel, 1);
    for (const KX::UILabel* label : mStats->mRelaxTexts)
        EXPECT_EQ(label->mTransparency, 1.0f);
    // The last line would be due 1.66 s after the opening, so three seconds are enough to hear any
    // line that the skip had left waiting.
    steps(3.0f);
    EXPECT_EQ(mSounds["stats_description_ogg"], 0);
    mStats->closeStatsWindowRelax();
    EXPECT_EQ(mLevel->mPendingLevel.mLevel, 2);
}

TEST_F(LevelStatsTest, TheUnlimitedGameGoesOnAfterThreeSecondsWithoutAWindow)
{
    mLevel->mCurrentLevel = LevelInfo{GAME_TYPE_UNLIMITED, 1, 1, 5, 1, 3}; // the last unlimited board
    // The copy has mFreshStart at 1, so its change to 0 marks the moment at which the statistics
    // choose the next level.
    mLevel->mPendingLevel = mLevel->mCurrentLevel;
    finish(0.4f);
    step();
    EXPECT_EQ(mSounds["plus_30_seconds_ogg"], 1);
    EXPECT_EQ(mSounds["level_complete_ogg"], 0);
    EXPECT_TRUE(mStats->mPlus30SecFX->mActive);
    EXPECT_FALSE(mStats->mLevelCompleteFX->mActive);
    // Runs only while the next frame would still end within UNLIMITED_DELAY, so the check after it
    // falls just before the switch and the two further steps pass it.
    while (field().mCompletedTime + DT <= LevelStats::UNLIMITED_DELAY)
        step();
    EXPECT_EQ(mLevel->mPendingLevel.mFreshStart, 1) << "not before 3 s";
    step();
    step();
    EXPECT_FALSE(mStats->mWindow->mVisible);
    EXPECT_FALSE(mStats->mShowing);
    // Without a second unlimited level the game starts again with one colour more.
    EXPECT_EQ(mLevel->mPendingLevel.mLevel, 1);
    EXPECT_EQ(mLevel->mPendingLevel.mColorCount, 4);
    EXPECT_EQ(mLevel->mPendingLevel.mFreshStart, 0);
}

TEST_F(LevelStatsTest, TimeUpStopsEverySoundOnceOutsideRelaxMode)
{
    field().mGoalTotal = 12;
    field().mLevelTime = 10.0f;
    field().mPlayTime = 10.5f;
    step();
    // The second frame is past the time as well; the count of one shows that it does not start the
    // sound again.
    step();
    EXPECT_EQ(mSounds["time_is_up_ogg"], 1);
    EXPECT_TRUE(mStats->mTimeIsUpFX->mActive);

    mSounds.clear();
    // Cleared by hand, so an active effect after the next step could only come from a new start in
    // relax mode.
    mStats->mTimeIsUpFX->mActive = false;
    gGameProperties->mCurrentRecord.mRelaxMode = 1;
    step();
    EXPECT_EQ(mSounds["time_is_up_ogg"], 0);
    EXPECT_FALSE(mStats->mTimeIsUpFX->mActive);
}

class FinalStatsTest : public LevelStatsTest {
protected:
    // The values are picked to show the formatting: thousands get commas, 59.9 s is cut to 00:59
    // and 301 s becomes 05:01.
    void fillStats(int gameType)
    {
        GameTypeStats& stats = gGameProperties->mCurrentRecord.getGameTypeStats(gameType);
        stats.mScore = 1234567;
        stats.mTotalTime = 3725.0f;
        stats.mChipsDestroyed = 4321;
        stats.mBonusesDestroyed = 12;
        stats.mCombos = 345;
        stats.mPenalties = 6;
        stats.mClicks = 2000;
        stats.mFastestLevel = 59.9f;
        stats.mSlowestLevel = 301.0f;
    }
    FinalStats& finalStats() { return mStats->mFinalStats; }
};

TEST_F(FinalStatsTest, TheRowsFadeInOneAfterTheOtherWithTheValuesOfTheGameType)
{
    fillStats(GAME_TYPE_CAMPAIGN);
    // show() writes all the values at once, so they can be read before any frame has run; step()
    // then only fades the rows in.
    finalStats().show();
    const std::vector<std::string> values = {"1,234,567", "01:02:05", "4,321", "12", "345", "6", "2,000", "00:59", "05:01"};
    for (int i = 0; i < FinalStats::ROWS; ++i)
        EXPECT_EQ(text(finalStats().mRows[size_t(i)].mValue), values[size_t(i)]) << i;
    EXPECT_TRUE(finalStats().mAchievWinnerImg->mDrawn);
    EXPECT_FALSE(finalStats().mAchievSageImg->mDrawn);
    EXPECT_EQ(text(finalStats().mAchievBrief), "Winner");

    std::vector<float> rowStart(FinalStats::ROWS, -1.0f);
    // Counted by the test from the call of show(), because the field's clock stands still without
    // a completed goal.
    float clock = 0.0f;
    // Five seconds; the ninth row is due at 0.5 + 8 * 0.25 = 2.5 s.
    for (int n = 0; n < 150; ++n) {
        step();
        clock += DT;
        for (int i = 0; i < FinalStats::ROWS; ++i) {
            const FinalStats::Row& row = finalStats().mRows[size_t(i)];
            if (rowStart[size_t(i)] < 0.0f && row.mCaption->mTransparency > 0.0f) {
                rowStart[size_t(i)] = clock;
                EXPECT_TRUE(row.mEffect->mActive);
            }
        }
    }
    for (int i = 0; i < FinalStats::ROWS; ++i) {
        EXPECT_NEAR(rowStart[size_t(i)], 0.5f + 0.25f * float(i), DT + 1e-4f) << i;
        EXPECT_EQ(finalStats().mRows[size_t(i)].mValue->mTransparency, 1.0f);
    }
    EXPECT_EQ(mSounds["stats_description_ogg"], FinalStats::ROWS);
}

TEST_F(FinalStatsTest, TheUnlimitedGameShowsSevenRowsHigherUpAndNoAward)
{
    mLevel->mCurrentLevel = LevelInfo{GAME_TYPE_UNLIMITED, 1, 1, 3, 1, 5};
    fillStats(GAME_TYPE_UNLIMITED);
    finalStats().show();
    EXPECT_EQ(text(finalStats().mMessage), "Your unlimited game");
    // The widgets have different types, and a braced list in a range for needs a single one, hence
    // the casts to the common base.
    for (const KX::UIWidget* widget :
         {static_cast<const KX::UIWidget*>(finalStats().mRoll), static_cast<const KX::UIWidget*>(finalStats().mAchievBorder),
          static_cast<const KX::UIWidget*>(finalStats().mAchievWinnerImg),
          static_cast<const KX::UIWidget*>(finalStats().mAchievSageImg),
          static_cast<const KX::UIWidget*>(finalStats().mAchievBrief),
          static_cast<const KX::UIWidget*>(finalStats().mAchievDesc)})
        EXPECT_FALSE(widget->mDrawn) << widget->mName;
    steps(5.0f);
    for (int i = 0; i < FinalStats::ROWS; ++i) {
        SCOPED_TRACE(i);
        const FinalStats::Row& row = finalStats().mRows[size_t(i)];
        // The hidden rows are shifted as well; only mDrawn tells them from the seven shown.
        EXPECT_EQ(row.mCaption->mOffset.y, -65.0f);
        EXPECT_EQ(row.mCaption->mDrawn, i < 7);
        // The hidden rows' effects stay out of sight.
        EXPECT_EQ(row.mEffect->mActive, i < 7);
        if (i < 7) {
            EXPECT_EQ(row.mEffect->mPosition.y, FinalStats::rowEffectY(i, -65.0f));
        }
    }
    // The two hidden rows make no sound either.
    EXPECT_EQ(mSounds["stats_description_ogg"], 7);
}

TEST_F(LevelStatsTest, AWindowWithoutOneOfItsWidgetsIsOneFatalReportNamingIt)
{
    // The statistics from SetUp() are dropped first, so that the next ones are built from the
    // layout written below.
    mLevel->mLevelStats.reset();
    // The labels of all three lines are present, so the lookup gets past them and statBar is the
    // widget reported.
    write("level_stats_ui", R"(
LevelStats = { id = "LevelStats", class = "UIWidget", childs = {
    { id = "levelTime", class = "UILabel" }, { id = "levelTimeValue", class = "UILabel" },
    { id = "levelPoints", class = "UILabel" }, { id = "levelPointsValue", class = "UILabel" },
    { id = "totalPoints", class = "UILabel" }, { id = "totalPointsValue", class = "UILabel" } } }
)");
    // makeStats() runs in the death test's child process. In this process the level stays without
    // statistics, so mStats must not be used any more.
    EXPECT_EXIT(makeStats(), ::testing::ExitedWithCode(255), "The window LevelStats lacks its widget statBar");
}

} // namespace
