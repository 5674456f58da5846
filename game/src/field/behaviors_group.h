#pragma once

#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "field/behavior.h"

// A chip's stack of behaviours, base first and top last, each with its idle timer.
//
// A behaviour taken off the stack is kept until purgeRemoved (the end of the field's frame):
// actions may change the stack whose behaviour is running them, and a timer or action list in
// use must outlive that.
class BehaviorsGroup {
    struct Entry {
        std::unique_ptr<Behavior> mBehavior;
        float mIdleTimer = 0.0f;
    };
    using Entries = std::list<Entry>;

public:
    BehaviorsGroup();
    ~BehaviorsGroup();
    BehaviorsGroup(const BehaviorsGroup&) = delete;
    BehaviorsGroup& operator=(const BehaviorsGroup&) = delete;

    // Pushes on top with an idle timer of 0.
    void add(std::unique_ptr<Behavior> behavior);
    // Takes every behaviour off the stack.
    void clear();
    // Takes the behaviour off the stack; false when it is not on it.
    bool remove(const Behavior* behavior);
    // Deletes what was taken off the stack.
    void purgeRemoved();
    size_t removedCount() const { return mRemoved.size(); }

    // Every element of the open table is loaded by Behavior::load and pushed.
    void load(KX::LuaScript& script, const std::string& suffix, BehaviorPrototypes& registry,
              ScriptCache& scripts);

    // One hit: removes the top behaviour and runs its destroy actions. A refusal puts it back
    // unless forced; otherwise the field counts it.
    void destroyTop(GameField& field, Chip& chip, bool force);
    // Every behaviour's idle actions on its own timer; any false result destroys the chip.
    void runIdleActions(GameField& field, Chip& chip, float dt);
    // Fades and drawables; a finished fade-out leaves the stack.
    void update(Chip& chip, float dt);
    void render(DrawItemSink& sink, const GameField& field, Chip& chip, int x, int y, float fade);

    // Both are true for an empty stack.
    bool canFalling() const;
    bool canIterateWithGroup() const;
    // Some groupable behaviour of a plain or special-chip type.
    bool hasSpecial() const;
    bool has(BehaviorType type) const;

    bool empty() const { return mEntries.empty(); }
    size_t size() const { return mEntries.size(); }
    Behavior* base() const { return mEntries.empty() ? nullptr : mEntries.front().mBehavior.get(); }
    Behavior* top() const { return mEntries.empty() ? nullptr : mEntries.back().mBehavior.get(); }
    // The first behaviour of the type from the base up, or none.
    Behavior* find(BehaviorType type) const;
    // Idle timer of a behaviour on the stack (0 for any other).
    float idleTimer(const Behavior* behavior) const;

    class Iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = Behavior;
        using difference_type = std::ptrdiff_t;
        using pointer = Behavior*;
        using reference = Behavior&;

        Iterator() = default;
        explicit Iterator(Entries::const_iterator at) : mAt(at) {}
        Behavior& operator*() const { return *mAt->mBehavior; }
        Behavior* operator->() const { return mAt->mBehavior.get(); }
        Iterator& operator++()
        {
            ++mAt;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++mAt;
            return old;
        }
        Iterator& operator--()
        {
            --mAt;
            return *this;
        }
        Iterator operator--(int)
        {
            Iterator old = *this;
            --mAt;
            return old;
        }
        bool operator==(const Iterator&) const = default;

    private:
        Entries::const_iterator mAt;
    };
    // Base first.
    Iterator begin() const { return Iterator(mEntries.begin()); }
    Iterator end() const { return Iterator(mEntries.end()); }

private:
    Entries::iterator findEntry(const Behavior* behavior);

    Entries mEntries;
    Entries mRemoved;
};
