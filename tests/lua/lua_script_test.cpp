/*
 * Runs small Lua scripts and checks what the readers return, what they leave in their output, and
 * whether the Lua stack comes back to the height it had. The fixture lists scripts under a package
 * and a name, so a script must be written before the load that asks for it. Reads by key reset the
 * output on failure, while reads by index keep it. Errors that end the process run in death tests,
 * which expect exit code 255 and part of the message.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <lua.hpp>

#include "files/file.h"
#include "script/lua_script.h"
#include "script_fixture.h"

using KX::Color;
using KX::LuaScript;
using KX::Rect;
using KX::Vector2;

namespace {

// Values for the edges of conversion, shared by GETTER_CASES and the tests below, so a change here
// changes expected results there. The rect tables with three strings name a script, a variable in
// it and a package.
const char* const VALUES = R"(
    n = 12
    s = "12"
    hex = "0x10"
    spaced = "  12  "
    yes = true
    no = false
    half = 0.5
    negHalf = -0.5
    one = 1
    minusOne = -1
    byte = 256
    nan = "nan"
    huge = 1e300
    word = "abc"
    neg = -7.9
    frac = 2.25
    color3 = {1, 2, 3}
    color4 = {10, 20, "30", 40}
    colorBool = {1, 2, 3, true}
    rect = {1, 2, "3", 4.5}
    rect3 = {1, 2, 3}
    rectRef = {"rect_b", "B", "default"}
    rectChain = {"rect_c", "C", "default"}
    rectSelf = {"rect_self", "S", "default"}
    rectMissing = {"no_such_script", "X", "default"}
    vec = {1.5, "-2"}
    vec1 = {1.5}
)";

// Copies the globals into T so that the same cases can be read as table fields. T exists before
// the loop starts, so it is skipped along with _G to keep it from containing itself; the loop
// writes only to T, which leaves the traversal of _G undisturbed.
const char* const VALUES_AS_TABLE = "T = {} for k, v in pairs(_G) do if k ~= 'T' and k ~= '_G' then T[k] = v end end";

enum class Kind { INT, UINT, FLOAT, BYTE, BOOL, STRING };

// One read by key. The number or text is the expected output even when ok is false, because a
// failed read by key resets its output to zero, false or an empty string.
struct GetterCase {
    const char* key;
    Kind kind;
    bool ok;
    double number;     // the expected value of the numeric kinds
    // STRING rows must set it, since checkCase compares a std::string with this pointer and a null
    // there is undefined.
    const char* text;  // the expected value of STRING
};

// Fractions are cut towards zero, so -7.9 gives -7, and 0.5 as a bool is false. Small integers
// that do not fit wrap: -1 becomes 4294967295 as UINT, and 256 as BYTE keeps its low 8 bits, which
// are 0. A value as large as 1e300 stops at the limit of the type, and NaN gives 0. Lua booleans
// are refused, even by getBool, while numeric strings are accepted.
const GetterCase GETTER_CASES[] = {
    {"n", Kind::INT, true, 12, nullptr},
    {"s", Kind::INT, true, 12, nullptr},
    {"hex", Kind::INT, true, 16, nullptr},
    {"hex", Kind::UINT, true, 16, nullptr},
    {"spaced", Kind::INT, true, 12, nullptr},
    {"spaced", Kind::FLOAT, true, 12, nullptr},
    {"word", Kind::INT, false, 0, nullptr},
    {"missing", Kind::FLOAT, false, 0, nullptr},
    {"neg", Kind::INT, true, -7, nullptr},
    {"frac", Kind::FLOAT, true, 2.25, nullptr},
    {"frac", Kind::BYTE, true, 2, nullptr},
    {"minusOne", Kind::UINT, true, 4294967295.0, nullptr},
    {"minusOne", Kind::BYTE, true, 255, nullptr},
    {"byte", Kind::BYTE, true, 0, nullptr},
    {"byte", Kind::UINT, true, 256, nullptr},
    {"yes", Kind::INT, false, 0, nullptr},
    {"yes", Kind::BOOL, false, 0, nullptr},
    {"no", Kind::BOOL, false, 0, nullptr},
    {"yes", Kind::FLOAT, false, 0, nullptr},
    {"half", Kind::BOOL, true, 0, nullptr},
    {"negHalf", Kind::BOOL, true, 0, nullptr},
    {"one", Kind::BOOL, true, 1, nullptr},
    {"s", Kind::BOOL, true, 1, nullptr},
    {"nan", Kind::INT, true, 0, nullptr},
    {"nan", Kind::UINT, true, 0, nullptr},
    {"nan", Kind::BYTE, true, 0, nullptr},
    {"nan", Kind::BOOL, true, 0, nullptr},
    {"huge", Kind::INT, true, INT_MAX, nullptr},
    {"huge", Kind::UINT, true, 4294967295.0, nullptr},
    {"huge", Kind::BYTE, true, 255, nullptr},
    {"n", Kind::STRING, true, 0, "12"},
    {"half", Kind::STRING, true, 0, "0.5"},
    {"word", Kind::STRING, true, 0, "abc"},
    {"yes", Kind::STRING, false, 0, ""},
    {"color4", Kind::STRING, false, 0, ""},
    {"missing", Kind::STRING, false, 0, ""},
};

// Runs one case; the output starts at a value the getter must overwrite.
void checkCase(LuaScript& script, const GetterCase& c)
{
    SCOPED_TRACE(std::string("key ") + c.key + " kind " + std::to_string(int(c.kind)));
    switch (c.kind) {
    case Kind::INT: {
        int v = 99;
        EXPECT_EQ(script.get(c.key, &v), c.ok);
        EXPECT_EQ(v, int(c.number));
        break;
    }
    case Kind::UINT: {
        unsigned int v = 99;
        EXPECT_EQ(script.get(c.key, &v), c.ok);
        EXPECT_EQ(v, static_cast<unsigned int>(c.number));
        break;
    }
    case Kind::FLOAT: {
        float v = 99;
        EXPECT_EQ(script.get(c.key, &v), c.ok);
        EXPECT_FLOAT_EQ(v, float(c.number));
        break;
    }
    case Kind::BYTE: {
        unsigned char v = 99;
        EXPECT_EQ(script.get(c.key, &v), c.ok);
        EXPECT_EQ(v, static_cast<unsigned char>(c.number));
        break;
    }
    case Kind::BOOL: {
        // Starts as the opposite of the expected value, so an output that was never written fails
        // the check; a fixed start value would hide that for one of the two results.
        bool v = c.number == 0;
        EXPECT_EQ(script.getBool(c.key, &v), c.ok);
        EXPECT_EQ(v, c.number != 0);
        break;
    }
    case Kind::STRING: {
        std::string v = "junk";
        EXPECT_EQ(script.getString(c.key, &v), c.ok);
        EXPECT_EQ(v, c.text);
        break;
    }
    }
}

class LuaScriptTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        write("values", std::string(VALUES) + VALUES_AS_TABLE);
        write("rect_b", "B = {5, 6, 7, 8}");
        write("rect_c", "C = {'rect_b', 'B', 'default'}");
        write("rect_self", "S = {'rect_self', 'S', 'default'}");
    }
};

} // namespace

TEST_F(LuaScriptTest, GetterTableGlobalsAndFieldsLeaveTheStackAsFound)
{
    LuaScript script;
    ASSERT_TRUE(script.load("values"));
    lua_State* L = script.state();
    lua_settop(L, 0);
    for (int depth = 0; depth < 2; ++depth) {
        SCOPED_TRACE(depth == 0 ? "globals" : "fields of T");
        if (depth == 1) {
            ASSERT_TRUE(script.openTable("T"));
        }
        // Measured after openTable, because an open table stays on the stack until closeTable.
        const int top = lua_gettop(L);
        for (const GetterCase& c : GETTER_CASES) {
            checkCase(script, c);
            EXPECT_EQ(lua_gettop(L), top) << c.key;
        }
        // NaN is unequal to itself, so it cannot be a row compared by value and is checked with
        // isnan.
        float f = 0;
        EXPECT_TRUE(script.get("nan", &f));
        EXPECT_TRUE(std::isnan(f));
        EXPECT_EQ(lua_gettop(L), top);
    }
    script.closeTable();
    EXPECT_EQ(script.depth(), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaScriptTest, NullOutputFailsAtOnce)
{
    LuaScript script;
    ASSERT_TRUE(script.load("values"));
    // The cast picks the int overload; a bare nullptr would be ambiguous between the pointer
    // types.
    EXPECT_FALSE(script.get("n", static_cast<int*>(nullptr)));
    EXPECT_FALSE(script.getString("n", nullptr));
    EXPECT_FALSE(script.getRect("rect", nullptr));
}

TEST_F(LuaScriptTest, ColorsVectorsAndRects)
{
    LuaScript script;
    ASSERT_TRUE(script.load("values"));
    lua_State* L = script.state();
    lua_settop(L, 0);

    Color color(0x12345678u);
    EXPECT_TRUE(script.getColor("color4", &color));
    EXPECT_EQ(color.mValue, 0x280A141Eu); // alpha 40 on top, then 10, 20, 30
    color = Color(0x12345678u);
    EXPECT_FALSE(script.getColor("color3", &color));
    EXPECT_EQ(color.mValue, 0u);
    color = Color(0x12345678u);
    EXPECT_FALSE(script.getColor("colorBool", &color));
    EXPECT_EQ(color.mValue, 0u);

    Vector2 v(9, 9);
    EXPECT_TRUE(script.getVector2("vec", &v));
    EXPECT_EQ(v, Vector2(1.5f, -2.0f));
    EXPECT_FALSE(script.getVector2("vec1", &v));
    EXPECT_EQ(v, Vector2());

    struct RectCase {
        const char* key;
        bool ok;
        Rect rect;
    };
    const RectCase rects[] = {
        {"rect", true, Rect(1, 2, 3, 4.5f)},
        {"rect3", false, Rect()},      // three numbers name no script
        {"rectRef", true, Rect(5, 6, 7, 8)},
        {"rectChain", true, Rect(5, 6, 7, 8)},
        {"rectSelf", false, Rect()},   // a cycle ends at the reference limit
        {"rectMissing", false, Rect()},
        {"word", false, Rect()},
        {"missing", false, Rect()},
    };
    for (const RectCase& c : rects) {
        Rect r(9, 9, 9, 9);
        EXPECT_EQ(script.getRect(c.key, &r), c.ok) << c.key;
        EXPECT_EQ(r, c.rect) << c.key;
        EXPECT_EQ(lua_gettop(L), 0) << c.key;
    }
    Rect r;
    EXPECT_TRUE(LuaScript::getRectFromScript("rect_c", "C", "default", &r));
    EXPECT_EQ(r, Rect(5, 6, 7, 8));
    EXPECT_EQ(scratch().top(), 0u);
}

// These getters leave the output alone on failure, so after a failed read the same variable must
// still hold the last good value.
TEST_F(LuaScriptTest, ElementGettersKeepTheOutputOnFailure)
{
    write("elements", "E = {'text', 7.5, '300', true, nil, 3}");
    LuaScript script;
    ASSERT_TRUE(script.load("elements"));
    ASSERT_TRUE(script.openTable("E"));
    const int top = lua_gettop(script.state());

    std::string s = "keep";
    EXPECT_TRUE(script.getStringAt(1, &s));
    EXPECT_EQ(s, "text");
    EXPECT_TRUE(script.getStringAt(2, &s));
    EXPECT_EQ(s, "7.5");
    s = "keep";
    EXPECT_FALSE(script.getStringAt(4, &s));
    EXPECT_EQ(s, "keep");

    float f = -1;
    EXPECT_TRUE(script.getNumberAt(2, &f));
    EXPECT_FLOAT_EQ(f, 7.5f);
    EXPECT_FALSE(script.getNumberAt(1, &f));
    EXPECT_FLOAT_EQ(f, 7.5f);

    int i = -1;
    EXPECT_TRUE(script.getIntAt(3, &i));
    EXPECT_EQ(i, 300);
    EXPECT_FALSE(script.getIntAt(4, &i));
    EXPECT_FALSE(script.getIntAt(5, &i));
    EXPECT_EQ(i, 300);

    unsigned char b = 1;
    EXPECT_TRUE(script.getByteAt(3, &b));
    EXPECT_EQ(b, 44); // 300 keeps its low 8 bits
    EXPECT_TRUE(script.getByteAt(6, &b));
    EXPECT_EQ(b, 3);
    EXPECT_EQ(lua_gettop(script.state()), top);
    script.closeTable();
}

// The readers work on the value at the top of the stack, with the iterator's key just below it.
// Lua's table traversal needs that key unchanged: turning a number key into a string in place
// would break the next step.
TEST_F(LuaScriptTest, IteratorAndTopReadersKeepKeysIntact)
{
    write("list", "L = { {1, 2, 3, 4}, {'rect_b', 'B', 'default'}, 'skip', 17, {x = 1} }");
    LuaScript script;
    ASSERT_TRUE(script.load("list"));
    lua_State* L = script.state();
    lua_settop(L, 0);
    ASSERT_TRUE(script.openTable("L"));

    std::vector<Rect> rects;
    std::vector<std::string> texts;
    int visited = 0;
    for (KX::LuaTableIterator it(script); it.valid(); it.next()) {
        ++visited;
        EXPECT_EQ(lua_type(L, -2), LUA_TNUMBER); // reading the value never converts the key
        std::string text;
        if (script.readTop(&text)) {
            texts.push_back(text);
            // For key 4 the value 17 is returned as text but must still be a number on the stack;
            // lua_tolstring called on it directly would convert it in place.
            EXPECT_EQ(lua_type(L, -1), lua_tonumber(L, -2) == 4 ? LUA_TNUMBER : LUA_TSTRING);
            continue;
        }
        Rect r;
        if (script.readTopRect(&r))
            rects.push_back(r);
        if (script.openCurrentTable()) {
            int x = 0;
            script.get("x", &x);
            script.closeTable();
        }
    }
    EXPECT_EQ(visited, 5);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], Rect(1, 2, 3, 4));
    EXPECT_EQ(rects[1], Rect(5, 6, 7, 8));
    EXPECT_EQ(texts, (std::vector<std::string>{"skip", "17"}));
    EXPECT_EQ(lua_gettop(L), 1);

    {
        KX::LuaTableIterator it(script);
        ASSERT_TRUE(it.valid());
        EXPECT_EQ(lua_gettop(L), 3);
    } // left early: key and value go
    EXPECT_EQ(lua_gettop(L), 1);

    unsigned int u = 0;
    int n = 0;
    float f = 0;
    unsigned char b = 0;
    // One string is read four ways without being popped: -1 wraps to 4294967295 for unsigned int
    // and to 255 for a byte. The height of 2 afterwards is the open table plus this string.
    lua_pushstring(L, "-1");
    EXPECT_TRUE(script.readTop(&u));
    EXPECT_TRUE(script.readTop(&n));
    EXPECT_TRUE(script.readTop(&f));
    EXPECT_TRUE(script.readTop(&b));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(f, -1.0f);
    EXPECT_EQ(b, 255);
    EXPECT_EQ(lua_gettop(L), 2);
    lua_pop(L, 1);

    {
        KX::LuaStackGuard guard(L);
        lua_pushnil(L);
        lua_pushnil(L);
    }
    EXPECT_EQ(lua_gettop(L), 1);
    script.closeTable();
}

TEST_F(LuaScriptTest, LoadResultsAndScratchRelease)
{
    write("syntax", "x = = 1");
    write("runtime", "error('boom')");
    write("empty", "");
    LuaScript script;
    lua_State* L = script.state();
    // An unlisted name, a syntax error and a runtime error all return false, while an empty file
    // is a valid chunk. None of them may leave an error message on the stack or scratch memory
    // taken.
    EXPECT_FALSE(script.load("not_listed"));
    EXPECT_FALSE(script.load("syntax"));
    EXPECT_FALSE(script.load("runtime"));
    EXPECT_TRUE(script.load("empty"));
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(scratch().top(), 0u);

    // Listed in a package of its own, and found through the "default" fallback.
    write("in_pkg", "P = 5", "pkg");
    EXPECT_TRUE(script.load("in_pkg", "pkg"));
    EXPECT_TRUE(script.load("values", "pkg"));
    int p = 0;
    EXPECT_TRUE(script.get("P", &p));
    EXPECT_EQ(p, 5);
}

namespace {

// Writer callback for lua_dump, which may deliver the chunk in several pieces. Returning 0 tells
// Lua to continue.
int appendChunk(lua_State*, const void* data, size_t size, void* out)
{
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    return 0;
}

// Compiles the source without running it and returns its bytecode. luaL_loadstring leaves the
// function on top of the stack, where lua_dump expects it, and std::string keeps the zero bytes
// that bytecode contains.
std::string precompile(const char* source)
{
    lua_State* L = luaL_newstate();
    EXPECT_EQ(luaL_loadstring(L, source), 0);
    std::string chunk;
    lua_dump(L, appendChunk, &chunk);
    lua_close(L);
    return chunk;
}

// A file whose reads stop short of its size.
class ShortFile : public KX::File {
public:
    explicit ShortFile(std::string text, int claimed) : mText(std::move(text)), mClaimed(claimed) {}
    int read(void* buffer, int count) override
    {
        const int n = std::min<int>(count, int(mText.size()) - mPos);
        std::memcpy(buffer, mText.data() + mPos, size_t(n));
        mPos += n;
        return n;
    }
    int close() override { return 0; }
    int size() override { return mClaimed; }
    int tell() override { return mPos; }
    int open(const char*) override { return 1; }

private:
    std::string mText;
    int mClaimed;
    int mPos = 0;
};

} // namespace

// Lua 5.1 runs precompiled chunks unverified: every reader refuses them, whether they would
// run or fail.
TEST_F(LuaScriptTest, PrecompiledChunksAreRefused)
{
    write("good_bin", precompile("G = 42"));
    write("bad_bin", precompile("error('boom')"));
    // Lua marks a precompiled chunk with this first byte; the check makes sure the files really
    // hold bytecode and are not refused for another reason.
    ASSERT_EQ(static_cast<unsigned char>(precompile("x = 1")[0]), 0x1B);
    LuaScript script;
    EXPECT_FALSE(script.load("good_bin"));
    int g = 0;
    EXPECT_FALSE(script.get("G", &g));
    EXPECT_FALSE(script.load("bad_bin"));
    EXPECT_EQ(lua_gettop(script.state()), 0);
    EXPECT_EQ(scratch().top(), 0u);

    KX::LuaState state;
    EXPECT_FALSE(state.doFile("good_bin"));
    lua_getglobal(state.state(), "G");
    EXPECT_TRUE(lua_isnil(state.state(), -1));
}

TEST_F(LuaScriptTest, ShortReadIsAFailedLoad)
{
    LuaScript script;
    ShortFile whole("A = 1", 5);
    // With size and text equal the same call succeeds, so the failure below comes from the missing
    // bytes.
    EXPECT_TRUE(KX::detail::runLuaFile(script.state(), whole));
    // Ten bytes claimed, five delivered: the rest of the buffer would be stale scratch bytes.
    ShortFile shortFile("B = 1", 10);
    EXPECT_FALSE(KX::detail::runLuaFile(script.state(), shortFile));
    int b = 0;
    EXPECT_FALSE(script.get("B", &b));
    EXPECT_EQ(scratch().top(), 0u);
}

TEST_F(LuaScriptTest, ScratchFullIsFatal)
{
    answerFatalWithCancel();
    // The allocation leaves at most 3 bytes, far too few for the values script, so the load has to
    // end the process. This happens in the death test's child process, which leaves the allocator
    // here unchanged.
    EXPECT_EXIT(
        {
            scratch().allocate(scratch().capacity() - 3);
            LuaScript script;
            script.load("values");
        },
        ::testing::ExitedWithCode(255), "Description:\n  \n\nFile:\n  [^\n]*lua_script\\.cpp");
}

TEST_F(LuaScriptTest, LuaStateAndStackValue)
{
    write("font", "Image = 'x' CharList = { {65, 1, 2, '3', 4}, {66, 1, 2, 3}, {67, 1, 2, 3, true} }");
    KX::LuaState state;
    ASSERT_TRUE(state.doFile("font"));
    lua_State* L = state.state();
    lua_settop(L, 0);
    lua_getglobal(L, "CharList");
    float v[5] = {-1, -1, -1, -1, -1};
    // CharList is at index 1 and the record is pushed above it, so the height of 2 shows that the
    // reader left nothing behind.
    const auto readRecord = [&](int i) {
        lua_rawgeti(L, 1, i);
        const bool ok = KX::LuaStackValue(L, -1).readFiveNumbers(&v[0], &v[1], &v[2], &v[3], &v[4]);
        EXPECT_EQ(lua_gettop(L), 2);
        lua_pop(L, 1);
        return ok;
    };
    EXPECT_TRUE(readRecord(1));
    EXPECT_EQ(std::vector<float>(v, v + 5), (std::vector<float>{65, 1, 2, 3, 4}));
    EXPECT_FALSE(readRecord(2));
    EXPECT_FALSE(readRecord(3));
    // The failing records start with 66 and 67, so 65 shows that their first values were not
    // stored before the bad field was found.
    EXPECT_EQ(v[0], 65); // untouched

    lua_pushstring(L, " 0x20 ");
    KX::LuaStackValue text(L, -1);
    EXPECT_TRUE(text.isNumber());
    EXPECT_EQ(text.toNumber(), 32.0f);
    lua_pushboolean(L, 1);
    KX::LuaStackValue flag(L, -1);
    EXPECT_FALSE(flag.isNumber());
    EXPECT_EQ(flag.toNumber(), 0.0f);
    EXPECT_EQ(flag.toString(), nullptr);
    lua_pushnumber(L, 3);
    EXPECT_STREQ(KX::LuaStackValue(L, -1).toString(), "3");

    // It is destroyed before state, which shares L, so closing L here would make state close it a
    // second time.
    KX::LuaState borrowed(L, false); // does not close what it does not own
}

// The search paths are read from the environment while a LuaScript is being constructed, so each
// block sets the variables first and then makes a new script.
TEST(LuaState, ModuleSearchPaths)
{
    const char* saved = std::getenv("LUA_PATH");
    const std::string savedPath = saved ? saved : "";
    unsetenv("LUA_PATH");
    unsetenv("LUA_CPATH");
    const auto field = [](lua_State* L, const char* name) {
        lua_getglobal(L, "package");
        lua_getfield(L, -1, name);
        // Copied before the pop, since Lua may free the string once it leaves the stack.
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 2);
        return value;
    };
    {
        LuaScript script;
        EXPECT_EQ(field(script.state(), "path"),
                  "./data/scripts/?.dat;./data/scripts/?.lua;./data/scripts/?/init.lua;");
        EXPECT_EQ(field(script.state(), "cpath"), "");
    }
    // The double semicolon marks where the default path goes in. The default ends in a semicolon
    // of its own, which is why the result ends in two.
    setenv("LUA_PATH", "/x/?.lua;;", 1);
    setenv("LUA_CPATH", "/y/?.so", 1);
    {
        LuaScript script;
        EXPECT_EQ(field(script.state(), "path"),
                  "/x/?.lua;./data/scripts/?.dat;./data/scripts/?.lua;./data/scripts/?/init.lua;;");
        EXPECT_EQ(field(script.state(), "cpath"), "/y/?.so");
    }
    unsetenv("LUA_CPATH");
    // Lua treats an unset variable and an empty one differently, so an unset one must be unset
    // again, not set to an empty string.
    if (saved)
        setenv("LUA_PATH", savedPath.c_str(), 1);
    else
        unsetenv("LUA_PATH");
}

// Both encodings of the texts: the fatal report may show them converted for the terminal.
TEST_F(LuaScriptTest, MisuseIsFatalWithItsText)
{
    answerFatalWithCancel();
    EXPECT_EXIT(
        {
            LuaScript script;
            script.load("values");
            script.openTable("T");
            script.closeTable();
            script.closeTable();
        },
        ::testing::ExitedWithCode(255),
        "LuaScript::closeTable\\(\\) (\xE2\xFB\xE7\xE2\xE0\xED|\xD0\xB2\xD1\x8B\xD0\xB7\xD0\xB2\xD0\xB0\xD0\xBD)");
    // No iteration has put a table on the stack for openCurrentTable to use.
    EXPECT_EXIT(
        {
            LuaScript script;
            script.load("values");
            script.openCurrentTable();
        },
        ::testing::ExitedWithCode(255),
        "(\xCD\xE5\xE2\xEE\xE7\xEC\xEE\xE6\xED\xEE|\xD0\x9D\xD0\xB5\xD0\xB2\xD0\xBE\xD0\xB7\xD0\xBC\xD0\xBE\xD0\xB6\xD0\xBD\xD0\xBE)");
}

// Reading x runs the __index function, whose error is raised with no protected call around it.
// Lua's own answer to that is to exit with EXIT_FAILURE after its panic function, so code 255 and
// the message show that the fatal report took over.
TEST_F(LuaScriptTest, UnprotectedErrorGoesToTheFatalReport)
{
    write("meta", "T = setmetatable({}, {__index = function() error('index exploded') end})");
    answerFatalWithCancel();
    EXPECT_EXIT(
        {
            LuaScript script;
            script.load("meta");
            script.openTable("T");
            int x;
            script.get("x", &x);
        },
        ::testing::ExitedWithCode(255), "index exploded");
}
