// Chips flying in when a level starts, and the reshuffle when no move is left.
#include "field_rules_fixture.h"

#include <algorithm>
#include <cmath>

#include "animation/animation.h"

namespace {

class ChipAppearenceTest : public RulesTest {
protected:
    static KX::Vector2 key(const ChipAppearence::Entry& entry, int index)
    {
        return entry.mAnimation->getKeyValue<KX::Vector2>("position", index);
    }

    // Returns a pointer into mEntries, or nullptr when the chip takes no part. Updating removes
    // finished entries, so the pointer should not be kept across an update.
    static const ChipAppearence::Entry* entryOf(const ChipAppearence& appearence, const Chip& chip)
    {
        for (const ChipAppearence::Entry& entry : appearence.mEntries)
            if (entry.mChip == &chip)
                return &entry;
        return nullptr;
    }
};

// On a field of 8 by 10 the centre is (4, 5). Each chip passes the corner of its own quarter, and
// its first key lies one whole field size beyond that corner: corner (8, 0) gives (16, -10).
TEST_F(ChipAppearenceTest, CrossChipsComeInThroughTheNearestCorner)
{
    GameField& field = laidOut(8, 10);
    struct Case {
        KX::Vector2 position;
        KX::Vector2 far, corner;
    };
    const Case cases[] = {
        {{3.5f, 2.5f}, {-8.0f, -10.0f}, {0.0f, 0.0f}},
        {{4.0f, 2.5f}, {16.0f, -10.0f}, {8.0f, 0.0f}}, // on the middle line: the right half
        {{2.5f, 8.5f}, {-8.0f, 20.0f}, {0.0f, 10.0f}},
        {{6.5f, 5.5f}, {16.0f, 20.0f}, {8.0f, 10.0f}},
    };
    std::vector<Chip*> chips;
    for (const Case& c : cases) {
        Chip& chip = place(field, "Simple_R", int(c.position.x), int(c.position.y));
        // The position is set by hand because placing a chip puts it in the middle of its cell:
        // the second case would stand at x 4.5 and miss the middle line at 4.0.
        chip.mPosition = c.position;
        chips.push_back(&chip);
    }
    Chip& torch = place(field, "Torch", 7, 1);
    Chip& fake = place(field, "FakeTorch", 0, 1);

    ChipAppearenceCross cross(0.85f);
    cross.start(field);
    EXPECT_EQ(cross.mEntries.size(), 5u);
    EXPECT_EQ(entryOf(cross, torch), nullptr) << "torches stay where they are";
    EXPECT_NE(entryOf(cross, fake), nullptr);
    // The constructor's 0.85 divides the times here, so a is about 0.294 s and b about 0.588 s.
    const float a = 0.25f / 0.85f;
    const float b = 0.5f / 0.85f;
    for (size_t i = 0; i < chips.size(); ++i) {
        const ChipAppearence::Entry* entry = entryOf(cross, *chips[i]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(key(*entry, 0), cases[i].far) << i;
        EXPECT_EQ(key(*entry, 1), cases[i].corner) << i;
        EXPECT_EQ(key(*entry, 2), cases[i].position) << i;
        // The distance from the centre is measured in half diagonals, sqrt(4 * 4 + 5 * 5), so r
        // runs from 0 at the centre to 1 in a corner. For (3.5, 2.5), r * r is 6.5 / 41, or 0.159,
        // and the first duration about 0.047 s.
        const float r = (cases[i].position - KX::Vector2(4.0f, 5.0f)).length() / std::sqrt(41.0f);
        // The vectors compare floats exactly, so a reordered formula in the tested code can fail
        // here through rounding alone.
        EXPECT_EQ(entry->mAnimation->mDurations, (std::vector<float>{r * r * a, b, a}));
        EXPECT_FLOAT_EQ(entry->mDelay, 0.0f);
    }
    // Updating by nothing puts every chip on its first key.
    cross.update(0.0f);
    EXPECT_EQ(chips[0]->mPosition, KX::Vector2(-8.0f, -10.0f));
}

// The chips share one way in, above the middle of the top edge, and differ only in their first
// duration and their last key.
TEST_F(ChipAppearenceTest, LineChipsPourInOneAfterAnother)
{
    GameField& field = laidOut(8, 10);
    for (int column = 0; column < 3; ++column)
        place(field, "Simple_B", column, 4);
    ChipAppearenceLine line(0.85f);
    line.start(field);
    ASSERT_EQ(line.mEntries.size(), 3u);
    const float q = 0.25f / 0.85f;
    const float s = q / 80.0f;
    for (size_t i = 0; i < 3; ++i) {
        const ChipAppearence::Entry& entry = line.mEntries[i];
        // The first duration grows by (2q + s) / 100 per chip, about 0.0059 s, so the three chips
        // get 0, 0.0059 and 0.0118 s. Entries are expected in the order the chips were placed.
        EXPECT_NEAR(entry.mAnimation->mDurations[0], float(i) * (2.0f * q + s) / 100.0f, 1e-6f);
        EXPECT_FLOAT_EQ(entry.mAnimation->mDurations[1], s);
        EXPECT_FLOAT_EQ(entry.mAnimation->mDurations[2], q);
        EXPECT_EQ(key(entry, 0), KX::Vector2(4.0f, -5.0f));
        EXPECT_EQ(key(entry, 2), KX::Vector2(4.0f, 0.0f));
        EXPECT_EQ(key(entry, 3), KX::Vector2(float(i) + 0.5f, 4.5f));
    }
}

TEST_F(ChipAppearenceTest, MixingSwapsPlainChipsAndSendsTheRestHome)
{
    GameField& field = laidOut(8, 10);
    // Six plain chips, one bomb, one torch and one fake torch. The bomb and the plain chips make
    // up the seven entries expected below.
    fill(field, {"RGBX", "YMRT", "F..."}, {{'X', "Bomb_R"}, {'T', "Torch"}, {'F', "FakeTorch"}});
    std::vector<KX::Vector2> plainPlaces;
    // The places are noted before the mix starts, to be compared with where the plain chips are
    // sent.
    for (const auto& chip : field.mChipManager->mChips)
        if (chip->mBehaviors.has(BT_REGULAR))
            plainPlaces.push_back(chip->mPosition);

    ChipMixing mixing(0.85f);
    mixing.start(field);
    EXPECT_EQ(mixing.mEntries.size(), 7u) << "neither torches nor fake torches take part";
    std::vector<KX::Vector2> destinations;
    for (const ChipAppearence::Entry& entry : mixing.mEntries) {
        EXPECT_FLOAT_EQ(entry.mDelay, 3.0f);
        ASSERT_EQ(entry.mAnimation->frameCount(), 7u);
        if (entry.mChip->mBehaviors.has(BT_BOMB))
            EXPECT_EQ(key(entry, 5), entry.mChip->mPosition) << "a special chip comes back to its place";
        else
            destinations.push_back(key(entry, 5));
    }
    // The plain chips end on each other's places.
    auto order = [](const KX::Vector2& a, const KX::Vector2& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); };
    std::sort(destinations.begin(), destinations.end(), order);
    std::sort(plainPlaces.begin(), plainPlaces.end(), order);
    EXPECT_EQ(destinations, plainPlaces);

    // The loop of the chip at (1.5, 1.5): below the field, up the left side, over the top.
    const ChipAppearence::Entry& green = *entryOf(mixing, *field.cell(1, 1)->mChip);
    // This chip is in the left half, so it goes round the left side, one cell outside the field at
    // x -1. Its second key is half a field height below the bottom edge: 10 + 5 = 15.
    EXPECT_EQ(key(green, 0), KX::Vector2(1.5f, 1.5f));
    EXPECT_EQ(key(green, 1), KX::Vector2(1.5f, 15.0f));
    EXPECT_EQ(key(green, 2), KX::Vector2(-1.0f, 5.0f));
    EXPECT_EQ(key(green, 3), KX::Vector2(-1.0f, -1.0f));
    EXPECT_EQ(key(green, 4), KX::Vector2(4.0f, -1.0f));
    EXPECT_EQ(key(green, 6), key(green, 5));
    // Unlike in the cross and the line, 0.85 multiplies the times here.
    const float half = 0.85f * 0.5f;
    // The first duration shrinks towards the right and the bottom. For (1.5, 1.5) it is 0.8125 *
    // 0.85 * 0.475 + 0.025, about 0.353 s. The last key repeats the one before it and has no
    // duration.
    EXPECT_EQ(green.mAnimation->mDurations,
              (std::vector<float>{6.5f / 8.0f * (8.5f / 10.0f) * 0.5f * 0.95f + 0.025f, half * 0.5f, half * 0.35f,
                                  half * 0.25f, 0.25f, 0.25f, 0.0f}));
}

TEST_F(ChipAppearenceTest, ALonePlainChipGoesRoundAndBackToItsPlace)
{
    GameField& field = laidOut(8, 10);
    Chip& chip = place(field, "Simple_R", 5, 8);
    ChipMixing mixing(0.85f);
    mixing.start(field);
    // With a single plain chip there is nobody to swap with, so its own place is the only
    // destination left.
    ASSERT_EQ(mixing.mEntries.size(), 1u);
    EXPECT_EQ(key(mixing.mEntries[0], 2), KX::Vector2(9.0f, 5.0f)) << "the right half goes round the right";
    EXPECT_EQ(key(mixing.mEntries[0], 5), chip.mPosition);
}

TEST_F(ChipAppearenceTest, AnAppearanceIsFinishedOnceEveryAnimationHasRunOut)
{
    GameField& field = laidOut(8, 10);
    Chip& chip = place(field, "Simple_R", 2, 2);
    ChipMixing mixing(0.85f);
    EXPECT_TRUE(mixing.isFinished()) << "nothing to do";
    mixing.start(field);
    // The entries wait 3 s, so after 2.9 s the chip must not have moved yet.
    mixing.update(2.9f);
    EXPECT_FALSE(mixing.isFinished()) << "still waiting for its start";
    EXPECT_EQ(chip.mPosition, KX::Vector2(2.5f, 2.5f));
    float time = 0.0f;
    // Finished entries are removed by the update, which is what ends the loop. The limit of 10 s
    // keeps a mix that never finishes from hanging the test.
    while (!mixing.mEntries.empty() && time < 10.0f) {
        mixing.update(FRAME);
        time += FRAME;
    }
    EXPECT_TRUE(mixing.isFinished());
    EXPECT_EQ(chip.mPosition, KX::Vector2(2.5f, 2.5f)) << "exactly back on its place";
}

TEST_F(ChipAppearenceTest, TheFieldWaitsForItsAppearanceAndRelinksAfterTheMix)
{
    GameField& field = laidOut(4, 1);
    fill(field, {"RGBY"});
    field.mChipAppearences->add(std::make_unique<ChipMixing>(0.85f));
    field.mChipAppearences->pickRandom();
    field.mChipAppearences->current()->start(field);
    // The delay is 0, so without the running appearance the first update would already add the
    // time.
    field.addAddTimeTask(0.0f, 1.0f);
    field.update(FRAME);
    EXPECT_EQ(mLevel.mTimeAdded, 0) << "tasks wait";
    pointAt(field, 0, 1);
    field.onClick();
    EXPECT_EQ(mLevel.mRecord.getGameTypeStats(GAME_TYPE_CAMPAIGN).mClicks, 0) << "clicks are ignored";
    for (int frame = 0; frame < 200 && !field.isAppearanceFinished(); ++frame)
        field.update(FRAME);
    // The loop ends right after the update that finishes the appearance, so the waiting task has
    // to run within that same update.
    EXPECT_EQ(mLevel.mTimeAdded, 1);
    // The mix moved the chips but the cells still knew their old ones. Each cell must now link to
    // the chip that stands in its middle.
    for (int column = 0; column < 4; ++column) {
        const Chip* chip = field.cell(column, 1)->mChip;
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->mPosition, KX::Vector2(float(column) + 0.5f, 1.5f));
    }
}

} // namespace
