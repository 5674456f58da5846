/*
 * These tests cover the behaviours stacked on a chip: how they are made from prototypes, how their
 * actions run, how hits and fades remove them, and which drawables they show. Scripted actions
 * count their runs and return a chosen result, marker drawables record their updates, and a
 * recording sink keeps what render queues, so each rule can be checked without real effects. Much
 * of it turns on ownership. A behaviour moved into a stack is followed through a raw pointer, and
 * a removed one is kept until purgeRemovedBehaviors, because code may still be running inside it.
 */
#include "field_fixture.h"

#include <functional>

#include "field/actions.h"
#include "field/behavior_prototypes.h"
#include "field/draw_item_sink.h"

namespace {

// Counts its runs, returns a fixed result and may act on the field.
class ScriptedAction : public ClonableAction<ScriptedAction> {
public:
    // The counter belongs to the test, so it can still be read after the action is gone. A clone
    // would count into the same variable.
    ScriptedAction(float delay, bool result, int* runs) : ClonableAction(delay), mResult(result), mRuns(runs) {}
    bool execute(GameField& field, Chip& chip) override
    {
        ++*mRuns;
        // Calling an empty std::function throws, so the effect is optional. It runs before the
        // result is read, which means that an effect that removes this action's own behaviour
        // relies on the stack keeping it alive.
        if (mEffect)
            mEffect(field, chip);
        return mResult;
    }
    bool mResult;
    int* mRuns;
    std::function<void(GameField&, Chip&)> mEffect;
};

// Draws nothing; remembers where it was queued.
class MarkerDrawable : public Drawable {
public:
    explicit MarkerDrawable(int layer) : Drawable(layer) {}
    void render(int, int) override {}
    // A clone takes over the layer alone and starts with no update time.
    std::unique_ptr<Drawable> clone() const override { return std::make_unique<MarkerDrawable>(mLayer); }
    bool isAlive() override { return true; }
    // Adds up the time steps, so a test can see that updates arrived and how long they were in
    // total.
    void update(float dt) override { mUpdated += dt; }
    float mUpdated = 0.0f;
};

class RecordingSink : public DrawItemSink {
public:
    // Stores the pointer and not a copy, in the order of the calls. The entries are meant for
    // comparing identity while the drawables still exist.
    void addDrawItem(Drawable* drawable, float x, float y) override { mItems.push_back({drawable, x, y}); }
    struct Item {
        Drawable* drawable;
        float x, y;
    };
    std::vector<Item> mItems;
};

std::unique_ptr<Behavior> behaviorOf(BehaviorType type)
{
    // Only the type is set. All flags, sounds and lists keep their defaults, and each test changes
    // what it needs.
    auto behavior = std::make_unique<Behavior>();
    behavior->mType = type;
    return behavior;
}

class BehaviorTest : public FieldTest {
protected:
    void SetUp() override
    {
        FieldTest::SetUp();
        newField(8, 10);
    }

