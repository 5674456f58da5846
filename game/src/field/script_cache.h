#pragma once

#include <map>
#include <memory>
#include <string>

namespace KX {
class LuaScript;
}

// Script readers kept open by name while chip prototypes load, so the many drawables of one
// sprite script share one Lua state.
class ScriptCache {
public:
    ScriptCache();
    ~ScriptCache();
    ScriptCache(const ScriptCache&) = delete;
    ScriptCache& operator=(const ScriptCache&) = delete;

    // The cached reader, or a new one that loads (name, "default"); a script that cannot be
    // loaded is a fatal report.
    KX::LuaScript& get(const std::string& name);
    void clear();
    size_t size() const { return mScripts.size(); }

private:
    std::map<std::string, std::unique_ptr<KX::LuaScript>> mScripts;
};
