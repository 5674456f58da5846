// libFuzzer target: any bytes as a data script, loaded and read through the typed getters
// and the table walk as the loaders do. The chunk runs without the libraries that reach
// files or the process, within an instruction and a memory budget.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "core/stack_allocator.h"
#include "script/lua_script.h"
#include "support/fuzz_fatal_report.h"
#include "support/fuzz_input_files.h"

namespace {

struct Services {
    // Once: a rectangle reference back to the script itself gets an empty file, so the chunk
    // never runs in a state without the sandbox.
    FuzzInputFiles files{"fuzz_lua", true};
    KX::EngineAllocators allocators;

    Services() { allocators.init(); }
};

constexpr long MEMORY_BUDGET = 4L << 20;
constexpr int INSTRUCTION_BUDGET = 200000;
constexpr int HOOK_STEP = 1000;

long gMemoryLeft = 0;
int gInstructionsLeft = 0;

void* budgetedAlloc(void*, void* block, size_t oldSize, size_t newSize)
{
    if (newSize == 0) {
        std::free(block);
        gMemoryLeft += long(oldSize);
        return nullptr;
    }
    if (newSize > oldSize && long(newSize - oldSize) > gMemoryLeft)
        return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown)
        gMemoryLeft -= long(newSize) - long(oldSize);
    return grown;
}

void countInstructions(lua_State* L, lua_Debug*)
{
    gInstructionsLeft -= HOOK_STEP;
    if (gInstructionsLeft < 0)
        luaL_error(L, "instruction budget spent");
}

lua_State* sandboxedState()
{
    lua_State* L = KX::newLuaState();
    for (const char* name : {"os", "io", "debug", "package", "require", "module", "loadfile", "dofile"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    gMemoryLeft = MEMORY_BUDGET;
    gInstructionsLeft = INSTRUCTION_BUDGET;
    lua_setallocf(L, budgetedAlloc, nullptr);
    lua_sethook(L, countInstructions, LUA_MASKCOUNT, HOOK_STEP);
    return L;
}

const char* const KEYS[] = {"Image", "CharList", "Mesh", "sizeX", "sizeY", "Color", "Pos", "uv", "x", "y",
                            "Frames", "duration", "loop", "name", "type", "value", "resolution",
                            "SrcRect", "Textures", "Animation", "CustomParameters", "platforms", "1"};

constexpr int KEY_COUNT = int(sizeof KEYS / sizeof KEYS[0]);

// Every typed getter on count keys from first on (wrapping round the list).
void readKeys(KX::LuaScript& script, int first, int count)
{
    for (int k = 0; k < count; ++k) {
        const char* key = KEYS[(first + k) % KEY_COUNT];
        std::string text;
        bool flag = false;
        int i = 0;
        unsigned u = 0;
        float f = 0;
        unsigned char b = 0;
        KX::Color color;
        KX::Vector2 vector;
        KX::Rect rect;
        script.getString(key, &text);
        script.getBool(key, &flag);
        script.get(key, &i);
        script.get(key, &u);
        script.get(key, &f);
        script.get(key, &b);
        script.getColor(key, &color);
        script.getVector2(key, &vector);
        script.getRect(key, &rect);
    }
}

// Tables one input may still walk into, so that deep or wide scripts stay cheap.
int gTablesLeft = 0;

// Walks the entries of the open table a few levels deep; each table reads a few keys, the next
// table the next few.
void walk(KX::LuaScript& script, int depth)
{
    readKeys(script, gTablesLeft * 3, 3);
    if (depth == 3)
        return;
    int entries = 0;
    for (KX::LuaTableIterator entry(script); entry && entries < 32; entry.next(), ++entries) {
        std::string text;
        float number = 0;
        int integer = 0;
        unsigned char byte = 0;
        KX::Rect rect;
        script.readTop(&text);
        script.readTop(&number);
        script.readTopRect(&rect);
        if (gTablesLeft <= 0 || !script.openCurrentTable())
            continue;
        --gTablesLeft;
        script.getStringAt(1, &text);
        script.getNumberAt(2, &number);
        script.getIntAt(3, &integer);
        script.getByteAt(4, &byte);
        walk(script, depth + 1);
        script.closeTable();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services* services = new Services();
    services->files.setInput(data, size);
    try {
        KX::LuaScript script(sandboxedState());
        if (!script.load("fuzz_lua"))
            return 0;
        readKeys(script, 0, KEY_COUNT);
        gTablesLeft = 64;
        for (const char* key : KEYS) {
            if (!script.openTable(key))
                continue;
            walk(script, 1);
            script.closeTable();
        }
    } catch (const FatalReport&) {
    }
    services->allocators.stackAllocator()->freeToMarker(0);
    return 0;
}
