// Levels, the table's values and their stored form, and the raise references.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/achievement.h"
#include "player/achievement_refs.h"
#include "player/achievements.h"
#include "saves/temp_user_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Thresholds = std::array<std::uint32_t, Achievement::MAX_LEVELS>;
constexpr std::uint32_t MAX = std::numeric_limits<std::uint32_t>::max();

// Levels that an achievement does not have are given as zero thresholds. Value and level keep
// their initial state.
std::unique_ptr<Achievement> make(std::uint32_t id, Thresholds thresholds, std::uint32_t type = 0)
{
    auto achievement = std::make_unique<Achievement>();
    achievement->mId = id;
    achievement->mLevelThresholds = thresholds;
    achievement->mAchievementType = type;
    return achievement;
}

} // namespace

// A threshold counts as reached when the value equals it: with 10, 50, 100 the value 49 is level 1
// and 50 is level 2.
TEST(AchievementTest, LevelOfAValueAndTheMaximumLevel)
{
    const struct {
        Thresholds thresholds;
        std::uint32_t value;
        std::uint32_t level;
        std::uint32_t maxLevel;
    } cases[] = {
        {{10, 50, 100, 0, 0}, 0, 0, 3},
        {{10, 50, 100, 0, 0}, 9, 0, 3},
        {{10, 50, 100, 0, 0}, 10, 1, 3},
        {{10, 50, 100, 0, 0}, 49, 1, 3},
        {{10, 50, 100, 0, 0}, 50, 2, 3},
        {{10, 50, 100, 0, 0}, 100, 3, 3},
        {{10, 50, 100, 0, 0}, MAX, 3, 3},
        {{1, 2, 3, 4, 5}, 5, 5, 5},
        {{5, 0, 0, 0, 0}, 4, 0, 1},
        {{5, 0, 0, 0, 0}, 5, 1, 1},
        {{0, 0, 0, 0, 0}, MAX, 0, 0},
        {{1, 2, 3, 4, MAX}, MAX, 5, 5}, // compared unsigned
        {{1, 2, 3, 4, MAX}, MAX - 1, 4, 5},
        {{10, 0, 30, 0, 0}, 5, 0, 1},   // the maximum stops at the first zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << ", thresholds from " << c.thresholds[0]);
        auto achievement = make(1, c.thresholds);
        // Written straight to the field, which cannot update the level; mLevel is therefore
        // checked only after levelOf and getLevel have run.
        achievement->mValue = c.value;
        EXPECT_EQ(achievement->levelOf(c.value), c.level);
        EXPECT_EQ(achievement->getLevel(), c.level);
        EXPECT_EQ(achievement->mLevel, c.level);
        EXPECT_EQ(achievement->getMaxLevel(), c.maxLevel);
    }
}

TEST(AchievementTest, ARiseIsReportedOnceAndTheLevelNeverFalls)
{
    auto single = make(1, {5, 0, 0, 0, 0});
    EXPECT_TRUE(single->addValue(5));
    EXPECT_FALSE(single->addValue(1));
    EXPECT_FALSE(single->addValue(100));
    // 5 + 1 + 100: the value goes on counting after the last level is reached.
    EXPECT_EQ(single->mValue, 106u);
    // The value drops to 0 here, but the level already earned stays at 1.
    EXPECT_FALSE(single->setValue(0));
    EXPECT_EQ(single->getLevel(), 1u);

    // Skipping levels is one rise; setting the same value again is none.
    auto multi = make(2, {10, 50, 100, 0, 0});
    EXPECT_FALSE(multi->setValue(9));
    // From 9 to 100 crosses all three thresholds in one call, which returns true once.
    EXPECT_TRUE(multi->setValue(100));
    EXPECT_EQ(multi->mLevel, 3u);
    EXPECT_FALSE(multi->setValue(100));
    EXPECT_FALSE(multi->setValue(20));
    EXPECT_EQ(multi->getLevel(), 3u);

    // A value stored without the level (as a profile read does) is caught up before the change,
    // so the change itself is not reported as a rise.
    auto stale = make(3, {10, 50, 100, 0, 0});
    stale->mValue = 60;
    EXPECT_FALSE(stale->addValue(1));
    EXPECT_EQ(stale->mLevel, 2u);
    // 61 + 39 is exactly 100, the third threshold, so this is a real rise from level 2 to 3.
    EXPECT_TRUE(stale->addValue(39));
}

