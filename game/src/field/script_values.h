#pragma once

#include <string>

#include "script/lua_script.h"

// Reads an optional key of the open table: a missing or unreadable value leaves the target as
// it was (the script reader writes its failure value otherwise).
template <class T>
bool readOptional(KX::LuaScript& script, const std::string& name, T* target)
{
    T value{};
    bool ok = false;
    if constexpr (std::is_same_v<T, std::string>)
        ok = script.getString(name, &value);
    else if constexpr (std::is_same_v<T, bool>)
        ok = script.getBool(name, &value);
    else
        ok = script.get(name, &value);
    if (ok)
        *target = value;
    return ok;
}
