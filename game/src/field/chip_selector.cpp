/*
 * Marks the chips that belong together with a given chip, either by a flood fill over neighbouring
 * cells or by a scan of the whole grid. Both go through joinsGroup, and marking a chip keeps it
 * from being taken again. The cache owns the selectors and hands out plain pointers to them.
 */
#include "field/chip_selector.h"

#include <vector>

#include "field/chip.h"
#include "field/game_field.h"

namespace {

// A chip that a fill may add to a group of the colour.
bool joinsGroup(const Chip* chip, int colorGroup)
{
    // A chip without a selector is a placeholder that the next relink removes.
    return chip && chip->mSelector && !chip->mSelected && !chip->mDestroyed &&
           chip->mColorGroup == colorGroup && chip->mBehaviors.canIterateWithGroup();
}

} // namespace

void NearestChipSameGroupSelector::select(GameField& field, Chip& chip, bool allMode)
{
    floodFill(field, &chip, allMode);
}

void NearestChipSameGroupSelector::floodFill(GameField& field, Chip* start, bool allMode)
{
    if (!start || !start->mSelector || !start->mBehaviors.canIterateWithGroup())
        return;
    std::vector<Chip*> pending;
    auto take = [&](Chip& chip) {
        // Marked before it is queued, so a chip reached from two neighbours enters the list once
        // and the fill ends.
        field.markSelected(chip);
        // A nearest selector would only continue this fill, and so would an all-chips one
        // outside allMode.
        if (allMode && chip.mSelector->typeId() != 0)
            chip.mSelector->select(field, chip, allMode);
        pending.push_back(&chip);
    };
    // A start that is already marked is not marked again, but its neighbours are still explored.
    if (start->mSelected)
        pending.push_back(start);
    else
        take(*start);

    static const int offsets[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}}; // up, left, right, down
    while (!pending.empty()) {
        Chip& chip = *pending.back();
        pending.pop_back();
        // Truncation gives the cell of a chip at its centre: 3.5 becomes column 3.
        const int x = int(chip.mPosition.x);
        const int y = int(chip.mPosition.y);
        for (const auto& offset : offsets) {
            const int column = x + offset[0];
            const int row = y + offset[1];
            if (row < 1 || !field.isLit(column, row))
                continue;
            GameFieldCell* cell = field.cell(column, row);
            if (cell && joinsGroup(cell->mChip, chip.mColorGroup))
                take(*cell->mChip);
        }
    }
}

void AllChipsSameGroupSelector::select(GameField& field, Chip& chip, bool allMode)
{
    // The hover is handed to a nearest selector, which with allMode false calls no other selector,
    // so the two cannot call each other endlessly.
    if (!allMode) {
        mCache.getByName("NearestChipSameGroupSelector")->select(field, chip, false);
        return;
    }
    // Rows run from 1 to mGridHeight inclusive, while columns start at 0. The given chip supplies
    // only the colour and is itself marked only if the scan finds it.
    for (int column = 0; column < field.mGridWidth; ++column) {
        for (int row = 1; row <= field.mGridHeight; ++row) {
            GameFieldCell* cell = field.cell(column, row);
            if (cell && field.isLit(column, row) && joinsGroup(cell->mChip, chip.mColorGroup))
                field.markSelected(*cell->mChip);
        }
    }
}

ChipSelectorCache::ChipSelectorCache() = default;

ChipSelectorCache::~ChipSelectorCache() = default;

// Each unknown name gets its own nearest selector under that name, so asking again returns the
// same pointer.
ChipSelector* ChipSelectorCache::getByName(const std::string& name)
{
    auto found = mSelectors.find(name);
    if (found != mSelectors.end())
        return found->second.get();
    std::unique_ptr<ChipSelector> selector;
    if (name == "AllChipsSameGroupSelector")
        selector = std::make_unique<AllChipsSameGroupSelector>(*this);
    else
        selector = std::make_unique<NearestChipSameGroupSelector>();
    ChipSelector* result = selector.get();
    mSelectors.emplace(name, std::move(selector));
    return result;
}

ChipSelector* ChipSelectorCache::getByTypeId(int typeId)
{
    // Folds the id to the two known kinds: a saved 7 is looked up as 1.
    const int wanted = typeId == 0 ? 0 : 1;
    for (const auto& [name, selector] : mSelectors)
        if (selector->typeId() == wanted)
            return selector.get();
    return getByName(wanted == 0 ? "NearestChipSameGroupSelector" : "AllChipsSameGroupSelector");
}

// Pointers handed out earlier dangle after this, so chips and prototypes still holding them must
// not use them.
void ChipSelectorCache::clear()
{
    mSelectors.clear();
}
