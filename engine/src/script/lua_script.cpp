/*
 * Runs data scripts in Lua states and turns their values into C++ types. A resource is read whole
 * into scratch memory and run as one chunk, and the globals it leaves are then looked up by name.
 * Lookups go through the Lua stack: pushField pushes one value, a readValue overload converts it
 * and the caller pops it, while mDepth decides whether a name is a global or a field of the table
 * on top. Tables must be closed in reverse order of opening with the stack balanced in between,
 * since a stray value on top would be taken for the current table.
 */
#include "script/lua_script.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <lua.hpp>

#include "core/engine_assert.h"
#include "files/file_system.h"
#include "core/stack_allocator.h"

namespace KX {

namespace {

// The Windows-1251 texts of the two misuse reports.
const char* const OPEN_CURRENT_AT_TOP_LEVEL =
    "\xCD\xE5\xE2\xEE\xE7\xEC\xEE\xE6\xED\xEE \xF7\xE8\xF2\xE0\xF2\xFC \xF2\xE5\xEA\xF3\xF9\xF3\xFE "
    "\xF2\xE0\xE1\xEB\xE8\xF6\xF3 \xE8\xE7 \xE3\xEB\xEE\xE1\xE0\xEB\xFC\xED\xEE\xE3\xEE "
    "\xEF\xF0\xEE\xF1\xF2\xF0\xE0\xED\xF1\xF2\xE2\xE0.";
const char* const CLOSE_TABLE_TOO_OFTEN =
    "LuaScript::closeTable() \xE2\xFB\xE7\xE2\xE0\xED \xE8\xE7\xEB\xE8\xF8\xED\xE5\xE5 "
    "\xEA\xEE\xEB-\xE2\xEE \xF0\xE0\xE7";

const char* const DEFAULT_MODULE_PATH = "./data/scripts/?.dat;./data/scripts/?.lua;./data/scripts/?/init.lua;";
const char* const DEFAULT_NATIVE_MODULE_PATH = "";

// A rectangle that names a rectangle in another script may be named in turn; a longer chain is
// taken for a cycle and reads as no rectangle.
constexpr int MAX_RECT_REFERENCES = 16;

int panicToFatalReport(lua_State* state)
{
    // Lua leaves the error value on top of the stack. It may be a table or nil, for which
    // lua_tostring gives null.
    const char* message = lua_tostring(state, -1);
    std::string description = "Unprotected Lua error: ";
    description += message ? message : "(no message)";
    KX_FATAL(description.c_str());
}

// Lua's own rule: the variable replaces the path, a ";;" in it stands for the default.
void setSearchPath(lua_State* state, const char* field, const char* variable, const char* fallback)
{
    const char* fromEnvironment = std::getenv(variable);
    std::string path;
    if (!fromEnvironment) {
        path = fallback;
    } else {
        path = fromEnvironment;
        const std::string replacement = std::string(";") + fallback + ";";
        // The search resumes behind the inserted text, because the replacement can itself contain
        // ";;" and would otherwise be expanded again without end. With the fallback "X", "a;;b"
        // becomes "a;X;b".
        for (size_t at = path.find(";;"); at != std::string::npos; at = path.find(";;", at + replacement.size()))
            path.replace(at, 2, replacement);
    }
    lua_pushstring(state, path.c_str());
    lua_setfield(state, -2, field);
}

// Truncation toward zero without undefined behaviour: NaN is 0, the rest saturates.
int64_t truncToInt64(double value)
{
    // The bounds are 2^63 and -2^63, both exact as doubles, so whatever passes the checks fits the
    // cast.
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775808.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

int32_t truncToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return INT32_MAX;
    // The lower bound is one below INT32_MIN because the cast drops the fraction: -2147483648.5
    // still truncates to INT32_MIN, while -2147483649.0 no longer fits.
    if (value <= -2147483649.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

float toFloat(double value)
{
    // A finite double beyond the float range has no defined conversion, so it is turned into an
    // infinity by hand: 1e39 gives +infinity. NaN and infinities pass through the plain cast.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        return value > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(value);
}

// Readers of the value at an index. Each writes its failure value when the value has the wrong
// form. A Lua boolean is not a number.
bool readNumber(lua_State* state, int index, double* out)
{
    if (!lua_isnumber(state, index)) {
        *out = 0.0;
        return false;
    }
    *out = lua_tonumber(state, index);
    return true;
}

bool readValue(lua_State* state, int index, int* out)
{
    double d;
    const bool ok = readNumber(state, index, &d);
    *out = truncToInt32(d);
    return ok;
}

// Goes through 64 bits so that the whole unsigned range is readable; a value outside it keeps its
// low 32 bits. 4000000000 reads as itself, -1 as 4294967295 and 4294967296 as 0.
bool readValue(lua_State* state, int index, unsigned int* out)
{
    double d;
    const bool ok = readNumber(state, index, &d);
    *out = static_cast<uint32_t>(static_cast<uint64_t>(truncToInt64(d)));
    return ok;
}

bool readValue(lua_State* state, int index, float* out)
{
    double d;
    const bool ok = readNumber(state, index, &d);
    *out = toFloat(d);
    return ok;
}

// Keeps the low 8 bits and does not clamp: 255 stays 255, 256 becomes 0, 300 becomes 44 and -1
// becomes 255.
bool readValue(lua_State* state, int index, unsigned char* out)
{
    double d;
    const bool ok = readNumber(state, index, &d);
    *out = static_cast<unsigned char>(static_cast<uint32_t>(truncToInt32(d)));
    return ok;
}

// Truth is numeric and judged after truncation, so 1 and "2" are true but 0.5 is false. A Lua true
// or false counts as a failed read and writes false.
bool readValue(lua_State* state, int index, bool* out)
{
    double d;
    const bool ok = readNumber(state, index, &d);
    *out = truncToInt32(d) != 0;
    return ok;
}

// Strings and numbers (numbers as Lua writes them). Converts a copy, so the value itself keeps
// its type: converting a key in place would break a running next().
bool readValue(lua_State* state, int index, std::string* out)
{
    if (!lua_isstring(state, index)) {
        out->clear();
        return false;
    }
    lua_pushvalue(state, index);
    const char* text = lua_tostring(state, -1);
    *out = text ? text : "";
    lua_pop(state, 1);
    return true;
}

// Raw t[i] of the table at index; the output is untouched on failure.
template <class T>
bool readElement(lua_State* state, int table, int element, T* out)
{
    if (!out || !lua_istable(state, table))
        return false;
    // The raw access runs no metamethods. The table index is resolved before the element is
    // pushed, so a caller may pass -1 for the table on top.
    lua_rawgeti(state, table, element);
    T value;
    const bool ok = readValue(state, -1, &value);
    lua_pop(state, 1);
    if (ok)
        *out = value;
    return ok;
}

// Turns an index counted from the top into one counted from the bottom, which later pushes do not
// shift: with 5 values on the stack, -1 becomes 5. LUA_REGISTRYINDEX and the pseudo-indices below
// it are not stack positions and are returned unchanged.
int absoluteIndex(lua_State* state, int index)
{
    if (index < 0 && index > LUA_REGISTRYINDEX)
        return lua_gettop(state) + index + 1;
    return index;
}

bool runResource(lua_State* state, const std::string& name, const std::string& package)
{
    // Without a state or a file system this is an ordinary failure, the same result as for a
    // missing resource.
    if (!state || !FileSystem::instance)
        return false;
    std::unique_ptr<File> file(FileSystem::instance->open(name, package));
    if (!file)
        return false;
    return detail::runLuaFile(state, *file);
}

} // namespace

// Reads the file whole into scratch memory, runs it and releases the memory again.
bool detail::runLuaFile(lua_State* state, File& file)
{
    const int size = file.size();
    if (size < 0)
        return false;

    StackAllocator* scratch = EngineAllocators::instance ? EngineAllocators::instance->stackAllocator() : nullptr;
    // The marker is taken before the allocation, so freeing to it at the end releases the buffer
    // along with anything placed above it in the meantime.
    const uint32_t marker = scratch ? scratch->top() : 0;
    // One byte more than the file, for the terminator that strlen and the chunk name below rely
    // on.
    char* buffer = scratch ? static_cast<char*>(scratch->allocate(uint32_t(size) + 1)) : nullptr;
    if (!buffer)
        KX_FATAL("");

    // Only a file read to its last byte is parsed: a short read would leave stale scratch bytes
    // in the chunk.
    int got = 0;
    while (got < size) {
        const int n = file.read(buffer + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    bool result = false;
    if (got == size) {
        buffer[size] = '\0';
        const int top = lua_gettop(state);
        // Lua 5.1 does not verify precompiled chunks, so a damaged one can corrupt memory; the
        // game's scripts are all text. The loader would take one even through the text path.
        const bool precompiled = size > 0 && buffer[0] == LUA_SIGNATURE[0];
        // The source text doubles as the chunk name. strlen ends the chunk at the first zero byte,
        // and an empty file is a valid chunk that does nothing and succeeds. On success the values
        // the chunk returns stay on the stack.
        result = !precompiled && luaL_loadbuffer(state, buffer, std::strlen(buffer), buffer) == 0 &&
                 lua_pcall(state, 0, LUA_MULTRET, 0) == 0;
        if (!result)
            lua_settop(state, top); // the error message
    }
    scratch->freeToMarker(marker);
    return result;
}

lua_State* newLuaState()
{
    lua_State* state = luaL_newstate();
    if (!state)
        KX_FATAL("Failed to create Lua state");
    // Set before the libraries are opened, so that an unprotected error in the steps that follow
    // already reaches the fatal report.
    lua_atpanic(state, panicToFatalReport);
    luaL_openlibs(state);
    // The search paths are fields of the "package" table, which exists only after luaL_openlibs.
    lua_getglobal(state, "package");
    if (lua_istable(state, -1)) {
        setSearchPath(state, "path", "LUA_PATH", DEFAULT_MODULE_PATH);
        setSearchPath(state, "cpath", "LUA_CPATH", DEFAULT_NATIVE_MODULE_PATH);
    }
    lua_pop(state, 1);
    return state;
}

// ---------------------------------------------------------------------------------------------

LuaScript::LuaScript() : mState(newLuaState()) {}

LuaScript::LuaScript(lua_State* state) : mState(state) {}

LuaScript::~LuaScript()
{
    if (mState)
        lua_close(mState);
}

bool LuaScript::load(const std::string& name, const std::string& package)
{
    return runResource(mState, name, package);
}

// Pushes exactly one value in each branch, nil when there is nothing to find, so callers can pop
// one without asking whether the lookup succeeded.
void LuaScript::pushField(const std::string& name)
{
    if (mDepth == 0)
        lua_getglobal(mState, name.c_str());
    else if (lua_istable(mState, -1))
        lua_getfield(mState, -1, name.c_str());
    else
        lua_pushnil(mState); // indexing anything else would raise an unprotected error
}

// On success the table stays on the stack until closeTable. On failure the stack and the depth are
// as before, so closeTable must not be called.
bool LuaScript::openTable(const std::string& name)
{
    pushField(name);
    if (!lua_istable(mState, -1)) {
        lua_pop(mState, 1);
        return false;
    }
    ++mDepth;
    return true;
}

bool LuaScript::openCurrentTable()
{
    if (mDepth == 0)
        KX_FATAL(OPEN_CURRENT_AT_TOP_LEVEL);
    if (!lua_istable(mState, -1))
        return false;
    // A copy of the reference, not of the table: closeTable pops this one and leaves the original
    // for the iterator.
    lua_pushvalue(mState, -1);
    ++mDepth;
    return true;
}

void LuaScript::closeTable()
{
    if (mDepth - 1 < 0)
        KX_FATAL(CLOSE_TABLE_TOO_OFTEN);
    --mDepth;
    lua_pop(mState, 1);
}

namespace {

// The type of out selects the readValue overload, and that overload also decides what is written
// on failure, such as 0 or an empty string.
template <class T>
bool getByName(LuaScript& script, const std::string& name, T* out)
{
    if (!out)
        return false;
    script.pushField(name);
    const bool ok = readValue(script.state(), -1, out);
    lua_pop(script.state(), 1);
    return ok;
}

} // namespace

bool LuaScript::getString(const std::string& name, std::string* out) { return getByName(*this, name, out); }
bool LuaScript::getBool(const std::string& name, bool* out) { return getByName(*this, name, out); }
bool LuaScript::get(const std::string& name, int* out) { return getByName(*this, name, out); }
bool LuaScript::get(const std::string& name, unsigned int* out) { return getByName(*this, name, out); }
bool LuaScript::get(const std::string& name, float* out) { return getByName(*this, name, out); }
bool LuaScript::get(const std::string& name, unsigned char* out) { return getByName(*this, name, out); }

bool LuaScript::getColor(const std::string& name, Color* out)
{
    if (!out)
        return false;
    pushField(name);
    // An absolute index, which stays right while elements are pushed and popped.
    const int table = lua_gettop(mState);
    unsigned char c[4] = {0, 0, 0, 0};
    bool ok = lua_istable(mState, table);
    // All four elements must be readable, otherwise the whole colour becomes Color(0u). The
    // script's fourth element goes first into fromBytes: {255, 128, 0, 64} is passed as (64, 255,
    // 128, 0).
    for (int i = 0; ok && i < 4; ++i)
        ok = readElement(mState, table, i + 1, &c[i]);
    lua_pop(mState, 1);
    *out = ok ? Color::fromBytes(c[3], c[0], c[1], c[2]) : Color(0u);
    return ok;
}

bool LuaScript::getVector2(const std::string& name, Vector2* out)
{
    if (!out)
        return false;
    pushField(name);
    const int table = lua_gettop(mState);
    float x = 0.0f, y = 0.0f;
    const bool ok = readElement(mState, table, 1, &x) && readElement(mState, table, 2, &y);
    lua_pop(mState, 1);
    *out = ok ? Vector2(x, y) : Vector2();
    return ok;
}

bool LuaScript::getRect(const std::string& name, Rect* out)
{
    return getRectDepth(name, out, 0);
}

// Carries the number of references followed so far, so that a chain across several scripts is
// counted as one.
bool LuaScript::getRectDepth(const std::string& name, Rect* out, int references)
{
    if (!out)
        return false;
    pushField(name);
    const bool ok = readRectAt(lua_gettop(mState), out, references);
    lua_pop(mState, 1);
    return ok;
}

bool LuaScript::readTopRect(Rect* out)
{
    if (!out)
        return false;
    return readRectAt(lua_gettop(mState), out, 0);
}

// Accepts two forms: four numbers are the rectangle itself, three strings name the file, key and
// package where it is found. Numbers are tried first, so {"1", "2", "3", "4"} is a rectangle of
// numeric strings. Anything else writes an empty Rect.
bool LuaScript::readRectAt(int index, Rect* out, int references)
{
    if (lua_istable(mState, index)) {
        float v[4] = {0, 0, 0, 0};
        bool numbers = true;
        for (int i = 0; numbers && i < 4; ++i)
            numbers = readElement(mState, index, i + 1, &v[i]);
        if (numbers) {
            *out = Rect(v[0], v[1], v[2], v[3]);
            return true;
        }
        std::string file, key, package;
        if (readElement(mState, index, 1, &file) && readElement(mState, index, 2, &key) &&
            readElement(mState, index, 3, &package))
            return rectFromScript(file, key, package, out, references + 1);
    }
    *out = Rect();
    return false;
}

bool LuaScript::getRectFromScript(const std::string& file, const std::string& key, const std::string& package,
                                  Rect* out)
{
    return rectFromScript(file, key, package, out, 1);
}

bool LuaScript::rectFromScript(const std::string& file, const std::string& key, const std::string& package,
                               Rect* out, int references)
{
    if (!out)
        return false;
    // The first reference counts as 1, so 16 are followed and the 17th fails. Without the limit,
    // two scripts naming each other's rectangle would open new states endlessly.
    if (references > MAX_RECT_REFERENCES) {
        *out = Rect();
        return false;
    }
    // The new script is at depth 0, so key is looked up as a global there. Its state stays open
    // until the rest of the chain has been resolved.
    LuaScript other;
    other.load(file, package); // a script that does not load simply has no such rectangle
    return other.getRectDepth(key, out, references);
}

bool LuaScript::getStringAt(int index, std::string* out) { return readElement(mState, -1, index, out); }
bool LuaScript::getNumberAt(int index, float* out) { return readElement(mState, -1, index, out); }
bool LuaScript::getIntAt(int index, int* out) { return readElement(mState, -1, index, out); }
bool LuaScript::getByteAt(int index, unsigned char* out) { return readElement(mState, -1, index, out); }

template <>
bool LuaScript::readTop<std::string>(std::string* out)
{
    // A value of the wrong form still overwrites the output with the failure value here, unlike in
    // the getters by element index.
    return out && readValue(mState, -1, out);
}
template <>
bool LuaScript::readTop<int>(int* out)
{
    return out && readValue(mState, -1, out);
}
template <>
bool LuaScript::readTop<unsigned int>(unsigned int* out)
{
    return out && readValue(mState, -1, out);
}
template <>
bool LuaScript::readTop<float>(float* out)
{
    return out && readValue(mState, -1, out);
}
template <>
bool LuaScript::readTop<unsigned char>(unsigned char* out)
{
    return out && readValue(mState, -1, out);
}

// ---------------------------------------------------------------------------------------------

LuaTableIterator::LuaTableIterator(LuaScript& script) : mScript(script)
{
    lua_State* state = mScript.state();
    if (!lua_istable(state, -1))
        return;
    // A nil key asks lua_next for the first pair. It pops the key and pushes the next key and
    // value, or nothing at the end, so two extra slots are in use exactly while mValid is true.
    lua_pushnil(state);
    mValid = lua_next(state, -2) != 0;
}

LuaTableIterator::~LuaTableIterator()
{
    // After a full walk lua_next has already removed the key, and popping again would take the
    // table or what lies below it.
    if (mValid)
        lua_pop(mScript.state(), 2);
}

void LuaTableIterator::next()
{
    if (!mValid)
        return;
    lua_State* state = mScript.state();
    // Drops the value but keeps the key, from which lua_next continues. The loop body must leave
    // the stack as it found it, and the key unchanged, or the walk loses its place.
    lua_pop(state, 1);
    mValid = lua_next(state, -2) != 0;
}

LuaStackGuard::LuaStackGuard(lua_State* state) : mState(state), mTop(lua_gettop(state)) {}

LuaStackGuard::~LuaStackGuard()
{
    lua_settop(mState, mTop);
}

// ---------------------------------------------------------------------------------------------

LuaState::LuaState() : mState(newLuaState()), mOwns(true) {}

// With owns false the state is borrowed: the destructor leaves it open, and the caller must keep
// it alive as long as this object is used.
LuaState::LuaState(lua_State* state, bool owns) : mState(state), mOwns(owns) {}

LuaState::~LuaState()
{
    if (mOwns && mState)
        lua_close(mState);
}

bool LuaState::doFile(const std::string& name)
{
    return runResource(mState, name, "default");
}

// The index is fixed at construction, so the object keeps naming the same slot when more values
// are pushed. It does not keep the value there once the slot is popped.
LuaStackValue::LuaStackValue(lua_State* state, int index) : mState(state), mIndex(absoluteIndex(state, index)) {}

bool LuaStackValue::isNumber() const
{
    return lua_isnumber(mState, mIndex) != 0;
}

float LuaStackValue::toNumber() const
{
    double d;
    readNumber(mState, mIndex, &d);
    return toFloat(d);
}

// Null when the value is neither a string nor a number. The text belongs to Lua, so copy it before
// the value leaves the stack.
const char* LuaStackValue::toString() const
{
    return lua_tostring(mState, mIndex);
}

bool LuaStackValue::readFiveNumbers(float* a, float* b, float* c, float* d, float* e) const
{
    if (!lua_istable(mState, mIndex))
        return false;
    const int top = lua_gettop(mState);
    // Collected here first so that a bad fifth element cannot leave the outputs half written. A
    // null output pointer merely skips that number.
    float v[5];
    bool ok = true;
    for (int i = 0; ok && i < 5; ++i) {
        lua_rawgeti(mState, mIndex, i + 1);
        ok = readValue(mState, -1, &v[i]);
        lua_pop(mState, 1);
    }
    lua_settop(mState, top);
    if (!ok)
        return false;
    if (a) *a = v[0];
    if (b) *b = v[1];
    if (c) *c = v[2];
    if (d) *d = v[3];
    if (e) *e = v[4];
    return true;
}

} // namespace KX
