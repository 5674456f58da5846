/*
 * These tests check field actions by name: what createAction builds, and what execute then queues
 * on the field. A test places chips with chipAt, runs an action through run, and reads the lists
 * and timers the field has collected, such as destroy tasks, freeze tasks, shake waves and the
 * suspend time. Tasks are inspected as queued, with their cell, delay and order, and are not
 * played out. The lists grow with each action run on the same field, so a test that runs several
 * cases clears them or makes a new field.
 */
#include "field_fixture.h"

#include <cmath>
#include <set>
#include <typeinfo>

#include "field/actions.h"

namespace {

class ActionsTest : public FieldTest {
protected:
    void SetUp() override
    {
        FieldTest::SetUp();
        // Columns count from 0, while row 0 is the spawn row above the visible field. With 12 rows
        // the bottom one is therefore row 12, which the floor test below relies on.
        newField(12, 12);
    }

    // A chip at the cell carrying the behaviour types, base first.
    Chip& chipAt(int column, int row, std::initializer_list<BehaviorType> types, int colorGroup = 0)
    {
        // The chip comes from the chip manager and the cell just points at it. Calling this again
        // for an occupied cell makes the cell point at the new chip.
        Chip* chip = mField->mChipManager->allocateChip();
        chip->mPosition = {float(column) + 0.5f, float(row) + 0.5f};
        chip->mColorGroup = colorGroup;
        for (BehaviorType type : types) {
            auto behavior = std::make_unique<Behavior>();
            behavior->mType = type;
            // Three types can join a group here and the others cannot. The group destroyer test
            // depends on it: metal gets false, and ice over a regular chip makes the whole stack
            // ungroupable.
            behavior->mCanIterateWithGroup = type == BT_REGULAR || type == BT_BOMB || type == BT_GROUP_DESTROYER;
            chip->mBehaviors.add(std::move(behavior));
        }
        mField->cell(column, row)->mChip = chip;
        return *chip;
    }

