// The level state on the real field and the runnable tree's media, with level sets of the small
// test board: the level flow from level to level, episode and game type, the end-of-level record,
// the click gate, the time-out, the hint events, the music and the shown-hint flags of a profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <sched.h>
#include <string>
#include <vector>

#include "core/job_manager.h"
#include "core/lex_binded_function_manager.h"
#include "core/timer_manager.h"
#include "level_fixture.h"
#include "field/hint_fx.h"
#include "player/profile_record.h"
#include "player/save_file.h"
#include "states/level_hints.h"
#include "sound_system/sound.h"
#include "sound_system/sound_manager.h"
#include "states/movie.h"
#include "ui/ui_label.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace {

bool saveExists(const char* name)
{
    return std::filesystem::exists(SaveFile::path(name));
}

} // namespace

TEST_F(LevelTest, BuildingTheScreenStartsThePendingLevelInPreviewAndActivatingAgainReloadsNothing)
{
    levels({"c_1_1", "c_1_2"});
    GameLevel& level = build(campaign(1, 2));
    EXPECT_TRUE(level.mLoaded);
    EXPECT_EQ(level.mCurrentLevel.mLevel, 2);
    EXPECT_TRUE(level.mPreviewMode);
    EXPECT_FLOAT_EQ(level.mFieldVisibility, 0.0f);
    EXPECT_GT(field().mGoalTotal, 0);
    EXPECT_EQ(level.mLevelInfoValue->mText, u"1 - 2");
    EXPECT_TRUE(level.mInterface->mVisible);
    for (const char* command : {"loadNextLevel", "restartLevel", "skipLevel", "showInGameMenu", "closeCurrentHint"})
        EXPECT_NE(KX::LexBindedFunctionManager::instance->find(command), nullptr) << command;

    // The menu starting the same level again while the state is loaded: nothing reloads.
    field().mGoalCleared = 1;
    level.onDeactivate();
    level.onActivate();
    EXPECT_EQ(field().mGoalCleared, 1);
}

