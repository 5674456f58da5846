#include "field_fixture.h"

#include <pthread.h>

namespace {

class ChipSelectorTest : public FieldTest {
protected:
    // The grid of a picture: one letter per cell from row 1 down, "." for an empty cell;
    // R, G and B are plain chips, W an all-chips red, I an iced red, N a red without a selector,
    // X a dead red.
    void build(std::initializer_list<const char*> rows)
    {
        const int width = int(std::strlen(*rows.begin()));
        newField(width, int(rows.size()));
        int row = 1;
        for (const char* line : rows) {
            for (int column = 0; column < width; ++column) {
                const char c = line[column];
                if (c == 'R')
                    place(*mField, "Simple_R", column, row);
                else if (c == 'G')
                    place(*mField, "Simple_G", column, row);
                else if (c == 'B')
                    place(*mField, "Simple_B", column, row);
                else if (c == 'W')
                    place(*mField, "Wide_R", column, row);
                else if (c == 'I')
                    place(*mField, "IceSingle_R", column, row);
                else if (c == 'N')
                    place(*mField, "Simple_R", column, row).mSelector = nullptr;
                else if (c == 'X')
                    place(*mField, "Simple_R", column, row).mDestroyed = true;
            }
            ++row;
        }
    }

    // Only the listed cells lit; the 3x3 rule makes their neighbours selectable.
    void light(std::initializer_list<std::pair<int, int>> cells)
    {
        LightMap& map = *mField->mLightMap;
        std::fill(map.mLit.begin(), map.mLit.end(), 0);
        for (const auto& [column, row] : cells)
            map.mLit[size_t(column + row * map.mWidth)] = 1;
    }

    // The selection as a picture: "*" marked, "." not (or no chip).
    std::vector<std::string> marks()
    {
        std::vector<std::string> rows;
        for (int row = 1; row <= mField->mGridHeight; ++row) {
            std::string line;
            for (int column = 0; column < mField->mGridWidth; ++column) {
                const Chip* chip = mField->cell(column, row)->mChip;
                line += chip && chip->mSelected ? '*' : '.';
            }
            rows.push_back(line);
        }
        return rows;
    }

    void select(int column, int row, bool allMode)
    {
        for (const auto& chip : mField->mChipManager->mChips)
            chip->mSelected = false;
        Chip& chip = *mField->cell(column, row)->mChip;
        chip.mSelector->select(*mField, chip, allMode);
    }
};

TEST_F(ChipSelectorTest, TheNearestGroupIsFourConnectedSameColourAndGroupable)
{
    build({"RRGRN",
           "GRRIR",
           "RXGRR",
           "RRRBR"});
    select(0, 1, false);
    EXPECT_EQ(marks(), (std::vector<std::string>{"**...",
                                                 ".**..",
                                                 ".....",
                                                 "....."}))
        << "ice, a dead chip and a chip without a selector break the group";
    select(4, 3, true);
    EXPECT_EQ(marks(), (std::vector<std::string>{".....",
                                                 "....*",
                                                 "...**",
                                                 "....*"}));
}

TEST_F(ChipSelectorTest, DarkCellsEndTheGroup)
{
    build({"RRRRR",
           "RRRRR",
           "RRRRR"});
    light({{0, 1}}); // lights the block of columns 0 and 1, rows 1 and 2
    select(0, 1, false);
    EXPECT_EQ(marks(), (std::vector<std::string>{"**...",
                                                 "**...",
                                                 "....."}));
}

TEST_F(ChipSelectorTest, AnAllChipsChipTakesTheWholeColourOnAClickOnly)
{
    build({"RWR.R",
           "GGG.R",
           "R.RGR"});
    light({{1, 1}, {1, 2}, {1, 3}, {4, 1}}); // columns 0 to 2, and 3 to 4 in rows 1 and 2
    select(1, 1, false);
    EXPECT_EQ(marks(), (std::vector<std::string>{"***..",
                                                 ".....",
                                                 "....."}));
    select(1, 1, true);
    EXPECT_EQ(marks(), (std::vector<std::string>{"***.*",
                                                 "....*",
                                                 "*.*.."}))
        << "every lit red; the bottom right is dark";
    // A plain red whose group reaches the all-chips chip takes the colour too on a click.
    select(0, 1, true);
    EXPECT_EQ(marks(), (std::vector<std::string>{"***.*",
                                                 "....*",
                                                 "*.*.."}));
    select(0, 1, false);
    EXPECT_EQ(marks(), (std::vector<std::string>{"***..",
                                                 ".....",
                                                 "....."}));
}

TEST_F(ChipSelectorTest, AChipThatCannotGroupSelectsNothing)
{
    build({"IR", "RR"});
    select(0, 1, false);
    EXPECT_EQ(marks(), (std::vector<std::string>{"..", ".."}));
}


// The largest grid, one colour, filled from a corner on a thread with a small stack.
TEST_F(ChipSelectorTest, AGroupAsLargeAsTheGridNeedsLittleStack)
{
    newField(255, 255);
    // Plain records straight into the pool: the pool's search for a dead record and the
    // sprites of real chips would only slow the test down.
    ChipManager& manager = *mField->mChipManager;
    ChipSelector* nearest = manager.mSelectors.getByName("NearestChipSameGroupSelector");
    for (int row = 1; row <= 255; ++row) {
        for (int column = 0; column < 255; ++column) {
            manager.mChips.push_back(std::make_unique<Chip>());
            Chip& chip = *manager.mChips.back();
            chip.mBehaviors.add(std::make_unique<Behavior>());
            chip.mColorGroup = 1;
            chip.mSelector = nearest;
            chip.mPosition = {float(column) + 0.5f, float(row) + 0.5f};
            mField->cell(column, row)->mChip = &chip;
        }
    }
    Chip& corner = *mField->cell(0, 1)->mChip;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    struct Job {
        RecordingField* field;
        Chip* chip;
    } job{mField.get(), &corner};
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* argument) -> void* {
                      auto* j = static_cast<Job*>(argument);
                      j->chip->mSelector->select(*j->field, *j->chip, false);
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);

    size_t selected = 0;
    for (const auto& chip : mField->mChipManager->mChips)
        selected += chip->mSelected;
    EXPECT_EQ(selected, 255u * 255u);
}

} // namespace
