#pragma once

#include <memory>
#include <string>

#include "field/actions_group.h"
#include "field/behavior_type.h"
#include "field/drawables_group.h"

class BehaviorPrototypes;
class Chip;
class DrawItemSink;
class GameField;
class ScriptCache;

namespace KX {
class LuaScript;
}

// What a chip is, what happens when a hit removes it, what it does while it rests and how it
// is drawn in each situation.
class Behavior {
public:
    Behavior();
    virtual ~Behavior();
    Behavior& operator=(const Behavior&) = delete;

    // A deep copy of the groups and flags; the copy starts without a fade.
    std::unique_ptr<Behavior> clone() const;

    // The behaviour table on top of the stack. A clone is registered under the colour group of
    // the suffix; the returned behaviour does not restart its idle, select and in-group
    // drawables when they are shown again.
    static std::unique_ptr<Behavior> load(KX::LuaScript& script, const std::string& suffix,
                                          BehaviorPrototypes& registry, ScriptCache& scripts);

    void update(Chip& chip, float dt);
    // Chooses the drawables for the chip's situation and queues them; fade is the level
    // screen's fade value.
    void render(DrawItemSink& sink, const GameField& field, Chip& chip, int x, int y, float fade);

    ActionsGroup mOnDestroyActions;
    ActionsGroup mOnIdleActions;
    DrawablesGroup mOnIdleDrawables;
    DrawablesGroup mOnSelectDrawables;
    DrawablesGroup mOnDestroyDrawables;
    DrawablesGroup mHotspotDrawables;
    DrawablesGroup mInGroupDrawables;
    bool mCanFalling = true;
    bool mCanIterateWithGroup = true;
    bool mLevelGoal = false;
    BehaviorType mType = BT_REGULAR;
    bool mFadingIn = false;
    bool mFadingOut = false;
    float mFadeTime = 0.0f;
    int mDestroySound = 0; // a sound slot, 0 for none

private:
    Behavior(const Behavior& other);
};
