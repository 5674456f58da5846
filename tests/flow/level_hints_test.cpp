// The level hints with the level screen built: the script's hints and the built-in ones, the
// queue of a level, when a hint is due, its windows and their placement, switching hints off,
// and the file of shown flags with the files it rejects.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "level_fixture.h"
#include "player/byte_stream.h"
#include "render/sprite.h"
#include "states/level_hints.h"
#include "ui/ui_check_box.h"
#include "ui/ui_label.h"
#include "ui/ui_particle_fx.h"
#include "ui/ui_sprite.h"

namespace {

// These tests feed the hints of a built level with chosen seconds, play times and group counts
// instead of running whole frames. selectForLevel fills the queue, update takes the front hint
// once it is due and opens the plain or the dark window, and closeCurrentHint hides it and gives
// the field its clicks back. The next hint's delay then counts from that close, so the order of
// the ticks and closes in a test matters. The layout and the saved flags are checked by direct
// calls, without a hint being opened.
class LevelHintsTest : public LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        // The entry has to be set before build, because LevelHints reads the script in its
        // constructor.
        KX::FileSystem::instance->setEntry("default", "hints_lua", fixture("hints.lua"));
        levels({"c_1_1", "c_1_2"});
        build(campaign(1, 1));
        mHints = mLevel->mLevelHints.get();
    }

    // The hint of the script's entry (1-based, the string entry left out).
    Hint& scriptHint(int n) { return *mHints->mHints[std::size_t(LevelHints::BUILT_IN_HINTS + n - 1)]; }

    // The seconds are a step that adds up from call to call, but the play time and the clicks are
    // totals so far, as the field would report them.
    void tick(float seconds, float playTime, int clicks)
    {
        mHints->update(seconds, HintProgress{playTime, clicks, false});
    }

    LevelHints* mHints = nullptr;
};

} // namespace

TEST_F(LevelHintsTest, TheScriptGivesOneHintPerTableAfterTheBuiltInOnes)
{
    // Two built-in hints and six from the script. scriptHint(1) is therefore index 2 of mHints.
    ASSERT_EQ(mHints->mHints.size(), 8u);
    EXPECT_EQ(mHints->mHints[0].get(), mHints->mTimePenaltyHint);
    EXPECT_EQ(mHints->mHints[1].get(), mHints->mComboHint);
    // selectForLevel does not queue the combo hint for level 1-1. It comes from the level's hint
    // events when a combo is made.
    EXPECT_EQ(mHints->mComboHint->mLevel.mEpisode, -1);
    EXPECT_EQ(scriptHint(1).mText, u"third");
    EXPECT_EQ(scriptHint(2).mText, mHints->mComboHint->mText); // a "#" text is a key
    EXPECT_NE(scriptHint(2).mMask, nullptr);
    EXPECT_EQ(scriptHint(2).mPosition, KX::Vector2(10.0f, 700.0f));
    EXPECT_EQ(scriptHint(3).mShowInRelaxMode, 0);
    EXPECT_FLOAT_EQ(scriptHint(3).mWindowYOffset, 10.0f);
    EXPECT_EQ(scriptHint(4).mShowInRelaxMode, 1);
    EXPECT_EQ(scriptHint(6).mLevel.mMovieMode, 1); // a puzzle's hint

    // Without the script the built-in ones are there all the same.
    KX::FileSystem::instance->setEntry("default", "hints_lua", "no/such/hints.lua");
    LevelHints bare(nullptr);
    EXPECT_EQ(bare.mHints.size(), 2u);
    EXPECT_NE(bare.mTimePenaltyHint, nullptr);
    EXPECT_NE(bare.mComboHint, nullptr);
}

