// The field's frame: falling, sliding, refill, suspension and the springs.
#include "field_rules_fixture.h"

namespace {

class FieldUpdateTest : public RulesTest {};

TEST_F(FieldUpdateTest, AChipReachesTheCellBelowInTheFourthFrameAndKeepsAccelerating)
{
    GameField& field = laidOut(3, 6);
    field.mIsLogicLevel = true; // no refill
    field.mMaxChipOffset = 0.5f;
    field.computeLandingBounce();
    Chip& chip = place(field, "Simple_R", 1, 1);
    // The chip starts at the centre of row 1, y = 1.5, and has one cell to go to y = 2.5; three
    // frames are not enough for it.
    for (int frame = 1; frame <= 3; ++frame) {
        field.update(FRAME);
        EXPECT_LT(chip.mPosition.y, 2.5f) << frame;
        EXPECT_EQ(chip.mState, Chip::FALLING);
        EXPECT_TRUE(field.mChipsFalling);
    }
    field.update(FRAME);
    EXPECT_GT(chip.mPosition.y, 2.5f) << "past the centre of row 2 in frame 4, on to row 3";
    // Targets are cell centres, so row 3 is 3.5. The target moves on as the chip passes row 2,
    // which keeps it from stopping there.
    EXPECT_FLOAT_EQ(chip.mTarget.y, 3.5f);
    EXPECT_GT(chip.mFallSpeed, 7.5f + 4 * 20.0f * FRAME) << "no stop at the cell";

    settle(field);
    EXPECT_EQ(chip.mPosition, KX::Vector2(1.5f, 6.5f));
    EXPECT_EQ(chip.mState, Chip::RESTING);
    // Coming to rest puts the speed back to its initial value, so the next fall does not start
    // with the speed of the last one.
    EXPECT_FLOAT_EQ(chip.mFallSpeed, 7.5f);
    EXPECT_EQ(field.cell(1, 6)->mChip, &chip);
    EXPECT_FALSE(field.cell(1, 6)->mReserved);
}

TEST_F(FieldUpdateTest, ALandingChipIsPushedDownAndThePushDecays)
{
    GameField& field = laidOut(1, 6);
    field.mIsLogicLevel = true;
    field.mMaxChipOffset = 0.5f;
    field.computeLandingBounce();
    Chip& chip = place(field, "Simple_R", 0, 1);
    float landingSpeed = 0.0f;
    while (chip.mShakePush.y == 0.0f) {
        // Landing resets the fall speed, so the speed of the coming frame is worked out before the
        // update. When the loop ends, this holds the speed of the frame that landed.
        landingSpeed = chip.mFallSpeed + 20.0f * FRAME;
        field.update(FRAME);
    }
    EXPECT_NEAR(chip.mShakePush.y, field.mLandingBounce * landingSpeed, 1e-4f);
    EXPECT_FLOAT_EQ(chip.mShakePush.x, 0.0f);
    // It shrinks by the attenuation of 1.75 cells a second.
    const float push = chip.mShakePush.y;
    field.update(FRAME);
    // The decay stops at zero; a push smaller than one frame's attenuation must not turn into a
    // push the other way.
    EXPECT_NEAR(chip.mShakePush.y, std::max(push - 1.75f * FRAME, 0.0f), 1e-5f);
}

TEST_F(FieldUpdateTest, BlockedChipsSlideLeftThenRight)
{
    // Tall enough that nothing near the chips is fed from the spawn row.
    GameField& field = laidOut(3, 7);
    field.mIsLogicLevel = true;
    // This chip fills the bottom cell of the middle column, so the one above it can leave only
    // sideways.
    place(field, "Simple_R", 1, 7);
    Chip& first = place(field, "Simple_G", 1, 6);
    settle(field);
    EXPECT_EQ(first.mPosition, KX::Vector2(0.5f, 7.5f)) << "left first";
    Chip& second = place(field, "Simple_B", 1, 6);
    settle(field);
    // The first chip now occupies the bottom left cell, which leaves the right one.
    EXPECT_EQ(second.mPosition, KX::Vector2(2.5f, 7.5f)) << "then right";
}

TEST_F(FieldUpdateTest, ASlideWaitsForAColumnThatIsFedFromAbove)
{
    // Column 0 from row 1 down; the question is asked for row 7.
    struct Case {
        const char* column;
        int row;
        bool fed;
    };
    // Character 0 of a column string is row 1. From row 7 the search reaches up to row 3, so an R
    // there counts and one in row 2 does not. From row 4 it just reaches the spawn row 0, from row
    // 5 it ends at row 1.
    const Case cases[] = {
        {"......R.", 7, true},  // a chip beside in the same row
        {"..R.....", 7, true},  // four rows up
        {".R......", 7, false}, // five rows up is too far
        {"..R.x...", 7, false}, // a hole in between
        {"..C.....", 7, false}, // a chip that cannot fall
        {"........", 4, true},  // the spawn row is within reach
        {"........", 5, false},
    };
    // Each case gets a fresh field and asks the question without an update, so the chips are still
    // where the string puts them.
    for (const Case& c : cases) {
        GameField& field = laidOut(2, 8);
        for (int row = 1; row <= 8; ++row) {
            const char mark = c.column[row - 1];
            if (mark == 'x')
                field.cell(0, row)->mSolidity = 0;
            else if (mark == 'R')
                place(field, "Simple_R", 0, row);
            else if (mark == 'C')
                place(field, "ChainSingle_R", 0, row);
        }
        EXPECT_EQ(field.columnFeedsFromAbove(0, c.row), c.fed) << c.column << " row " << c.row;
    }
}

TEST_F(FieldUpdateTest, ASlideFarRightArrivesExactly)
{
    // Float steps near x = 20 are coarser than a millionth of a cell.
    GameField& field = laidOut(21, 7);
    field.mIsLogicLevel = true;
    // The chips below and to the lower left leave just the last column, 20, to slide into.
    place(field, "Simple_R", 19, 7);
    place(field, "Simple_R", 18, 7);
    Chip& chip = place(field, "Simple_G", 19, 6);
    settle(field);
    // Neighbouring floats between 16 and 32 are about 0.0000019 apart, so an arrival test with a
    // finer tolerance could miss. The exact comparison requires the chip to end on the centre
    // itself.
    EXPECT_EQ(chip.mPosition, KX::Vector2(20.5f, 7.5f));
    EXPECT_EQ(chip.mState, Chip::RESTING);
    EXPECT_FALSE(field.cell(20, 7)->mReserved);
}

TEST_F(FieldUpdateTest, HolesHoldChipsAndOnlyPlainLevelsRefill)
{
    for (const bool logic : {false, true}) {
        GameField& field = laidOut(3, 4);
        field.mIsLogicLevel = logic;
        field.cell(1, 3)->mSolidity = 0;
        // The spawn map depends on solidity and has to be rebuilt after the hole is made.
        field.computeSpawnMap();
        Chip& above = place(field, "Simple_R", 1, 2);
        ChipManager& manager = *field.mChipManager;
        // A refill draws from the available prototypes, and the simple list has to be rebuilt once
        // they change.
        manager.mAvailablePrototypes["Simple_B"] = manager.mPrototypes.at("Simple_B").get();
        manager.buildSimpleList();
        settle(field);
        EXPECT_EQ(above.mPosition, KX::Vector2(1.5f, 2.5f)) << "it rests on the hole";
        // 11 playable cells; (1, 4) below the hole is no spawn point but fills by a slide.
        EXPECT_EQ(liveChips(field), logic ? 1 : 11);
    }
}

TEST_F(FieldUpdateTest, NewChipsShowOnlyBelowTheTopOfTheirRow)
{
    GameField& field = laidOut(2, 3);
    ChipManager& manager = *field.mChipManager;
    manager.mAvailablePrototypes["Simple_B"] = manager.mPrototypes.at("Simple_B").get();
    Chip& resting = place(field, "Simple_R", 1, 3);
    // Set beforehand, so that the update has to clear it for a chip that is not entering.
    resting.mClipped = true;
    field.update(FRAME);
    Chip* entering = field.cell(0, 1)->mChip;
    ASSERT_NE(entering, nullptr);
    EXPECT_TRUE(entering->mClipped);
    // The clip starts at y = 40, the top of row 1: the origin 30 plus one row of 10 pixels. What
    // still sticks out into the spawn row is cut off.
    EXPECT_EQ(entering->mClipRect, KX::Rect(0.0f, 40.0f, 1024.0f, 168.0f));
    EXPECT_FALSE(resting.mClipped);
}

TEST_F(FieldUpdateTest, WhileSuspendedNothingFallsButTasksAndTheComboTimerRun)
{
    GameField& field = laidOut(2, 4);
    field.mIsLogicLevel = true;
    Chip& chip = place(field, "Simple_R", 0, 1);
    field.mSuspendTime = 0.1f;
    field.mComboTimer = 1.0f;
    field.mComboCount = 2;
    field.addAddTimeTask(0.0f, 1.0f);
    field.mIdleTime = 0.0f;
    field.update(FRAME);
    EXPECT_EQ(chip.mPosition, KX::Vector2(0.5f, 1.5f));
    EXPECT_EQ(mLevel.mTimeAdded, 1);
    EXPECT_FLOAT_EQ(field.mComboTimer, 1.0f - FRAME);
    EXPECT_FLOAT_EQ(field.mIdleTime, 0.0f) << "idle time waits too";
    for (int frame = 0; frame < 3; ++frame)
        field.update(FRAME);
    // The time left is held at zero and does not go negative, although the four frames together
    // last longer than 0.1 s.
    EXPECT_FLOAT_EQ(field.mSuspendTime, 0.0f);
    EXPECT_GT(chip.mPosition.y, 1.5f);
}

TEST_F(FieldUpdateTest, EffectItemsPlayUntilTheyAreOver)
{
    GameField& field = laidOut(3, 1);
    field.mIsLogicLevel = true;
    fill(field, {"RRR"});
    clickAt(field, 0, 1);
    ASSERT_EQ(field.mEffectItems.size(), 3u) << "each chip's destroy effect";
    // The burst is over after half a second.
    for (int frame = 0; frame < 30 && !field.mEffectItems.empty(); ++frame)
        field.update(FRAME);
    EXPECT_TRUE(field.mEffectItems.empty());
}

} // namespace
