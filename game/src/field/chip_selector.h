#pragma once

#include <map>
#include <memory>
#include <string>

class Chip;
class ChipSelectorCache;
class GameField;

// Decides which chips a click (allMode) or the hover on a chip marks as selected. Selectors
// hold no state of a selection; one of each is shared by every chip that names it.
class ChipSelector {
public:
    virtual ~ChipSelector() = default;
    virtual void select(GameField& field, Chip& chip, bool allMode) = 0;
    // Stored in saved levels.
    virtual int typeId() const = 0;
    virtual std::string name() const = 0;
};

// The 4-connected group of lit, groupable chips of the chip's colour in rows 1 and below.
class NearestChipSameGroupSelector : public ChipSelector {
public:
    void select(GameField& field, Chip& chip, bool allMode) override;
    int typeId() const override { return 0; }
    std::string name() const override { return "NearestChipSameGroupSelector"; }

    // Iterative: a group may span the whole grid.
    void floodFill(GameField& field, Chip* chip, bool allMode);
};

// A click marks every lit, groupable chip of the colour; the hover marks the nearest group.
class AllChipsSameGroupSelector : public ChipSelector {
public:
    explicit AllChipsSameGroupSelector(ChipSelectorCache& cache) : mCache(cache) {}
    void select(GameField& field, Chip& chip, bool allMode) override;
    int typeId() const override { return 1; }
    std::string name() const override { return "AllChipsSameGroupSelector"; }

private:
    ChipSelectorCache& mCache;
};

// Selectors by the name prototypes give them.
class ChipSelectorCache {
public:
    ChipSelectorCache();
    ~ChipSelectorCache();
    ChipSelectorCache(const ChipSelectorCache&) = delete;
    ChipSelectorCache& operator=(const ChipSelectorCache&) = delete;

    // "AllChipsSameGroupSelector" is an all-chips selector, any other name a nearest one.
    ChipSelector* getByName(const std::string& name);
    // The first cached selector of that type id in name order, else a new one under its class
    // name; every id other than 0 means the all-chips selector.
    ChipSelector* getByTypeId(int typeId);
    void clear();
    size_t size() const { return mSelectors.size(); }

private:
    std::map<std::string, std::unique_ptr<ChipSelector>> mSelectors;
};