// loadNextLevel from a level, with the scripts that exist: what is current afterwards, and the
// flags of an episode's end and of a finished game type.
TEST_F(LevelTest, NextLevelFollowsTheEpisodesAndGameTypes)
{
    struct Case {
        const char* what;
        std::initializer_list<const char*> scripts;
        LevelInfo start;
        int calls;
        LevelInfo expected;
        bool preview, previewLocked, episodeMovie, camera;
    };
    const Case cases[] = {
        {"the next campaign level", {"c_1_1", "c_1_2"}, campaign(1, 1), 1, campaign(1, 2), true, false, false, false},
        {"an episode's end starts its movie", {"c_1_1", "c_2_1"}, campaign(1, 1), 1, campaign(1, 1), true, true, true,
         true},
        {"after the movie, the next episode", {"c_1_1", "c_2_1"}, campaign(1, 1), 2, campaign(2, 1), true, false, false,
         false},
        {"the end of the campaign", {"c_7_7"}, campaign(7, 7), 2, campaign(7, 7), true, true, false, false},
        {"a puzzle's next level starts at once", {"p_2_1", "p_2_2"}, puzzle(2, 1), 1, puzzle(2, 2), false, false,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        levels(c.scripts);
        if (!mLevel->mLoaded)
            build(c.start);
        else
            mLevel->loadLevel(c.start, true, false);
        mLevel->mPreviewMode = false;
        for (int i = 0; i < c.calls; ++i)
            mLevel->loadNextLevel();
        const LevelInfo& now = mLevel->mCurrentLevel;
        EXPECT_EQ(now.mGameType, c.expected.mGameType);
        EXPECT_EQ(now.mEpisode, c.expected.mEpisode);
        EXPECT_EQ(now.mLevel, c.expected.mLevel);
        EXPECT_EQ(mLevel->mPreviewMode, c.preview);
        EXPECT_EQ(mLevel->mPreviewLocked, c.previewLocked);
        EXPECT_EQ(mLevel->mEpisodeMovieStarted, c.episodeMovie);
        EXPECT_EQ(mLevel->mCameraSequenceRunning, c.camera);
        if (c.previewLocked) {
            EXPECT_FALSE(mLevel->mClickable);
        }
    }
}

TEST_F(LevelTest, TheUnlimitedGameWrapsToLevelOneWithOneMoreColourAndKeepsTimeAndScore)
{
    levels({"u_1_1", "u_1_2"});
    build(unlimited(1, 3));
    const int expected[][2] = {{2, 3}, {1, 4}, {2, 4}, {1, 5}, {2, 5}, {1, 5}};
    for (const auto& step : expected) {
        mLevel->loadNextLevel();
        EXPECT_EQ(mLevel->mCurrentLevel.mLevel, step[0]);
        EXPECT_EQ(mLevel->mCurrentLevel.mColorCount, step[1]);
        EXPECT_EQ(mLevel->mCurrentLevel.mFreshStart, 0);
    }
}

TEST_F(LevelTest, TheRelaxScriptWinsInRelaxModeAndAMissingLevelIsNoScript)
{
    levels({"c_1_1", "c_1_2_relax"});
    build(campaign(1, 1));
    EXPECT_FALSE(mLevel->levelScriptExists(campaign(1, 2)));
    record().mRelaxMode = 1;
    EXPECT_TRUE(mLevel->levelScriptExists(campaign(1, 2)));
    EXPECT_TRUE(mLevel->levelScriptExists(campaign(1, 1))); // no relax script: the normal one
    mLevel->loadNextLevel();
    EXPECT_EQ(field().mLevelName, "level_c_1_2_relax_lua");
}

TEST_F(LevelTest, TheResultIsRecordedOnceAndNothingIsSavedAfterIt)
{
    levels({"c_1_1", "c_1_2"});
    build(campaign(1, 1));
    play();
    field().mPlayTime = 10.0f;
    field().mScore = 500;
    field().mGoalCleared = field().mGoalTotal; // as the debug key F does
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_TRUE(mLevel->mResultRecorded);
    const LevelRecord& entry = record().mCampaignRecords[0];
    EXPECT_EQ(entry.mOpened, 1);
    EXPECT_EQ(entry.mStars, field().starRating());
    EXPECT_GT(entry.mStars, 0);
    const GameTypeStats& stats = record().mStats[GAME_TYPE_CAMPAIGN];
    EXPECT_EQ(stats.mScore, field().mScore); // once, however many frames the goal stays reached
    EXPECT_FLOAT_EQ(stats.mFastestLevel, field().mPlayTime);
    EXPECT_FLOAT_EQ(stats.mSlowestLevel, field().mPlayTime);
    EXPECT_TRUE(saveExists("profile0.dat"));

    // Leaving on the finished level keeps no level in progress to continue.
    mLevel->onDeactivate();
    EXPECT_FALSE(saveExists("savegame_campaign0.sav"));
    EXPECT_TRUE(saveExists("hints0.sav"));
}

TEST_F(LevelTest, ALevelFinishedInRelaxModeOpensItButKeepsItsStars)
{
    levels({"c_1_1"});
    build(campaign(1, 1));
    record().mRelaxMode = 1;
    record().mCampaignRecords[0].mStars = 1;
    play();
    field().mGoalCleared = field().mGoalTotal;
    frame();
    EXPECT_EQ(record().mCampaignRecords[0].mOpened, 1);
    EXPECT_EQ(record().mCampaignRecords[0].mStars, 1);
}

TEST_F(LevelTest, AClickEndsThePreviewOnlyOnceTheFieldHasFadedOut)
{
    levels({"c_1_1"});
    build(campaign(1, 1));
    mLevel->mFieldVisibility = 0.2f;
    click();
    EXPECT_TRUE(mLevel->mPreviewMode);
    for (int i = 0; i < 10; ++i)
        frame();
    click();
    EXPECT_FALSE(mLevel->mPreviewMode);
    // A locked preview stays.
    mLevel->mPreviewMode = true;
    mLevel->mPreviewLocked = true;
    mLevel->mFieldVisibility = 0.0f;
    click();
    EXPECT_TRUE(mLevel->mPreviewMode);
    mLevel->togglePreviewMode();
    EXPECT_TRUE(mLevel->mPreviewMode);
}

TEST_F(LevelTest, AClickReachesTheFieldOnlyWhenClickableForTwoFramesAndTimeIsLeft)
{
    levels({"c_1_1"});
    build(campaign(1, 1));
    play();
    const std::int32_t& clicks = record().mStats[GAME_TYPE_CAMPAIGN].mClicks;
    const std::int32_t before = clicks;
    click();
    EXPECT_EQ(clicks, before + 1);

    // A window closed this frame: its click does not fall through to the field.
    mLevel->mClickable = false;
    frame();
    mLevel->mClickable = true;
    click();
    EXPECT_EQ(clicks, before + 1);
    click();
    EXPECT_EQ(clicks, before + 2);

    // Out of time in timed play: no click counts; in relax mode the time does not matter.
    field().mPlayTime = field().mLevelTime + 1.0f;
    click();
    EXPECT_EQ(clicks, before + 2);
    record().mRelaxMode = 1;
    click();
    EXPECT_EQ(clicks, before + 3);
    EXPECT_TRUE(mLevel->mTimeCover->mVisible);
}

TEST_F(LevelTest, TimeOutShowsItsWindowOnceAndRestartArmsItAgain)
{
    levels({"c_1_1"});
    build(campaign(1, 1));
    play();
    field().mPlayTime = field().mLevelTime + 3.9f;
    frame(0.0f);
    EXPECT_FALSE(mLevel->mOutOfTimeWindow->mVisible);
    field().mPlayTime = field().mLevelTime + 4.1f;
    frame(0.0f);
    EXPECT_TRUE(mLevel->mOutOfTimeWindow->mVisible);
    EXPECT_FALSE(mLevel->mClickable);
    EXPECT_TRUE(mLevel->mTimeOutHandled);
    EXPECT_FALSE(saveExists("savegame_campaign0.sav"));

    // Closed by its window's buttons; it does not come again for this level.
    mLevel->mOutOfTimeWindow->hideForcibly();
    mLevel->enableClickableMode();
    frame(0.0f);
    EXPECT_FALSE(mLevel->mOutOfTimeWindow->mVisible);

    mLevel->restartLevel();
    EXPECT_FALSE(mLevel->mTimeOutHandled);
    EXPECT_FLOAT_EQ(field().mPlayTime, 0.0f);
}

TEST_F(LevelTest, TheUnlimitedGameEndsAtTheTimeOutAndSavesNothing)
{
    levels({"u_1_1"});
    build(unlimited(1, 3));
    play();
    field().mPlayTime = field().mLevelTime + 5.0f;
    frame(0.0f);
    EXPECT_TRUE(mLevel->mGameOver);
    EXPECT_TRUE(mLevel->mPreviewLocked);
    EXPECT_TRUE(mLevel->mPreviewMode);
    EXPECT_FALSE(mLevel->mClickable);
    mLevel->onDeactivate();
    EXPECT_FALSE(saveExists("savegame_unlimited0.sav"));
}

TEST_F(LevelTest, MissesQueueTheTimePenaltyHintAtFiveAndEveryTwentyAndTheComboHintOnce)
{
    levels({"c_1_1"});
    build(campaign(1, 1));
    play();
    LevelHints& hints = *mLevel->mLevelHints;
    const struct {
        int misses;
        bool queued;
    } cases[] = {{4, false}, {5, true}, {6, false}, {20, true}, {21, false}, {40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.misses);
        hints.mQueue.clear();
        hints.mTimePenaltyHint->mShown = true;
        field().mMisses = c.misses;
        mLevel->updateHintEvents();
        EXPECT_EQ(!hints.mQueue.empty() && hints.mQueue.front() == hints.mTimePenaltyHint, c.queued);
        if (c.queued) {
            EXPECT_FALSE(hints.mTimePenaltyHint->mShown);
        }
    }
    // The same count seen again queues nothing.
    hints.mQueue.clear();
    mLevel->updateHintEvents();
    EXPECT_TRUE(hints.mQueue.empty());

    field().mComboCount = 2;
    mLevel->updateHintEvents();
    ASSERT_EQ(hints.mQueue.size(), 1u);
    EXPECT_EQ(hints.mQueue.front(), hints.mComboHint);
    EXPECT_EQ(record().mComboHintMarker, 255);
    mLevel->updateHintEvents();
    EXPECT_EQ(hints.mQueue.size(), 1u);
}

TEST_F(LevelTest, TheMusicTracksRepeatEveryFourLevels)
{
    const char* const expected[] = {"track01_ogg", "track02_ogg", "track03_ogg", "track04_ogg", "track01_ogg"};
    for (int level = 1; level <= 5; ++level)
        EXPECT_EQ(GameLevel::musicTrackName(level), expected[level - 1]);
}

TEST_F(LevelTest, SkippingWorksOnlyInLogicLevelsAndOnlyToALevelThatExists)
{
    levels({"c_1_1", "c_1_2*", "c_1_3"});
    build(campaign(1, 1));
    mLevel->skipLevel();
    EXPECT_EQ(mLevel->mCurrentLevel.mLevel, 1);
    mLevel->loadLevel(campaign(1, 2), false, false);
    ASSERT_TRUE(field().mIsLogicLevel);
    mLevel->skipLevel();
    EXPECT_EQ(mLevel->mCurrentLevel.mLevel, 3);
    EXPECT_TRUE(mLevel->mPreviewMode);
}

TEST_F(LevelTest, ALogicLevelWithoutMovesShowsItsWindowAndTakesNoClicks)
{
    levels({"c_1_1*"});
    build(campaign(1, 1));
    play();
    field().mHintFx->mMoveExists = false;
    mLevel->updateLogicLevelWindows();
    EXPECT_TRUE(mLevel->mLogicLevelCampaign->mVisible);
    EXPECT_FALSE(mLevel->mClickable);
    EXPECT_TRUE(mLevel->mRestartButton->mVisible);
}

TEST_F(LevelTest, TheBackgroundOfAnEpisodeOutsideTheSevenIsTheFirstOne)
{
    levels({"c_0_1"});
    build(campaign(0, 1));
    EXPECT_TRUE(mLevel->mMovie->mLoaded);
    EXPECT_EQ(mLevel->mMovieEpisode, 0);
}

// Hints seen stay seen for the profile across runs of the game: the file is read when the level
// screen is built and again when another player plays.
TEST_F(LevelTest, ShownHintsAreRestoredWhenTheScreenIsBuiltAndAfterAProfileChange)
{
    levels({"c_1_1"});
    {
        LevelHints first(nullptr);
        ASSERT_GE(first.mHints.size(), 3u);
        first.mHints[2]->mShown = true;
        first.save();
    }
    build(campaign(1, 1));
    LevelHints& hints = *mLevel->mLevelHints;
    EXPECT_TRUE(hints.mHints[2]->mShown);
    EXPECT_FALSE(hints.mHints[1]->mShown);

    // Another player without a file: nothing seen.
    gGameProperties->mCurrentProfileId = 5;
    std::filesystem::remove(SaveFile::path("hints5.sav"));
    mLevel->loadLevel(campaign(1, 1), true, false);
    EXPECT_FALSE(hints.mHints[2]->mShown);
}

// The real way in: started by name, the screen is built on a job behind the loading screen, the
// pending level loads there, and the frames that follow update and draw it.
TEST_F(LevelTest, StartingALevelBuildsTheScreenOnAJobAndThenPlaysIt)
{
    levels({"c_1_2"});
    GameLevel::start(campaign(1, 2), false);
    EXPECT_EQ(mApp->mStateManager->currentState(), mLevel);
    EXPECT_FALSE(mLevel->mLoaded);
    while (mApp->mJobManager->jobCount() > 0) {
        mApp->renderFrame();
        sched_yield();
    }
    ASSERT_TRUE(mLevel->mLoaded);
    EXPECT_EQ(mLevel->mCurrentLevel.mLevel, 2);
    mApp->mTimerManager->mFrameTime = 0.016f;
    for (int i = 0; i < 5; ++i) {
        mApp->update();
        mApp->render();
    }
    EXPECT_LT(mLevel->mFieldVisibility, 0.05f);
    // Started again while built: at once, and from the preview.
    levels({"c_1_1", "c_1_2"});
    GameLevel::start(campaign(1, 1), false);
    EXPECT_EQ(mLevel->mCurrentLevel.mLevel, 1);
    EXPECT_EQ(mApp->mJobManager->jobCount(), 0u);
}

// The music's channel goes to another sound once every sound was stopped: the level then leaves
// that sound's volume alone.
TEST_F(LevelTest, TheLevelTurnsOnlyItsOwnMusicUpAndDown)
{
    levels({"c_1_1"});
    build(campaign(1, 1));
    ASSERT_TRUE(mApp->mSoundManager->mEnabled);
    play();
    for (int i = 0; i < 20 && !mLevel->mMusic.held(); ++i)
        frame();
    ASSERT_TRUE(mLevel->mMusic.stillPlaying());
    KX::SoundManager& sound = *mApp->mSoundManager;
    mLevel->mFieldVisibility = 0.5f;
    frame(0.0f);
    EXPECT_FLOAT_EQ(sound.mChannels[std::size_t(mLevel->mMusic.channel())]->mVolume, 0.5f);

    sound.stopAll();
    const int other = sound.play("hint_ogg");
    ASSERT_GT(other, 0);
    sound.mChannels[std::size_t(other)]->setVolume(0.9f);
    mLevel->mFieldVisibility = 0.2f;
    frame(0.0f);
    EXPECT_FALSE(mLevel->mMusic.stillPlaying());
    EXPECT_FLOAT_EQ(sound.mChannels[std::size_t(other)]->mVolume, 0.9f);
}

TEST_F(LevelTest, ALevelLeftMidwayIsSavedAndContinuesWhereItWas)
{
    levels({"c_1_1"});
    build(campaign(1, 1));
    play();
    field().mGoalCleared = 2;
    field().mPlayTime = 12.5f;
    mLevel->onDeactivate();
    ASSERT_TRUE(saveExists("savegame_campaign0.sav"));
    mLevel->loadLevel(campaign(1, 1), true, false);
    EXPECT_EQ(field().mGoalCleared, 0);
    mLevel->loadLevel(campaign(1, 1), true, true);
    EXPECT_EQ(field().mGoalCleared, 2);
    EXPECT_FLOAT_EQ(field().mPlayTime, 12.5f);
}
