#pragma once

#include "field/action.h"
#include "field/objects_group.h"

namespace KX {
class LuaScript;
}

class ActionsGroup : public ObjectsGroup<Action> {
public:
    // Actions without a delay run at once; a delayed action runs only when the timer has passed
    // its delay, and then restarts the timer. The results are ANDed (true when empty).
    bool executeAll(GameField& field, Chip& chip, float* timer) const;

    // Every value of the open table as an action name; unknown names are skipped.
    void loadActionList(KX::LuaScript& script);
};
