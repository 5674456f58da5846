// The level loader builds the field on its worker; the main thread plays on it afterwards.
#include "field_fixture.h"

#include <thread>

#include "field/chip_selector.h"

namespace {

TEST_F(FieldTest, AFieldBuiltOnAWorkerIsPlayedOnTheMainThread)
{
    std::unique_ptr<RecordingField> field;
    std::thread worker([&] {
        field = std::make_unique<RecordingField>();
        layOut(*field, 6, 6);
        for (int row = 1; row <= 6; ++row)
            for (int column = 0; column < 6; ++column)
                place(*field, column < 3 ? "Simple_R" : "Simple_B", column, row);
    });
    worker.join();

    ChipManager& manager = *field->mChipManager;
    manager.mAvailablePrototypes["Simple_G"] = manager.mPrototypes.at("Simple_G").get();
    manager.buildSimpleList();
    Chip& refill = *manager.createRandomChip(0.5f, 0.5f);
    EXPECT_EQ(refill.mColorGroup, 1);
    field->mLightMap->update(0.033f);
    Chip& corner = *field->cell(0, 1)->mChip;
    corner.mSelector->select(*field, corner, true);
    int selected = 0;
    for (const auto& chip : manager.mChips)
        selected += chip->mSelected;
    EXPECT_EQ(selected, 18);
}

} // namespace
