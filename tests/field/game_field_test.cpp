/*
 * Checks the parts of the game field that need no running frame: reading its tuning values,
 * finding cells, asking chips about their behaviours, and owning and releasing its objects. The
 * configuration tests register a Lua table as text, let the field load it and compare the tuning
 * values through one helper. The look-up tests lay out a grid and pass the cell found for each
 * point to another helper, with a column of -1 standing for no cell. The remaining tests cover the
 * lifetime of what a field owns, both when another field is destroyed and when its own level is
 * released.
 */
#include "field_fixture.h"

#include <cmath>
#include <limits>

namespace {

// Every tuning value of the field, in the order the script's keys are read.
struct Parameters {
    // The tests fill this by position, so a member added or moved here shifts the values in each
    // initialiser list below.
    int gridWidth, gridHeight, cellSize;
    float chipInitialMovingSpeed, suspendTime, shakingAttenuation, chipAcceleration;
    bool drawBehaviors;
    int gridOffsetX, gridOffsetY;
    float maxChipOffset, chipHotspotPeriod, chipHotspotAnimationSpeed, cellHotspotPeriod, progressbarFlaskHeight,
        hintPeriod, chipHotspotDelayCoeff, comboTimerAttenuation, comboTimerInitialValue;
};

// A comparison that fails does not stop the others, so one run reports each value that is off.
void expectParameters(const GameField& field, const Parameters& p)
{
    EXPECT_EQ(field.mGridWidth, p.gridWidth);
    EXPECT_EQ(field.mGridHeight, p.gridHeight);
    EXPECT_EQ(field.mCellSize, p.cellSize);
    EXPECT_FLOAT_EQ(field.mChipInitialMovingSpeed, p.chipInitialMovingSpeed);
    EXPECT_FLOAT_EQ(field.mSuspendTime, p.suspendTime);
    EXPECT_FLOAT_EQ(field.mShakingAttenuation, p.shakingAttenuation);
    EXPECT_FLOAT_EQ(field.mChipAcceleration, p.chipAcceleration);
    EXPECT_EQ(field.mDrawBehaviors, p.drawBehaviors);
    EXPECT_EQ(field.mGridOffsetX, p.gridOffsetX);
    EXPECT_EQ(field.mGridOffsetY, p.gridOffsetY);
    EXPECT_EQ(field.mOffsetX, p.gridOffsetX) << "the current origin starts at the configured one";
    EXPECT_EQ(field.mOffsetY, p.gridOffsetY);
    EXPECT_FLOAT_EQ(field.mMaxChipOffset, p.maxChipOffset);
    EXPECT_FLOAT_EQ(field.mChipHotspotPeriod, p.chipHotspotPeriod);
    EXPECT_FLOAT_EQ(field.mChipHotspotAnimationSpeed, p.chipHotspotAnimationSpeed);
    EXPECT_FLOAT_EQ(field.mCellHotspotPeriod, p.cellHotspotPeriod);
    EXPECT_FLOAT_EQ(field.mProgressbarFlaskHeight, p.progressbarFlaskHeight);
    EXPECT_FLOAT_EQ(field.mHintPeriod, p.hintPeriod);
    EXPECT_FLOAT_EQ(field.mChipHotspotDelayCoeff, p.chipHotspotDelayCoeff);
    EXPECT_FLOAT_EQ(field.mComboTimerAttenuation, p.comboTimerAttenuation);
    EXPECT_FLOAT_EQ(field.mComboTimerInitialValue, p.comboTimerInitialValue);
}

// The cell of that column and row, or none for a column of -1.
void expectCell(const GameFieldCell* cell, int column, int row)
{
    // A row is not looked at when the column is negative.
    if (column < 0) {
        EXPECT_EQ(cell, nullptr);
        return;
    }
    // Stops this helper before a null cell is read; the caller's loop goes on with its next case.
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->mX, column);
    EXPECT_EQ(cell->mY, row);
}

class GameFieldTest : public FieldTest {
protected:
    // Registering the script again under the same name replaces the earlier table, which lets one
    // test load several configurations in turn.
    void parameters(const std::string& body) { addScript("gamefield_lua", "Parameters = " + body + "\n"); }

    // Builds a regular expression for the fatal report. The part before the file name accepts any
    // directory but no line break, so the name must stand on the line right after the heading.
    static std::string reportPattern(const std::string& description)
    {
        return "Description:\n  " + description + "\n\nFile:\n  [^\n]*game_field\\.cpp";
    }
};

