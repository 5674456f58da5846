#pragma once

#include <string>

#include "math/color.h"
#include "math/rect.h"
#include "math/vector2.h"

struct lua_State;

namespace KX {

class File;

// A fresh Lua state as every script reader wants it: the standard allocator, all standard
// libraries, our module search paths (unless LUA_PATH / LUA_CPATH say otherwise) and a panic
// function that goes to the fatal report instead of ending the process silently.
lua_State* newLuaState();

// A cursor over one Lua state that holds a data script: load a resource, walk into and out of
// nested tables and read typed values with loose rules (numbers may be numeric strings, Lua
// booleans read as absent, colours, rectangles and vectors are small arrays).
//
// Opening a table pushes it and closing pops it; every getter leaves the stack as it found it.
// At depth 0 names are globals, deeper they are fields of the table on top of the stack.
class LuaScript {
public:
    // Owns a fresh state from newLuaState().
    LuaScript();
    // Takes ownership of the state (may be null).
    explicit LuaScript(lua_State* state);
    ~LuaScript();
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    lua_State* state() const { return mState; }
    int depth() const { return mDepth; }

    // Runs the resource as a text chunk; false when it is missing, cannot be read whole, is
    // precompiled, or fails to load or run.
    bool load(const std::string& name, const std::string& package = "default");

    bool openTable(const std::string& name);
    // While iterating: a second reference to the table on top. Fatal at depth 0.
    bool openCurrentTable();
    // Fatal when no table is open.
    void closeTable();
    void pushField(const std::string& name);

    // Typed getters by name. False (with the failure value written) when the value is missing
    // or has the wrong form; false at once for a null output.
    bool getString(const std::string& name, std::string* out);
    bool getBool(const std::string& name, bool* out);
    bool get(const std::string& name, int* out);
    bool get(const std::string& name, unsigned int* out);
    bool get(const std::string& name, float* out);
    bool get(const std::string& name, unsigned char* out);
    bool getColor(const std::string& name, Color* out);
    bool getVector2(const std::string& name, Vector2* out);
    bool getRect(const std::string& name, Rect* out);

    // The global rectangle key of the script (file, package), read in a state of its own.
    static bool getRectFromScript(const std::string& file, const std::string& key,
                                  const std::string& package, Rect* out);

    // Raw element i of the table on top of the stack; the output stays as it was on failure.
    bool getStringAt(int index, std::string* out);
    bool getNumberAt(int index, float* out);
    bool getIntAt(int index, int* out);
    bool getByteAt(int index, unsigned char* out);

    // The value on top of the stack, which stays there.
    template <class T>
    bool readTop(T* out);
    bool readTopRect(Rect* out);

private:
    bool getRectDepth(const std::string& name, Rect* out, int references);
    bool readRectAt(int index, Rect* out, int references);
    static bool rectFromScript(const std::string& file, const std::string& key,
                               const std::string& package, Rect* out, int references);

    lua_State* mState = nullptr;
    int mDepth = 0;
};

template <>
bool LuaScript::readTop<std::string>(std::string* out);
template <>
bool LuaScript::readTop<int>(int* out);
template <>
bool LuaScript::readTop<unsigned int>(unsigned int* out);
template <>
bool LuaScript::readTop<float>(float* out);
template <>
bool LuaScript::readTop<unsigned char>(unsigned char* out);

// Walks the key/value pairs of the table on top of the stack in Lua's next order. While an
// entry is current its key and value are on the stack (the value on top).
class LuaTableIterator {
public:
    explicit LuaTableIterator(LuaScript& script);
    // Leaving a loop early drops the current key and value.
    ~LuaTableIterator();
    LuaTableIterator(const LuaTableIterator&) = delete;
    LuaTableIterator& operator=(const LuaTableIterator&) = delete;

    bool valid() const { return mValid; }
    explicit operator bool() const { return mValid; }
    void next();

private:
    LuaScript& mScript;
    bool mValid = false;
};

// Puts the stack top back where it was at construction.
class LuaStackGuard {
public:
    explicit LuaStackGuard(lua_State* state);
    ~LuaStackGuard();
    LuaStackGuard(const LuaStackGuard&) = delete;
    LuaStackGuard& operator=(const LuaStackGuard&) = delete;

private:
    lua_State* mState;
    int mTop;
};

// The older interface of the system font and the level scripts.
class LuaState {
public:
    // Owns a fresh state from newLuaState().
    LuaState();
    LuaState(lua_State* state, bool owns);
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* state() const { return mState; }
    // Runs the resource (name, "default") as a text chunk.
    bool doFile(const std::string& name);

private:
    lua_State* mState = nullptr;
    bool mOwns = false;
};

class LuaStackValue {
public:
    LuaStackValue(lua_State* state, int index);

    bool isNumber() const;   // number or numeric string
    float toNumber() const;  // 0 when not numeric
    // Numbers are converted to text in place, so never use it on a key while iterating.
    const char* toString() const;
    // Elements 1 to 5 of the table here; all five are written only when all are numeric.
    bool readFiveNumbers(float* a, float* b, float* c, float* d, float* e) const;

private:
    lua_State* mState;
    int mIndex;
};

namespace detail {
// The core of LuaScript::load and LuaState::doFile, on a file that is already open: a text
// chunk read whole, loaded and run; a precompiled chunk is refused.
bool runLuaFile(lua_State* state, File& file);
} // namespace detail

} // namespace KX
