/*
 * Reads one chip kind in one colour from the prototype table that is open in the script.
 * Behaviours and the selector come from the manager's shared registries, so the manager must
 * outlive the prototype.
 */
#include "field/chip_prototype.h"

#include "field/chip_manager.h"
#include "field/script_values.h"
#include "script/lua_script.h"

int colorGroupFromSuffix(const std::string& suffix)
{
    // The position in this list is the colour group number, so the order must not change.
    static const char* const suffixes[] = {"_R", "_G", "_B", "_Y", "_M", "_C"};
    for (int group = 0; group < 6; ++group)
        if (suffix == suffixes[group])
            return group;
    return 0;
}

ChipPrototype::ChipPrototype() = default;

ChipPrototype::~ChipPrototype() = default;

std::unique_ptr<ChipPrototype> ChipPrototype::load(const std::string& suffix, KX::LuaScript& script,
                                                   ChipManager& manager)
{
    auto prototype = std::make_unique<ChipPrototype>();
    std::string name;
    readOptional(script, "Name", &name);
    prototype->mName = name + suffix;
    prototype->mColorGroup = colorGroupFromSuffix(suffix);
    if (script.openTable("Behavior")) {
        prototype->mBehaviors.load(script, suffix, manager.mBehaviorPrototypes, manager.mScripts);
        script.closeTable();
    }
    readOptional(script, "DropRate", &prototype->mCurrentDrop);
    // The counter starts full, and a draw later puts it back to this rate. Without a DropRate both
    // stay 1, which wins any turn in the manager's draw.
    prototype->mDropRate = prototype->mCurrentDrop;
    std::string selector = "NearestChipSameGroupSelector";
    readOptional(script, "Selector", &selector);
    prototype->mSelector = manager.mSelectors.getByName(selector);
    readOptional(script, "GamePoints", &prototype->mGamePoints);
    return prototype;
}
