/*
 * Checks how the chip manager loads prototypes from scripts, draws refill chips by their drop
 * counters, builds chips from level tables and saves, and reuses dead chips. Each test starts on a
 * new field of 8 by 8, where the manager's seed and relax mode come from members of the fixture,
 * so draws can be repeated and steered. The draw tests set the available prototypes and their
 * counters with offer() and then call draw(), which makes a real chip and works out which
 * prototype it came from. A drawn counter starts again, so a test that needs the same odds twice
 * has to set them again. Fatal errors end the process and are therefore expected as exits with
 * code 255.
 */
#include "field_fixture.h"

#include <map>

#include "core/random.h"
#include "script/lua_script.h"

namespace {

class ChipManagerTest : public FieldTest {
protected:
    void SetUp() override
    {
        // The base has to be set up before a field can be made, and the two hooks belong to the
        // manager of that field, so they come last.
        FieldTest::SetUp();
        newField(8, 8);
        mSeed = 1;
        // Each call hands out the next number, so successive draws get different seeds but the
        // whole run is the same every time.
        manager().mSeedSource = [this] { return mSeed++; };
        manager().mRelaxMode = [this] { return mRelax; };
    }

    ChipManager& manager() { return *mField->mChipManager; }
    // An unknown name throws here instead of giving a null pointer. The manager keeps ownership.
    ChipPrototype* prototype(const std::string& name) { return manager().mPrototypes.at(name).get(); }

    // The available set of a level, each with its current drop counter.
    void offer(const std::map<std::string, float>& counters)
    {
        // Prototypes left out of the new set keep whatever counter they had, since only the
        // offered ones are written.
        manager().mAvailablePrototypes.clear();
        for (const auto& [name, counter] : counters) {
            ChipPrototype* p = prototype(name);
            p->mCurrentDrop = counter;
            manager().mAvailablePrototypes[name] = p;
        }
        // The list of plain prototypes is derived from the available set and would still describe
        // the previous offer without this call.
        manager().buildSimpleList();
    }

    // The prototype name of a random chip, or "" for a chip without behaviours.
    std::string draw()
    {
        Chip* chip = manager().createRandomChip(2.5f, 0.5f);
        EXPECT_EQ(chip->mPosition, KX::Vector2(2.5f, 0.5f));
        // The prototype is recognised by its number of behaviours, colour, base behaviour,
        // selector and points, and the first match is returned. Testing the chip's own base first
        // also covers the prototype's, because both have the same number of behaviours by then.
        for (const auto& [name, p] : manager().mPrototypes)
            if (chip->mBehaviors.size() == p->mBehaviors.size() && chip->mColorGroup == p->mColorGroup &&
                chip->mBehaviors.base() && chip->mBehaviors.base()->mType == p->mBehaviors.base()->mType &&
                chip->mSelector == p->mSelector && chip->mPoints == std::int32_t(p->mGamePoints))
                return name;
        // A chip that matches nothing must really be empty. One with behaviours but no matching
        // prototype fails the test here instead of passing for an empty chip.
        EXPECT_TRUE(chip->mBehaviors.empty());
        return "";
    }

    static std::string reportPattern(const std::string& description)
    {
        // The pattern leaves the directory of the source file open, so it does not depend on where
        // the project is built.
        return "Description:\n  " + description + "\n\nFile:\n  [^\n]*chip_manager\\.cpp";
    }

