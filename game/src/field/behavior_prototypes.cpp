/*
 * Stores one template behaviour for each pair of type and colour group and hands out deep copies,
 * so callers can change what they get without touching the store. Lookups are linear scans in
 * registration order. The exact lookup may fall back to the type's first entry, and create adds a
 * fatal check on top of that path.
 */
#include "field/behavior_prototypes.h"

#include "core/engine_assert.h"
#include "field/behavior.h"

// Constructor and destructor are defined here because the header only forward-declares Behavior,
// and deleting the owned prototypes needs the complete class.
BehaviorPrototypes::BehaviorPrototypes() = default;

BehaviorPrototypes::~BehaviorPrototypes() = default;

void BehaviorPrototypes::registerPrototype(const Behavior& behavior, int colorGroup)
{
    if (!findExact(behavior.mType, colorGroup))
        mEntries.push_back({behavior.mType, std::uint8_t(colorGroup), behavior.clone()});
}

std::unique_ptr<Behavior> BehaviorPrototypes::create(BehaviorType type, int colorGroup) const
{
    std::unique_ptr<Behavior> behavior = createForRestore(type, colorGroup);
    if (!behavior)
        KX_FATAL("Failed to create behavior");
    return behavior;
}

std::unique_ptr<Behavior> BehaviorPrototypes::createExact(BehaviorType type, int colorGroup) const
{
    const Behavior* prototype = findExact(type, colorGroup);
    return prototype ? prototype->clone() : nullptr;
}

std::unique_ptr<Behavior> BehaviorPrototypes::createForRestore(BehaviorType type, int colorGroup) const
{
    const Behavior* prototype = findExact(type, colorGroup);
    if (!prototype)
        prototype = findFirstOfType(type);
    return prototype ? prototype->clone() : nullptr;
}

void BehaviorPrototypes::clear()
{
    mEntries.clear();
}

const Behavior* BehaviorPrototypes::findExact(BehaviorType type, int colorGroup) const
{
    // The argument is narrowed to eight bits just as it was when stored, so colour groups 1 and
    // 257 find the same entry.
    for (const Entry& entry : mEntries)
        if (entry.mType == type && entry.mColorGroup == std::uint8_t(colorGroup))
            return entry.mPrototype.get();
    return nullptr;
}

const Behavior* BehaviorPrototypes::findFirstOfType(BehaviorType type) const
{
    for (const Entry& entry : mEntries)
        if (entry.mType == type)
            return entry.mPrototype.get();
    return nullptr;
}