    bool run(const std::string& name, Chip& chip)
    {
        // A new action is made for every run, so nothing is carried over between two runs except
        // through the field and the chip.
        std::unique_ptr<Action> action = createAction(name);
        EXPECT_NE(action, nullptr) << name;
        return action->execute(*mField, chip);
    }
};

TEST_F(ActionsTest, NamesFixClassDelayAndParameters)
{
    struct Case {
        const char* name;
        const std::type_info& type;
        float delay;
        float first;  // radius, amount, seconds or behaviour type
        float second; // strength or solidity
    };
    // A delay of -1 marks an action that does not wait for a timer. The last two columns hold
    // whatever the class has as parameters, with 0 where it has none, so behaviour types appear
    // there as floats.
    const Case cases[] = {
        {"SomeAction", typeid(SomeAction), -1, 0, 0},
        {"DestroyAllChipsAround", typeid(DestroyAllChipsAround), -1, 0, 0},
        {"DestroyAllChipsIn2x2Range", typeid(DestroyAllChipsInRange), -1, 2.5f, 0},
        {"DestroyAllChipsIn3x3Range", typeid(DestroyAllChipsInRange), -1, 3.5f, 0},
        {"DestroyAllChipsInRowAndColumn", typeid(DestroyAllChipsInRowAndColumn), -1, 0, 0},
        {"AddBehaviorSingleChains", typeid(AddBehavior), -1, BT_SINGLE_CHAINS, 0},
        {"AddBehaviorSingleChainsType2", typeid(AddBehavior), -1, BT_SINGLE_CHAINS_T2, 0},
        {"AddBehaviorSingleIce", typeid(AddBehavior), -1, BT_SINGLE_ICE, 0},
        {"FreezeNearestChips", typeid(FreezeNearestChips), 2.5f, 0, 0},
        {"FreezeSelfFully", typeid(FreezeSelfFully), 2.5f, 0, 0},
        {"ShakeFieldLow", typeid(ShakeField), -1, 5, 0.3f},
        {"ShakeFieldMedium", typeid(ShakeField), -1, 10, 0.4f},
        {"ShakeFieldHigh", typeid(ShakeField), -1, 20, 0.5f},
        {"FreezeField", typeid(FreezeField), 5, 0, 0},
        {"IncreaseBrightnessBy0_25", typeid(IncreaseBrightness), -1, 0.25f, 0},
        {"IncreaseBrightnessBy1", typeid(IncreaseBrightness), -1, 1, 0},
        {"IncreaseBrightnessBy2", typeid(IncreaseBrightness), -1, 2, 0},
        {"SetFieldCellSolidityIn2x2Area", typeid(SetFieldCellSolidityInArea), -1, 2.75f, 1},
        {"SetFieldCellSolidityIn3x3Area", typeid(SetFieldCellSolidityInArea), -1, 3.75f, 1},
        {"SetSolidityIfFloorIsReached", typeid(SetSolidityIfFloorIsReached), 0.25f, 0, 0},
        {"CanNotBeDestoyed", typeid(CanNotBeDestoyed), -1, 0, 0},
        {"DestroyIfFloorIsReached", typeid(DestroyIfFloorIsReached), 0.25f, 0, 0},
        {"DestroyAllChipsOnFieldWithSameGroup", typeid(DestroyAllChipsOnFieldWithSameGroup), -1, 0, 0},
        {"AddTime", typeid(AddTime), -1, 15, 0},
    };
    // Reads the parameters back from the concrete class. A class without a branch here gives 0 and
    // 0, which matches the zeros in the table; an action that gains a parameter needs a branch, or
    // its value is never compared.
    auto parameters = [](const Action& action) -> std::pair<float, float> {
        if (auto* a = dynamic_cast<const DestroyAllChipsInRange*>(&action))
            return {a->mRadius, 0};
        if (auto* a = dynamic_cast<const AddBehavior*>(&action))
            return {float(a->mBehaviorType), 0};
        if (auto* a = dynamic_cast<const ShakeField*>(&action))
            return {a->mRadius, a->mStrength};
        if (auto* a = dynamic_cast<const IncreaseBrightness*>(&action))
            return {a->mAmount, 0};
        if (auto* a = dynamic_cast<const SetFieldCellSolidityInArea*>(&action))
            return {a->mRadius, float(a->mSolidity)};
        if (auto* a = dynamic_cast<const AddTime*>(&action))
            return {a->mSeconds, 0};
        return {0, 0};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Action> action = createAction(c.name);
        ASSERT_NE(action, nullptr);
        // The copy has to pass the same checks as the original. typeid on the dereferenced pointer
        // gives the class of the object itself, so a clone of the wrong class is noticed.
        const std::unique_ptr<Action> copy = action->clone();
        for (const Action* a : {action.get(), copy.get()}) {
            EXPECT_EQ(typeid(*a), c.type);
            EXPECT_FLOAT_EQ(a->mDelay, c.delay);
            EXPECT_FLOAT_EQ(parameters(*a).first, c.first);
            EXPECT_FLOAT_EQ(parameters(*a).second, c.second);
        }
    }
    // Names are matched with their case, and an unknown or empty name gives null instead of a
    // default action.
    EXPECT_EQ(createAction("someAction"), nullptr);
    EXPECT_EQ(createAction("DestroyAllChipsIn4x4Range"), nullptr);
    EXPECT_EQ(createAction(""), nullptr);
}

TEST_F(ActionsTest, BombsDestroyTheCellsOfTheirRangeOutwards)
{
    struct Case {
        const char* name;
        float radius;
        size_t cells;
    };
    // The counts follow from the squared distance. For 2.5 the limit is 6.25, which admits the
    // squares 0, 1, 2, 4 and 5 with 1 + 4 + 4 + 4 + 8 = 21 cells. For 3.5 the limit is 12.25,
    // which adds 8, 9 and 10 with 4 + 4 + 8, giving 37.
    for (const Case& c : {Case{"DestroyAllChipsIn2x2Range", 2.5f, 21}, Case{"DestroyAllChipsIn3x3Range", 3.5f, 37}}) {
        SCOPED_TRACE(c.name);
        // Both cases share one field. The tasks of the first would spoil the count of the second,
        // and the suspend time goes back below 0.3 so that raising it can be seen again.
        mField->mDestroyTasks.clear();
        mField->mSuspendTime = 0.1f;
        Chip& bomb = chipAt(5, 5, {BT_BOMB});
        EXPECT_TRUE(run(c.name, bomb));
        EXPECT_FLOAT_EQ(mField->mSuspendTime, 0.3f);
        ASSERT_EQ(mField->mDestroyTasks.size(), c.cells);
        std::set<std::pair<int, int>> cells;
        for (const auto& task : mField->mDestroyTasks) {
            const int dx = task.column - 5;
            const int dy = task.row - 5;
            EXPECT_LE(float(dx * dx + dy * dy), c.radius * c.radius) << dx << ", " << dy;
            // The blast travels outwards at an even speed: the delay is 0 in the centre and would
            // be 0.3 s at the full radius.
            EXPECT_NEAR(task.delay, 0.3f * std::hypot(float(dx), float(dy)) / c.radius, 1e-6);
            cells.insert({task.column, task.row});
            if (dx == 0 && dy == 0) {
                EXPECT_FLOAT_EQ(task.delay, 0.0f);
            }
        }
        // The set drops duplicates, so an equal size proves that no cell was queued twice.
        EXPECT_EQ(cells.size(), c.cells) << "each cell once";
    }
    // Two steps in a straight line wait 0.24 s; the corners two steps away are spared.
    mField->mDestroyTasks.clear();
    // A straight cell two steps away waits 0.3 * 2 / 2.5 = 0.24 s. A corner two steps both ways
    // has the squared distance 8, above 6.25, and gets no task.
    run("DestroyAllChipsIn2x2Range", *mField->cell(5, 5)->mChip);
    bool straight = false;
    for (const auto& task : mField->mDestroyTasks) {
        EXPECT_FALSE(std::abs(task.column - 5) == 2 && std::abs(task.row - 5) == 2);
        if (task.column == 7 && task.row == 5) {
            straight = true;
            EXPECT_NEAR(task.delay, 0.24f, 1e-6);
        }
    }
    EXPECT_TRUE(straight);
    // The suspend timer is only ever raised.
    mField->mSuspendTime = 2.0f;
    run("DestroyAllChipsIn2x2Range", *mField->cell(5, 5)->mChip);
    EXPECT_FLOAT_EQ(mField->mSuspendTime, 2.0f);
}

TEST_F(ActionsTest, AroundMeansTheEightNeighboursInReadingOrder)
{
    Chip& chip = chipAt(4, 6, {BT_BOMB});
    EXPECT_TRUE(run("DestroyAllChipsAround", chip));
    // The order is row by row from the top, left to right, and the chip's own cell is absent.
    // Unlike the range actions, all eight cells share one delay.
    const std::pair<int, int> expected[] = {{3, 5}, {4, 5}, {5, 5}, {3, 6}, {5, 6}, {3, 7}, {4, 7}, {5, 7}};
    ASSERT_EQ(mField->mDestroyTasks.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(mField->mDestroyTasks[i].column, expected[i].first) << i;
        EXPECT_EQ(mField->mDestroyTasks[i].row, expected[i].second) << i;
        EXPECT_FLOAT_EQ(mField->mDestroyTasks[i].delay, 0.3f);
    }
    EXPECT_FLOAT_EQ(mField->mSuspendTime, 0.3f);
}

TEST_F(ActionsTest, CrossSweepsStopAtHolesAndTorches)
{
    newField(8, 10); // the sweeps are timed by 1 / 10 a cell
    Chip& cross = chipAt(5, 4, {BT_CROSS});
    // Solidity 0 makes a hole. The left sweep ends before it, at column 3, and the torch placed
    // below ends the downward sweep at row 6. Neither the hole nor the torch gets a task.
    mField->cell(2, 4)->mSolidity = 0;
    chipAt(5, 7, {BT_REGULAR, BT_TORCH});
    EXPECT_TRUE(run("DestroyAllChipsInRowAndColumn", cross));
    EXPECT_FLOAT_EQ(mField->mSuspendTime, 1.0f);

    // left 5, 4, 3; right 5, 6, 7; up rows 4 to 0; down rows 4 to 6.
    const std::vector<std::pair<int, int>> expected = {{5, 4}, {4, 4}, {3, 4}, {5, 4}, {6, 4}, {7, 4},
                                                       {5, 4}, {5, 3}, {5, 2}, {5, 1}, {5, 0}, {5, 4},
                                                       {5, 5}, {5, 6}};
    // There are four sweeps, and each begins with the cross's own cell, so that cell appears four
    // times. The upward sweep goes on into row 0.
    ASSERT_EQ(mField->mDestroyTasks.size(), expected.size());
    ASSERT_EQ(mField->mCrossEffects.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& task = mField->mDestroyTasks[i];
        const auto& effect = mField->mCrossEffects[i];
        EXPECT_EQ(task.column, expected[i].first);
        EXPECT_EQ(task.row, expected[i].second);
        // The distance runs from the centre of the cross, (5.5, 4.5), to the column and row
        // numbers of the cell, not to its centre. The left neighbour (4, 4) waits about 0.158 s,
        // while the right one (6, 4) waits 0.071 s, the same as the cross's own cell.
        const float delay = std::hypot(float(task.column) - 5.5f, float(task.row) - 4.5f) * 0.1f;
        EXPECT_NEAR(task.delay, delay, 1e-6);
        EXPECT_EQ(effect.column, task.column);
        EXPECT_EQ(effect.row, task.row);
        EXPECT_NEAR(effect.delay, delay, 1e-6);
        // The first six entries are the left and right sweeps of three cells each; the rest are
        // vertical.
        EXPECT_EQ(effect.horizontal, i < 6);
    }
}

TEST_F(ActionsTest, ACrossInTheTopRowShowsNoSweepOverItself)
{
    newField(3, 3);
    Chip& cross = chipAt(1, 1, {BT_CROSS});
    run("DestroyAllChipsInRowAndColumn", cross);
    int ownTasks = 0;
    // The comparison adds 1 for a task on the cross's own cell and 0 for others. The four sweeps
    // each start there, hence the 4 below.
    for (const auto& task : mField->mDestroyTasks)
        ownTasks += task.column == 1 && task.row == 1;
    EXPECT_EQ(ownTasks, 4);
    for (const auto& effect : mField->mCrossEffects)
        EXPECT_FALSE(effect.column == 1 && effect.row == 1);
    // Apart from the four own-cell tasks, each destroy task still has its effect. In the test
    // above, with the cross in row 4, the own cell does get effects.
    EXPECT_EQ(mField->mCrossEffects.size(), mField->mDestroyTasks.size() - 4);
}

TEST_F(ActionsTest, FreezingReachesTheDirectNeighboursOfARadiusOne)
{
    // The radius is left at its default, which acts as 1 here: the diagonal neighbours are about
    // 1.41 away and get no task.
    Chip& source = chipAt(4, 4, {BT_FREEZING_SOURCE});
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy)
                chipAt(4 + dx, 4 + dy, {BT_REGULAR});
    EXPECT_TRUE(run("FreezeField", source));