    // A chip at (3, 4) without behaviours.
    Chip& bareChip()
    {
        // Every call allocates another chip and makes the same cell point at it. The position is
        // the centre of that cell, 3 + 0.5 and 4 + 0.5.
        Chip* chip = mField->mChipManager->allocateChip();
        chip->mPosition = {3.5f, 4.5f};
        mField->cell(3, 4)->mChip = chip;
        return *chip;
    }
};

TEST_F(BehaviorTest, TypeNamesAreExact)
{
    EXPECT_EQ(behaviorTypeFromName("SingleIce"), BT_SINGLE_ICE);
    // The suffix does not mean the same for both: the double chains with it map to the plain
    // BT_DOUBLE_CHAINS, while the single ones have a type of their own.
    EXPECT_EQ(behaviorTypeFromName("DoubleChainsType2"), BT_DOUBLE_CHAINS);
    EXPECT_EQ(behaviorTypeFromName("SingleChainsType2"), BT_SINGLE_CHAINS_T2);
    EXPECT_EQ(behaviorTypeFromName("WallCentral"), BT_WALL_CENTER);
    EXPECT_EQ(behaviorTypeFromName("GroupDestroyer"), BT_GROUP_DESTROYER);
    // An unknown name, a wrong case and an empty name all give BT_REGULAR, so a caller cannot tell
    // a misspelt name from a regular behaviour.
    EXPECT_EQ(behaviorTypeFromName("singleice"), BT_REGULAR);
    EXPECT_EQ(behaviorTypeFromName(""), BT_REGULAR);
}

TEST_F(BehaviorTest, RegistryKeepsTheFirstOfAPairAndFallsBackToTheFirstOfAType)
{
    BehaviorPrototypes registry;
    auto first = behaviorOf(BT_SINGLE_ICE);
    // The destroy sound serves as a label here: it shows which of the three prototypes a created
    // behaviour was copied from.
    first->mDestroySound = 11;
    auto second = behaviorOf(BT_SINGLE_ICE);
    second->mDestroySound = 22;
    auto blue = behaviorOf(BT_SINGLE_ICE);
    blue->mDestroySound = 33;
    registry.registerPrototype(*first, 0);
    registry.registerPrototype(*second, 0);
    registry.registerPrototype(*blue, 2);
    // The second one has the same type and colour as the first and is dropped, which leaves the
    // labels 11 and 33.
    ASSERT_EQ(registry.entries().size(), 2u);

    EXPECT_EQ(registry.create(BT_SINGLE_ICE, 0)->mDestroySound, 11);
    EXPECT_EQ(registry.create(BT_SINGLE_ICE, 2)->mDestroySound, 33);
    EXPECT_EQ(registry.create(BT_SINGLE_ICE, 3)->mDestroySound, 11) << "first of the type";
    // The exact lookup never falls back: type and colour must both match, or it gives null.
    EXPECT_EQ(registry.createExact(BT_SINGLE_ICE, 3), nullptr);
    EXPECT_EQ(registry.createExact(BT_SINGLE_ICE, 2)->mDestroySound, 33);
    EXPECT_EQ(registry.createForRestore(BT_SINGLE_ICE, 3)->mDestroySound, 11);
    // Restoring falls back within a type like create does, but gives null for a type that is not
    // registered. create treats that same case as fatal, as checked below.
    EXPECT_EQ(registry.createForRestore(BT_BOMB, 0), nullptr);

    // The answer has to be set before EXPECT_EXIT, which runs its statement in a child process.
    // That process ends with 255 and leaves this one untouched.
    answerFatalWithCancel();
    EXPECT_EXIT(registry.create(BT_BOMB, 0), ::testing::ExitedWithCode(255),
                "Description:\n  Failed to create behavior\n");
}

TEST_F(BehaviorTest, LoadedBehavioursOfThePrototypes)
{
    ChipManager& manager = *mField->mChipManager;
    const ChipPrototype& torch = *manager.mPrototypes.at("Torch");
    ASSERT_EQ(torch.mBehaviors.size(), 1u);
    const Behavior& flame = *torch.mBehaviors.base();
    EXPECT_EQ(flame.mType, BT_TORCH);
    EXPECT_FALSE(flame.mCanFalling);
    EXPECT_FALSE(flame.mCanIterateWithGroup);
    EXPECT_FALSE(flame.mLevelGoal);
    EXPECT_EQ(flame.mOnDestroyActions.size(), 1u) << "the unknown action is skipped";
    EXPECT_EQ(flame.mOnIdleDrawables.size(), 1u) << "the unknown kind is skipped";
    EXPECT_EQ(torch.mGamePoints, 7u);
    EXPECT_FLOAT_EQ(torch.mDropRate, 1.0f);

    // Without MultipleColors the overlay reads "ice" in every colour, yet is registered per colour.
    const ChipPrototype& iced = *manager.mPrototypes.at("IceSingle_B");
    EXPECT_EQ(iced.mColorGroup, 2);
    EXPECT_EQ(iced.mBehaviors.top()->mType, BT_SINGLE_ICE);
    // createExact is used because create would fall back to another colour and hide a missing
    // entry.
    for (int group : {0, 1, 2, 3, 4})
        EXPECT_NE(manager.mBehaviorPrototypes.createExact(BT_SINGLE_ICE, group), nullptr) << group;

    // Chips copied from a prototype keep their idle, select and in-group animations running;
    // behaviours from the registry restart them all.
    const Behavior& plain = *manager.mPrototypes.at("Simple_G")->mBehaviors.base();
    const std::unique_ptr<Behavior> registered = manager.mBehaviorPrototypes.create(BT_REGULAR, 1);
    struct Group {
        const char* name;
        // A pointer to member lets one loop check the same five groups on the prototype, on the
        // chip and on the registered behaviour.
        const DrawablesGroup Behavior::*group;
        bool prototypeRestarts;
    };
    const Group groups[] = {
        {"idle", &Behavior::mOnIdleDrawables, false},      {"select", &Behavior::mOnSelectDrawables, false},
        {"in group", &Behavior::mInGroupDrawables, false}, {"hotspot", &Behavior::mHotspotDrawables, true},
        {"destroy", &Behavior::mOnDestroyDrawables, true},
    };
    Chip& chip = bareChip();
    manager.initChip(chip, manager.mPrototypes.at("Simple_G").get());
    for (const Group& g : groups) {
        SCOPED_TRACE(g.name);
        // The checks below read element 0, so the test has to stop here if the list is empty.
        ASSERT_EQ((plain.*g.group).size(), 1u);
        EXPECT_EQ((plain.*g.group)[0].mRestartOnShow, g.prototypeRestarts);
        EXPECT_EQ((chip.mBehaviors.base()->*g.group)[0].mRestartOnShow, g.prototypeRestarts);
        EXPECT_TRUE((registered.get()->*g.group)[0].mRestartOnShow);
    }
}

TEST_F(BehaviorTest, DelayedActionsRunWhenTheTimerPassesThemAndRestartIt)
{
    Chip& chip = bareChip();
    int now = 0, soon = 0, late = 0;
    ActionsGroup group;
    group.add(std::make_unique<ScriptedAction>(-1.0f, true, &now));
    group.add(std::make_unique<ScriptedAction>(2.5f, true, &soon));
    group.add(std::make_unique<ScriptedAction>(5.0f, false, &late));

    // 2.6 is past 2.5 but not past 5.0, so the second action runs and the third does not. The
    // false result of the third plays no part, because an action that did not run has no say.
    float timer = 2.6f;
    EXPECT_TRUE(group.executeAll(*mField, chip, &timer));
    EXPECT_EQ(now, 1);
    EXPECT_EQ(soon, 1);
    EXPECT_EQ(late, 0);
    EXPECT_FLOAT_EQ(timer, 0.0f);

    timer = 2.5f; // not strictly past
    // At exactly 2.5 the delayed action does not run, and the timer is left alone because nothing
    // delayed has run.
    group.executeAll(*mField, chip, &timer);
    EXPECT_EQ(soon, 1);
    EXPECT_FLOAT_EQ(timer, 2.5f);

    // Without a timer only the undelayed ones run; every result counts.
    EXPECT_TRUE(group.executeAll(*mField, chip, nullptr));
    // The undelayed action has now run in all three calls: with the timer at 2.6, at 2.5 and with
    // none.
    EXPECT_EQ(now, 3);
    // The first delayed action that runs restarts the shared timer for the rest.
    timer = 6.0f;
    EXPECT_TRUE(group.executeAll(*mField, chip, &timer));
    // 6.0 is past both delays. The 2.5 s action comes first and sets the timer to 0, so the 5 s
    // action behind it sees 0 and waits.
    EXPECT_EQ(soon, 2);
    EXPECT_EQ(late, 0);
    ActionsGroup slow;
    slow.add(std::make_unique<ScriptedAction>(5.0f, false, &late));
    timer = 6.0f;
    // Alone in its group the slow action does run, and its false result becomes the result of the
    // group.
    EXPECT_FALSE(slow.executeAll(*mField, chip, &timer));
    EXPECT_EQ(late, 1);
    // With nothing to refuse, an empty group gives true, so a behaviour without destroy actions
    // can be removed by a hit.
    EXPECT_TRUE(ActionsGroup().executeAll(*mField, chip, &timer));
}

TEST_F(BehaviorTest, AHitRemovesTheTopUnlessItsActionsRefuseIt)
{
    struct Case {
        const char* name;
        bool result;
        bool force;
        bool levelGoal;
        bool removed;
    };
    // Removal needs either agreement of the destroy actions or force. The goal flag does not
    // decide whether the behaviour goes; it adds the flight and the count.
    const Case cases[] = {
        {"accepted", true, false, false, true},
        {"refused", false, false, false, false},
        {"refused but forced", false, true, false, true},
        {"level goal", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one field, so its records are emptied before each of them.
        mField->mBehaviorsDestroyed.clear();
        mField->mGoalFlights.clear();
        mField->mGoalCleared = 0;
        Chip& chip = bareChip();
        chip.mBehaviors.add(behaviorOf(BT_REGULAR));
        auto top = behaviorOf(BT_DOUBLE_CHAINS);
        top->mLevelGoal = c.levelGoal;
        int runs = 0;
        top->mOnDestroyActions.add(std::make_unique<ScriptedAction>(-1.0f, c.result, &runs));
        top->mOnDestroyActions.add(std::make_unique<ScriptedAction>(1.0f, true, &runs)); // never on a hit
        // The pointer is taken before the move, which leaves the unique_ptr empty. After a
        // successful removal it is not used again.
        const Behavior* topBehavior = top.get();
        chip.mBehaviors.add(std::move(top));
        // Gives the behaviour an idle time of 0.75, so that a refused hit can be shown to leave it
        // as it was.
        chip.mBehaviors.runIdleActions(*mField, chip, 0.75f);

        chip.mBehaviors.destroyTop(*mField, chip, c.force);
        // Just the undelayed action counts. A hit has no timer to pass on, and a delayed action
        // never runs without one, not even when the hit is forced.
        EXPECT_EQ(runs, 1);
        if (c.removed) {
            EXPECT_EQ(chip.mBehaviors.size(), 1u);
            EXPECT_EQ(mField->mBehaviorsDestroyed, std::vector<BehaviorType>{BT_DOUBLE_CHAINS});
        } else {
            ASSERT_EQ(chip.mBehaviors.size(), 2u);
            EXPECT_EQ(chip.mBehaviors.top(), topBehavior);
            EXPECT_FLOAT_EQ(chip.mBehaviors.idleTimer(topBehavior), 0.75f) << "keeps its timer";
            EXPECT_TRUE(mField->mBehaviorsDestroyed.empty());
        }
        EXPECT_EQ(mField->mGoalCleared, c.levelGoal ? 1 : 0);
        if (c.levelGoal) {
            ASSERT_EQ(mField->mGoalFlights.size(), 1u);
            // The flight starts from the chip on the screen: 20 + 10 * 3.5 = 55 and 30 + 10 * 4.5
            // = 75.
            EXPECT_EQ(mField->mGoalFlights[0], KX::Vector2(55.0f, 75.0f));
        }
        // Retires this chip before the next round puts a new one into the same cell.
        chip.mDestroyed = true;
        mField->cell(3, 4)->mChip = nullptr;
    }
    Chip& empty = bareChip();
    // Hitting a chip without behaviours does nothing, even with force.
    empty.mBehaviors.destroyTop(*mField, empty, true);
    EXPECT_TRUE(empty.mBehaviors.empty());
}

TEST_F(BehaviorTest, ADestroyActionCanLeaveAWeakerBehaviour)
{
    auto single = behaviorOf(BT_SINGLE_CHAINS);
    single->mDestroySound = 0;
    // AddBehaviorSingleChains takes its behaviour from this registry, so a prototype has to be
    // there first. It is registered under colour 4 to match the chip.
    mField->mChipManager->mBehaviorPrototypes.registerPrototype(*single, 4);
    Chip& chip = bareChip();
    chip.mColorGroup = 4;
    chip.mBehaviors.add(behaviorOf(BT_REGULAR));
    auto chains = behaviorOf(BT_DOUBLE_CHAINS);
    chains->mOnDestroyActions.add(createAction("AddBehaviorSingleChains"));
    chip.mBehaviors.add(std::move(chains));
    chip.mBehaviors.destroyTop(*mField, chip, false);
    // The action adds the single chains while the double ones are still on the stack. The hit must
    // then take away the double chains and not whatever is on top by that time, which leaves the
    // regular behaviour and the single chains.
    ASSERT_EQ(chip.mBehaviors.size(), 2u);
    EXPECT_EQ(chip.mBehaviors.top()->mType, BT_SINGLE_CHAINS);
}

TEST_F(BehaviorTest, AFalseIdleActionDestroysTheChipWithForceOnce)
{
    Chip& chip = bareChip();
    int runs = 0;
    // Two behaviours ask for destruction in the same pass. Both idle actions run, but the chip may
    // be destroyed just once. Their destroy actions refuse a plain hit, which is why the call has
    // to be forced.
    for (int i = 0; i < 2; ++i) {
        auto behavior = behaviorOf(BT_FALLING_LEVEL_GOAL);
        behavior->mOnIdleActions.add(std::make_unique<ScriptedAction>(-1.0f, false, &runs));
        behavior->mOnDestroyActions.add(createAction("CanNotBeDestoyed"));
        chip.mBehaviors.add(std::move(behavior));
    }
    chip.mBehaviors.runIdleActions(*mField, chip, 0.1f);
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(mField->mDestroyed.size(), 1u);
    EXPECT_EQ(mField->mDestroyed[0].chip, &chip);
    EXPECT_TRUE(mField->mDestroyed[0].hitNeighbours);
    EXPECT_TRUE(mField->mDestroyed[0].force);
}

TEST_F(BehaviorTest, AReplacedBehaviourDoesNotInheritAnIdleTimer)
{
    Chip& chip = bareChip();
    int runs = 0;
    auto makeIce = [&] {
        auto ice = behaviorOf(BT_SINGLE_ICE);
        ice->mOnIdleActions.add(std::make_unique<ScriptedAction>(2.5f, true, &runs));
        return ice;
    };
    chip.mBehaviors.add(makeIce());
    // The first ice has waited 2.0 s. If its successor inherited that, another 1.0 s would make
    // 3.0, past the delay of 2.5, and the action would run by mistake.
    chip.mBehaviors.runIdleActions(*mField, chip, 2.0f);
    chip.mBehaviors.destroyTop(*mField, chip, true);
    // Idle timers are looked up by the address of a behaviour. The purge frees the old one, so the
    // next allocation may get the same address, and the old timer has to be gone by then.
    mField->mChipManager->purgeRemovedBehaviors();
    // A new behaviour, most likely where the old one was, starts its own timer.
    chip.mBehaviors.add(makeIce());
    chip.mBehaviors.runIdleActions(*mField, chip, 1.0f);
    EXPECT_EQ(runs, 0);
    EXPECT_FLOAT_EQ(chip.mBehaviors.idleTimer(chip.mBehaviors.top()), 1.0f);
}

TEST_F(BehaviorTest, IdleActionsMayRemoveBehavioursOfTheirOwnStack)
{
    Chip& chip = bareChip();
    int runs = 0;
    chip.mBehaviors.add(behaviorOf(BT_REGULAR));
    // An idle action that freezes its own chip fully, which takes the thin ice off the stack
    // (its own behaviour among it) and pushes double ice.
    auto ice = behaviorOf(BT_SINGLE_ICE);
    auto freeze = std::make_unique<ScriptedAction>(1.0f, true, &runs);
    freeze->mEffect = [](GameField& field, Chip& self) {
        // The position (3.5, 4.5) is cut down to the cell (3, 4), where bareChip put the chip.
        field.addDoubleIce(int(self.mPosition.x), int(self.mPosition.y));
    };
    ice->mOnIdleActions.add(std::move(freeze));
    chip.mBehaviors.add(std::move(ice));
    auto medium = behaviorOf(BT_MEDIUM_ICE);
    medium->mOnIdleActions.add(std::make_unique<ScriptedAction>(-1.0f, true, &runs));
    chip.mBehaviors.add(std::move(medium));
    mField->mOnDoubleIce = [&](int column, int row) {
        Chip& target = *mField->cell(column, row)->mChip;
        // The thin layers are collected first and removed afterwards, because removing from the
        // stack while the loop walks over it would disturb the loop.
        std::vector<const Behavior*> thin;
        for (const Behavior& b : target.mBehaviors)
            if (b.mType == BT_SINGLE_ICE || b.mType == BT_MEDIUM_ICE)
                thin.push_back(&b);
        for (const Behavior* b : thin)
            target.mBehaviors.remove(b);
        target.mBehaviors.add(behaviorOf(BT_DOUBLE_ICE));
    };

    // 1.5 s is past the delay of 1.0, so the freeze runs in the middle of the pass. It removes the
    // behaviour whose action is running and the medium ice whose turn was still to come.
    chip.mBehaviors.runIdleActions(*mField, chip, 1.5f);
    EXPECT_EQ(runs, 1) << "the removed medium ice runs no more";
    ASSERT_EQ(chip.mBehaviors.size(), 2u);
    EXPECT_EQ(chip.mBehaviors.top()->mType, BT_DOUBLE_ICE);
    // Both removed layers are off the stack but still held, because the action that caused the
    // removal belongs to one of them. They go with the purge, which belongs after the pass and not
    // inside it.
    EXPECT_EQ(chip.mBehaviors.removedCount(), 2u);
    mField->mChipManager->purgeRemovedBehaviors();
    EXPECT_EQ(chip.mBehaviors.removedCount(), 0u);
    EXPECT_TRUE(mField->mDestroyed.empty());
}

TEST_F(BehaviorTest, FadesLastOneSecondAndAFadedOutBehaviourLeaves)
{
    Chip& chip = bareChip();
    auto base = behaviorOf(BT_REGULAR);
    auto marker = std::make_unique<MarkerDrawable>(1);
    // The stack owns the marker from here on. The raw pointer stays usable because its behaviour
    // remains on the stack to the end of the test.
    MarkerDrawable* drawable = marker.get();
    base->mOnIdleDrawables.add(std::move(marker));
    chip.mBehaviors.add(std::move(base));
    auto fadingIn = behaviorOf(BT_SINGLE_ICE);
    fadingIn->mFadingIn = true;
    Behavior* in = fadingIn.get();
    chip.mBehaviors.add(std::move(fadingIn));
    auto fadingOut = behaviorOf(BT_MEDIUM_ICE);
    fadingOut->mFadingOut = true;
    chip.mBehaviors.add(std::move(fadingOut));

    chip.mBehaviors.update(chip, 0.6f);
    // Two steps of 0.6 make 1.2 and pass the fade length of 1 s. The behaviour that fades in is
    // then finished: its flag is cleared and its time goes back to 0.
    chip.mBehaviors.update(chip, 0.6f);
    EXPECT_FALSE(in->mFadingIn);
    EXPECT_FLOAT_EQ(in->mFadeTime, 0.0f);
    EXPECT_EQ(chip.mBehaviors.size(), 3u) << "leaves on the update after its fade";
    chip.mBehaviors.update(chip, 0.1f);
    EXPECT_EQ(chip.mBehaviors.size(), 2u);
    // The medium ice was on top and is gone, so the single ice that faded in is the top again.
    EXPECT_EQ(chip.mBehaviors.top(), in);
    // The base took part in all three updates: 0.6 + 0.6 + 0.1 = 1.3.
    EXPECT_FLOAT_EQ(drawable->mUpdated, 1.3f);
}

TEST_F(BehaviorTest, StackPredicates)
{
    BehaviorsGroup empty;
    // An empty stack has nothing that could object, so it may fall and join groups, but it has
    // nothing special either.
    EXPECT_TRUE(empty.canFalling());
    EXPECT_TRUE(empty.canIterateWithGroup());
    EXPECT_FALSE(empty.hasSpecial());

    struct Case {
        BehaviorType type;
        bool groupable;
        bool special;
    };
    // A stack is special when it holds one of the six listed types, BT_REGULAR among them, and
    // that behaviour can itself join groups. The last three rows break one half each: a bomb that
    // is not groupable, and two groupable types that are not on the list.
    const Case cases[] = {
        {BT_REGULAR, true, true},  {BT_BOMB, true, true},           {BT_CROSS, true, true},
        {BT_SPECIAL, true, true},  {BT_TIME, true, true},           {BT_GROUP_DESTROYER, true, true},
        {BT_BOMB, false, false},   {BT_SINGLE_ICE, true, false},    {BT_METAL, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.groupable ? " groupable" : ""));
        BehaviorsGroup stack;
        auto behavior = behaviorOf(c.type);
        behavior->mCanIterateWithGroup = c.groupable;
        stack.add(std::move(behavior));
        auto ice = behaviorOf(BT_SINGLE_ICE);
        ice->mCanIterateWithGroup = false;
        ice->mCanFalling = false;
        stack.add(std::move(ice));
        // The ice on top blocks falling and grouping for the whole stack, yet it does not hide a
        // special behaviour beneath it. That is how an iced chip can still be found by its colour.
        EXPECT_EQ(stack.hasSpecial(), c.special);
        EXPECT_FALSE(stack.canIterateWithGroup());
        EXPECT_FALSE(stack.canFalling());
    }
}

// Which drawables a behaviour queues in each situation of its chip.
TEST_F(BehaviorTest, RenderShowsTheGroupOfTheChipsSituation)
{
    Chip& chip = bareChip();
    auto owned = behaviorOf(BT_REGULAR);
    Behavior& behavior = *owned;
    chip.mBehaviors.add(std::move(owned));
    MarkerDrawable* idle = nullptr;
    MarkerDrawable* select = nullptr;
    MarkerDrawable* grouped = nullptr;
    MarkerDrawable* hotspot = nullptr;
    // Replaces the content of a group by one new marker and hands its address back. The markers of
    // the previous case are destroyed by the clear, so pointers from it must not be used any more.
    auto fill = [&](DrawablesGroup& group, MarkerDrawable*& marker) {
        group.clear();
        auto drawable = std::make_unique<MarkerDrawable>(1);
        marker = drawable.get();
        group.add(std::move(drawable));
    };
    mField->mChipHotspotAnimationSpeed = 1.0f;
    mField->mChipHotspotDelayCoeff = 1.0f;
    // The chip at (3.5, 4.5) has its hotspot window from (3 + 4) * 0.5 = 3.5 to 4.5.
    struct Case {
        const char* name;
        bool selected;
        bool inGroup;
        float clock;
        bool hasSelect;
        bool hasInGroup;
        // Points at the variable and not at the marker, because fill makes new markers for every
        // case after this table has been built.
        MarkerDrawable** shown;
    };
    // The choice goes by rank: selected, then in a group, then hotspot, then idle. The fallbacks
    // differ: a selected chip without select drawables shows idle although the hotspot window is
    // open at 4.0, while a grouped chip without its own drawables shows the hotspot. The window
    // includes its start, 3.5, and excludes its end, 4.5.
    const Case cases[] = {
        {"selected", true, true, 4.0f, true, true, &select},
        {"selected without select drawables", true, false, 4.0f, false, true, &idle},
        {"in a group", false, true, 4.0f, true, true, &grouped},
        {"in a group without in-group drawables", false, true, 4.0f, true, false, &hotspot},
        {"hotspot window opens", false, false, 3.5f, true, true, &hotspot},
        {"hotspot window closed", false, false, 4.5f, true, true, &idle},
        {"before the window", false, false, 3.4f, true, true, &idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(behavior.mOnIdleDrawables, idle);
        fill(behavior.mHotspotDrawables, hotspot);
        behavior.mOnSelectDrawables.clear();
        // Resets the pointer left over from the previous case, whose marker has just been
        // destroyed. A null marks a group that this case does not have.
        select = nullptr;
        if (c.hasSelect)
            fill(behavior.mOnSelectDrawables, select);
        behavior.mInGroupDrawables.clear();
        grouped = nullptr;
        if (c.hasInGroup)
            fill(behavior.mInGroupDrawables, grouped);
        chip.mSelected = c.selected;
        chip.mInGroup = c.inGroup;
        mField->mChipHotspotTime = c.clock;
        // A new sink for each case keeps the count at one.
        RecordingSink sink;
        chip.mBehaviors.render(sink, *mField, chip, 30, 40, 1.0f);
        ASSERT_EQ(sink.mItems.size(), 1u);
        EXPECT_EQ(sink.mItems[0].drawable, *c.shown);
        EXPECT_EQ(sink.mItems[0].x, 30.0f);
        EXPECT_EQ(sink.mItems[0].y, 40.0f);
        EXPECT_TRUE((*c.shown)->mVisible);
        // Exactly one group may be visible. The others have to be hidden explicitly, because a
        // drawable keeps its flag from one render to the next.
        for (MarkerDrawable* other : {idle, select, grouped, hotspot}) {
            if (other && other != *c.shown) {
                EXPECT_FALSE(other->mVisible);
            }
        }
    }
}

TEST_F(BehaviorTest, RenderAlphaFollowsFadesTorchesAndTheScreen)
{
    Chip& chip = bareChip();
    auto owned = behaviorOf(BT_REGULAR);
    Behavior& behavior = *owned;
    auto drawable = std::make_unique<MarkerDrawable>(1);
    MarkerDrawable& idle = *drawable;
    behavior.mOnIdleDrawables.add(std::move(drawable));
    chip.mBehaviors.add(std::move(owned));
    // Two different corners are set, so that a swapped or shared value would be noticed.
    chip.mCornerLight[0] = 0.25f;
    chip.mCornerLight[3] = 0.75f;
    chip.mClipped = true;
    chip.mClipRect = KX::Rect(1, 2, 3, 4);
    RecordingSink sink;

    behavior.mFadingIn = true;
    behavior.mFadeTime = 0.4f;
    chip.mBehaviors.render(sink, *mField, chip, 0, 0, 0.5f);
    // The fade and the alpha passed in are multiplied: 0.4 * 0.5 = 0.2. The corner light is handed
    // on separately and does not enter this product.
    EXPECT_FLOAT_EQ(idle.mAlpha, 0.2f);
    EXPECT_FLOAT_EQ(idle.mCornerAlpha[0], 0.25f);
    EXPECT_FLOAT_EQ(idle.mCornerAlpha[3], 0.75f);
    EXPECT_TRUE(idle.mClipped);
    EXPECT_EQ(idle.mClipRect, KX::Rect(1, 2, 3, 4));

    behavior.mFadingIn = false;
    behavior.mFadingOut = true;
    chip.mBehaviors.render(sink, *mField, chip, 0, 0, 1.0f);
    // Fading out runs the other way with the same fade time: 1 - 0.4 = 0.6.
    EXPECT_FLOAT_EQ(idle.mAlpha, 0.6f);

    // Torch chips fade in over the first two seconds of a level.
    behavior.mFadingOut = false;
    // The torch behaviour has no drawables of its own here. What is checked is that its presence
    // on the stack dims the drawable of the regular behaviour below it.
    chip.mBehaviors.add(behaviorOf(BT_TORCH));
    mField->mLevelAge = 1.0f;
    chip.mBehaviors.render(sink, *mField, chip, 0, 0, 1.0f);
    // One second of the two has passed, so the alpha is 1 / 2 = 0.5.
    EXPECT_FLOAT_EQ(idle.mAlpha, 0.5f);
    mField->mLevelAge = 3.0f;
    // The level is older than two seconds, so the torch no longer dims anything, and the 2.0
    // passed in is cut to 1.
    chip.mBehaviors.render(sink, *mField, chip, 0, 0, 2.0f);
    EXPECT_FLOAT_EQ(idle.mAlpha, 1.0f) << "at most 1";
}

} // namespace