TEST(AchievementTest, AddingSaturatesInsteadOfWrapping)
{
    // The second threshold is the largest possible value, so it can be reached only if the sum
    // stops at MAX.
    auto achievement = make(1, {10, MAX, 0, 0, 0});
    // This already gives level 1. Adding 5 to MAX - 2 would wrap round to 2, below even the first
    // threshold.
    achievement->setValue(MAX - 2);
    EXPECT_TRUE(achievement->addValue(5));
    EXPECT_EQ(achievement->mValue, MAX);
    EXPECT_EQ(achievement->mLevel, 2u);
}

TEST(AchievementsTest, ResetsFindAndEntriesInNameOrder)
{
    Achievements table;
    // Added in an order that differs from both the names and the ids, so the order checked below
    // must come from the table.
    EXPECT_TRUE(table.add("b", make(30, {10, 0, 0, 0, 0})));
    EXPECT_TRUE(table.add("A", make(10, {10, 0, 0, 0, 0}, Achievement::TYPE_PER_LEVEL)));
    EXPECT_TRUE(table.add("a", make(20, {10, 0, 0, 0, 0})));
    // A second definition of a name leaves the first in place.
    EXPECT_FALSE(table.add("a", make(99, {1, 0, 0, 0, 0})));
    ASSERT_EQ(table.loadedCount(), 3u);

    std::vector<std::string> names;
    for (const auto& [name, achievement] : table.entries())
        names.push_back(name);
    // Upper case sorts before lower case, as std::string compares characters by their codes.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "a", "b"}));
    EXPECT_EQ(table.find("a")->mId, 20u);
    // Lookup by name tells upper from lower case: "b" exists, "B" does not.
    EXPECT_EQ(table.find("B"), nullptr);
    EXPECT_EQ(table.findById(30), table.find("b"));
    // Id 99 belonged to the rejected definition, so no trace of it may remain.
    EXPECT_EQ(table.findById(99), nullptr);

    // 12 is past the threshold of 10, so all three stand at level 1 before the resets.
    for (const auto& [name, achievement] : table.entries())
        achievement->setValue(12);
    // Touches only "A", the one of type TYPE_PER_LEVEL: its value returns to 0 while its level
    // stays. "a" keeps its 12.
    table.resetPerLevel();
    EXPECT_EQ(table.find("A")->mValue, 0u);
    EXPECT_EQ(table.find("A")->mLevel, 1u);
    EXPECT_EQ(table.find("a")->mValue, 12u);

    // The full reset clears levels as well as values, whatever the type.
    table.reset();
    for (const auto& [name, achievement] : table.entries()) {
        EXPECT_EQ(achievement->mValue, 0u) << name;
        EXPECT_EQ(achievement->mLevel, 0u) << name;
    }
    table.clear();
    EXPECT_EQ(table.loadedCount(), 0u);
}

TEST(AchievementsTest, WritesCountThenIdAndValueInNameOrder)
{
    Achievements table;
    // An id with all bits set must pass through unchanged.
    table.add("b", make(0xFFFFFFFF, {10, 0, 0, 0, 0}));
    table.add("a", make(7, {10, 0, 0, 0, 0}));
    table.find("a")->setValue(42);
    table.find("b")->setValue(3);
    // A byte already in the buffer shows that write appends. The result counts only what was
    // added: 4 bytes of count plus 2 pairs of 8 make 20.
    Bytes out = {0xEE};
    EXPECT_EQ(table.write(out), 20u);
    Bytes expected = {0xEE};
    const Bytes pairs = words({2, 7, 42, 0xFFFFFFFF, 3});
    expected.insert(expected.end(), pairs.begin(), pairs.end());
    EXPECT_EQ(out, expected);

    Achievements empty;
    Bytes none;
    // An empty table still writes its count, so a reader finds a zero and not missing data.
    EXPECT_EQ(empty.write(none), 4u);
    EXPECT_EQ(none, words({0}));
}

