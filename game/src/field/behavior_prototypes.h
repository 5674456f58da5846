#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "field/behavior_type.h"

class Behavior;

// Behaviour prototypes by type and colour group, in registration order; the first behaviour
// registered for a pair is the one kept.
class BehaviorPrototypes {
public:
    BehaviorPrototypes();
    ~BehaviorPrototypes();
    BehaviorPrototypes(const BehaviorPrototypes&) = delete;
    BehaviorPrototypes& operator=(const BehaviorPrototypes&) = delete;

    // Keeps a clone unless the pair is registered already.
    void registerPrototype(const Behavior& behavior, int colorGroup);
    // A copy of the exact pair, else of the first entry of the type; fatal when the type has none.
    std::unique_ptr<Behavior> create(BehaviorType type, int colorGroup) const;
    // A copy of the exact pair, or none.
    std::unique_ptr<Behavior> createExact(BehaviorType type, int colorGroup) const;
    // The exact pair, else the first entry of the type, else none: what a restored chip gets.
    std::unique_ptr<Behavior> createForRestore(BehaviorType type, int colorGroup) const;
    void clear();

    struct Entry {
        BehaviorType mType;
        std::uint8_t mColorGroup;
        std::unique_ptr<Behavior> mPrototype;
    };
    const std::vector<Entry>& entries() const { return mEntries; }

private:
    const Behavior* findExact(BehaviorType type, int colorGroup) const;
    const Behavior* findFirstOfType(BehaviorType type) const;

    std::vector<Entry> mEntries;
};