TEST_F(LevelHintsTest, ALevelQueuesItsHintsByOrderNumberLeavingRelaxOnesOutInRelaxMode)
{
    mHints->selectForLevel(campaign(1, 1));
    ASSERT_EQ(mHints->mQueue.size(), 3u);
    EXPECT_EQ(mHints->mQueue[0], &scriptHint(3));
    EXPECT_EQ(mHints->mQueue[1], &scriptHint(2));
    EXPECT_EQ(mHints->mQueue[2], &scriptHint(1));
    // Entry 3 has mShowInRelaxMode 0, so it drops out and two of the three remain.
    record().mRelaxMode = 1;
    mHints->selectForLevel(campaign(1, 1));
    EXPECT_EQ(mHints->mQueue.size(), 2u);
    // Each selection replaces the queue: the campaign hints are gone, not followed by the
    // puzzle's.
    mHints->selectForLevel(puzzle(1, 1));
    ASSERT_EQ(mHints->mQueue.size(), 1u);
    EXPECT_EQ(mHints->mQueue[0], &scriptHint(6));
}

TEST_F(LevelHintsTest, HintsComeByPlayTimeAndGroupsAndEachWindowStandsWhereItsHintPoints)
{
    mHints->selectForLevel(campaign(1, 1));
    // The clock stands still until the play time runs.
    tick(1.0f, 0.0f, 0);
    EXPECT_EQ(mHints->mCurrentHint, nullptr);
    tick(0.1f, 0.1f, 0);
    ASSERT_EQ(mHints->mCurrentHint, &scriptHint(3));
    EXPECT_TRUE(scriptHint(3).mShown);
    EXPECT_FALSE(mLevel->mClickable);
    EXPECT_FLOAT_EQ(mLevel->mSlowDownClock, 0.0f);
    EXPECT_TRUE(mHints->mPlainWindow->mVisible);
    EXPECT_EQ(mHints->mPlainText->mText, u"first");
    const KX::Vector2 pane = mHints->mPlainSprite->contentSize();
    // The pane is centred on the 1024 by 768 screen and then moved down by the entry's own offset
    // of 10. A pane of 400 by 200 would stand at (312, 294).
    EXPECT_EQ(mHints->mPlainWindow->mPosition, KX::Vector2(512.0f - pane.x / 2, 384.0f - pane.y / 2 + 10.0f));

    // Locked by hand, so that the close can be seen to release it.
    mLevel->mPreviewLocked = true;
    mHints->closeCurrentHint();
    EXPECT_EQ(mHints->mCurrentHint, nullptr);
    EXPECT_TRUE(mLevel->mClickable);
    EXPECT_FALSE(mLevel->mPreviewLocked);
    EXPECT_FALSE(mHints->mPlainWindow->mVisible);

    // Two groups later the arrow hint, its window kept on the screen and above the low point.
    tick(5.0f, 5.0f, 1);
    EXPECT_EQ(mHints->mCurrentHint, nullptr);
    tick(0.1f, 5.1f, 2);
    ASSERT_EQ(mHints->mCurrentHint, &scriptHint(2));
    EXPECT_TRUE(mHints->mDarkWindow->mVisible);
    const KX::Vector2 dark = mHints->mDarkSprite->contentSize();
    EXPECT_FLOAT_EQ(mHints->mDarkWindow->mPosition.x, 0.0f);
    // For a pane 200 high the top is 700 - 100 - 200 = 400 and the bottom 600, which leaves half a
    // pane's height free above the point.
    EXPECT_FLOAT_EQ(mHints->mDarkWindow->mPosition.y, 700.0f - dark.y / 2 - dark.y);
    // The effect's position is relative to its window, so the two must add up to the hint's point
    // even when the window was pushed back from the screen's edge.
    EXPECT_EQ(mHints->mDarkFX->mPosition + mHints->mDarkWindow->mPosition, KX::Vector2(10.0f, 700.0f));
    EXPECT_EQ(mHints->mShadings[4]->mSprite, scriptHint(2).mMask);
    mHints->closeCurrentHint();

    // The time hint counts from that close.
    tick(2.9f, 8.0f, 2);
    EXPECT_EQ(mHints->mCurrentHint, nullptr);
    // 2.9 seconds were too few, and 2.9 + 0.2 = 3.1 are enough. The five seconds before the close
    // no longer count.
    tick(0.2f, 8.2f, 2);
    EXPECT_EQ(mHints->mCurrentHint, &scriptHint(1));
}

