/*
 * Hands out script readers by name, loading a name on its first request and keeping that reader
 * open until the cache is cleared.
 */
#include "field/script_cache.h"

#include "core/engine_assert.h"
#include "script/lua_script.h"

ScriptCache::ScriptCache() = default;

ScriptCache::~ScriptCache() = default;

KX::LuaScript& ScriptCache::get(const std::string& name)
{
    auto found = mScripts.find(name);
    if (found != mScripts.end())
        return *found->second;
    auto script = std::make_unique<KX::LuaScript>();
    if (!script->load(name, "default"))
        KX_FATAL("");
    KX::LuaScript& result = *script;
    // Only the pointer moves into the map, so the reference taken above stays valid.
    mScripts.emplace(name, std::move(script));
    return result;
}

void ScriptCache::clear()
{
    mScripts.clear();
}
