/*
 * Fills a CustomParameters object from a Lua data script. load runs the script, enters the named
 * global table and hands over to parse, which walks the "CustomParameters" entries and, by each
 * entry's "type" text, creates a typed container and reads "value" into it. Loading does not empty
 * the map first, so a second load adds to what is there and replaces equal names. Each successful
 * openTable or openCurrentTable is paired with a closeTable, because the iterators need their key
 * and value back on top of the stack.
 */
#include "script/custom_parameters.h"

#include "script/lua_script.h"

namespace KX {

void CustomParameters::load(const std::string& tableName, const std::string& resourceName,
                            const std::string& package)
{
    LuaScript script;
    if (!script.load(resourceName, package))
        KX_FATAL("");
    if (!script.openTable(tableName))
        KX_FATAL("");
    parse(script);
    script.closeTable();
}

void CustomParameters::parse(LuaScript& script)
{
    // The table is optional: a script without it yields no parameters and is no error.
    if (!script.openTable("CustomParameters"))
        return;
    for (LuaTableIterator it(script); it.valid(); it.next()) {
        // Opens a second reference to the entry, so the named getters work on it and the
        // closeTable at the end of the pass leaves the iterator's own key and value in place.
        if (!script.openCurrentTable())
            continue;
        std::string type;
        std::string name;
        script.getString("type", &type);
        script.getString("name", &name);
        // A type text that matches no branch creates nothing, so a later get of that name is
        // fatal.
        if (type == "string") {
            script.getString("value", &create<std::string>(name));
        } else if (type == "int") {
            int& v = create<int>(name);
            if (!script.get("value", &v))
                v = 0;
        } else if (type == "float") {
            float& v = create<float>(name);
            if (!script.get("value", &v))
                v = 0.0f;
        } else if (type == "rect") {
            Rect& v = create<Rect>(name);
            if (!script.getRect("value", &v))
                v = Rect();
        } else if (type == "vector2") {
            Vector2& v = create<Vector2>(name);
            if (!script.getVector2("value", &v))
                v = Vector2();
        } else if (type == "array_int" || type == "array_float" || type == "array_rect") {
            if (!script.openTable("value"))
                KX_FATAL("");
            if (type == "array_int") {
                std::vector<int>& values = create<std::vector<int>>(name);
                // Unreadable elements become 0 and keep their place: {1, "x", 3} gives 1, 0, 3.
                for (LuaTableIterator e(script); e.valid(); e.next()) {
                    int v = 0;
                    if (!script.readTop(&v))
                        v = 0;
                    values.push_back(v);
                }
            } else if (type == "array_float") {
                std::vector<float>& values = create<std::vector<float>>(name);
                for (LuaTableIterator e(script); e.valid(); e.next()) {
                    float v = 0.0f;
                    if (!script.readTop(&v))
                        v = 0.0f;
                    values.push_back(v);
                }
            } else {
                std::vector<Rect>& values = create<std::vector<Rect>>(name);
                for (LuaTableIterator e(script); e.valid(); e.next()) {
                    Rect r;
                    // Stricter than a single "rect", which falls back to an empty Rect: a bad
                    // element here is fatal.
                    if (!script.readTopRect(&r))
                        KX_FATAL("");
                    values.push_back(r);
                }
            }
            script.closeTable();
        }
        script.closeTable();
    }
    script.closeTable();
}

} // namespace KX
