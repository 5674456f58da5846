#pragma once

#include <cmath>
#include <cstdint>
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

// A script number truncated toward zero, NaN as 0, huge values held within range.
inline std::int64_t truncated(double value)
{
    if (std::isnan(value))
        return 0;
    return std::int64_t(std::fmax(std::fmin(value, 1e15), -1e15));
}

inline std::int32_t truncatedInt32(double value)
{
    return std::int32_t(std::fmax(std::fmin(double(truncated(value)), 2147483647.0), -2147483648.0));
}