    std::uint32_t mSeed = 1;
    bool mRelax = false;
};

TEST_F(ChipManagerTest, MultiColouredPrototypesComeInFiveColours)
{
    struct Case {
        const char* name;
        int colorGroup;
        int selectorType;
        unsigned points;
        size_t behaviors;
    };
    // The suffix decides the colour group: R 0, G 1, B 2, Y 3, M 4. Prototypes without a suffix,
    // such as Metal and Torch, have group 0.
    const Case cases[] = {
        {"Simple_R", 0, 0, 10, 1}, {"Simple_G", 1, 0, 10, 1},  {"Simple_B", 2, 0, 10, 1},
        {"Simple_M", 4, 0, 10, 1}, {"Simple_Y", 3, 0, 10, 1},  {"Wide_B", 2, 1, 0, 1},
        {"IceSingle_Y", 3, 0, 0, 2}, {"Metal", 0, 0, 0, 1},    {"Torch", 0, 0, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChipPrototype& p = *prototype(c.name);
        EXPECT_EQ(p.mName, c.name);
        EXPECT_EQ(p.mColorGroup, c.colorGroup);
        EXPECT_EQ(p.mSelector->typeId(), c.selectorType);
        EXPECT_EQ(p.mGamePoints, c.points);
        EXPECT_EQ(p.mBehaviors.size(), c.behaviors);
    }
    // There is no sixth colour, a coloured prototype is not also kept under its bare name, and an
    // uncoloured one gets no variants.
    EXPECT_EQ(manager().mPrototypes.count("Simple_C"), 0u);
    EXPECT_EQ(manager().mPrototypes.count("Simple"), 0u);
    EXPECT_EQ(manager().mPrototypes.count("Metal_R"), 0u);
    EXPECT_FLOAT_EQ(prototype("Simple_M")->mDropRate, 500.0f);
    // A counter starts out at the drop rate.
    EXPECT_FLOAT_EQ(prototype("Simple_M")->mCurrentDrop, 500.0f);
    EXPECT_EQ(manager().mSelectors.size(), 2u) << "one shared selector per name";
    EXPECT_EQ(manager().mScripts.size(), 0u) << "the script cache lives only while loading";
}

TEST_F(ChipManagerTest, ALaterPrototypeOfATakenNameIsDroppedWithItsSprites)
{
    addScript("duplicates_lua", readTextFile(fixture("duplicates.lua")));
    // Counted before the load, so that only the sprites added by this script make up the
    // difference.
    const size_t sprites = mSprites->spriteCount();
    manager().loadPrototypes("duplicates_lua");
    // 500 is the rate from the first load, so the duplicate has not replaced it.
    EXPECT_FLOAT_EQ(prototype("Simple_R")->mDropRate, 500.0f);
    EXPECT_EQ(prototype("Bomb_G")->mBehaviors.base()->mType, BT_BOMB);
    // What the dropped prototypes registered stays.
    EXPECT_NE(manager().mBehaviorPrototypes.createExact(BT_CROSS, 2), nullptr);
    EXPECT_EQ(prototype("Extra")->mBehaviors.base()->mType, BT_SPECIAL);
    // Only the new prototype and its registered copy hold sprites.
    EXPECT_EQ(mSprites->spriteCount(), sprites + 2);
}

TEST_F(ChipManagerTest, BrokenPrototypeScriptsAreFatal)
{
    answerFatalWithCancel();
    struct Case {
        const char* script;
        const char* description;
    };
    const Case cases[] = {
        {nullptr, "Failed to load chip prototypes file"},
        {"Prototypes = {}", ""},
        {"ChipPrototypes = { 5 }", ""},
        {"ChipPrototypes = { { Name = 'NoBehaviour' } }", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        if (c.script)
            addScript("broken_lua", c.script);
        // The load runs in a child process, so its exit leaves this process and its manager as
        // they were for the next case.
        EXPECT_EXIT(manager().loadPrototypes("broken_lua"), ::testing::ExitedWithCode(255),
                    reportPattern(c.description));
    }
}

// A counter of n passes when the random number modulo n is n - 1. With n = 1 the remainder is 0
// for every number, so the first such prototype in name order is drawn.
TEST_F(ChipManagerTest, ACounterOfOnePassesEveryDrawAndNamesThatSortFirstWin)
{
    offer({{"Simple_G", 1.0f}, {"Bomb_R", 1.0f}});
    for (int i = 0; i < 5; ++i) {
        // The draw puts the counter back to 4000, so it is set to 1 again for each round.
        prototype("Bomb_R")->mCurrentDrop = 1.0f;
        EXPECT_EQ(draw(), "Bomb_R");
    }
    EXPECT_FLOAT_EQ(prototype("Bomb_R")->mCurrentDrop, 4000.0f) << "a drawn counter starts again";
    EXPECT_FLOAT_EQ(prototype("Simple_G")->mCurrentDrop, 1.0f);
    // A counter below 1 never passes; a rare one is drawn when the others have no chance.
    offer({{"Bomb_R", 0.5f}, {"Simple_G", 1.0f}});
    // Bomb_R is tried first by name, but its 0.5 rules it out and the turn passes to Simple_G.
    EXPECT_EQ(draw(), "Simple_G");
}

TEST_F(ChipManagerTest, RelaxModeNeverDrawsTimeAndOneGroupDestroyerIsEnough)
{
    std::map<std::string, int> drawn;
    offer({{"Simple_G", 50.0f}, {"Time_R", 1.0f}});
    for (int i = 0; i < 20; ++i) {
        prototype("Time_R")->mCurrentDrop = 1.0f;
        ++drawn[draw()];
    }
    // Simple_G sorts first and has a chance of 1 in 50 each time, so a few of the twenty draws may
    // go to it.
    EXPECT_GT(drawn["Time_R"], 15);
    mRelax = true;
    drawn.clear();
    for (int i = 0; i < 20; ++i)
        ++drawn[draw()];
    // Time_R is out and Simple_G's counter is far above 1, yet each draw still has to give a chip.
    EXPECT_EQ(drawn["Simple_G"], 20);

    mRelax = false;
    offer({{"GroupDestroyer_R", 1.0f}, {"Simple_G", 50.0f}});
    EXPECT_EQ(draw(), "GroupDestroyer_R");
    EXPECT_TRUE(manager().isGroupDestroyerOnField());
    // With the counter at 1 again, only the group destroyer already on the field can keep another
    // from being drawn.
    prototype("GroupDestroyer_R")->mCurrentDrop = 1.0f;
    EXPECT_EQ(draw(), "Simple_G");
    for (const auto& chip : manager().mChips)
        if (chip->mBehaviors.has(BT_GROUP_DESTROYER))
            chip->mDestroyed = true;
    EXPECT_FALSE(manager().isGroupDestroyerOnField()) << "dead chips do not count";
    // The counter of 1 set above was not used up, so the prototype is drawn again as soon as the
    // last one is dead.
    EXPECT_EQ(draw(), "GroupDestroyer_R");
}

TEST_F(ChipManagerTest, DrawingOneColourRestartsTheWholeFamily)
{
    offer({{"Bomb_R", 2.0f}, {"Bomb_G", 1.0f}, {"Bomb_B", 3.0f}, {"Bomb_Y", 2.0f}, {"Simple_R", 2.0f}});
    prototype("Bomb_M")->mCurrentDrop = 2.0f; // not offered: left alone
    // Bomb_B sorts first: a seed whose first number fails its counter of 3, so Bomb_G is drawn.
    for (std::uint32_t seed = 1;; ++seed) {
        // A draw seeds the generator and then takes its numbers, so the first number seen here is
        // the one that Bomb_B will be tested with.
        KX::srand(seed);
        // A counter of 3 passes on a remainder of 2: the number 5 would draw Bomb_B, while 6 lets
        // it fail. Bomb_G's counter of 1 then passes with any number.
        if (KX::rand() % 3 != 2) {
            // The seed is captured by value because the loop variable is gone by the time of the
            // draw.
            manager().mSeedSource = [seed] { return seed; };
            break;
        }
    }
    EXPECT_EQ(draw(), "Bomb_G");
    // Bomb_B failed its test, and Bomb_R and Bomb_Y were not drawn either, but all offered colours
    // of the bomb start again together.
    for (const char* name : {"Bomb_R", "Bomb_G", "Bomb_B", "Bomb_Y"})
        EXPECT_FLOAT_EQ(prototype(name)->mCurrentDrop, 4000.0f) << name;
    EXPECT_FLOAT_EQ(prototype("Bomb_M")->mCurrentDrop, 2.0f);
    EXPECT_FLOAT_EQ(prototype("Simple_R")->mCurrentDrop, 2.0f);
}

TEST_F(ChipManagerTest, TheSeedSourceMakesRefillsRepeatable)
{
    auto sequence = [&](std::uint32_t firstSeed) {
        mSeed = firstSeed;
        // Offering again resets the counters as well as the set. Without that, the second sequence
        // would start from the counters the first one left and could differ despite equal seeds.
        offer({{"Simple_R", 3.0f}, {"Simple_G", 3.0f}, {"Simple_B", 3.0f}, {"Bomb_R", 5.0f}});
        std::vector<std::string> names;
        for (int i = 0; i < 30; ++i)
            names.push_back(draw());
        return names;
    };
    const std::vector<std::string> first = sequence(100);
    EXPECT_EQ(sequence(100), first);
    EXPECT_NE(sequence(7000), first);
    // Every draw reseeds, so one seed gives one prototype every time.
    manager().mSeedSource = [] { return 42u; };
    offer({{"Simple_R", 3.0f}, {"Simple_G", 3.0f}, {"Simple_B", 3.0f}});
    const std::string always = draw();
    for (int i = 0; i < 5; ++i) {
        // The previous draw restarted a counter, which would change the odds, so they are restored
        // before each draw.
        offer({{"Simple_R", 3.0f}, {"Simple_G", 3.0f}, {"Simple_B", 3.0f}});
        EXPECT_EQ(draw(), always);
    }
}

TEST_F(ChipManagerTest, WithNothingToDrawARefillFallsBackToAPlainChipOrNone)
{
    mRelax = true;
    // Nothing here can pass: relax mode bars Time_R, a counter of 0 is below 1, and the
    // generator's largest number, 32767, never reaches the remainder 39999 that Bomb_G needs.
    offer({{"Time_R", 1.0f}, {"Simple_B", 0.0f}, {"Bomb_G", 40000.0f}});
    // Added by hand because offer() looks up each name and would throw on this one. The draw has
    // to step over the null pointer.
    manager().mAvailablePrototypes["NoSuchChip"] = nullptr; // a level may name one
    EXPECT_EQ(draw(), "Simple_B") << "the plain chip, although its counter is 0";
    offer({{"Time_R", 1.0f}});
    manager().mAvailablePrototypes["NoSuchChip"] = nullptr;
    EXPECT_EQ(draw(), "");
    // No chip has died in this test, so none was reused and the newest one is at the back.
    const Chip& empty = *manager().mChips.back();
    EXPECT_EQ(empty.mSelector, nullptr);
    offer({});
    EXPECT_EQ(draw(), "");
}

TEST_F(ChipManagerTest, RandomPlainChipsAndTheirOrder)
{
    offer({{"Simple_M", 1.0f}, {"Bomb_R", 1.0f}, {"Simple_R", 1.0f}, {"Simple_G", 1.0f}});
    ASSERT_EQ(manager().mSimplePrototypes.size(), 3u);
    // The order is neither by name, which would give G, M, R, nor by colour group, which would
    // give R, G, M.
    EXPECT_EQ(manager().mSimplePrototypes[0]->mName, "Simple_G");
    EXPECT_EQ(manager().mSimplePrototypes[1]->mName, "Simple_R");
    EXPECT_EQ(manager().mSimplePrototypes[2]->mName, "Simple_M");

    offer({{"Simple_G", 1.0f}, {"Simple_R", 1.0f}, {"Simple_B", 1.0f}, {"Simple_Y", 1.0f}, {"Simple_M", 1.0f}});
    // Seeds whose next number is the largest and the smallest the generator gives.
    auto seedFor = [](int wanted) {
        // The search has no upper limit and relies on some seed giving the wanted number first. It
        // also uses that number up, so the callers seed again before drawing.
        for (std::uint32_t seed = 0;; ++seed) {
            KX::srand(seed);
            if (KX::rand() == wanted)
                return seed;
        }
    };
    // The two extremes check the ends of the index range: the largest number must still pick the
    // last of the five chips and not run past it, and 0 must pick the first.
    KX::srand(seedFor(32767));
    EXPECT_EQ(manager().randomSimplePrototype()->mName, "Simple_M");
    KX::srand(seedFor(0));
    EXPECT_EQ(manager().randomSimplePrototype()->mName, "Simple_G");
    offer({{"Bomb_R", 1.0f}});
    EXPECT_EQ(manager().randomSimplePrototype(), nullptr);
}

TEST_F(ChipManagerTest, LevelChipTables)
{
    // The table mixes good and odd values: a number written as a string, a fractional radius, a
    // radius that is no number, missing positions, an unknown type, an entry that is no table and
    // one without a type.
    addScript("level_lua", "Chips = { { Type = 'Simple_B', PosX = 3, PosY = '4', Radius = 2.7 },"
                           " { Type = 'Random', PosX = 1 }, { Type = 'NoSuchChip', PosX = 2, PosY = 2 },"
                           " { Type = 'Torch', Radius = 'x' }, 7, { PosX = 5, PosY = 5 } }\n");
    offer({{"Simple_G", 1.0f}});
    KX::LuaScript script;
    ASSERT_TRUE(script.load("level_lua"));
    ASSERT_TRUE(script.openTable("Chips"));
    std::vector<Chip*> chips;
    for (KX::LuaTableIterator entry(script); entry; entry.next())
        chips.push_back(manager().createChipFromTable(script, -1));
    script.closeTable();
    ASSERT_EQ(chips.size(), 6u);

    ASSERT_NE(chips[0], nullptr);
    // A position in the table names a cell and the chip stands in its middle, so 3 and '4' become
    // (3.5, 4.5). A missing coordinate counts as 0.
    EXPECT_EQ(chips[0]->mPosition, KX::Vector2(3.5f, 4.5f));
    // The fraction is cut off, not rounded. An unreadable radius becomes 1, as the torch below
    // shows.
    EXPECT_EQ(chips[0]->mRadius, 2);
    EXPECT_EQ(chips[0]->mColorGroup, 2);
    EXPECT_EQ(chips[0]->mPoints, 10);
    EXPECT_EQ(chips[0]->mSelector, prototype("Simple_B")->mSelector);
    // Simple_G is the only plain prototype offered, which makes the random choice certain.
    EXPECT_EQ(chips[1]->mColorGroup, 1) << "a random plain chip of the level";
    EXPECT_EQ(chips[1]->mPosition, KX::Vector2(1.5f, 0.5f));
    // An unknown type still gives a chip in its place, only without behaviours or selector.
    EXPECT_TRUE(chips[2]->mBehaviors.empty());
    EXPECT_EQ(chips[2]->mSelector, nullptr);
    EXPECT_EQ(chips[2]->mPosition, KX::Vector2(2.5f, 2.5f));
    EXPECT_TRUE(chips[3]->mHasTorch);
    EXPECT_EQ(chips[3]->mRadius, 1);
    EXPECT_EQ(chips[4], nullptr);
    EXPECT_TRUE(chips[5]->mBehaviors.empty());
    // The plain number 7 gave nullptr and took no chip from the pool, so six entries make five
    // chips.
    EXPECT_EQ(manager().mChips.size(), 5u);

    // Without plain chips a random level chip is no chip at all.
    offer({{"Bomb_R", 1.0f}});
    ASSERT_TRUE(script.openTable("Chips"));
    KX::LuaTableIterator entry(script);
    entry.next(); // the second entry is the random chip
    EXPECT_EQ(manager().createChipFromTable(script, -1), nullptr);
    // The count is unchanged, so no half-made chip was left behind in the pool.
    EXPECT_EQ(manager().mChips.size(), 5u);
}

TEST_F(ChipManagerTest, RestoredChipsFindTheirBehavioursAndSelectors)
{
    SavedChip saved;
    saved.mPosition = {2.5f, 3.25f};
    saved.mState = Chip::FALLING;
    saved.mTarget = {2.5f, 4.5f};
    saved.mShakePush = {0.1f, 0.2f};
    saved.mShakeOffset = {0.3f, 0.4f};
    saved.mFallSpeed = 9.0f;
    saved.mColorGroup = 5; // no prototype was ever of this colour
    saved.mRadius = 4;
    saved.mSelectorTypeId = 1;
    saved.mPoints = 30;
    saved.mBehaviors = {BT_BOMB, BT_CROSS, BT_SINGLE_ICE};
    const Chip& chip = *manager().createChipFromSave(saved);
    // Bomb and ice are found although nothing is registered for colour 5, so a missing colour does
    // not lose a behaviour. One that is not registered at all is left out, and the rest keep their
    // order from base to top.
    ASSERT_EQ(chip.mBehaviors.size(), 2u) << "no cross was ever registered";
    EXPECT_EQ(chip.mBehaviors.base()->mType, BT_BOMB);
    EXPECT_EQ(chip.mBehaviors.top()->mType, BT_SINGLE_ICE);
    EXPECT_EQ(chip.mPosition, saved.mPosition);
    EXPECT_EQ(chip.mState, Chip::FALLING);
    EXPECT_EQ(chip.mTarget, saved.mTarget);
    EXPECT_EQ(chip.mShakePush, saved.mShakePush);
    EXPECT_EQ(chip.mShakeOffset, saved.mShakeOffset);
    EXPECT_FLOAT_EQ(chip.mFallSpeed, 9.0f);
    EXPECT_EQ(chip.mColorGroup, 5);
    EXPECT_EQ(chip.mRadius, 4);
    EXPECT_EQ(chip.mPoints, 30);
    // The save holds only the type id of the selector. It leads back to the object shared with the
    // prototypes, which draw() relies on when it compares pointers.
    EXPECT_EQ(chip.mSelector, prototype("Wide_R")->mSelector);
    EXPECT_FALSE(chip.mHasTorch);

    saved.mBehaviors = {BT_TORCH};
    saved.mSelectorTypeId = 0;
    const Chip& torch = *manager().createChipFromSave(saved);
    // The saved chip sets no torch flag here; it follows from the behaviour.
    EXPECT_TRUE(torch.mHasTorch);
    EXPECT_EQ(torch.mSelector, prototype("Simple_R")->mSelector);
}

TEST_F(ChipManagerTest, SelectorsByTypeIdAreCachedWhateverTheId)
{
    ChipSelectorCache cache;
    ChipSelector* all = cache.getByTypeId(1);
    EXPECT_EQ(all->name(), "AllChipsSameGroupSelector");
    // Neither 7 nor -3 is an error: both give the selector of type 1 and add nothing to the cache.
    EXPECT_EQ(cache.getByTypeId(7), all);
    EXPECT_EQ(cache.getByTypeId(-3), all);
    EXPECT_EQ(cache.size(), 1u);
    ChipSelector* nearest = cache.getByTypeId(0);
    EXPECT_EQ(nearest->name(), "NearestChipSameGroupSelector");
    // An unknown name gets its own selector of type 0, cached under that name. It sorts before
    // NearestChipSameGroupSelector, so the lookup for type 0 finds it first from then on.
    EXPECT_EQ(cache.getByName("Anything"), cache.getByName("Anything"));
    EXPECT_EQ(cache.getByName("Anything")->typeId(), 0);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.getByTypeId(0), cache.getByName("Anything")) << "the first in name order";
}

TEST_F(ChipManagerTest, ThePoolReusesDeadChips)
{
    // Set to a different value first, so that the 7.5 below must come from creating the metal
    // chip.
    manager().mChipStartSpeed = 1.0f;
    Chip& metal = *manager().createMetalChip(4.5f, 0.5f);
    EXPECT_FLOAT_EQ(manager().mChipStartSpeed, 7.5f);
    EXPECT_TRUE(metal.mBehaviors.has(BT_METAL));
    EXPECT_EQ(metal.mPosition, KX::Vector2(4.5f, 0.5f));
    metal.mDestroyed = true;
    metal.mColorGroup = 3;
    metal.mShakePush = {1.0f, 1.0f};
    // A dead chip is handed out again at the same address, so a pointer kept to it may later refer
    // to a new chip. The colour survives the reset, and whoever fills the chip has to set it.
    Chip* again = manager().allocateChip();
    EXPECT_EQ(again, &metal);
    EXPECT_FALSE(again->mDestroyed);
    EXPECT_TRUE(again->mBehaviors.empty());
    EXPECT_EQ(again->mShakePush, KX::Vector2());
    EXPECT_EQ(again->mColorGroup, 3) << "a reset keeps the colour";
    EXPECT_EQ(manager().mChips.size(), 1u);
    // The first chip is alive again, so this time the pool has to grow.
    EXPECT_NE(manager().allocateChip(), again);
    EXPECT_EQ(manager().mChips.size(), 2u);

    answerFatalWithCancel();
    // Metal blocks are made from the prototype of this name. It is removed at the very end because
    // nothing after this could create one.
    manager().mPrototypes.erase("Metal");
    EXPECT_EXIT(manager().createMetalChip(0.5f, 0.5f), ::testing::ExitedWithCode(255),
                reportPattern("Failed to create Metal Block Chip"));
}

} // namespace
