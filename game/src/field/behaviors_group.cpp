/*
 * Runs a chip's stack of behaviours: hits take the top one, while idle actions, fades and drawing
 * walk from the base up. Entries leave the stack by being spliced into a second list, which moves
 * the node without copying or freeing it, so pointers to a behaviour and its timer stay valid
 * while actions run. The memory is released when purgeRemoved is called, which must therefore wait
 * until no action is still executing.
 */
#include "field/behaviors_group.h"

#include "field/chip.h"
#include "field/game_field.h"
#include "script/lua_script.h"
#include "sound_system/sound_manager.h"

BehaviorsGroup::BehaviorsGroup() = default;

BehaviorsGroup::~BehaviorsGroup() = default;

void BehaviorsGroup::add(std::unique_ptr<Behavior> behavior)
{
    // A null behaviour is dropped here, so the rest of the class can dereference every entry
    // without checking.
    if (behavior)
        mEntries.push_back(Entry{std::move(behavior), 0.0f});
}

void BehaviorsGroup::clear()
{
    mRemoved.splice(mRemoved.end(), mEntries);
}

bool BehaviorsGroup::remove(const Behavior* behavior)
{
    const auto at = findEntry(behavior);
    if (at == mEntries.end())
        return false;
    mRemoved.splice(mRemoved.end(), mEntries, at);
    return true;
}

void BehaviorsGroup::purgeRemoved()
{
    mRemoved.clear();
}

void BehaviorsGroup::load(KX::LuaScript& script, const std::string& suffix, BehaviorPrototypes& registry,
                          ScriptCache& scripts)
{
    for (KX::LuaTableIterator entry(script); entry; entry.next()) {
        // Elements that are not tables are skipped, and closeTable is called only after a
        // successful open to keep the script stack balanced.
        if (!script.openCurrentTable())
            continue;
        add(Behavior::load(script, suffix, registry, scripts));
        script.closeTable();
    }
}

void BehaviorsGroup::destroyTop(GameField& field, Chip& chip, bool force)
{
    if (mEntries.empty())
        return;
    // Off the stack while its actions run; the list node keeps its idle timer.
    Entries detached;
    detached.splice(detached.end(), mEntries, std::prev(mEntries.end()));
    Behavior& behavior = *detached.front().mBehavior;

    KX::SoundManager* sounds = gSoundManager;
    // The sound plays before the actions have answered, so a refused hit is heard too. Slots
    // outside 1 to 1023 are silent.
    if (sounds && sounds->mEnabled && behavior.mDestroySound >= 1 && behavior.mDestroySound <= 1023)
        sounds->playSlot(behavior.mDestroySound);

    const bool accepted = behavior.mOnDestroyActions.executeAll(field, chip, nullptr);
    if (!accepted && !force) {
        // The refused behaviour returns to the very top, above anything its own actions pushed in
        // the meantime.
        mEntries.splice(mEntries.end(), detached);
        return;
    }
    // The field is told only after the hit is final, so a refusal changes neither its counts nor
    // the level goal.
    field.onBehaviorDestroyed(behavior.mType);
    if (behavior.mLevelGoal) {
        field.spawnToGoal(field.gridPixel(chip.mPosition));
        field.mGoalCleared += 1;
    }
    mRemoved.splice(mRemoved.end(), detached);
}

void BehaviorsGroup::runIdleActions(GameField& field, Chip& chip, float dt)
{
    // Actions may add or remove behaviours, so the walk uses a copy of the pointers. Behaviours
    // added during the walk wait for the next call.
    std::vector<const Behavior*> snapshot;
    snapshot.reserve(mEntries.size());
    for (const Entry& entry : mEntries)
        snapshot.push_back(entry.mBehavior.get());

    bool keep = true;
    for (const Behavior* behavior : snapshot) {
        const auto at = findEntry(behavior);
        if (at == mEntries.end())
            continue; // an earlier action took it off the stack
        Entry& entry = *at;
        entry.mIdleTimer += dt;
        // executeAll stands left of the && so that an earlier false result does not stop later
        // behaviours from running their actions. The chip is destroyed once, after the loop.
        keep = entry.mBehavior->mOnIdleActions.executeAll(field, chip, &entry.mIdleTimer) && keep;
    }
    if (!keep)
        field.destroyChip(chip, true, true);
}

void BehaviorsGroup::update(Chip& chip, float dt)
{
    for (auto at = mEntries.begin(); at != mEntries.end();) {
        Behavior& behavior = *at->mBehavior;
        if (behavior.mFadingOut && behavior.mFadeTime > 1.0f) {
            // The successor is taken before the splice, because afterwards the iterator belongs to
            // mRemoved and stepping it would walk the wrong list.
            const auto next = std::next(at);
            mRemoved.splice(mRemoved.end(), mEntries, at);
            at = next;
        } else {
            behavior.update(chip, dt);
            ++at;
        }
    }
}

void BehaviorsGroup::render(DrawItemSink& sink, const GameField& field, Chip& chip, int x, int y, float fade)
{
    for (Entry& entry : mEntries)
        entry.mBehavior->render(sink, field, chip, x, y, fade);
}

bool BehaviorsGroup::canFalling() const
{
    for (const Entry& entry : mEntries)
        if (!entry.mBehavior->mCanFalling)
            return false;
    return true;
}

bool BehaviorsGroup::canIterateWithGroup() const
{
    for (const Entry& entry : mEntries)
        if (!entry.mBehavior->mCanIterateWithGroup)
            return false;
    return true;
}

// One match is enough: a regular base under an ungroupable bomb still gives true, while a stack
// holding only ice or metal gives false.
bool BehaviorsGroup::hasSpecial() const
{
    for (const Entry& entry : mEntries) {
        const Behavior& b = *entry.mBehavior;
        if (!b.mCanIterateWithGroup)
            continue;
        switch (b.mType) {
        case BT_REGULAR:
        case BT_BOMB:
        case BT_CROSS:
        case BT_SPECIAL:
        case BT_TIME:
        case BT_GROUP_DESTROYER:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool BehaviorsGroup::has(BehaviorType type) const
{
    return find(type) != nullptr;
}

Behavior* BehaviorsGroup::find(BehaviorType type) const
{
    for (const Entry& entry : mEntries)
        if (entry.mBehavior->mType == type)
            return entry.mBehavior.get();
    return nullptr;
}

float BehaviorsGroup::idleTimer(const Behavior* behavior) const
{
    for (const Entry& entry : mEntries)
        if (entry.mBehavior.get() == behavior)
            return entry.mIdleTimer;
    return 0.0f;
}

// Compares addresses, not types, since a stack may hold several behaviours of one type.
BehaviorsGroup::Entries::iterator BehaviorsGroup::findEntry(const Behavior* behavior)
{
    for (auto at = mEntries.begin(); at != mEntries.end(); ++at)
        if (at->mBehavior.get() == behavior)
            return at;
    return mEntries.end();
}
