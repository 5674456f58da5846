// The rules of play: clicks, groups, hits, combos, score, misses, time and stars.
#include "field_rules_fixture.h"

#include <set>

#include "particles/particle_system.h"
#include "player/achievement.h"
#include "player/achievement_refs.h"

namespace {

// These tests click on small laid-out boards and read the result from the field, from the level
// stub mLevel and from the recorder mEffects. A case lays out a board, fills it from strings (a
// letter is a chip, row 1 is the first string), sets counters such as mComboCount directly, then
// clicks and checks. The combo before the click is therefore one less than the combo the click
// scores with. The level and the recorder outlast a single field, so loops read the latest
// recording or reset what they changed before the next case.
class FieldPlayTest : public RulesTest {
protected:
    // The cells of the pending destroy tasks.
    std::set<std::pair<int, int>> destroyTaskCells(const GameField& field) const
    {
        // The task list mixes task kinds, so the cast picks out the chip destroyers and passes
        // over others such as the shock wave. A set makes the comparison independent of the order
        // in which they were scheduled.
        std::set<std::pair<int, int>> cells;
        for (const auto& task : field.mTaskManager->tasks())
            if (const auto* destroy = dynamic_cast<const DestroyChipInCellTask*>(task.get()))
                cells.insert({destroy->mColumn, destroy->mRow});
        return cells;
    }
};

TEST_F(FieldPlayTest, PointsGrowWithTheGroupAndTheComboTier)
{
    // A group is worth 10 points a chip, plus a tenth of that for each chip beyond the third, and
    // the combo tier multiplies it. Four chips give 40 + 0.1 * 40 * 1 = 44. Three chips have no
    // size bonus, so the rows with three show the multiplier alone: 30, doubled at combo 7 and
    // tripled at combo 10.
    struct Case {
        const char* row;
        std::uint32_t comboBefore;
        std::int32_t points;
    };
    const Case cases[] = {
        {"RRRRRBGB", 0, 60}, // 5 x 10 at combo 1: 50 + 0.1 * 50 * 2
        {"RRRBGBGB", 6, 60}, // 3 x 10 at combo 7, tier 1: 2 * 30
        {"RRRRBGBG", 0, 44}, // 4 x 10: 40 + 4
        {"RRRBGBGB", 9, 90}, // combo 10, tier 2
    };
    for (const Case& c : cases) {
        GameField& field = laidOut(8, 1);
        field.mIsLogicLevel = true;
        fill(field, {c.row});
        field.mComboCount = c.comboBefore;
        field.mComboTimer = 1.0f;
        // Starting at 100 tells the two scores apart: mScore must grow from here, while
        // mTotalScore starts at zero and ends at the points of this click alone.
        field.mScore = 100;
        clickAt(field, 0, 1);
        EXPECT_EQ(field.mScore, 100 + c.points) << c.row << " at " << c.comboBefore;
        EXPECT_EQ(field.mTotalScore, c.points);
        EXPECT_EQ(field.mComboCount, c.comboBefore + 1);
        // The timer was 1.0 before the click, so 0.75 shows that a scoring click sets the timer to
        // a fixed length and does not add to what was left.
        EXPECT_FLOAT_EQ(field.mComboTimer, 0.75f);
        ASSERT_FALSE(mEffects.mPointTexts.empty());
        // Point texts pile up over the cases, so the last one belongs to this click.
        const RecordingEffects::PointText& text = mEffects.mPointTexts.back();
        EXPECT_EQ(text.points, c.points);
        EXPECT_FLOAT_EQ(text.x, float(mLevel.mCursor.x) - 16.0f);
        EXPECT_FLOAT_EQ(text.y, float(mLevel.mCursor.y) - 16.0f);
        EXPECT_FLOAT_EQ(text.life, 1.0f);
        EXPECT_EQ(field.mSuccessfulClicks, 1);
    }
}

TEST_F(FieldPlayTest, ASmallGroupBreaksTheComboAndIsAMissInTimedPlay)
{
    // A pair is too small to clear. It counts as a miss in the campaign unless relax is on, but
    // relax does not excuse it in the unlimited game. Clicking an empty cell or a hole is no miss,
    // yet it still ends the combo and counts as a click.
    struct Case {
        bool relax;
        int gameType;
        int column; // 0: a pair, 3: an empty cell, 4: a hole
        bool miss;
    };
    const Case cases[] = {
        {false, GAME_TYPE_CAMPAIGN, 0, true},
        {true, GAME_TYPE_CAMPAIGN, 0, false},
        {true, GAME_TYPE_UNLIMITED, 0, true},
        {false, GAME_TYPE_CAMPAIGN, 3, false},
        {false, GAME_TYPE_CAMPAIGN, 4, false},
    };
    for (const Case& c : cases) {
        GameField& field = laidOut(5, 1);
        field.mIsLogicLevel = true;
        fill(field, {"RRB.R"});
        // The last R keeps its chip although its cell becomes a hole. That is why four live chips
        // are expected below, and why column 4 tests the hole itself and not a missing chip.
        field.cell(4, 1)->mSolidity = 0;
        mLevel.mRelax = c.relax;
        mLevel.mInfo.mGameType = c.gameType;
        field.mComboCount = 4;
        field.mComboTimer = 0.5f;
        clickAt(field, c.column, 1);
        EXPECT_EQ(field.mComboCount, 0u);
        EXPECT_FLOAT_EQ(field.mComboTimer, 0.0f);
        EXPECT_EQ(field.mMisses, c.miss ? 1 : 0) << c.relax << " " << c.gameType << " " << c.column;
        EXPECT_EQ(liveChips(field), 4) << "nothing is destroyed";
        EXPECT_EQ(mLevel.mRecord.getGameTypeStats(c.gameType).mClicks, 1);
        // The record belongs to the level and not to the field, so without the reset the click
        // count of the next case would start at 1.
        mLevel.mRecord.reset();
    }
}

TEST_F(FieldPlayTest, EveryFifthMissCostsTenSecondsOnce)
{
    GameField& field = laidOut(3, 1);
    field.mIsLogicLevel = true;
    // The R in column 0 stands alone, so a click on it is a sure miss and leaves the board as it
    // was for the next one.
    fill(field, {"RB."});
    field.mLevelTime = 100.0f;
    // The penalty is charged in update, not in the click. Two frames run after the clicks so that
    // a miss count resting on five gets a second chance to charge, which it must not take.
    auto missAndPlay = [&](int misses) {
        for (int i = 0; i < misses; ++i)
            clickAt(field, 0, 1);
        field.update(FRAME);
        field.update(FRAME);
    };
    missAndPlay(4);
    EXPECT_EQ(mLevel.mTimeReduced, 0);
    missAndPlay(1);
    EXPECT_EQ(mLevel.mTimeReduced, 1);
    // Two calls have run two frames each, so the clock holds four frames of play plus one penalty
    // of ten seconds. A second charge would show as about 20.
    EXPECT_NEAR(field.mPlayTime, 10.0f + 4 * FRAME, 1e-4f);
    missAndPlay(4); // the sixth re-arms the penalty, the ninth is not a fifth
    EXPECT_EQ(mLevel.mTimeReduced, 1);
    missAndPlay(1);
    EXPECT_EQ(mLevel.mTimeReduced, 2);
    EXPECT_EQ(mLevel.mRecord.getGameTypeStats(GAME_TYPE_CAMPAIGN).mPenalties, 2);
}

TEST_F(FieldPlayTest, ComboExplosionsSpareTheClickedRowAndColumn)
{
    // The combo that counts includes this click: 6 gives radius 1, 9 gives radius 2, 11 gives
    // radius 3, and 5 gives no explosion.
    struct Case {
        std::uint32_t comboBefore;
        int radius;
    };
    for (const Case& c : {Case{5, 1}, Case{8, 2}, Case{10, 3}, Case{4, 0}}) {
        GameField& field = laidOut(7, 7);
        // A group of three around (3, 4); nothing else groups.
        fill(field, {"GBGBGBG", "BGBGBGB", "GBGRGBG", "BGBRBGB", "GBGRGBG", "BGBGBGB", "GBGBGBG"});
        field.mComboCount = c.comboBefore;
        field.mComboTimer = 1.0f;
        clickAt(field, 3, 4);
        // The square around (3, 4) is cut off at the board's edges, rows 1 to 7 and columns 0 to
        // 6, and then loses its middle row and column. That leaves 4 cells for radius 1, 16 for
        // radius 2 and 36 for radius 3. Radius 0 leaves an empty set, so the same check proves
        // that nothing is scheduled.
        std::set<std::pair<int, int>> expected;
        for (int row = std::max(4 - c.radius, 1); row <= std::min(4 + c.radius, 7); ++row)
            for (int column = std::max(3 - c.radius, 0); column <= std::min(3 + c.radius, 6); ++column)
                if (column != 3 && row != 4)
                    expected.insert({column, row});
        EXPECT_EQ(destroyTaskCells(field), expected) << "radius " << c.radius;
        if (c.radius > 0) {
            EXPECT_GE(field.mSuspendTime, 0.3f);
            EXPECT_FLOAT_EQ(field.mShakeIntensity, 0.2f);
            // One task more than the destroyers is enough here, since the cells themselves were
            // already compared.
            EXPECT_GT(field.mTaskManager->size(), expected.size()) << "and the shock wave";
        }
    }
}

TEST_F(FieldPlayTest, TheEleventhGroupGivesThirtySecondsBack)
{
    // The combo is set to 10, so this click makes the eleventh group. It plays the last combo
    // effect, gives the bonus and starts the combo again from zero.
    GameField& field = laidOut(6, 1);
    field.mIsLogicLevel = true;
    fill(field, {"RRRBGB"});
    field.mPlayTime = 40.0f;
    field.mComboCount = 10;
    field.mComboTimer = 1.0f;
    clickAt(field, 0, 1);
    ASSERT_EQ(mEffects.mCombos.size(), 1u);
    // The index counts from the third group: 11 - 3 = 8.
    EXPECT_EQ(mEffects.mCombos[0].index, 8);
    EXPECT_FLOAT_EQ(mEffects.mCombos[0].x, float(mLevel.mCursor.x));
    EXPECT_EQ(field.mComboCount, 0u);
    // Time is given back by lowering the time played: 40 - 30 = 10.
    EXPECT_FLOAT_EQ(field.mPlayTime, 10.0f);
    EXPECT_EQ(mLevel.mTimeAdded, 1);
    EXPECT_EQ(mLevel.mRecord.getGameTypeStats(GAME_TYPE_CAMPAIGN).mCombos, 1);
    ASSERT_EQ(mEffects.mDistortions.size(), 1u);
    const FieldDistortion& ring = mEffects.mDistortions[0];
    EXPECT_FLOAT_EQ(ring.mX, float(mLevel.mCursor.x));
    EXPECT_FLOAT_EQ(ring.mY, float(mLevel.mCursor.y));
    EXPECT_FLOAT_EQ(ring.mScaleX, 0.1f);
    EXPECT_FLOAT_EQ(ring.mLife, 0.75f);
    // A new distortion has its whole life remaining.
    EXPECT_FLOAT_EQ(ring.mRemaining, 0.75f);
    EXPECT_EQ(ring.mStrategy, 0);

    // The combo effects of counts 3 to 11 are played from the third group on.
    GameField& again = laidOut(6, 1);
    again.mIsLogicLevel = true;
    fill(again, {"RRRBGB"});
    // The recorder still holds the effect of the eleventh group, which would hide whether the
    // second group plays one.
    mEffects.mCombos.clear();
    again.mComboCount = 1;
    again.mComboTimer = 1.0f;
    clickAt(again, 0, 1);
    EXPECT_TRUE(mEffects.mCombos.empty());
    // The first click used up the three reds, so they are laid again. No frame runs between the
    // clicks, so the combo goes from 2 to 3 and the first effect, index 0, is due.
    fill(again, {"RRR..."});
    clickAt(again, 0, 1);
    ASSERT_EQ(mEffects.mCombos.size(), 1u);
    EXPECT_EQ(mEffects.mCombos[0].index, 0);
}

TEST_F(FieldPlayTest, TheComboEndsWhenItsTimerRunsOut)
{
    GameField& field = laidOut(1, 1);
    field.mComboCount = 3;
    field.mComboTimer = 0.75f;
    // 0.75 - 0.7 leaves 0.05, so the combo lives on; the next 0.1 takes the timer below zero and
    // ends it.
    field.updateComboTimer(0.7f);
    EXPECT_EQ(field.mComboCount, 3u);
    field.updateComboTimer(0.1f);
    EXPECT_EQ(field.mComboCount, 0u);
    field.updateComboTimer(5.0f);
    // An expired timer rests at -1 however much time passes, so it does not run further down while
    // no combo is going.
    EXPECT_FLOAT_EQ(field.mComboTimer, -1.0f);
}

TEST_F(FieldPlayTest, StarsFollowTheShareOfTimeUsed)
{
    struct Case {
        float levelTime, playTime;
        int stars;
    };
    // The pairs close in on the limits from both sides: three stars are lost between 30.4 and 30.5
    // percent, two between 67.9 and 68, and the last between 89.9 and 90. A level time of zero
    // gives three stars whatever the time played, and using more than the whole time still gives
    // none.
    const Case cases[] = {
        {0.0f, 50.0f, 3},   {100.0f, 30.4f, 3}, {100.0f, 30.5f, 2}, {100.0f, 67.9f, 2},  {100.0f, 68.0f, 1},
        {100.0f, 89.9f, 1}, {100.0f, 90.0f, 0}, {100.0f, 100.0f, 0}, {100.0f, 150.0f, 0},
    };
    GameField& field = laidOut(1, 1);
    for (const Case& c : cases) {
        field.mLevelTime = c.levelTime;
        field.mPlayTime = c.playTime;
        EXPECT_EQ(field.starRating(), c.stars) << c.playTime << " of " << c.levelTime;
    }
}

TEST_F(FieldPlayTest, TimeStaysWithinTheLevel)
{
    GameField& field = laidOut(1, 1);
    field.mLevelTime = 60.0f;
    field.mPlayTime = 10.0f;
    field.addTime(30.0f);
    // 10 - 30 would be negative, so the time played stops at zero and the rest of the bonus is
    // lost.
    EXPECT_FLOAT_EQ(field.mPlayTime, 0.0f);
    field.mPlayTime = 55.0f;
    field.applyTimePenalty(10.0f);
    // 55 + 10 would pass the end of the level, so the clock stops at 60. The shortened penalty
    // still counts as one.
    EXPECT_FLOAT_EQ(field.mPlayTime, 60.0f);
    EXPECT_EQ(mLevel.mTimeReduced, 1);
    field.applyTimePenalty(10.0f);
    EXPECT_FLOAT_EQ(field.mPlayTime, 60.0f);
    EXPECT_EQ(mLevel.mTimeReduced, 1) << "nothing once time is up";
    EXPECT_EQ(mLevel.mRecord.getGameTypeStats(GAME_TYPE_CAMPAIGN).mPenalties, 1);
}

TEST_F(FieldPlayTest, NeighboursLoseIceWallsAndChainsButNothingElse)
{
    // The group of three in columns 0 to 2 touches X in column 3, so the click hits X once from
    // the side. What is left of its behaviours shows which layer, if any, the hit took.
    struct Case {
        const char* prototype;
        std::vector<BehaviorType> after; // base first
    };
    const Case cases[] = {
        {"IceSingle_R", {BT_REGULAR}},
        {"ChainIce_B", {BT_REGULAR, BT_SINGLE_ICE}}, // the chain over the ice goes first
        {"ChainSingle_B", {BT_REGULAR, BT_SINGLE_CHAINS}}, // only a chain over a plain chip
        {"WallCentral", {}},
        {"ColoredWall_R", {}},
        {"ColoredWall_B", {BT_COLORED_WALL}}, // another colour's wall stands
        {"Simple_B", {BT_REGULAR}},
        {"Bomb_B", {BT_BOMB}},
        {"Torch", {BT_TORCH}},
    };
    for (const Case& c : cases) {
        GameField& field = laidOut(5, 1);
        field.mIsLogicLevel = true;
        fill(field, {"RRRXB"}, {{'X', c.prototype}});
        clickAt(field, 0, 1);
        // No frame has run since the click, so even a destroyed wall is still in its cell and can
        // be read; its behaviour list is then empty.
        const Chip& neighbour = *field.cell(3, 1)->mChip;
        std::vector<BehaviorType> after;
        for (const Behavior& behavior : neighbour.mBehaviors)
            after.push_back(behavior.mType);
        EXPECT_EQ(after, c.after) << c.prototype;
    }
}

TEST_F(FieldPlayTest, TwoHitsOnOneChipInOneClickTakeOneLayer)
{
    GameField& field = laidOut(3, 2);
    field.mIsLogicLevel = true;
    // X touches the U-shaped red group on its left, on its right and below, so one click reaches
    // it more than once. The chip has two layers over its base, and losing both would leave
    // BT_REGULAR alone.
    fill(field, {"RXR", "RRR"}, {{'X', "ChainIce_B"}});
    clickAt(field, 0, 2);
    std::vector<BehaviorType> after;
    for (const Behavior& behavior : field.cell(1, 1)->mChip->mBehaviors)
        after.push_back(behavior.mType);
    EXPECT_EQ(after, (std::vector<BehaviorType>{BT_REGULAR, BT_SINGLE_ICE}));
    // The next frame allows another hit.
    field.update(FRAME);
    // The mark that blocks further hits lasts for one frame, so update must clear it or the chip
    // could never be hit again.
    EXPECT_FALSE(field.cell(1, 1)->mChip->mHitThisFrame);
}

TEST_F(FieldPlayTest, OnlyALiveTorchIsFed)
{
    GameField& field = laidOut(6, 3);
    field.mIsLogicLevel = true;
    // First in the pool, so the pool hands its record out again first.
    Chip& torch = place(field, "Torch", 4, 2);
    fill(field, {"GBRGB.", "BGRB..", "GBRGB."});
    // The reach is set before the torch map is computed, because the map is built from it; the
    // click then looks the torch up in that map.
    torch.mRadius = 3;
    field.computeTorchMap();
    field.mLightMap->update(0.0f);
    clickAt(field, 2, 2);
    // The red group is column 2, one chip in each row. The torch is two columns away and not a
    // direct neighbour, so the flights come from its reach and not from a hit.
    EXPECT_EQ(mEffects.mFlights.size(), 3u) << "one flight from each chip in the torch's reach";
    EXPECT_TRUE(torch.mBehaviors.has(BT_TORCH)) << "feeding refuses the hit";
    // The torch's centre is (4.5, 2.5), so the flights end half a cell to the right of it and
    // below it.
    EXPECT_EQ(mEffects.mFlights[0].to, field.gridPixel({5.0f, 3.0f}));

    // The torch goes and its record becomes a plain chip; the torch map still names it.
    torch.mBehaviors.clear();
    torch.mDestroyed = true;
    // The frame lets the field give up the dead chip, so that its record is free to be handed out
    // again.
    field.update(FRAME);
    Chip& reused = *field.mChipManager->allocateChip();
    // The rest means nothing unless the new chip has the torch's address, so the test stops here
    // if it does not.
    ASSERT_EQ(&reused, &torch);
    field.mChipManager->initChip(reused, field.mChipManager->mPrototypes.at("Simple_B").get());
    reused.mPosition = {4.5f, 2.5f};
    reused.mRadius = 3; // as a level chip may have
    field.cell(4, 2)->mChip = &reused;
    fill(field, {"..R...", "..R...", "..R..."});
    mEffects.mFlights.clear();
    clickAt(field, 2, 2);
    EXPECT_TRUE(mEffects.mFlights.empty());
    EXPECT_FALSE(reused.mDestroyed);
    EXPECT_TRUE(reused.mBehaviors.has(BT_REGULAR));
}

TEST_F(FieldPlayTest, AClickTakesNothingThatWasMarkedBeforeTheLevelStoppedTakingClicks)
{
    for (const bool complete : {false, true}) {
        GameField& field = laidOut(4, 1);
        field.mIsLogicLevel = true;
        fill(field, {"RRRB"});
        // The group is marked while the level still takes clicks; the state changes only after
        // that, and onClick must look at it again and not rely on the marks.
        pointAt(field, 0, 1);
        field.updateSelection(false);
        ASSERT_EQ(field.mSelectedCount, 3);
        if (complete) {
            // A goal of one that is already cleared makes the level complete without playing it.
            field.mGoalTotal = 1;
            field.mGoalCleared = 1;
        } else {
            mLevel.mClickable = false;
        }
        field.onClick();
        EXPECT_EQ(liveChips(field), 4);
        // A refused click also drops the selection, both the count and the marks on the chips, so
        // that no group stays lit.
        EXPECT_EQ(field.mSelectedCount, 0);
        for (const auto& chip : field.mChipManager->mChips)
            EXPECT_FALSE(chip->mSelected);
        // The level is shared by both passes. Left unclickable, it would refuse the second pass
        // for the wrong reason.
        mLevel.mClickable = true;
    }
}

TEST_F(FieldPlayTest, TheLevelIsCompleteOnceItsGoalIsReachedOrPassed)
{
    struct Case {
        int total, cleared;
        bool complete;
        float progress;
    };
    // A goal of zero is never complete and its progress is 0, with no division by the total.
    // Clearing more than the goal asks, 5 of 4, is complete and the progress stays at 1.
    const Case cases[] = {{0, 0, false, 0.0f}, {4, 3, false, 0.75f}, {4, 4, true, 1.0f}, {4, 5, true, 1.0f}};
    GameField& field = laidOut(1, 1);
    for (const Case& c : cases) {
        field.mGoalTotal = c.total;
        field.mGoalCleared = c.cleared;
        EXPECT_EQ(field.isLevelComplete(), c.complete) << c.cleared << " of " << c.total;
        EXPECT_FLOAT_EQ(field.goalProgress(), c.progress);
    }
    // Once complete, the level's own clock stops and the completion clock runs.
    field.mGoalTotal = 2;
    field.mGoalCleared = 3;
    field.mPlayTime = 5.0f;
    field.update(FRAME);
    EXPECT_FLOAT_EQ(field.mPlayTime, 5.0f);
    EXPECT_FLOAT_EQ(field.mCompletedTime, FRAME);
}

TEST_F(FieldPlayTest, DestroyedChipsSpawnTheirEffects)
{
    GameField& field = laidOut(8, 2);
    field.mIsLogicLevel = true;
    fill(field, {"RRRR..TD", "BBBB...."}, {{'T', "Time_R"}, {'D', "GroupDestroyer_R"}});
    field.cell(1, 1)->mSolidity = 2;
    field.mOffsetX = 24; // the field shakes: effect items follow the current origin
    clickAt(field, 0, 1);

    // Destroy effects at the chip's top-left corner on the current origin.
    ASSERT_EQ(field.mEffectItems.size(), 4u);
    // The chip's centre is 1.5 cells in: 15 + 24 - 5 = 34. With the configured origin of 20 it
    // would be 30, so this tells the two origins apart.
    EXPECT_FLOAT_EQ(field.mEffectItems[1].mX, 10.0f * 1.5f + 24.0f - 5.0f);
    EXPECT_FLOAT_EQ(field.mEffectItems[1].mY, 10.0f * 1.5f + 30.0f - 5.0f);
    EXPECT_EQ(field.mEffectItems[1].mLayer, 5);
    // The layer of glass: a flight to the goal counter and the field effect, both from the
    // cell's centre on the configured origin.
    EXPECT_EQ(field.cell(1, 1)->mSolidity, 1);
    EXPECT_EQ(field.mGoalCleared, 1);
    ASSERT_EQ(mEffects.mGoalFlights.size(), 1u);
    // Here the configured origin counts: 20 + 15 = 35 across and 30 + 15 = 45 down, without the
    // shake.
    EXPECT_EQ(mEffects.mGoalFlights[0], KX::Vector2(35.0f, 45.0f));
    ASSERT_EQ(mEffects.mFieldFx.size(), 1u);
    EXPECT_EQ(mEffects.mFieldFx[0], KX::Vector2(35.0f, 45.0f));

    // The time chip's bonus flies to the time gauge as a layered effect; the group destroyer
    // bursts.
    const size_t layered = mParticles->layeredCount();
    field.destroyChip(*field.cell(6, 1)->mChip, false, false);
    EXPECT_EQ(mParticles->layeredCount(), layered + 1);
    const size_t items = field.mEffectItems.size();
    field.destroyChip(*field.cell(7, 1)->mChip, false, false);
    EXPECT_EQ(field.mEffectItems.size(), items + 1);
    // The burst is put on layer 10, whereas the ordinary destroy effect above is on layer 5.
    EXPECT_EQ(field.mEffectItems.back().mLayer, 10);
}

TEST_F(FieldPlayTest, AScriptedGameCompletesTheLevel)
{
    // Six chips in a corner of holes; the bottom row has a layer of glass each.
    levelScript("level_c_1_1_lua", R"({
        LevelTime = 60, IsLogicLevel = 1,
        Grid = { Cells = (function()
            local cells = {}
            for y = 1, 6 do
                for x = 0, 7 do
                    if x > 2 or y < 5 then
                        cells[#cells + 1] = { PosX = x, PosY = y, Solidity = 0 }
                    elseif y == 6 then
                        cells[#cells + 1] = { PosX = x, PosY = y, Solidity = 2 }
                    end
                end
            end
            return cells
        end)() },
        Chips = {
            { Type = 'Simple_G', PosX = 0, PosY = 5 }, { Type = 'Simple_G', PosX = 1, PosY = 5 },
            { Type = 'Simple_G', PosX = 2, PosY = 5 }, { Type = 'Simple_R', PosX = 0, PosY = 6 },
            { Type = 'Simple_R', PosX = 1, PosY = 6 }, { Type = 'Simple_R', PosX = 2, PosY = 6 },
        },
    })");
    GameField& field = loaded("level_c_1_1_lua");
    // Three layers of glass and six chips make up the goal.
    ASSERT_EQ(field.mGoalTotal, 3 + 6);
    // The clock is compared with its value after loading, so the test does not depend on where it
    // starts.
    const float start = field.mPlayTime;

    clickAt(field, 1, 6);
    EXPECT_EQ(field.mGoalCleared, 6) << "three layers and three chips";
    EXPECT_EQ(field.mScore, 30);
    // The greens need a few frames to fall into the cleared row, and the combo must outlast them
    // for the next click to be its second group.
    for (int frame = 0; frame < 6; ++frame)
        field.update(FRAME);
    ASSERT_EQ(field.cell(0, 6)->mChip->mColorGroup, 1) << "the greens have come down";

    clickAt(field, 0, 6);
    EXPECT_EQ(field.mComboCount, 2u);
    // Two groups of three at 30 points each; a combo of 2 does not multiply yet.
    EXPECT_EQ(field.mScore, 60);
    EXPECT_TRUE(field.isLevelComplete());
    field.update(FRAME);
    // The last update came after the goal was reached, so it adds nothing and the clock shows the
    // six frames of falling alone.
    EXPECT_NEAR(field.mPlayTime, start + 6 * FRAME, 1e-4f);
    EXPECT_EQ(field.starRating(), 3);
    const GameTypeStats& stats = mLevel.mRecord.getGameTypeStats(GAME_TYPE_CAMPAIGN);
    EXPECT_EQ(stats.mClicks, 2);
    EXPECT_EQ(stats.mChipsDestroyed, 6);
    EXPECT_EQ(field.mSuccessfulClicks, 2);
    EXPECT_EQ(field.mMisses, 0);
}

TEST_F(FieldPlayTest, ClicksAndHitsRaiseThePlayersAchievements)
{
    // Each achievement rises a level at a value of 1.
    for (const char* name : {"STAMINA", "LEADER", "RESISTANT", "ICE_GUARDIAN", "PER_LEVEL", "EXPERT"}) {
        auto achievement = std::make_unique<Achievement>();
        // The highest value reached below is 30, so the second threshold of 1000 stays out of
        // reach and each achievement rises by one level.
        achievement->mLevelThresholds = {1, 1000, 0, 0, 0};
        mLevel.mRecord.mAchievements.add(name, std::move(achievement));
    }
    std::vector<std::string> popups;
    // The queue is handed an achievement without its name, so the name is found by comparing
    // addresses with the entries of the record.
    AchievementRefs::setPopupQueue([&](Achievement& achievement) {
        for (const auto& [name, entry] : mLevel.mRecord.mAchievements.entries())
            if (entry.get() == &achievement)
                popups.push_back(name);
    });
    GameField& field = laidOut(4, 2);
    field.mIsLogicLevel = true;
    // The ice chip stands beside the group and is hit from the side; it is not one of the three
    // plain chips counted below.
    fill(field, {"RRRX", "...."}, {{'X', "IceSingle_B"}});
    field.cell(1, 1)->mSolidity = 2;
    clickAt(field, 0, 1);
    field.update(FRAME);
    const Achievements& achievements = mLevel.mRecord.mAchievements;
    EXPECT_EQ(achievements.find("STAMINA")->mValue, 1u);
    EXPECT_EQ(achievements.find("LEADER")->mValue, 3u) << "one for each plain chip";
    EXPECT_EQ(achievements.find("RESISTANT")->mValue, 1u);
    EXPECT_EQ(achievements.find("ICE_GUARDIAN")->mValue, 1u);
    EXPECT_EQ(achievements.find("PER_LEVEL")->mValue, 30u) << "the level's score";
    EXPECT_EQ(achievements.find("EXPERT")->mValue, 30u);
    // Compared as sets, since the order in which the popups arrive does not matter here.
    EXPECT_EQ(std::set<std::string>(popups.begin(), popups.end()),
              (std::set<std::string>{"STAMINA", "LEADER", "RESISTANT", "ICE_GUARDIAN", "PER_LEVEL", "EXPERT"}));
    // The queue is shared by the whole program and the function in it refers to popups, a local of
    // this test. It must be emptied before the test returns, or a later popup would write to a
    // dead vector.
    AchievementRefs::setPopupQueue({});
}

} // namespace
