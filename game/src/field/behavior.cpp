/*
 * Loads a chip's behaviour from script, copies it, and animates and draws it. load fills the
 * action and drawable groups for one colour suffix and registers the result as a prototype; clone
 * copies those settings but not the fade in progress. update advances the fade and the animations,
 * and render turns the fade into an alpha and draws one group, trying selected, in group, hotspot
 * and idle in that order.
 */
#include "field/behavior.h"

#include <algorithm>

#include "field/behavior_prototypes.h"
#include "field/chip.h"
#include "field/chip_prototype.h"
#include "field/game_field.h"
#include "field/script_values.h"
#include "script/lua_script.h"
#include "sound_system/sound_manager.h"

namespace {

// Slot 0 stands for no sound: an empty or unknown name, no manager, or a disabled one. load
// resolves the name once, so the manager must be present and enabled by then, or the behaviour
// keeps 0.
int soundSlot(const std::string& name)
{
    const KX::SoundManager* sounds = gSoundManager;
    if (name.empty() || !sounds || !sounds->mEnabled)
        return 0;
    const auto found = sounds->mNames.find(name);
    return found == sounds->mNames.end() ? 0 : found->second;
}

void show(const DrawablesGroup& group, const Chip& chip, float alpha)
{
    group.setVisible(true);
    group.setCornerAlphas(chip.mCornerLight);
    group.setAlpha(alpha);
}

} // namespace

Behavior::Behavior() = default;

Behavior::~Behavior() = default;

// The fade flags and fade time are left out, so a copy does not inherit a fade from its source. A
// new setting must be added to this list, or clones will silently lose it.
Behavior::Behavior(const Behavior& other)
    : mOnDestroyActions(other.mOnDestroyActions),
      mOnIdleActions(other.mOnIdleActions),
      mOnIdleDrawables(other.mOnIdleDrawables),
      mOnSelectDrawables(other.mOnSelectDrawables),
      mOnDestroyDrawables(other.mOnDestroyDrawables),
      mHotspotDrawables(other.mHotspotDrawables),
      mInGroupDrawables(other.mInGroupDrawables),
      mCanFalling(other.mCanFalling),
      mCanIterateWithGroup(other.mCanIterateWithGroup),
      mLevelGoal(other.mLevelGoal),
      mType(other.mType),
      mDestroySound(other.mDestroySound)
{
}

std::unique_ptr<Behavior> Behavior::clone() const
{
    return std::unique_ptr<Behavior>(new Behavior(*this));
}

std::unique_ptr<Behavior> Behavior::load(KX::LuaScript& script, const std::string& suffix,
                                         BehaviorPrototypes& registry, ScriptCache& scripts)
{
    auto behavior = std::unique_ptr<Behavior>(new Behavior());
    std::string name;
    readOptional(script, "Name", &name);
    behavior->mType = behaviorTypeFromName(name);

    bool multipleColors = true;
    readOptional(script, "MultipleColors", &multipleColors);
    // With MultipleColors false, all colours load the same unsuffixed drawables; the key defaults
    // to true.
    const std::string drawableSuffix = multipleColors ? suffix : std::string();

    struct ActionList {
        const char* key;
        ActionsGroup* group;
    };
    for (const ActionList& list : {ActionList{"OnDestroyActions", &behavior->mOnDestroyActions},
                                   ActionList{"OnIdleActions", &behavior->mOnIdleActions}}) {
        // The loader reads whichever table is open, so each successful open needs its close before
        // the next key. An absent key leaves the group empty.
        if (script.openTable(list.key)) {
            list.group->loadActionList(script);
            script.closeTable();
        }
    }
    struct DrawableList {
        const char* key;
        DrawablesGroup* group;
    };
    for (const DrawableList& list : {DrawableList{"OnIdleDrawables", &behavior->mOnIdleDrawables},
                                     DrawableList{"OnSelectDrawables", &behavior->mOnSelectDrawables},
                                     DrawableList{"OnDestroyDrawables", &behavior->mOnDestroyDrawables},
                                     DrawableList{"HotspotDrawables", &behavior->mHotspotDrawables},
                                     DrawableList{"InGroupDrawables", &behavior->mInGroupDrawables}}) {
        if (script.openTable(list.key)) {
            list.group->load(script, drawableSuffix, scripts);
            script.closeTable();
        }
    }
    readOptional(script, "CanFalling", &behavior->mCanFalling);
    readOptional(script, "CanIterateWithGroup", &behavior->mCanIterateWithGroup);
    readOptional(script, "LevelGoal", &behavior->mLevelGoal);
    std::string sound;
    readOptional(script, "onDestroySound", &sound);
    behavior->mDestroySound = soundSlot(sound);

    // Registered under the full suffix even when the drawables are shared, so each colour group
    // still has its own entry.
    registry.registerPrototype(*behavior, colorGroupFromSuffix(suffix));
    // Chips copied from a prototype keep their idle animations running when shown again.
    behavior->mOnIdleDrawables.setRestartOnShow(false);
    behavior->mOnSelectDrawables.setRestartOnShow(false);
    // The hotspot and destroy groups are not changed here and keep their own restart setting.
    behavior->mInGroupDrawables.setRestartOnShow(false);
    return behavior;
}

