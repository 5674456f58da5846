/*
 * Declares the concrete commands as small copyable objects whose parameters are plain fields set
 * at construction. Each one inherits its cloning from a shared template, so code holding only an
 * Action can duplicate it without knowing its type. The delay each constructor hands down decides
 * how ActionsGroup::executeAll treats it: -1 runs on every call, a positive value waits for the
 * idle timer.
 */
#pragma once

#include "field/action.h"
#include "field/behavior_type.h"

// Every action class; createAction fixes their parameters by name.

template <class Derived>
class ClonableAction : public Action {
public:
    using Action::Action;
    // The cast holds only if a class passes itself as Derived; naming another class would copy the
    // object as the wrong type. The copy constructor does the work, so a new field in an action is
    // cloned with no further code.
    std::unique_ptr<Action> clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

class SomeAction : public ClonableAction<SomeAction> {
public:
    SomeAction() : ClonableAction(-1.0f) {}
    bool execute(GameField& field, Chip& chip) override;
};

class DestroyAllChipsAround : public ClonableAction<DestroyAllChipsAround> {
public:
    DestroyAllChipsAround() : ClonableAction(-1.0f) {}
    bool execute(GameField& field, Chip& chip) override;
};

class DestroyAllChipsInRange : public ClonableAction<DestroyAllChipsInRange> {
public:
    explicit DestroyAllChipsInRange(float radius) : ClonableAction(-1.0f), mRadius(radius) {}
    bool execute(GameField& field, Chip& chip) override;
    // In cells. It also divides the distance when delays are worked out, so it must be above 0.
    float mRadius;
};

class DestroyAllChipsInRowAndColumn : public ClonableAction<DestroyAllChipsInRowAndColumn> {
public:
    DestroyAllChipsInRowAndColumn() : ClonableAction(-1.0f) {}
    bool execute(GameField& field, Chip& chip) override;
};

class AddBehavior : public ClonableAction<AddBehavior> {
public:
    explicit AddBehavior(BehaviorType type) : ClonableAction(-1.0f), mBehaviorType(type) {}
    bool execute(GameField& field, Chip& chip) override;
    // Only the type is stored; the behaviour itself is created on execute, when the chip's colour
    // group is known.
    BehaviorType mBehaviorType;
};

class FreezeNearestChips : public ClonableAction<FreezeNearestChips> {
public:
    // Runs once the timer passes 2.5, which restarts the timer, so the next run needs another 2.5.
    FreezeNearestChips() : ClonableAction(2.5f) {}
    bool execute(GameField& field, Chip& chip) override;
};

class FreezeSelfFully : public ClonableAction<FreezeSelfFully> {
public:
    FreezeSelfFully() : ClonableAction(2.5f) {}
    bool execute(GameField& field, Chip& chip) override;
};

class ShakeField : public ClonableAction<ShakeField> {
public:
    // The radius goes to the wave alone, while the strength also raises the field-wide shake
    // intensity.
    ShakeField(float radius, float strength) : ClonableAction(-1.0f), mRadius(radius), mStrength(strength) {}
    bool execute(GameField& field, Chip& chip) override;
    float mRadius;
    float mStrength;
};

class FreezeField : public ClonableAction<FreezeField> {
public:
    // The 5.0 is the delay; the reach is read from the chip on execute.
    FreezeField() : ClonableAction(5.0f) {}
    bool execute(GameField& field, Chip& chip) override;
};

class IncreaseBrightness : public ClonableAction<IncreaseBrightness> {
public:
    explicit IncreaseBrightness(float amount) : ClonableAction(-1.0f), mAmount(amount) {}
    bool execute(GameField& field, Chip& chip) override;
    float mAmount;
};

class SetFieldCellSolidityInArea : public ClonableAction<SetFieldCellSolidityInArea> {
public:
    SetFieldCellSolidityInArea(float radius, int solidity)
        : ClonableAction(-1.0f), mRadius(radius), mSolidity(solidity)
    {
    }
    bool execute(GameField& field, Chip& chip) override;
    float mRadius;
    // Written to every cell in reach. The factory passes 1, which floorReached accepts as floor.
    int mSolidity;
};

class SetSolidityIfFloorIsReached : public ClonableAction<SetSolidityIfFloorIsReached> {
public:
    // A positive delay needs a timer: when executeAll gets a null one, this action is skipped and
    // does not affect the result.
    SetSolidityIfFloorIsReached() : ClonableAction(0.25f) {}
    bool execute(GameField& field, Chip& chip) override;
};

class CanNotBeDestoyed : public ClonableAction<CanNotBeDestoyed> {
public:
    CanNotBeDestoyed() : ClonableAction(-1.0f) {}
    bool execute(GameField& field, Chip& chip) override;
};

class DestroyIfFloorIsReached : public ClonableAction<DestroyIfFloorIsReached> {
public:
    DestroyIfFloorIsReached() : ClonableAction(0.25f) {}
    bool execute(GameField& field, Chip& chip) override;
};

class DestroyAllChipsOnFieldWithSameGroup : public ClonableAction<DestroyAllChipsOnFieldWithSameGroup> {
public:
    DestroyAllChipsOnFieldWithSameGroup() : ClonableAction(-1.0f) {}
    bool execute(GameField& field, Chip& chip) override;
};

class AddTime : public ClonableAction<AddTime> {
public:
    explicit AddTime(float seconds) : ClonableAction(-1.0f), mSeconds(seconds) {}
    bool execute(GameField& field, Chip& chip) override;
    float mSeconds;
};
