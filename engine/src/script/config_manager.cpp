/*
 * Reads the config script once, at construction, into a list of platforms plus the chosen platform
 * and language. The platform list is filled completely before selectPlatform looks up the current
 * name, because the result is a pointer into that list.
 */
#include "script/config_manager.h"

#include <lua.hpp>

#include "core/engine_assert.h"
#include "core/string_utils.h"
#include "script/lua_script.h"

namespace KX {

ConfigManager::ConfigManager()
{
    load();
}

ConfigManager::~ConfigManager() = default;

// The result points into mPlatforms and is null when no platform has the current name.
const std::vector<std::string>* ConfigManager::currentPlatformDirectories() const
{
    for (const Platform& platform : mPlatforms) {
        if (platform.mName == mCurrentPlatformName)
            return &platform.mDirectories;
    }
    return nullptr;
}

void ConfigManager::load()
{
    LuaScript script;
    KX_CHECK(script.load("config", "default"), "Failed to load config file");
    KX_CHECK(script.openTable("config"), "Failed to open table");

    KX_CHECK(script.openTable("platforms"), "");
    lua_State* state = script.state();
    // The nil key starts the traversal. Each lua_next leaves a key and a value on the stack;
    // popping just the value keeps the key for the next step. Lua does not define the order, so
    // mPlatforms need not follow the script.
    lua_pushnil(state);
    while (lua_next(state, -2) != 0) {
        KX_CHECK(script.openCurrentTable(), "");
        readPlatform(script);
        script.closeTable();
        lua_pop(state, 1);
    }
    script.closeTable();

    KX_CHECK(script.getString("currentPlatform", &mCurrentPlatformName), "");
    selectPlatform();
    if (!script.getString("currentLanguage", &mCurrentLanguage))
        mCurrentLanguage = "en";
    script.closeTable();
}

void ConfigManager::readPlatform(LuaScript& script)
{
    Platform platform;
    KX_CHECK(script.getString("name", &platform.mName), "");

    KX_CHECK(script.openTable("directories"), "");
    for (LuaTableIterator it(script); it.valid(); it.next()) {
        std::string directory;
        // Entries that cannot be read as a string are skipped.
        if (script.readTop(&directory))
            platform.mDirectories.push_back(directory);
    }
    script.closeTable();

    const bool isTable = script.openTable("resolution");
    KX_CHECK(isTable, "");
    // The result is kept so that the table is closed before the check. The height is read only if
    // the width was.
    const bool hasSize = script.getIntAt(1, &platform.mWidth) && script.getIntAt(2, &platform.mHeight);
    script.closeTable();
    KX_CHECK(hasSize, "");

    mPlatforms.push_back(std::move(platform));
}

void ConfigManager::selectPlatform()
{
    mCurrentPlatform = nullptr;
    // The first match wins if a name occurs twice. Adding to mPlatforms after this could move its
    // elements and leave mCurrentPlatform dangling.
    for (Platform& platform : mPlatforms) {
        if (platform.mName == mCurrentPlatformName) {
            mCurrentPlatform = &platform;
            break;
        }
    }
    KX_CHECK(mCurrentPlatform, "Failed to find platform with specified name");
    // The window, the scene texture and the mouse mapping are all made at this size.
    const int width = mCurrentPlatform->mWidth;
    const int height = mCurrentPlatform->mHeight;
    // Both limits are inclusive: 1 and MAX_RESOLUTION pass, while 0 and negative sizes are
    // refused.
    if (width < 1 || height < 1 || width > MAX_RESOLUTION || height > MAX_RESOLUTION)
        KX_FATAL(formatString("Bad resolution %ix%i specified for platform '%s'", width, height,
                              mCurrentPlatformName.c_str()));
}

} // namespace KX