TEST_F(LevelHintsTest, AHintWithNeitherDelayBlocksTheRestOfTheLevel)
{
    mHints->selectForLevel(campaign(1, 2));
    // Play time and groups both keep growing, so neither can make the front hint due, and the one
    // behind it is not looked at.
    for (int i = 0; i < 100; ++i)
        tick(1.0f, float(i + 1), i);
    EXPECT_EQ(mHints->mCurrentHint, nullptr);
    EXPECT_EQ(mHints->mQueue.size(), 2u);
}

TEST_F(LevelHintsTest, WithHintsOffDueHintsLeaveTheQueueUnshownAndTheBoxSwitchesThemOff)
{
    record().mShowHints = 0;
    mHints->selectForLevel(campaign(1, 1));
    tick(0.1f, 0.1f, 0);
    // The due hint is taken off, three to two, but its flag stays false, so the profile's file
    // will not call it seen.
    EXPECT_EQ(mHints->mQueue.size(), 2u);
    EXPECT_EQ(mHints->mCurrentHint, nullptr);
    EXPECT_FALSE(scriptHint(3).mShown);
    EXPECT_FALSE(mHints->mPlainWindow->mVisible);

    record().mShowHints = 1;
    mHints->selectForLevel(campaign(1, 1));
    tick(0.1f, 0.1f, 0);
    ASSERT_NE(mHints->mCurrentHint, nullptr);
    EXPECT_FALSE(mHints->mPlainCheckbox->mChecked);
    // The box is read when the hint closes, so ticking it changes nothing in the record until
    // then.
    mHints->mPlainCheckbox->mChecked = true;
    mHints->closeCurrentHint();
    EXPECT_EQ(record().mShowHints, 0);
}

TEST_F(LevelHintsTest, AHintWhoseWindowIsMissingIsNotMadeCurrent)
{
    mHints->selectForLevel(campaign(1, 1));
    mHints->mQueue.erase(mHints->mQueue.begin()); // the arrow hint first
    KX::UIWidget* dark = mHints->mDarkWindow;
    mHints->mDarkWindow = nullptr;
    // Two groups make the arrow hint due while its window is null. Were it made current, the field
    // would lose its clicks with no window on screen to close.
    tick(0.1f, 0.1f, 2);
    EXPECT_EQ(mHints->mCurrentHint, nullptr);
    EXPECT_FALSE(scriptHint(2).mShown);
    EXPECT_TRUE(mLevel->mClickable);
    // Put back before TearDown destroys the level.
    mHints->mDarkWindow = dark;
}

TEST_F(LevelHintsTest, AFieldThatCountsItsGroupsFromZeroAgainMakesNoClickHintDueAtOnce)
{
    mHints->selectForLevel(campaign(1, 1));
    mHints->mQueue.erase(mHints->mQueue.begin());
    tick(0.1f, 0.1f, 1);
    mHints->mClicksSeen = 7; // groups seen before a restart
    // The count went from 7 to 0. A difference taken without its sign would read as seven groups
    // and open the hint.
    tick(0.1f, 0.2f, 0);
    EXPECT_EQ(mHints->mCurrentHint, nullptr);
    mHints->resetClicks(); // as the restart does
    tick(0.1f, 0.3f, 2);
    EXPECT_EQ(mHints->mCurrentHint, &scriptHint(2));
}