// Stored pairs come from whatever table wrote the file: an older or newer set of definitions,
// or a damaged count.
TEST(AchievementsTest, ReadTakesEveryPairPresentByIdAndSkipsUnknownIds)
{
    // The bytes consumed are the count and the whole pairs read: three pairs give 4 + 3 * 8 = 28.
    // Where the count claims too much, 24 bytes hold two pairs and half of a third, so reading
    // stops at 20. Pairs with unknown ids still count as consumed.
    const struct {
        const char* what;
        Bytes stored;
        std::uint32_t a, b, c; // values of ids 1, 2, 3 afterwards
        std::size_t consumed;
    } cases[] = {
        {"same table", words({3, 1, 10, 2, 20, 3, 30}), 10, 20, 30, 28},
        {"fewer pairs than achievements", words({1, 2, 20}), 0, 20, 0, 12},
        {"more pairs, in another order, with ids unknown here", words({5, 9, 90, 3, 30, 8, 80, 1, 10, 4, 40}), 10, 0, 30, 44},
        {"count claims more than the bytes hold", words({0xFFFFFFFF, 1, 10, 2, 20, 3}), 10, 20, 0, 20},
        {"count below the pairs present", words({1, 1, 10, 2, 20}), 10, 0, 0, 12},
        {"no pairs", words({0}), 0, 0, 0, 4},
        {"no count", Bytes{}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new table for each case, so an achievement without a stored pair shows its initial 0.
        Achievements table;
        table.add("A", make(1, {10, 20, 30, 0, 0}));
        table.add("B", make(2, {10, 20, 30, 0, 0}));
        table.add("C", make(3, {10, 20, 30, 0, 0}));
        // Passing an empty vector covers the case where not even the count is there: nothing is
        // consumed and the values stay.
        EXPECT_EQ(table.read(c.stored.data(), c.stored.size()), c.consumed);
        EXPECT_EQ(table.find("A")->mValue, c.a);
        EXPECT_EQ(table.find("B")->mValue, c.b);
        EXPECT_EQ(table.find("C")->mValue, c.c);
        // A freshly reset table takes exactly the levels that the values give.
        for (const auto& [name, achievement] : table.entries())
            EXPECT_EQ(achievement->mLevel, achievement->levelOf(achievement->mValue)) << name;
    }
}

TEST(AchievementsTest, ReadNeverLowersALevel)
{
    Achievements table;
    table.add("A", make(1, {10, 20, 30, 0, 0}));
    table.find("A")->setValue(30);
    // One pair: id 1 with value 15, which by itself would give only level 1.
    const Bytes stored = words({1, 1, 15});
    table.read(stored.data(), stored.size());
    // The stored value replaces the 30, but level 3 from before the read stays.
    EXPECT_EQ(table.find("A")->mValue, 15u);
    EXPECT_EQ(table.find("A")->mLevel, 3u);
}

namespace {

// The 21 references over a table of their own; each achievement is reached at value 1 unless
// a test gives it other thresholds.
class AchievementRefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ids run from 1 in the order of NAMES, while the table sorts by name; the references have
        // to be resolved by name and not by position.
        for (int i = 0; i < AchievementRefs::REF_COUNT; ++i)
            mTable.add(AchievementRefs::NAMES[std::size_t(i)], make(std::uint32_t(i + 1), {1, 0, 0, 0, 0}));
        // LEADER gets two levels, so tests can tell a first rise from reaching the maximum.
        mTable.find("LEADER")->mLevelThresholds = {10, 20, 0, 0, 0};
        mRefs.init(mTable);
        // The queue belongs to the class and not to mRefs, so it is shared by all AchievementRefs
        // objects.
        AchievementRefs::setPopupQueue([this](Achievement& achievement) { mQueued.push_back(&achievement); });
    }

    // The installed function holds this fixture's address; left in place, a later rise would write
    // to a destroyed object.
    void TearDown() override { AchievementRefs::setPopupQueue(nullptr); }

    Achievement* named(const char* name) { return mTable.find(name); }

    // Raises each of the first 17 but `skip` to its last level.
    void maximiseAllBut(AchievementRefs::Ref skip)
    {
        // 1000 is above the highest threshold in the fixture, so one call takes each achievement
        // through all its levels.
        for (int i = 0; i < AchievementRefs::IDEAL_PLAYER_SET; ++i)
            if (i != skip)
                mRefs.set(AchievementRefs::Ref(i), 1000);
    }

    Achievements mTable;
    AchievementRefs mRefs;
    // One entry for each announced rise, in order and with repeats. The achievements belong to
    // mTable.
    std::vector<Achievement*> mQueued;
};

} // namespace

TEST_F(AchievementRefsTest, NamesResolveInTheirOrder)
{
    for (int i = 0; i < AchievementRefs::REF_COUNT; ++i)
        EXPECT_EQ(mRefs.get(AchievementRefs::Ref(i)), named(AchievementRefs::NAMES[std::size_t(i)]));
    // The loop uses one index for both sides, so it would miss enum constants that had slipped
    // against NAMES; this line ties one constant to its text.
    EXPECT_STREQ(AchievementRefs::NAMES[AchievementRefs::COLLECTOR], "COLLECTOR");
    EXPECT_EQ(AchievementRefs::IDEAL_PLAYER_SET, 17);
}

