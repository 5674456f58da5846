// Achievements::load, apart from the rest of the table so that programs built from the save
// code alone need neither the script reader nor the text table.
#include <map>
#include <string>

#include "core/engine_assert.h"
#include "core/string_utils.h"
#include "player/achievement_refs.h"
#include "player/achievements.h"
#include "render/sprite_manager.h"
#include "script/lua_script.h"
#include "ui/text_manager.h"

namespace {

const char* const SCRIPT = "achievements_lua";
const char* const PACKAGE = "default";

using KX::scriptText;

// The strings of the list `name` (missing: none), the first ones that fit.
template <std::size_t N>
void readTexts(KX::LuaScript& script, const char* name, std::array<std::u16string, N>& texts)
{
    if (!script.openTable(name))
        return;
    std::size_t count = 0;
    for (KX::LuaTableIterator entry(script); entry && count < N; entry.next()) {
        std::string text;
        script.readTop(&text);
        texts[count++] = scriptText(text);
    }
    script.closeTable();
}

KX::Sprite* readImage(KX::LuaScript& script, const char* nameKey, const char* tableKey)
{
    std::string name, table;
    script.getString(nameKey, &name);
    script.getString(tableKey, &table);
    if (name.empty() || table.empty())
        return nullptr;
    return KX::SpriteManager::instance->createSprite(name, table, PACKAGE);
}

// The entry on top of the stack, which is entered and left again.
std::unique_ptr<Achievement> readEntry(KX::LuaScript& script, std::string& name)
{
    auto achievement = std::make_unique<Achievement>();
    if (!script.openCurrentTable())
        KX_FATAL("");
    std::string brief;
    if (!script.get("id", &achievement->mId) || !script.getString("name", &name))
        KX_FATAL("");
    script.get("achievementType", &achievement->mAchievementType);
    if (!script.getString("brief", &brief))
        KX_FATAL("");
    if (!script.get("containerId", &achievement->mContainerId))
        achievement->mContainerId = -1;
    achievement->mBrief = scriptText(brief);
    readTexts(script, "desc1", achievement->mFirstDescriptions);
    readTexts(script, "desc2", achievement->mSecondDescriptions);
    if (!script.openTable("levelThresholds"))
        KX_FATAL("");
    int count = 0;
    for (KX::LuaTableIterator entry(script); entry && count < Achievement::MAX_LEVELS; entry.next())
        script.readTop(&achievement->mLevelThresholds[std::size_t(count++)]);
    script.closeTable();
    achievement->mActiveImage = readImage(script, "activeImageName", "activeImageTable");
    achievement->mInactiveImage = readImage(script, "inactiveImageName", "inactiveImageTable");
    script.closeTable();
    return achievement;
}

// The game raises these by name and finds a stored value by id: both must be there once.
void checkTable(const Achievements& achievements)
{
    for (const char* name : AchievementRefs::NAMES)
        if (!achievements.find(name))
            KX_FATAL(KX::formatString("Achievement \"%s\" is not defined in %s", name, SCRIPT));
    std::map<std::uint32_t, const std::string*> byId;
    for (const auto& [name, achievement] : achievements.entries()) {
        const auto [it, fresh] = byId.try_emplace(achievement->mId, &name);
        if (!fresh)
            KX_FATAL(KX::formatString("Achievements \"%s\" and \"%s\" share the id %u", it->second->c_str(),
                                      name.c_str(), unsigned(achievement->mId)));
    }
}

} // namespace

void Achievements::load()
{
    clear();
    KX::LuaScript script;
    if (!script.load(SCRIPT, PACKAGE) || !script.openTable("Achievements"))
        KX_FATAL("");
    for (KX::LuaTableIterator entry(script); entry; entry.next()) {
        std::string name;
        std::unique_ptr<Achievement> achievement = readEntry(script, name);
        add(name, std::move(achievement));
    }
    script.closeTable();
    checkTable(*this);
}
