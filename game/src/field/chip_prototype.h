#pragma once

#include <memory>
#include <string>

#include "field/behaviors_group.h"

class ChipManager;
class ChipSelector;

namespace KX {
class LuaScript;
}

// "_R" 0, "_G" 1, "_B" 2, "_Y" 3, "_M" 4, "_C" 5; anything else 0.
int colorGroupFromSuffix(const std::string& suffix);

// A kind of chip read from the chip-prototype script, in one colour.
class ChipPrototype {
public:
    ChipPrototype();
    virtual ~ChipPrototype();
    ChipPrototype(const ChipPrototype&) = delete;
    ChipPrototype& operator=(const ChipPrototype&) = delete;

    // The prototype table on top of the stack, with the colour suffix ("" for one colour).
    static std::unique_ptr<ChipPrototype> load(const std::string& suffix, KX::LuaScript& script,
                                               ChipManager& manager);

    std::string mName;
    int mColorGroup = 0;
    BehaviorsGroup mBehaviors;
    float mCurrentDrop = 1.0f;
    float mDropRate = 1.0f;
    ChipSelector* mSelector = nullptr;
    unsigned mGamePoints = 0;
};