TEST_F(AchievementRefsTest, EachRiseIsQueuedOnce)
{
    // 9 is just short of the first threshold. The next call reaches 10 and queues LEADER; 15
    // changes no level, 20 queues it again, and 25 is past the last level.
    mRefs.add(AchievementRefs::LEADER, 9);
    EXPECT_TRUE(mQueued.empty());
    mRefs.add(AchievementRefs::LEADER, 1);
    mRefs.add(AchievementRefs::LEADER, 5);
    mRefs.set(AchievementRefs::LEADER, 20);
    mRefs.set(AchievementRefs::LEADER, 25);
    // The first call reaches the only level. The second raises the value to 2 without a rise, so
    // LUCKY is queued once.
    mRefs.addLucky();
    mRefs.addLucky();
    mRefs.addProfessional();
    EXPECT_EQ(mQueued, (std::vector<Achievement*>{named("LEADER"), named("LEADER"), named("LUCKY"),
                                                  named("PROFESSIONAL")}));
    EXPECT_EQ(named("LUCKY")->mValue, 2u);

    // Without a queue installed a rise changes the value and announces nothing.
    AchievementRefs::setPopupQueue(nullptr);
    mRefs.add(AchievementRefs::STAMINA, 1);
    EXPECT_EQ(named("STAMINA")->mLevel, 1u);
    // Still the four entries from before: the rise of STAMINA was not added.
    EXPECT_EQ(mQueued.size(), 4u);
}

TEST_F(AchievementRefsTest, WinnerSageAndIdealPlayerAreNeverQueued)
{
    // Each of these three calls reaches level 1, so only the exemption keeps the queue empty.
    mRefs.set(AchievementRefs::WINNER, 1);
    mRefs.set(AchievementRefs::SAGE, 1);
    mRefs.set(AchievementRefs::IDEAL_PLAYER, 1);
    EXPECT_TRUE(mQueued.empty());
    EXPECT_EQ(named("WINNER")->mLevel, 1u);
    EXPECT_EQ(named("SAGE")->mLevel, 1u);
    // Shows that the queue is working and that the silence above comes from the achievements
    // themselves.
    mRefs.add(AchievementRefs::STAR_RAIN, 3);
    EXPECT_EQ(mQueued, std::vector<Achievement*>{named("STAR_RAIN")});
}

TEST_F(AchievementRefsTest, IdealPlayerOnceTheFirstSeventeenStandAtTheirMaximum)
{
    // Sixteen of the seventeen now stand at their maximum, with LEADER still at 0.
    maximiseAllBut(AchievementRefs::LEADER);
    EXPECT_EQ(named("IDEAL_PLAYER")->mValue, 0u);
    // The next-to-last level of one of them is not enough.
    mRefs.set(AchievementRefs::LEADER, 10);
    EXPECT_EQ(named("IDEAL_PLAYER")->mValue, 0u);
    // Drops the rises queued so far, so the last check sees only what the final step announces.
    mQueued.clear();
    // Completing the set raises IDEAL_PLAYER from within this call, without a separate check by
    // the test.
    mRefs.set(AchievementRefs::LEADER, 20);
    EXPECT_EQ(named("IDEAL_PLAYER")->mValue, 1u);
    EXPECT_EQ(named("IDEAL_PLAYER")->mLevel, 1u);
    // IDEAL_PLAYER rose as well but is missing here, as it is not announced.
    EXPECT_EQ(mQueued, std::vector<Achievement*>{named("LEADER")});
}

TEST_F(AchievementRefsTest, IdealPlayerCountsALevellessAchievementAsAtItsMaximum)
{
    // Without thresholds the maximum level is 0, which equals the current level, so FAN counts as
    // complete though its value is still 0.
    named("FAN")->mLevelThresholds = {0, 0, 0, 0, 0};
    maximiseAllBut(AchievementRefs::FAN);
    EXPECT_EQ(named("IDEAL_PLAYER")->mValue, 1u);

    // The test also runs on its own, and looks only at the first 17.
    named("IDEAL_PLAYER")->reset();
    // WINNER lies outside the first 17, so having it at zero must not hold IDEAL_PLAYER back.
    named("WINNER")->reset();
    mRefs.checkIdealPlayer();
    EXPECT_EQ(named("IDEAL_PLAYER")->mValue, 1u);
    named("IDEAL_PLAYER")->reset();
    // COLLECTOR is one of the first 17; with it back at level 0 the set is incomplete and
    // IDEAL_PLAYER stays at 0.
    named("COLLECTOR")->reset();
    mRefs.checkIdealPlayer();
    EXPECT_EQ(named("IDEAL_PLAYER")->mValue, 0u);
}
