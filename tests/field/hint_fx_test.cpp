// The best-move hint: its search after a third of the period, the mix when no move is left,
// the highlight after the whole period, and what hides it.
#include "field_rules_fixture.h"

namespace {

class HintFxTest : public RulesTest {
protected:
    // Two groups of five, red found first from the bottom up, green later; nothing else groups.
    GameField& twoGroupsOfFive(bool logic = false)
    {
        GameField& field = laidOut(6, 3);
        field.mIsLogicLevel = logic;
        // The first string is row 1 and the last is row 3. The five reds fill columns 0 to 4 of
        // row 3; the greens are columns 3 to 5 of row 1 and columns 4 and 5 of row 2.
        fill(field, {"BYBGGG", "YBYBGG", "RRRRRB"});
        mLevel.mCursor = {0, 0}; // off the field: no hover
        return field;
    }

    // Updates until the condition holds; the number of frames, or -1.
    template <class Condition>
    int framesUntil(GameField& field, Condition condition, int limit = 400)
    {
        // The condition is tested after an update, so even one that holds from the start costs a
        // frame and gives 1. A result above 0 therefore means that it was met within the limit.
        for (int frame = 1; frame <= limit; ++frame) {
            field.update(FRAME);
            if (condition())
                return frame;
        }
        return -1;
    }
};

TEST_F(HintFxTest, TheFirstLargestGroupIsFoundEarlyAndShownAfterThePeriod)
{
    GameField& field = twoGroupsOfFive();
    HintFx& hint = *field.mHintFx;
    ASSERT_GT(framesUntil(field, [&] { return hint.mSearched; }), 0);
    // The search is due at a third of the five second period, about 1.67 s. Time moves in whole
    // frames, so the upper bound leaves room for two of them.
    EXPECT_GT(field.mIdleTime, 5.0f / 3.0f);
    EXPECT_LT(field.mIdleTime, 5.0f / 3.0f + 2 * FRAME);
    EXPECT_TRUE(hint.mMoveExists);
    EXPECT_FALSE(hint.mVisible) << "known, not shown yet";

    ASSERT_GT(framesUntil(field, [&] { return hint.mVisible; }), 0);
    EXPECT_GT(field.mIdleTime, 5.0f);
    std::vector<KX::Vector2> expected;
    // Cells are given by their centres, from left to right: row 3 has y = 3.5. Both groups hold
    // five chips, so size alone would not decide for red.
    for (int column = 0; column < 5; ++column)
        expected.push_back({float(column) + 0.5f, 3.5f});
    EXPECT_EQ(hint.mCells, expected);
    EXPECT_EQ(mEffects.mNoMoves, 0);
}

TEST_F(HintFxTest, WithoutAMoveTheChipsAreMixed)
{
    GameField& field = laidOut(6, 3);
    fill(field, {"RBRBRB", "BRBRBR", "RBRBRB"});
    HintFx& hint = *field.mHintFx;
    ASSERT_GT(framesUntil(field, [&] { return !hint.mMoveExists; }), 0);
    EXPECT_NE(dynamic_cast<ChipMixing*>(field.mChipAppearences->current()), nullptr);
    EXPECT_EQ(mEffects.mNoMoves, 1);
    // Either 0 or one frame's time passes, so it does not matter whether the reset comes before or
    // after this frame's time is added.
    EXPECT_LE(field.mIdleTime, FRAME) << "the idle time starts again";
    EXPECT_FALSE(hint.mVisible);
}

TEST_F(HintFxTest, LogicLevelsNeitherMixNorHighlightButKnowWhetherAMoveIsLeft)
{
    GameField& field = twoGroupsOfFive(true);
    HintFx& hint = *field.mHintFx;
    // The visible flag is raised on a logic level too, but with no cells to highlight. The flag by
    // itself does not mean that anything is marked.
    ASSERT_GT(framesUntil(field, [&] { return hint.mVisible; }), 0);
    EXPECT_TRUE(hint.mMoveExists);
    EXPECT_TRUE(hint.mCells.empty());

    GameField& stuck = laidOut(6, 3);
    stuck.mIsLogicLevel = true;
    fill(stuck, {"RBRBRB", "BRBRBR", "RBRBRB"});
    ASSERT_GT(framesUntil(stuck, [&] { return !stuck.mHintFx->mMoveExists; }), 0);
    EXPECT_EQ(stuck.mChipAppearences->current(), nullptr);
    EXPECT_EQ(mEffects.mNoMoves, 0);
}

TEST_F(HintFxTest, HoveringAGroupHidesTheHint)
{
    GameField& field = twoGroupsOfFive();
    HintFx& hint = *field.mHintFx;
    ASSERT_GT(framesUntil(field, [&] { return hint.mVisible; }), 0);
    pointAt(field, 4, 1); // over the green group
    // The limit equals the expected count, which pins the exact frame: the hint is still there
    // after the first update and gone after the second.
    EXPECT_EQ(framesUntil(field, [&] { return !hint.mVisible; }, 2), 2);
    EXPECT_FALSE(hint.mSearched);
}

TEST_F(HintFxTest, AHighlightedCellThatLosesItsChipEndsTheHint)
{
    GameField& field = twoGroupsOfFive();
    HintFx& hint = *field.mHintFx;
    ASSERT_GT(framesUntil(field, [&] { return hint.mVisible; }), 0);
    field.cell(2, 3)->mChip = nullptr;
    // The hint is updated alone, so no frame time of the field's own update gets into the
    // comparison with zero below.
    hint.update(FRAME);
    EXPECT_FALSE(hint.mVisible);
    EXPECT_TRUE(hint.mCells.empty());
    EXPECT_FLOAT_EQ(field.mIdleTime, 0.0f);
}

TEST_F(HintFxTest, NoSearchWhileChipsFallOrAnAppearanceRuns)
{
    // A long fall in one column.
    GameField& field = laidOut(1, 60);
    field.mIsLogicLevel = true;
    place(field, "Simple_R", 0, 1);
    field.update(FRAME);
    for (int frame = 0; frame < 30; ++frame) {
        // Ten seconds is twice the period, set again before each update, so only the falling chip
        // can hold the search back.
        field.mIdleTime = 10.0f;
        field.update(FRAME);
        ASSERT_TRUE(field.mChipsFalling);
        EXPECT_FALSE(field.mHintFx->mSearched);
    }

    GameField& appearing = twoGroupsOfFive();
    appearing.startChipAppearance();
    appearing.mIdleTime = 10.0f;
    appearing.update(FRAME);
    // The appearance must still be running after the update, or the last expectation would prove
    // nothing about it.
    EXPECT_FALSE(appearing.isAppearanceFinished());
    EXPECT_FALSE(appearing.mHintFx->mSearched);
}

} // namespace