void Behavior::update(Chip& chip, float dt)
{
    if (mFadingIn || mFadingOut)
        mFadeTime += dt;
    // Fade in and fade out share one counter, so it goes back to 0 when a fade in ends.
    if (mFadingIn && mFadeTime > 1.0f) {
        mFadingIn = false;
        mFadeTime = 0.0f;
    }
    mOnIdleDrawables.update(dt);
    mOnSelectDrawables.update(dt);
    mInGroupDrawables.update(dt);
    // The hotspot animation stands still while the chip is selected, when render does not draw it
    // either.
    if (!chip.mSelected)
        mHotspotDrawables.update(dt);
}

void Behavior::render(DrawItemSink& sink, const GameField& field, Chip& chip, int x, int y, float fade)
{
    // A fade lasts 1 on the counter: at 0.25 alpha is 0.25 fading in and 0.75 fading out. If both
    // flags are set, fading out wins.
    float alpha = mFadingIn ? mFadeTime : 1.0f;
    if (mFadingOut)
        alpha = 1.0f - mFadeTime;
    // Tests the chip, not this behaviour, so everything on a torch chip appears together over the
    // first 2 of level age; at age 1 alpha is halved.
    if (chip.mBehaviors.has(BT_TORCH))
        alpha *= std::min(1.0f, 0.5f * field.mLevelAge);
    alpha *= fade;

    if (chip.mSelected) {
        // A behaviour without selection drawables falls back to its idle ones, so a selected chip
        // does not lose its picture.
        if (!mOnSelectDrawables.empty()) {
            show(mOnSelectDrawables, chip, alpha);
            mHotspotDrawables.setVisible(false);
            mOnIdleDrawables.setVisible(false);
            mInGroupDrawables.setVisible(false);
            mOnSelectDrawables.render(sink, chip, x, y);
        } else {
            mOnSelectDrawables.setVisible(false);
            mHotspotDrawables.setVisible(false);
            show(mOnIdleDrawables, chip, alpha);
            mOnIdleDrawables.render(sink, chip, x, y);
        }
        return;
    }
    mOnSelectDrawables.setVisible(false);
    // Without group drawables the chip goes on to the hotspot and idle choice below, even while in
    // a group.
    if (chip.mInGroup && !mInGroupDrawables.empty()) {
        show(mInGroupDrawables, chip, alpha);
        mHotspotDrawables.setVisible(false);
        mOnIdleDrawables.setVisible(false);
        mInGroupDrawables.render(sink, chip, x, y);
        return;
    }
    mInGroupDrawables.setVisible(false);
    // The hotspot sweeps diagonally from the top-left cell.
    const float period = field.mChipHotspotAnimationSpeed;
    // Taking off 0.5 turns the centre position into cell indices, so chips on the same diagonal
    // start together. A chip at (3.5, 2.5) gets (3 + 2) * 0.5 = 2.5; with period 1 and coefficient
    // 0.2 it starts at 0.5.
    const float start = ((chip.mPosition.x - 0.5f) + (chip.mPosition.y - 0.5f)) * 0.5f * period *
                        field.mChipHotspotDelayCoeff;
    const float clock = field.mChipHotspotTime;
    // All chips read the same field clock, and each shows its hotspot for one period from its
    // start: from 0.5 up to but not including 1.5 in that example.
    if (!mHotspotDrawables.empty() && start <= clock && clock < start + period) {
        show(mHotspotDrawables, chip, alpha);
        mOnIdleDrawables.setVisible(false);
        mHotspotDrawables.render(sink, chip, x, y);
    } else {
        show(mOnIdleDrawables, chip, alpha);
        mHotspotDrawables.setVisible(false);
        mOnIdleDrawables.render(sink, chip, x, y);
    }
}
