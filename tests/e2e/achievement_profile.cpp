// The profile side of the achievements end-to-end test, in the user data folder that
// XDG_DATA_HOME names:
//   achievement_profile seed ID VALUE UNKNOWN_ID
//     writes one profile (id 0) whose file stores (ID, VALUE) and (UNKNOWN_ID, 1);
//   achievement_profile check SCRIPT ID VALUE UNKNOWN_ID
//     checks that profile 0 stores one pair per achievement of SCRIPT (an achievements script),
//     in name order, with VALUE for ID, 0 for every other, and no UNKNOWN_ID.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "player/byte_stream.h"
#include "player/game_properties.h"
#include "player/save_file.h"

namespace {

const std::size_t COUNT_OFFSET = GameProperties::PROFILE_FIXED_SIZE - 4;

int fail(const std::string& what)
{
    std::fprintf(stderr, "achievement_profile: %s\n", what.c_str());
    return 1;
}

int seed(std::uint32_t id, std::uint32_t value, std::uint32_t unknownId)
{
    GameProperties properties;
    properties.mProfiles = {{u"E2E", 0}};
    properties.mCurrentProfileId = 0;
    properties.mNextProfileId = 1;
    properties.mFullscreen = 0;
    properties.writeProfileList();
    // No achievements are defined here: the record ends with a count of 0, which the pairs replace.
    std::vector<std::uint8_t> payload = properties.profilePayload();
    payload.resize(COUNT_OFFSET);
    ByteWriter out(payload);
    for (std::uint32_t word : {2u, id, value, unknownId, 1u})
        out.putU32(word);
    properties.mProfiles.clear(); // nothing more to save
    return SaveFile::write(GameProperties::profileFileName(0), payload.data(), payload.size()) == 0
               ? 0
               : fail("the profile could not be written");
}

// (name, id) of every entry of the script's table, in name order.
bool scriptAchievements(const char* script, std::vector<std::pair<std::string, std::uint32_t>>& out)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    bool ok = luaL_dofile(L, script) == 0;
    lua_getglobal(L, "Achievements");
    ok = ok && lua_istable(L, -1);
    for (lua_pushnil(L); ok && lua_next(L, -2); lua_pop(L, 1)) {
        lua_getfield(L, -1, "name");
        lua_getfield(L, -2, "id");
        out.emplace_back(lua_tostring(L, -2) ? lua_tostring(L, -2) : "", std::uint32_t(lua_tonumber(L, -1)));
        lua_pop(L, 2);
    }
    lua_close(L);
    std::sort(out.begin(), out.end());
    return ok && !out.empty();
}

int check(const char* script, std::uint32_t id, std::uint32_t value, std::uint32_t unknownId)
{
    std::vector<std::pair<std::string, std::uint32_t>> expected;
    if (!scriptAchievements(script, expected))
        return fail(std::string("cannot read the achievements of ") + script);
    std::vector<std::uint8_t> payload(SaveFile::MAX_PAYLOAD_SIZE);
    const int size = SaveFile::read(GameProperties::profileFileName(0), payload.data(), payload.size());
    if (size < int(GameProperties::PROFILE_FIXED_SIZE))
        return fail("profile0.dat is missing or short");
    ByteReader in(payload.data() + COUNT_OFFSET, std::size_t(size) - COUNT_OFFSET);
    const std::uint32_t count = in.getU32();
    if (count != expected.size() || in.remaining() != 8 * std::size_t(count))
        return fail("the profile stores " + std::to_string(count) + " pairs in " + std::to_string(size) +
                    " bytes for " + std::to_string(expected.size()) + " achievements");
    bool found = false;
    for (const auto& [name, expectedId] : expected) {
        const std::uint32_t storedId = in.getU32();
        const std::uint32_t storedValue = in.getU32();
        if (storedId != expectedId)
            return fail(name + ": id " + std::to_string(storedId) + " where " + std::to_string(expectedId) + " belongs");
        if (storedId == unknownId)
            return fail("the unknown id was kept");
        const std::uint32_t want = storedId == id ? value : 0;
        if (storedValue != want)
            return fail(name + ": value " + std::to_string(storedValue) + ", expected " + std::to_string(want));
        found = found || storedId == id;
    }
    return found ? 0 : fail("no achievement has the seeded id");
}

std::uint32_t number(const char* text)
{
    return std::uint32_t(std::strtoul(text, nullptr, 10));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "seed") == 0)
        return seed(number(argv[2]), number(argv[3]), number(argv[4]));
    if (argc == 6 && std::strcmp(argv[1], "check") == 0)
        return check(argv[2], number(argv[3]), number(argv[4]), number(argv[5]));
    std::fprintf(stderr, "usage: achievement_profile seed ID VALUE UNKNOWN_ID | check SCRIPT ID VALUE UNKNOWN_ID\n");
    return 2;
}