TEST_F(GameFieldTest, ParametersKeepTheirDefaultsAndTheOffsetFollowsTheCellSize)
{
    // With no explicit gridOffsetY the vertical origin depends on the cell size: 50 gives 53 here,
    // and the default of 43 gives 60 in the next test.
    parameters("{ cellSize = 50 }");
    RecordingField field;
    field.loadConfig();
    expectParameters(field, {21, 15, 50, 7.5f, 0.0f, 1.75f, 20.0f, true, 26, 53, 0.5f, 5.0f, 1.0f, 5.0f, 440.0f,
                             5.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(field.mTorchRadius, 3);
    EXPECT_FALSE(field.hasCells()) << "no level yet";
}

TEST_F(GameFieldTest, EveryParameterIsReadNumericStringsIncluded)
{
    // Strings such as '10' are converted to numbers, a drawBehaviors of 0 means false, and the
    // suspend time comes from the key estimateSuspendTime. The unknown key chipsFall does no harm.
    parameters("{ gridWidth = 8, gridHeight = '10', cellSize = 40, chipInitialMovingSpeed = 6,"
               " estimateSuspendTime = 0.5, shakingAttenuation = 2, chipAcceleration = 30, drawBehaviors = 0,"
               " gridOffsetX = 11, gridOffsetY = 12, maxChipOffset = 0.25, chipHotspotPeriod = 7,"
               " chipHotspotAnimationSpeed = 2, cellHotspotPeriod = 8, progressbarFlaskHeight = 300,"
               " hintPeriod = 4, chipHotspotDelayCoeff = 0.5, comboTimerAttenuation = 3,"
               " comboTimerInitialValue = '1.5', chipsFall = true }");
    RecordingField field;
    field.loadConfig();
    expectParameters(field, {8, 10, 40, 6.0f, 0.5f, 2.0f, 30.0f, false, 11, 12, 0.25f, 7.0f, 2.0f, 8.0f, 300.0f,
                             4.0f, 0.5f, 3.0f, 1.5f});

    // Every level reads the table again, and a Lua boolean reads as absent.
    parameters("{ drawBehaviors = false, cellSize = 'wide' }");
    field.loadConfig();
    expectParameters(field, {21, 15, 43, 7.5f, 0.0f, 1.75f, 20.0f, true, 26, 60, 0.5f, 5.0f, 1.0f, 5.0f, 440.0f,
                             5.0f, 1.0f, 1.0f, 1.0f});
}

TEST_F(GameFieldTest, MissingScriptOrTableIsFatal)
{
    answerFatalWithCancel();
    RecordingField field;
    // The expected exit happens in a child process, so the field here is untouched and can be used
    // again for the second case.
    EXPECT_EXIT(field.loadConfig(), ::testing::ExitedWithCode(255), reportPattern("Failed to load config file"));
    // Here the script loads but has no Parameters table, which is fatal too, with an empty
    // description.
    addScript("gamefield_lua", "Options = {}\n");
    EXPECT_EXIT(field.loadConfig(), ::testing::ExitedWithCode(255), reportPattern(""));
}

TEST_F(GameFieldTest, CellsByPositionTruncateTowardZero)
{
    RecordingField field;
    layOut(field, 8, 10);
    // Ten playable rows plus the spawn row 0 make eleven rows of eight cells.
    ASSERT_EQ(field.mCells.size(), 8u * 11u);
    for (const GameFieldCell& cell : field.mCells) {
        EXPECT_EQ(cell.mSolidity, 1);
        EXPECT_EQ(&cell, field.cell(cell.mX, cell.mY));
    }

    struct Case {
        float x, y;
        int column, row; // -1: none
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Truncation takes -0.5 to 0, so that point still hits the first column, while -1 is outside.
    // NaN fails every ordered comparison and 1e10 does not fit an int, so both have to be rejected
    // before the conversion.
    const Case cases[] = {
        {0.0f, 0.0f, 0, 0},   {3.5f, 4.5f, 3, 4},  {7.99f, 10.99f, 7, 10}, {-0.5f, 3.0f, 0, 3},
        {3.0f, -0.5f, 3, 0},  {3.0f, 10.0f, 3, 10}, {3.0f, 11.0f, -1, -1},  {8.0f, 3.0f, -1, -1},
        {-1.0f, 3.0f, -1, -1}, {3.0f, -1.0f, -1, -1}, {nan, 3.0f, -1, -1},  {1e10f, 3.0f, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        expectCell(field.getCell(c.x, c.y), c.column, c.row);
    }
}

TEST_F(GameFieldTest, ScreenPointsHitTheCellWhereItIsDrawn)
{
    RecordingField field;
    layOut(field, 8, 10); // origin (20, 30), cells of 10 pixels
    struct Case {
        int px, py;
        int column, row; // -1: none
    };
    // (55, 62) is 35 and 32 pixels from the origin, which gives column 3 and row 3. At x = 19 the
    // distance is -1, and dividing that by 10 would truncate to column 0, so negative distances
    // must be ruled out first.
    const Case cases[] = {
        {20, 30, 0, 0}, {99, 139, 7, 10}, {55, 62, 3, 3}, {19, 30, -1, -1}, {20, 29, -1, -1},
        {100, 50, -1, -1}, {50, 140, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << ", " << c.py);
        expectCell(field.cellAt(c.px, c.py), c.column, c.row);
    }
    // A shaken field is hit where it is drawn, by the current origin.
    field.mOffsetX = 25;
    // With the origin at 25, x = 24 lies outside, 55 is exactly the start of column 3 and 54 the
    // last pixel of column 2.
    EXPECT_EQ(field.cellAt(24, 30), nullptr);
    EXPECT_EQ(field.cellAt(55, 62), field.cell(3, 3));
    EXPECT_EQ(field.cellAt(54, 62), field.cell(2, 3));
    // The result stays at 20 + 15 = 35 despite the shake.
    EXPECT_EQ(field.gridPixel({1.5f, 2.5f}), KX::Vector2(35.0f, 55.0f)) << "by the configured origin";
}

TEST_F(GameFieldTest, BehaviourPredicates)
{
    RecordingField field;
    Chip chip;
    // A chip without behaviours must be answered with false and not read an empty stack.
    EXPECT_FALSE(GameField::isTorch(chip));
    EXPECT_FALSE(GameField::hasIce(chip));
    struct Case {
        BehaviorType type;
        bool torch;
        bool ice;
    };
    // Thin ice, single or medium, does not count as ice here, and a fake torch is no torch.
    const Case cases[] = {
        {BT_TORCH, true, false},      {BT_FAKE_TORCH, false, false},     {BT_SINGLE_ICE, false, false},
        {BT_MEDIUM_ICE, false, false}, {BT_DOUBLE_ICE, false, true}, {BT_FREEZING_SOURCE, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        chip.mBehaviors.clear();
        auto regular = std::make_unique<Behavior>();
        chip.mBehaviors.add(std::move(regular));
        auto behavior = std::make_unique<Behavior>();
        behavior->mType = c.type;
        // The type under test goes on top of the regular behaviour; the predicate has to find
        // both, so it cannot stop at the top layer.
        chip.mBehaviors.add(std::move(behavior));
        EXPECT_TRUE(GameField::chipHasBehavior(chip, c.type));
        EXPECT_TRUE(GameField::chipHasBehavior(chip, BT_REGULAR));
        EXPECT_FALSE(GameField::chipHasBehavior(chip, BT_BOMB));
        EXPECT_EQ(GameField::isTorch(chip), c.torch);
        EXPECT_EQ(GameField::hasIce(chip), c.ice);
    }
}

TEST_F(GameFieldTest, EachFieldHasRegistriesOfItsOwn)
{
    auto first = std::make_unique<RecordingField>();
    RecordingField second;
    // The first field goes before the second is used. Registries shared between them would be gone
    // or hold stale pointers by now.
    first.reset();
    ChipManager& manager = *second.mChipManager;
    EXPECT_NE(manager.mBehaviorPrototypes.createExact(BT_SINGLE_ICE, 2), nullptr);
    ChipSelector* wide = manager.mPrototypes.at("Wide_R")->mSelector;
    // The prototype points to a selector in its own manager's registry, and looking it up by name
    // or by type id gives that same object.
    EXPECT_EQ(wide, manager.mSelectors.getByName("AllChipsSameGroupSelector"));
    EXPECT_EQ(manager.mSelectors.getByTypeId(1), wide);
    EXPECT_FLOAT_EQ(manager.mChipStartSpeed, 5.0f) << "until the first chip is made";
}

TEST_F(GameFieldTest, ReleasingTheLevelKeepsThePrototypes)
{
    RecordingField field;
    layOut(field, 4, 4);
    place(field, "Simple_R", 1, 1);
    // This map holds a plain pointer to a prototype that mPrototypes owns, so clearing it on
    // release frees nothing.
    field.mChipManager->mAvailablePrototypes["Simple_R"] = field.mChipManager->mPrototypes["Simple_R"].get();
    field.releaseLevelObjects();
    EXPECT_FALSE(field.hasCells());
    EXPECT_EQ(field.mLightMap, nullptr);
    EXPECT_TRUE(field.mChipManager->mChips.empty());
    EXPECT_TRUE(field.mChipManager->mAvailablePrototypes.empty());
    EXPECT_FALSE(field.mChipManager->mPrototypes.empty());
    // With the cells gone, even a position inside the former grid has to give null.
    EXPECT_EQ(field.getCell(0.0f, 0.0f), nullptr);
}

} // namespace
