// Delayed field tasks, the shock wave and the ice.
#include "field_rules_fixture.h"

#include <functional>

namespace {

class FieldTasksTest : public RulesTest {};

// A task that does what the test says.
class CallTask : public Task {
public:
    // The callable is moved into the task, but what it captures by reference must outlive the last
    // update that can run it.
    CallTask(float delay, std::function<void()> call) : Task(delay), mCall(std::move(call)) {}
    void run() override { mCall(); }
    std::function<void()> mCall;
};

// Lists the behaviour types lowest layer first, so a comparison checks their order as well as
// their presence.
std::vector<BehaviorType> stack(const Chip& chip)
{
    std::vector<BehaviorType> types;
    for (const Behavior& behavior : chip.mBehaviors)
        types.push_back(behavior.mType);
    return types;
}

TEST_F(FieldTasksTest, TasksScheduledDuringTheWalkAreReachedInTheSameFrame)
{
    TaskManager tasks;
    std::vector<int> ran;
    // The outer task adds two more while the manager walks its list, so the walk has to survive
    // the list growing under it.
    tasks.add(std::make_unique<CallTask>(0.0f, [&] {
        ran.push_back(1);
        tasks.add(std::make_unique<CallTask>(0.0f, [&] { ran.push_back(3); }));
        tasks.add(std::make_unique<CallTask>(0.05f, [&] { ran.push_back(4); }));
    }));
    tasks.add(std::make_unique<CallTask>(0.02f, [&] { ran.push_back(2); }));
    // A frame of 0.033 s uses up the delays 0 and 0.02. Task 3 joined behind task 2, so it runs
    // after it although its delay is shorter.
    tasks.update(0.033f);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(tasks.size(), 1u);
    // The late task is charged the whole frame, which leaves 0.017 s; the next frame uses that up.
    EXPECT_FLOAT_EQ(tasks.tasks().front()->mDelay, 0.05f - 0.033f) << "counted down in the walk it joined";
    tasks.update(0.033f);
    EXPECT_EQ(ran.back(), 4);
    EXPECT_EQ(tasks.size(), 0u);
}

TEST_F(FieldTasksTest, TheWavePushesAwayFromItsCentreAndFadesWithDistance)
{
    GameField& field = laidOut(12, 12);
    Chip& centre = place(field, "Simple_R", 5, 5);
    Chip& far = place(field, "Simple_G", 11, 5);
    Chip& torch = place(field, "Torch", 6, 5);
    // The wave reaches 10 cells with a strength of 0.2 from the point (5, 5), which is a corner of
    // the centre chip's cell and not its middle.
    field.shakeWave(10.0f, 0.2f, 5.0f, 5.0f);
    // Every cell of rows 1 to 12 within the square gets a task: 21 columns clipped to 12,
    // rows clipped to 1 ... 12.
    EXPECT_EQ(field.mTaskManager->size(), size_t(12 * 12));

    // The centre cell is 0.71 away: its push starts after 0.014 s, 0.186 cells outward.
    field.mTaskManager->update(0.0141f);
    // The delay is about 0.01414 s, so 0.0141 s falls just short and the further 0.0002 s crosses
    // it.
    EXPECT_EQ(centre.mShakePush, KX::Vector2());
    field.mTaskManager->update(0.0002f);
    // The push falls off linearly with distance: 0.2 * (1 - 0.7071 / 10) is about 0.186, and on
    // the diagonal each axis gets about 0.131 of it.
    const float push = 0.2f - 0.2f * std::sqrt(0.5f) / 10.0f;
    EXPECT_NEAR(centre.mShakePush.x, push * std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(centre.mShakePush.y, push * std::sqrt(0.5f), 1e-5f);

    field.mTaskManager->update(1.0f);
    // The far cell's middle is 6.5 across and 0.5 down from the centre, and 42.25 + 0.25 = 42.5.
    // Stepping the task manager alone leaves the push whole; a field update would wear it down.
    EXPECT_NEAR(far.mShakePush.length(), 0.2f - 0.2f * std::sqrt(42.5f) / 10.0f, 1e-5f);
    EXPECT_EQ(torch.mShakePush, KX::Vector2()) << "torches never move";
}

TEST_F(FieldTasksTest, SolidityTasksOnlyRaiseCells)
{
    struct Case {
        int from, to, after;
        bool fadesIn;
    };
    // A target at or below the present solidity changes nothing: 2 stays 2 when 1 is asked for.
    const Case cases[] = {{2, 1, 2, false}, {1, 1, 1, false}, {0, 1, 1, true}, {-1, 1, 1, true}};
    for (const Case& c : cases) {
        GameField& field = laidOut(3, 3);
        field.cell(1, 1)->mSolidity = c.from;
        // The map is built from the old solidity, so a spawn point at index 4 (row 1 times width
        // 3, plus column 1) after a raise shows that the task refreshed it.
        field.computeSpawnMap();
        field.addSetFieldCellSolidityTask(0.0f, 1, 1, c.to);
        field.mTaskManager->update(FRAME);
        const GameFieldCell& cell = *field.cell(1, 1);
        EXPECT_EQ(cell.mSolidity, c.after) << c.from << " to " << c.to;
        EXPECT_EQ(cell.mAnimation != nullptr, c.fadesIn);
        // A cell raised to playable in the top row becomes a spawn point.
        EXPECT_EQ(field.mSpawnMap[1 + 3], c.after > 0 ? 1 : 0);
        if (c.fadesIn) {
            EXPECT_FLOAT_EQ(cell.mAnimation->mTotalTime, 0.5f);
            // A step of zero time applies the first key, where the cell is still fully
            // transparent.
            cell.mAnimation->update(0.0f);
            EXPECT_EQ(cell.mAnimColor.alpha(), 0);
            EXPECT_EQ(cell.mAnimPos, KX::Vector2(30.0f, 40.0f));
        }
    }
}

TEST_F(FieldTasksTest, DestroyTasksSkipGoalsAndHitWhateverIsThereWhenTheyRun)
{
    GameField& field = laidOut(3, 3);
    field.mIsLogicLevel = true;
    Chip& goal = place(field, "LevelGoal", 0, 1);
    // These requests are turned down when they are made, which is why the manager is empty without
    // an update.
    field.addDestroyChipInCellTask(0, 1, 0.0f);
    field.addDestroyChipInCellTask(2, 2, 0.0f); // no chip there
    field.addDestroyChipInCellTask(1, 0, 0.0f); // the spawn row
    EXPECT_EQ(field.mTaskManager->size(), 0u);

    Chip& first = place(field, "Simple_R", 1, 1);
    // The task remembers the cell and looks up its chip when it runs, so the chip standing there
    // now may escape.
    field.addDestroyChipInCellTask(1, 1, 0.1f);
    // The chip moves away before the task runs, and another takes its place.
    field.cell(1, 1)->mChip = nullptr;
    first.mPosition = {1.5f, 3.5f};
    field.cell(1, 3)->mChip = &first;
    Chip& second = place(field, "Simple_G", 1, 1);
    field.mTaskManager->update(0.2f);
    EXPECT_FALSE(first.mDestroyed);
    EXPECT_TRUE(second.mDestroyed);
    EXPECT_FALSE(goal.mDestroyed);
}

TEST_F(FieldTasksTest, FreezingGrowsIceOneStepAtATime)
{
    struct Case {
        const char* prototype;
        float strength;
        std::vector<BehaviorType> after;
        BehaviorType fadingIn; // BT_REGULAR: nothing new
    };
    // The threshold lies above 0.85 and no higher than 0.9. Ice grows from none to single, medium
    // and double; on double ice a new single layer starts.
    const Case cases[] = {
        {"Simple_R", 0.85f, {BT_REGULAR}, BT_REGULAR},
        {"Simple_R", 0.9f, {BT_REGULAR, BT_SINGLE_ICE}, BT_SINGLE_ICE},
        {"IceSingle_R", 1.0f, {BT_REGULAR, BT_SINGLE_ICE, BT_MEDIUM_ICE}, BT_MEDIUM_ICE},
        {"IceMedium_R", 1.0f, {BT_REGULAR, BT_MEDIUM_ICE, BT_DOUBLE_ICE}, BT_DOUBLE_ICE},
        {"IceDouble_R", 1.0f, {BT_REGULAR, BT_DOUBLE_ICE, BT_SINGLE_ICE}, BT_SINGLE_ICE},
    };
    for (const Case& c : cases) {
        GameField& field = laidOut(1, 1);
        Chip& chip = place(field, c.prototype, 0, 1);
        field.addFreezeChipInCellTask(0.0f, 0, 1, c.strength);
        field.mTaskManager->update(FRAME);
        EXPECT_EQ(stack(chip), c.after) << c.prototype << " at " << c.strength;
        for (const Behavior& behavior : chip.mBehaviors) {
            const bool thin = behavior.mType == BT_SINGLE_ICE || behavior.mType == BT_MEDIUM_ICE;
            // The new layer is the top one. A thin layer below it is being replaced and stays in
            // the list while it fades out.
            if (c.fadingIn != BT_REGULAR && behavior.mType == c.fadingIn && &behavior == chip.mBehaviors.top()) {
                EXPECT_TRUE(behavior.mFadingIn) << c.prototype;
            } else if (thin) {
                EXPECT_TRUE(behavior.mFadingOut) << c.prototype;
            }
        }
    }
    // Single and medium ice together: both fade, nothing new.
    GameField& field = laidOut(1, 1);
    Chip& chip = place(field, "IceSingle_R", 0, 1);
    chip.mBehaviors.add(field.mChipManager->mBehaviorPrototypes.create(BT_MEDIUM_ICE, 0));
    field.applyFreezeStep(chip, 1.0f);
    EXPECT_EQ(stack(chip), (std::vector<BehaviorType>{BT_REGULAR, BT_SINGLE_ICE, BT_MEDIUM_ICE}));
}

TEST_F(FieldTasksTest, DoubleIceReplacesThinIceAndSingleIceNeedsAClearChip)
{
    GameField& field = laidOut(4, 1);
    Chip& plain = place(field, "Simple_R", 0, 1);
    Chip& single = place(field, "IceSingle_R", 1, 1);
    Chip& iced = place(field, "IceDouble_R", 2, 1);
    field.addSingleIce(0, 1);
    field.addSingleIce(1, 1);
    field.addDoubleIce(1, 1);
    field.addDoubleIce(2, 1);
    field.addDoubleIce(3, 1); // no chip
    EXPECT_EQ(stack(plain), (std::vector<BehaviorType>{BT_REGULAR, BT_SINGLE_ICE}));
    // Unlike a freeze step, this drops the thin layer from the list at once instead of letting it
    // fade.
    EXPECT_EQ(stack(single), (std::vector<BehaviorType>{BT_REGULAR, BT_DOUBLE_ICE}));
    EXPECT_EQ(stack(iced), (std::vector<BehaviorType>{BT_REGULAR, BT_DOUBLE_ICE}));
}

} // namespace