// The nine veils round a spot, at the screen's edges and without a mask.
TEST_F(LevelHintsTest, TheDarkLayoutCoversTheScreenAndNeverGoesNegative)
{
    Hint hint;
    hint.mHasArrow = 1;
    hint.mPosition = KX::Vector2(500.0f, 400.0f);
    hint.mMask = scriptHint(2).mMask;
    const KX::Vector2 mask = hint.mMask->mSize;
    LevelHints::DarkLayout layout = LevelHints::darkLayout(hint, KX::Vector2(300.0f, 120.0f));
    // The nine areas must add up to the whole screen. A gap and an overlap of equal size would
    // cancel out in the sum, so the positions are checked as well.
    float area = 0.0f;
    for (int i = 0; i < LevelHints::SHADINGS; ++i)
        area += layout.mSizes[i].x * layout.mSizes[i].y;
    EXPECT_FLOAT_EQ(area, 1024.0f * 768.0f);
    // Index 4 is the middle of the three by three grid and carries the mask; index 8 starts at its
    // lower right corner. With a mask of 128 by 128 they would stand at (436, 336) and (564, 464).
    EXPECT_EQ(layout.mPositions[4], KX::Vector2(500.0f - mask.x / 2, 400.0f - mask.y / 2));
    EXPECT_EQ(layout.mSizes[4], mask);
    EXPECT_EQ(layout.mPositions[8], KX::Vector2(500.0f + mask.x / 2, 400.0f + mask.y / 2));

    // Near the corner the mask reaches past the left and bottom edges. With a 128 wide mask the
    // left veils would be 10 - 64 = -54 wide if they were not held at zero.
    hint.mPosition = KX::Vector2(10.0f, 760.0f);
    layout = LevelHints::darkLayout(hint, KX::Vector2(300.0f, 120.0f));
    for (int i = 0; i < LevelHints::SHADINGS; ++i) {
        EXPECT_GE(layout.mSizes[i].x, 0.0f) << i;
        EXPECT_GE(layout.mSizes[i].y, 0.0f) << i;
    }
    EXPECT_FLOAT_EQ(layout.mWindow.x, 0.0f);

    hint.mMask = nullptr;
    hint.mPosition = KX::Vector2(500.0f, 400.0f);
    layout = LevelHints::darkLayout(hint, KX::Vector2(300.0f, 120.0f));
    // Without a mask the middle shrinks to nothing and the other veils meet at the spot itself.
    EXPECT_EQ(layout.mSizes[4], KX::Vector2(0.0f, 0.0f));
    EXPECT_EQ(layout.mSizes[0], KX::Vector2(500.0f, 400.0f));
}

TEST_F(LevelHintsTest, TheShownFlagsRoundTripAndAFileOfAnotherHintSetIsIgnored)
{
    scriptHint(1).mShown = true;
    mHints->save();
    // Cleared in memory, so a flag that is true afterwards can only have come from the file.
    for (auto& hint : mHints->mHints)
        hint->mShown = false;
    mHints->restore();
    EXPECT_TRUE(scriptHint(1).mShown);
    EXPECT_FALSE(scriptHint(2).mShown);

    const std::vector<std::uint8_t> good = mHints->savedFlags();
    // A count of four bytes, then four bytes for each hint: 36 bytes for eight hints.
    ASSERT_EQ(good.size(), 4u + 4u * mHints->mHints.size());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> payload;
    };
    std::vector<std::uint8_t> otherCount = good, shortFile = good, empty(4, 0);
    // The length stays right and only the count is wrong. The short file is the reverse: its count
    // still says eight, but only seven flags follow.
    otherCount[0] += 1;
    shortFile.resize(good.size() - 4);
    for (const Case& c : {Case{"another count", otherCount}, Case{"words missing", shortFile},
                          Case{"no hints", empty}, Case{"no count", {}}}) {
        SCOPED_TRACE(c.what);
        // All flags start true because the payload holds false ones. A file rejected only after
        // some flags were applied would leave a hint cleared.
        for (auto& hint : mHints->mHints)
            hint->mShown = true;
        EXPECT_FALSE(mHints->applyFlags(c.payload.data(), c.payload.size()));
        for (auto& hint : mHints->mHints)
            EXPECT_TRUE(hint->mShown);
    }
    // Applying a good file also clears flags: entry 3 was true a moment ago and must end false.
    EXPECT_TRUE(mHints->applyFlags(good.data(), good.size()));
    EXPECT_TRUE(scriptHint(1).mShown);
    EXPECT_FALSE(scriptHint(3).mShown);
}