    ASSERT_EQ(mField->mRings.size(), 1u);
    // The ring sits at the centre of the source in screen units. A cell is 10 wide and the field
    // starts at (20, 30), so the position (4.5, 4.5) becomes 20 + 45 = 65 and 30 + 45 = 75.
    EXPECT_FLOAT_EQ(mField->mRings[0].mX, 65.0f);
    EXPECT_FLOAT_EQ(mField->mRings[0].mY, 75.0f);
    EXPECT_FLOAT_EQ(mField->mRings[0].mLife, 0.45f);
    EXPECT_FLOAT_EQ(mField->mRings[0].mAge, 0.0f);
    EXPECT_FLOAT_EQ(mField->mRings[0].mRadius, 10.0f);
    const std::pair<int, int> expected[] = {{4, 3}, {3, 4}, {5, 4}, {4, 5}};
    ASSERT_EQ(mField->mFreezeTasks.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mField->mFreezeTasks[i].column, expected[i].first);
        EXPECT_EQ(mField->mFreezeTasks[i].row, expected[i].second);
        EXPECT_NEAR(mField->mFreezeTasks[i].delay, 0.4f, 1e-6);
        // The value is what is left of the radius after the distance: 1 - 1 = 0 here. The test
        // with radius 3 gets 2 for a neighbour and 1 for a chip two cells away.
        EXPECT_FLOAT_EQ(mField->mFreezeTasks[i].value, 0.0f);
    }
}

