/*
 * Runs the actions of a list in order, honouring their delays, and fills the list from script.
 */
#include "field/actions_group.h"

#include "script/lua_script.h"

bool ActionsGroup::executeAll(GameField& field, Chip& chip, float* timer) const
{
    bool result = true;
    for (const auto& action : mItems) {
        if (action->mDelay <= 0.0f) {
            // The call stands before && result, so an earlier false never keeps a later action
            // from running.
            result = action->execute(field, chip) && result;
        } else if (timer && action->mDelay < *timer) {
            result = action->execute(field, chip) && result;
            *timer = 0.0f;
        }
    }
    return result;
}

void ActionsGroup::loadActionList(KX::LuaScript& script)
{
    for (KX::LuaTableIterator entry(script); entry; entry.next()) {
        std::string name;
        if (script.readTop(&name))
            add(createAction(name));
    }
}
