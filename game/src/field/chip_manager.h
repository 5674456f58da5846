#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "field/behavior_prototypes.h"
#include "field/behavior_type.h"
#include "field/chip_selector.h"
#include "field/saved_level.h"
#include "field/script_cache.h"
#include "math/vector2.h"

class Chip;
class ChipPrototype;

// The field's chip factory and pool, with the chip prototypes and the registries of behaviour
// prototypes and selectors that the prototypes fill. One per field.
class ChipManager : public KX::Singleton<ChipManager> {
public:
    // Loads the prototypes of the script ("default" package); see loadPrototypes.
    explicit ChipManager(const std::string& prototypesScript = "chip_prototypes_lua");
    ~ChipManager() override;

    // The script's table "ChipPrototypes"; a missing script, table, element table or Behavior
    // table is a fatal report.
    void loadPrototypes(const std::string& script);

    // A dead pooled chip reset for reuse, else a new one.
    Chip* allocateChip();
    void deleteChips();
    // A chip of a prototype drawn by the drop counters of the available set. When none can be
    // drawn, a random plain chip, else a chip without behaviours (the next relink removes it).
    Chip* createRandomChip(float x, float y);
    // Fatal when there is no "Metal" prototype.
    Chip* createMetalChip(float x, float y);
    // The level chip table at the stack index: "Type" (a name or "Random"), "PosX", "PosY",
    // "Radius". None when the value is not a table, or for "Random" without plain chips; an
    // unknown name gives a chip without behaviours.
    Chip* createChipFromTable(KX::LuaScript& script, int index);
    Chip* createChipFromSave(const SavedChip& saved);
    // One of the available plain chips at random; none when there is none.
    ChipPrototype* randomSimplePrototype();
    // The available plain chips in their fixed order.
    void buildSimpleList();
    bool isGroupDestroyerOnField() const;
    // Deletes the behaviours that chips took off their stacks during the frame.
    void purgeRemovedBehaviors();

    // Resets and initialises the chip from the prototype (nothing for none).
    void initChip(Chip& chip, const ChipPrototype* prototype);

    KX::LuaScript& getScript(const std::string& name) { return mScripts.get(name); }
    void clearScripts() { mScripts.clear(); }

    // Declared first: the prototypes and chips refer to them.
    BehaviorPrototypes mBehaviorPrototypes;
    ChipSelectorCache mSelectors;

    std::vector<std::unique_ptr<Chip>> mChips;
    std::map<std::string, std::unique_ptr<ChipPrototype>> mPrototypes;
    std::map<std::string, ChipPrototype*> mAvailablePrototypes; // may hold none for an unknown name
    std::vector<ChipPrototype*> mSimplePrototypes;
    ScriptCache mScripts;

    // The speed every chip starts to fall with; every chip creation or reset sets it.
    float mChipStartSpeed = 5.0f;

    // Whether the player's relax mode is on (no time chips then); reads the current profile.
    std::function<bool()> mRelaxMode;
    // The seed of every random draw of createRandomChip; the performance counter's low bits.
    std::function<std::uint32_t()> mSeedSource;

private:
    struct DrawEntry {
        const std::pair<const std::string, ChipPrototype*>* mEntry;
        std::int64_t mCount;
    };

    ChipPrototype* drawPrototype();
    bool drawable(const ChipPrototype& prototype, bool relax, bool destroyerOnField) const;
    void resetFamilyCounters(const std::string& name);

    // The available prototypes a draw walks, with their counters.
    std::vector<DrawEntry> mDrawOrder;
};
