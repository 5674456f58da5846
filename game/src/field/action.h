#pragma once

#include <memory>
#include <string>

class Chip;
class GameField;

// One small command a behaviour runs on its chip: when a hit removes the behaviour (its result
// says whether the hit is accepted) or while the chip rests (false destroys the chip).
class Action {
public:
    explicit Action(float delay) : mDelay(delay) {}
    virtual ~Action() = default;

    virtual bool execute(GameField& field, Chip& chip) = 0;
    virtual std::unique_ptr<Action> clone() const = 0;

    // At most 0: runs whenever its group runs; above 0: runs when the idle timer passes it.
    float mDelay = -1.0f;
};

// The action of that exact script name with its fixed parameters, or none.
std::unique_ptr<Action> createAction(const std::string& name);