TEST_F(ActionsTest, FreezingGrowsIceFirstAndSpreadsFromFrozenChips)
{
    Chip& source = chipAt(4, 4, {BT_FREEZING_SOURCE});
    // The larger radius brings more chips into reach, but reach alone is not enough: a chip also
    // needs the source or a fully frozen chip beside it. The cell (4, 7) is exactly 3 away and is
    // still passed over.
    source.mRadius = 3;
    chipAt(5, 4, {BT_REGULAR});                          // next to the source
    chipAt(6, 4, {BT_REGULAR, BT_SINGLE_ICE});           // next to double ice
    chipAt(7, 4, {BT_REGULAR, BT_DOUBLE_ICE});           // frozen already
    chipAt(4, 5, {BT_REGULAR}).mState = Chip::FALLING;   // falling: left alone
    chipAt(4, 7, {BT_REGULAR});                          // no frozen neighbour
    chipAt(1, 1, {BT_REGULAR, BT_MEDIUM_ICE});           // out of reach
    run("FreezeField", source);

    // The chip that already has ice is queued ahead of the plain one, although it is farther away
    // and its delay is longer.
    ASSERT_EQ(mField->mFreezeTasks.size(), 2u);
    const auto& iced = mField->mFreezeTasks[0];
    EXPECT_EQ(iced.column, 6);
    EXPECT_EQ(iced.row, 4);
    // The delay grows by 0.45 s a cell: 0.4 for the first and 0.85 for the second.
    EXPECT_NEAR(iced.delay, 0.85f, 1e-6);
    EXPECT_NEAR(iced.value, 1.0f, 1e-6);
    const auto& plain = mField->mFreezeTasks[1];
    EXPECT_EQ(plain.column, 5);
    EXPECT_EQ(plain.row, 4);
    EXPECT_NEAR(plain.delay, 0.4f, 1e-6);
    EXPECT_NEAR(plain.value, 2.0f, 1e-6);
    // The ring scales with the radius: 3 * 0.45 = 1.35 for its life and 3 * 10 = 30 for its size.
    EXPECT_FLOAT_EQ(mField->mRings[0].mLife, 1.35f);
    EXPECT_FLOAT_EQ(mField->mRings[0].mRadius, 30.0f);
}

TEST_F(ActionsTest, FloorActionsFireOverHolesAndAtTheBottom)
{
    struct Case {
        const char* name;
        int row;
        int solidityBelow;
        bool floor;
    };
    // Any solidity other than 0 counts as floor in these cases, including the negative one. The
    // bottom row has no cell below it and behaves like a hole, so its solidity entry is not used.
    const Case cases[] = {
        {"solid floor", 5, 1, true},
        {"blocked cell below", 5, -1, true},
        {"hole", 5, 0, false},
        {"bottom row", 12, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newField(12, 12);
        // Row 12 is the last one, so there is no row 13 to prepare.
        if (c.row < 12)
            mField->cell(6, c.row + 1)->mSolidity = c.solidityBelow;
        Chip& chip = chipAt(6, c.row, {BT_FALLING_LEVEL_GOAL});
        // The result true means that the chip stays. Both actions run on the same field, yet the
        // checks below expect a single shake wave, so only one of the two may set off the
        // explosion.
        EXPECT_EQ(run("DestroyIfFloorIsReached", chip), c.floor);
        EXPECT_EQ(run("SetSolidityIfFloorIsReached", chip), c.floor);
        // Over a hole it explodes once: range, medium shake, solidity.
        EXPECT_EQ(mField->mDestroyTasks.empty(), c.floor);
        EXPECT_EQ(mField->mSolidityTasks.empty(), c.floor);
        EXPECT_EQ(mField->mShakeWaves.size(), c.floor ? 0u : 1u);
        if (!c.floor) {
            // A wave is stored as radius, strength and the position of the chip. 10 and 0.4 are
            // the values of ShakeFieldMedium in the first test.
            EXPECT_EQ(mField->mShakeWaves[0], (std::vector<float>{10.0f, 0.4f, 6.5f, float(c.row) + 0.5f}));
            EXPECT_FLOAT_EQ(mField->mShakeIntensity, 0.4f);
        }
    }
}

TEST_F(ActionsTest, SolidityAreaCountsCellsByTheirCentres)
{
    Chip& chip = chipAt(5, 5, {BT_FIELD_SOLIDITY});
    chip.mPosition = {5.9f, 5.1f}; // measured from its cell's centre all the same
    EXPECT_TRUE(run("SetFieldCellSolidityIn2x2Area", chip));
    // The limit is 2.75 squared, 7.5625. No cell has a squared distance between 5 and 7.5625, so
    // the count is the same 21 as for a bomb of radius 2.5.
    ASSERT_EQ(mField->mSolidityTasks.size(), 21u);
    for (const auto& task : mField->mSolidityTasks) {
        const float d = std::hypot(float(task.column - 5), float(task.row - 5));
        EXPECT_LE(d, 2.75f);
        // The longer radius shortens the waits: two cells away gives 0.3 * 2 / 2.75, about 0.218
        // s, against 0.24 s for the bomb.
        EXPECT_NEAR(task.delay, 0.3f * d / 2.75f, 1e-6);
        // The value carried by the task is the solidity that the cell is to get.
        EXPECT_FLOAT_EQ(task.value, 1.0f);
    }
    EXPECT_FLOAT_EQ(mField->mSuspendTime, 0.3f);
}

TEST_F(ActionsTest, TheGroupDestroyerTakesItsColourIcedSpecialsIncluded)
{
    Chip& destroyer = chipAt(1, 1, {BT_GROUP_DESTROYER}, 3);
    chipAt(3, 2, {BT_REGULAR}, 3);
    chipAt(2, 5, {BT_REGULAR, BT_SINGLE_ICE}, 3); // groupable no more, but a plain chip under ice
    chipAt(4, 4, {BT_METAL}, 3);                  // neither groupable nor special
    chipAt(5, 5, {BT_REGULAR}, 1);                // another colour
    chipAt(6, 0, {BT_REGULAR}, 3);                // the spawn row is not looked at
    EXPECT_TRUE(run("DestroyAllChipsOnFieldWithSameGroup", destroyer));
    EXPECT_FLOAT_EQ(mField->mSuspendTime, 2.0f);

    // Column by column, the destroyer itself among them.
    const std::pair<int, int> expected[] = {{1, 1}, {2, 5}, {3, 2}};
    // The scan goes down each column before moving to the next, so (2, 5) comes before (3, 2). The
    // iced chip counts because its base is a regular behaviour, even though the ice on top keeps
    // it out of groups.
    ASSERT_EQ(mField->mDestroyTasks.size(), 3u);
    ASSERT_EQ(mField->mCurves.size(), 3u);
    ASSERT_EQ(mField->mGroupDestroyerEffects.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto [column, row] = expected[i];
        EXPECT_EQ(mField->mDestroyTasks[i].column, column);
        EXPECT_EQ(mField->mDestroyTasks[i].row, row);
        // The chips go half a second after the curves, which last 1 s, have arrived. The field
        // stays suspended for 2 s, longer than both.
        EXPECT_FLOAT_EQ(mField->mDestroyTasks[i].delay, 1.5f);
        // Curves run between cell centres on the screen. The destroyer at (1.5, 1.5) gives 20 + 15
        // = 35 and 30 + 15 = 45.
        EXPECT_EQ(mField->mCurves[i].from, KX::Vector2(35.0f, 45.0f));
        EXPECT_EQ(mField->mCurves[i].to, KX::Vector2(25.0f + 10.0f * float(column), 35.0f + 10.0f * float(row)));
        EXPECT_FLOAT_EQ(mField->mCurves[i].duration, 1.0f);
        EXPECT_EQ(mField->mGroupDestroyerEffects[i], mField->cell(column, row)->mChip);
    }
}

TEST_F(ActionsTest, SmallActionsOnTheFieldAndTheChip)
{
    Chip& chip = chipAt(3, 4, {BT_REGULAR});
    EXPECT_TRUE(run("SomeAction", chip));
    // The false result is the whole effect of this action: a behaviour whose destroy actions
    // return false survives an unforced hit.
    EXPECT_FALSE(run("CanNotBeDestoyed", chip));

    EXPECT_TRUE(run("AddTime", chip));
    ASSERT_EQ(mField->mTimeTasks.size(), 1u);
    EXPECT_FLOAT_EQ(mField->mTimeTasks[0].delay, 1.0f);
    EXPECT_FLOAT_EQ(mField->mTimeTasks[0].value, 15.0f);

    EXPECT_FALSE(run("IncreaseBrightnessBy2", chip)) << "keeps the torch unless forced";
    ASSERT_EQ(mField->mLights.size(), 1u);
    EXPECT_EQ(mField->mLights[0].column, 3);
    EXPECT_EQ(mField->mLights[0].row, 4);
    EXPECT_FLOAT_EQ(mField->mLights[0].value, 2.0f);

    // The start value lies between the two strengths. The low shake of 0.3 must not lower it and
    // the high one raises it to 0.5; adding them up would give more. Both waves are stored either
    // way.
    mField->mShakeIntensity = 0.35f;
    EXPECT_TRUE(run("ShakeFieldLow", chip));
    EXPECT_TRUE(run("ShakeFieldHigh", chip));
    ASSERT_EQ(mField->mShakeWaves.size(), 2u);
    EXPECT_EQ(mField->mShakeWaves[0], (std::vector<float>{5.0f, 0.3f, 3.5f, 4.5f}));
    EXPECT_FLOAT_EQ(mField->mShakeIntensity, 0.5f);

    EXPECT_TRUE(run("FreezeNearestChips", chip));
    // The order is clockwise from the top, unlike the reading order of DestroyAllChipsAround.
    const std::pair<int, int> around[] = {{3, 3}, {4, 4}, {3, 5}, {2, 4}}; // up, right, down, left
    ASSERT_EQ(mField->mSingleIce.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mField->mSingleIce[i].column, around[i].first);
        EXPECT_EQ(mField->mSingleIce[i].row, around[i].second);
    }
    EXPECT_TRUE(run("FreezeSelfFully", chip));
    ASSERT_EQ(mField->mDoubleIce.size(), 1u);
    EXPECT_EQ(mField->mDoubleIce[0].column, 3);
    EXPECT_EQ(mField->mDoubleIce[0].row, 4);
}

} // namespace
