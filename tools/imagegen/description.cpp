/*
 * Runs a description as a Lua chunk and turns the globals it leaves into an AtlasSpec.
 * readDescription puts the globals table on the Lua stack and Reader walks down from there, its
 * methods reading the value at the top. The order of the steps matters: script names come first,
 * since tables default to the first of them; references are only noted while reading and are
 * checked once all pictures are known; files comes last because it looks at the tables too. A
 * failure ends the reading, and the first message is the one handed back.
 */
#include "description.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace imagegen {

namespace {

// Reads the table on top of the stack; every failure names the place it was found.
class Reader {
public:
    explicit Reader(lua_State* state) : L(state) {}

    // Keeps the first message only and returns false, so callers can write return fail(...) or ok
    // || fail(...). The place in front is whatever mPlace holds at that moment, as in "picture
    // 'orb' layer 2: 'radius' is not a number".
    bool fail(const std::string& what)
    {
        if (mError.empty())
            mError = mPlace + ": " + what;
        return false;
    }

    // Field `name` of the table at the top: pushed when present (returns false when nil).
    bool push(const char* name)
    {
        // On true the caller has to pop the value before it reads another field of the same table;
        // on false the stack is as it was.
        lua_getfield(L, -1, name);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            return false;
        }
        return true;
    }

    // A missing optional field is a success that leaves out alone, so the caller's default stands.
    // lua_isnumber also takes a string that reads as a number, such as "12".
    bool number(const char* name, float& out, bool required = false)
    {
        if (!push(name))
            return required ? fail(std::string("missing number '") + name + "'") : true;
        const bool ok = lua_isnumber(L, -1) != 0;
        if (ok)
            out = float(lua_tonumber(L, -1));
        lua_pop(L, 1);
        return ok || fail(std::string("'") + name + "' is not a number");
    }

    // {x, y} at the top.
    bool pointTop(Point& out)
    {
        if (!lua_istable(L, -1))
            return fail("a point is a table {x, y}");
        // out is written only after both coordinates have passed; entries after the second are not
        // looked at.
        float v[2];
        for (int i = 0; i < 2; ++i) {
            lua_rawgeti(L, -1, i + 1);
            const bool ok = lua_isnumber(L, -1) != 0;
            v[i] = ok ? float(lua_tonumber(L, -1)) : 0.0f;
            lua_pop(L, 1);
            if (!ok)
                return fail("a point is a table {x, y}");
        }
        out = Point{v[0], v[1]};
        return true;
    }

    bool point(const char* name, Point& out, bool required = false)
    {
        if (!push(name))
            return required ? fail(std::string("missing point '") + name + "'") : true;
        const bool ok = pointTop(out);
        lua_pop(L, 1);
        return ok;
    }

    // "#rrggbb", "#rrggbbaa" or {r, g, b[, a]} in 0..255, at the top.
    bool colorTop(Rgba& out)
    {
        if (lua_type(L, -1) == LUA_TSTRING) {
            const std::string text = lua_tostring(L, -1);
            unsigned v[4] = {0, 0, 0, 255};
            const bool shortForm = text.size() == 7, longForm = text.size() == 9;
            // An empty string fails on its first character, before begin() + 1 is used, and after
            // the hex test std::stoul below has only valid digits to read. "#ff8000" gives 255,
            // 128, 0 and the preset alpha 255, stored as 1, 0.502, 0 and 1.
            if (text[0] != '#' || !(shortForm || longForm) ||
                !std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isxdigit(uint8_t(c)); }))
                return fail("bad colour '" + text + "'");
            for (int i = 0; i < (longForm ? 4 : 3); ++i)
                v[i] = unsigned(std::stoul(text.substr(size_t(1 + 2 * i), 2), nullptr, 16));
            out = Rgba{v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
            return true;
        }
        if (!lua_istable(L, -1))
            return fail("a colour is \"#rrggbb[aa]\" or {r, g, b[, a]}");
        float v[4] = {0, 0, 0, 255};
        for (int i = 0; i < 4; ++i) {
            lua_rawgeti(L, -1, i + 1);
            // Only the fourth entry may be missing, which keeps alpha at 255; a fourth entry that
            // is there but is not a number is refused.
            if (lua_isnumber(L, -1))
                v[i] = float(lua_tonumber(L, -1));
            else if (i < 3 || !lua_isnil(L, -1)) {
                lua_pop(L, 1);
                return fail("a colour is \"#rrggbb[aa]\" or {r, g, b[, a]}");
            }
            lua_pop(L, 1);
        }
        out = Rgba{v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
        return true;
    }

    // A colour, or {"linear", from, to, stops} / {"radial", center, radius, stops}, at the top.
    bool paintTop(Paint& out)
    {
        if (lua_istable(L, -1)) {
            // The first element decides: a string names a gradient, while a number means a plain
            // {r, g, b} colour, left to colorTop at the end. The other fields of a gradient are
            // read by name. The kind is copied before the pop, since Lua may free the string once
            // it is off the stack.
            lua_rawgeti(L, -1, 1);
            const bool gradient = lua_type(L, -1) == LUA_TSTRING;
            const std::string kind = gradient ? lua_tostring(L, -1) : "";
            lua_pop(L, 1);
            if (gradient) {
                if (kind == "linear") {
                    out.kind = Paint::LINEAR;
                    if (!point("from", out.from, true) || !point("to", out.to, true))
                        return false;
                } else if (kind == "radial") {
                    out.kind = Paint::RADIAL;
                    if (!point("center", out.center, true) || !number("radius", out.radius, true))
                        return false;
                } else {
                    return fail("unknown gradient '" + kind + "'");
                }
                if (!push("stops") || !lua_istable(L, -1))
                    return fail("a gradient needs stops = {{t, colour}, ...}");
                for (int i = 1;; ++i) {
                    lua_rawgeti(L, -1, i);
                    if (lua_isnil(L, -1)) {
                        lua_pop(L, 1);
                        break;
                    }
                    lua_rawgeti(L, -1, 1);
                    const float t = float(lua_tonumber(L, -1));
                    lua_pop(L, 1);
                    lua_rawgeti(L, -1, 2);
                    Rgba color;
                    const bool ok = colorTop(color);
                    lua_pop(L, 2);
                    if (!ok)
                        return false;
                    // Equal positions are allowed: 0, 0.5, 0.5, 1 passes, while 0, 0.6, 0.4 does
                    // not.
                    if (!out.stops.empty() && t < out.stops.back().first)
                        return fail("gradient stops must ascend");
                    out.stops.emplace_back(t, color);
                }
                lua_pop(L, 1);
                return !out.stops.empty() || fail("a gradient needs at least one stop");
            }
        }
        out.kind = Paint::SOLID;
        return colorTop(out.color);
    }

    // An absent field is a success that leaves the optional empty; layerTop counts on that to see
    // which paints a shape has.
    bool paint(const char* name, std::optional<Paint>& out)
    {
        if (!push(name))
            return true;
        Paint paint;
        const bool ok = paintTop(paint);
        lua_pop(L, 1);
        if (ok)
            out = paint;
        return ok;
    }

    // The outline of a circle, rect or polygon layer at the top.
    bool geometryTop(Layer& layer, const std::string& kind)
    {
        // Serves clip outlines as well as layers, so only kinds with an outline belong here.
        // Anything else, also the empty kind that kindTop returns when the first element is not a
        // string, ends at the failure below.
        if (kind == "circle") {
            layer.kind = Layer::CIRCLE;
            return point("center", layer.center, true) && number("radius", layer.radius, true);
        }
        if (kind == "rect") {
            layer.kind = Layer::RECT;
            if (!push("rect"))
                return fail("missing rect = {left, top, right, bottom}");
            for (int i = 0; i < 4; ++i) {
                lua_rawgeti(L, -1, i + 1);
                const bool ok = lua_isnumber(L, -1) != 0;
                layer.rect[i] = float(lua_tonumber(L, -1));
                lua_pop(L, 1);
                if (!ok) {
                    lua_pop(L, 1);
                    return fail("rect = {left, top, right, bottom}");
                }
            }
            lua_pop(L, 1);
            return number("radius", layer.radius);
        }
        if (kind == "polygon") {
            layer.kind = Layer::POLYGON;
            if (!push("points") || !lua_istable(L, -1))
                return fail("missing points = {{x, y}, ...}");
            for (int i = 1;; ++i) {
                lua_rawgeti(L, -1, i);
                if (lua_isnil(L, -1)) {
                    lua_pop(L, 1);
                    break;
                }
                Point p;
                const bool ok = pointTop(p);
                lua_pop(L, 1);
                if (!ok) {
                    lua_pop(L, 1);
                    return false;
                }
                layer.points.push_back(p);
            }
            lua_pop(L, 1);
            return layer.points.size() >= 3 || fail("a polygon needs three points or more");
        }
        return fail("unknown layer kind '" + kind + "'");
    }

    static std::string kindTop(lua_State* L)
    {
        lua_rawgeti(L, -1, 1);
        const std::string kind = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return kind;
    }

    bool layerTop(Layer& layer)
    {
        if (!lua_istable(L, -1))
            return fail("a layer is a table {\"kind\", ...}");
        const std::string kind = kindTop(L);
        if (kind == "noise") {
            layer.kind = Layer::NOISE;
            // number fills floats only, so these three are read as floats and converted. Whole
            // seeds are exact up to 16777216, octaves 2.7 becomes 2, and alpha is on for any
            // number but 0; true is refused as not a number.
            float seed = 0.0f, octaves = 3.0f, alpha = 0.0f;
            if (!number("scale", layer.scale) || !number("amount", layer.amount) ||
                !number("seed", seed) || !number("octaves", octaves) || !number("wrap", layer.wrap) ||
                !number("alpha", alpha))
                return false;
            layer.seed = uint32_t(seed);
            layer.octaves = int(octaves);
            layer.alpha = alpha != 0.0f;
            return true;
        }
        if (kind == "normals") {
            layer.kind = Layer::NORMALS;
            return number("strength", layer.strength);
        }
        if (!geometryTop(layer, kind))
            return false;
        if (!paint("fill", layer.fill) || !paint("stroke", layer.stroke) || !number("width", layer.width))
            return false;
        if (push("shadow")) {
            Shadow shadow;
            shadow.color = Rgba{0, 0, 0, 0.5f};
            bool ok = point("offset", shadow.offset) && number("blur", shadow.blur);
            if (ok && push("color")) {
                ok = colorTop(shadow.color);
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
            if (!ok)
                return false;
            layer.shadow = shadow;
        }
        if (push("clip")) {
            auto clip = std::make_shared<Layer>();
            // Only the outline of the clip is read: a fill or stroke in it is ignored, and noise
            // or normals are refused as unknown kinds.
            const bool ok = lua_istable(L, -1) ? geometryTop(*clip, kindTop(L))
                                               : fail("clip is a shape {\"circle\" | \"rect\" | \"polygon\", ...}");
            lua_pop(L, 1);
            if (!ok)
                return false;
            layer.clip = clip;
        }
        if (!layer.fill && !layer.stroke && !layer.shadow)
            return fail("a shape needs fill, stroke or shadow");
        return true;
    }

    // The value at the top as Lua text: numbers, strings and tables of them (array elements
    // first, then named fields in name order, so the text does not depend on Lua's order).
    bool luaText(std::string& out, int depth = 0)
    {
        char buffer[64];
        switch (lua_type(L, -1)) {
        case LUA_TNUMBER:
            // Nine significant digits: 0.1 comes out as 0.1, a third as 0.333333333 and 1234567890
            // as 1.23456789e+09.
            std::snprintf(buffer, sizeof buffer, "%.9g", lua_tonumber(L, -1));
            out += buffer;
            return true;
        case LUA_TSTRING: {
            out += '"';
            for (const char* c = lua_tostring(L, -1); *c; ++c) {
                if (*c == '"' || *c == '\\')
                    out += '\\';
                out += *c;
            }
            out += '"';
            return true;
        }
        case LUA_TTABLE: {
            // Tables at depths 0 to 6 are written, so seven may nest. The limit also ends the
            // recursion for a table that contains itself.
            if (depth > 6)
                return fail("sprite keys nest too deep");
            // true only says that the table was a reference; whether it was a valid one shows in
            // mError, which is still empty here unless referenceTop has just set it.
            if (referenceTop(out))
                return mError.empty();
            out += '{';
            // After this loop count is the length of the array part up to the first nil. {10, 20,
            // x = 3} gives count 2 and the text "{10, 20", and the named part then adds ", x =
            // 3}".
            int count = 0;
            for (;; ++count) {
                lua_rawgeti(L, -1, count + 1);
                if (lua_isnil(L, -1)) {
                    lua_pop(L, 1);
                    break;
                }
                if (count > 0)
                    out += ", ";
                const bool ok = luaText(out, depth + 1);
                lua_pop(L, 1);
                if (!ok)
                    return false;
            }
            std::map<std::string, std::string> fields;
            lua_pushnil(L);
            // lua_next needs the previous key left on the stack, so each turn pops the value
            // alone. Number keys must not reach lua_tostring, which would turn them into strings
            // in place and upset the walk.
            while (lua_next(L, -2)) {
                if (lua_type(L, -2) == LUA_TNUMBER) {
                    const lua_Number index = lua_tonumber(L, -2);
                    // Skips what the array loop has written. Any other number key falls through to
                    // the failure below: in {1, nil, 3} count is 1, so the key 3 is refused. The
                    // range test comes before the cast, which keeps the value within int.
                    if (index >= 1 && index <= count && index == lua_Number(int(index))) {
                        lua_pop(L, 1);
                        continue;
                    }
                }
                if (lua_type(L, -2) != LUA_TSTRING || !isName(lua_tostring(L, -2))) {
                    lua_pop(L, 2);
                    return fail("sprite key tables hold an array and named fields");
                }
                const std::string key = lua_tostring(L, -2);
                std::string text;
                // On success luaText leaves the stack as it found it, so the key is still in place
                // for lua_next.
                if (!luaText(text, depth + 1)) {
                    lua_pop(L, 2);
                    return false;
                }
                fields[key] = text;
                lua_pop(L, 1);
            }
            for (const auto& [key, text] : fields) {
                if (count++ > 0)
                    out += ", ";
                out += key + " = " + text;
            }
            out += '}';
            return true;
        }
        default:
            return fail("sprite keys take numbers, strings and tables of them");
        }
    }

    // {rectOf = "name"} or {spriteOf = "name"} at the top: its marker appended.
    bool referenceTop(std::string& out)
    {
        // A picture's place is not known until the atlas is packed, and the picture may come later
        // in the list, so a marker is written here and ScriptWriter::resolve replaces it. A value
        // that is not a string, as in {rectOf = 5}, makes the table an ordinary one.
        for (const auto& [key, kind] : {std::pair{"rectOf", Reference::RECT}, std::pair{"spriteOf", Reference::SPRITE}}) {
            lua_getfield(L, -1, key);
            const bool named = lua_type(L, -1) == LUA_TSTRING;
            const std::string name = named ? lua_tostring(L, -1) : "";
            lua_pop(L, 1);
            if (!named)
                continue;
            lua_pushnil(L);
            int fields = 0;
            while (lua_next(L, -2)) {
                ++fields;
                lua_pop(L, 1);
            }
            if (fields != 1)
                fail(std::string("a reference {") + key + " = ...} holds nothing else");
            out += referenceMarker(kind, name);
            // The place is kept with the name, since mPlace has moved on by the time check runs.
            mReferences.emplace_back(mPlace, name);
            return true;
        }
        return false;
    }

    // The casts matter: isalpha and isalnum are undefined for negative char values. A null pointer
    // and an empty string both give false.
    static bool isName(const char* text)
    {
        if (!text || !(std::isalpha(static_cast<unsigned char>(*text)) || *text == '_'))
            return false;
        for (; *text; ++text)
            if (!(std::isalnum(static_cast<unsigned char>(*text)) || *text == '_'))
                return false;
        return true;
    }

    bool pictureTop(Picture& picture)
    {
        if (!lua_istable(L, -1))
            return fail("a picture is a table");
        if (!push("name") || lua_type(L, -1) != LUA_TSTRING)
            return fail("a picture needs a name");
        picture.name = lua_tostring(L, -1);
        lua_pop(L, 1);
        mPlace = "picture '" + picture.name + "'";
        // The name becomes a global variable in the sprite script, written as name = { ... }, so
        // it has to be a single Lua word.
        const bool identifier =
            !picture.name.empty() && !std::isdigit(uint8_t(picture.name[0])) &&
            std::all_of(picture.name.begin(), picture.name.end(),
                        [](char c) { return std::isalnum(uint8_t(c)) || c == '_'; });
        if (!identifier)
            return fail("the name must be a Lua identifier");
        Point size;
        if (!point("size", size, true))
            return false;
        // Fractions are cut off before the range test: 64.9 becomes 64, while 0.5 becomes 0 and
        // fails.
        picture.width = int(size.x);
        picture.height = int(size.y);
        if (picture.width <= 0 || picture.height <= 0 || picture.width > 4096 || picture.height > 4096)
            return fail("size must be 1 to 4096 pixels a side");
        if (push("draw")) {
            if (!lua_istable(L, -1))
                return fail("draw is a list of layers");
            for (int i = 1;; ++i) {
                lua_rawgeti(L, -1, i);
                if (lua_isnil(L, -1)) {
                    lua_pop(L, 1);
                    break;
                }
                Layer layer;
                mPlace = "picture '" + picture.name + "' layer " + std::to_string(i);
                const bool ok = layerTop(layer);
                lua_pop(L, 1);
                if (!ok) {
                    lua_pop(L, 1);
                    return false;
                }
                picture.layers.push_back(std::move(layer));
            }
            lua_pop(L, 1);
        }
        // The layer loop moved the place to its last layer; the fields below belong to the picture
        // again.
        mPlace = "picture '" + picture.name + "'";
        if (push("script")) {
            const bool ok = lua_type(L, -1) == LUA_TSTRING;
            if (ok)
                picture.script = lua_tostring(L, -1);
            lua_pop(L, 1);
            if (!ok)
                return fail("script is the name of a sprite script");
        }
        if (push("listed")) {
            // Lua counts 0 as true, but here it counts as false. A plain false reaches this line,
            // since push treats only nil as absent. An unlisted picture still has its place in the
            // atlas and can be referred to, but gets no table of its own.
            picture.listed = lua_toboolean(L, -1) && !(lua_isnumber(L, -1) && lua_tonumber(L, -1) == 0);
            lua_pop(L, 1);
        }
        if (push("sprite")) {
            if (!lua_istable(L, -1))
                return fail("sprite is a table of extra sprite keys");
            std::map<std::string, std::string> keys;
            lua_pushnil(L);
            while (lua_next(L, -2)) {
                if (lua_type(L, -2) != LUA_TSTRING) {
                    lua_pop(L, 3);
                    return fail("sprite keys are names");
                }
                const std::string key = lua_tostring(L, -2);
                std::string text;
                if (!luaText(text)) {
                    lua_pop(L, 3);
                    return false;
                }
                keys[key] = text;
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
            for (const auto& [key, text] : keys) {
                // ScriptWriter::fields writes these two itself. Size is not refused, as a Size
                // given here replaces the one made from the pixel size.
                if (key == "Image0" || key == "SrcRect0")
                    return fail("'" + key + "' is written by the tool");
                picture.spriteKeys.emplace_back(key, text);
            }
        }
        return true;
    }

    // The global list `scripts` (names of sprite scripts), or the one default.
    bool scripts(const std::string& fallback, std::vector<std::string>& out)
    {
        // Only a missing list gives the fallback; an empty one is a failure. So a success leaves
        // at least one name, which tables and check rely on when they take front().
        if (!push("scripts")) {
            out = {fallback};
            return true;
        }
        bool ok = lua_istable(L, -1) || fail("scripts is a list of sprite script names");
        for (int i = 1; ok; ++i) {
            lua_rawgeti(L, -1, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            const bool named = lua_type(L, -1) == LUA_TSTRING && isName(lua_tostring(L, -1));
            if (named)
                out.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
            ok = named || fail("a sprite script name is a Lua identifier");
        }
        lua_pop(L, 1);
        return ok && (!out.empty() || fail("scripts names no sprite script"));
    }

    // The global list `files`: every picture by name, each then written to a PNG of its own
    // in place of the atlas and its sprite scripts.
    bool files(AtlasSpec& desc)
    {
        if (!push("files"))
            return true;
        mPlace = "description";
        bool ok = lua_istable(L, -1) || fail("files is a list of picture names");
        for (int i = 1; ok; ++i) {
            lua_rawgeti(L, -1, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            const bool named = lua_type(L, -1) == LUA_TSTRING && isName(lua_tostring(L, -1));
            if (named)
                desc.files.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
            ok = named || fail("a file name is a Lua identifier");
        }
        lua_pop(L, 1);
        if (!ok)
            return false;
        // desc.scripts cannot answer this, because scripts() has already filled it with the
        // fallback if need be; the global itself shows whether the description set a list.
        lua_getfield(L, -1, "scripts");
        const bool scripted = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (scripted || !desc.tables.empty())
            return fail("a description with files has no sprite scripts or tables");
        // Both directions are checked, so the list and the pictures name the same set.
        for (const Picture& picture : desc.pictures)
            if (std::find(desc.files.begin(), desc.files.end(), picture.name) == desc.files.end())
                return fail("the picture '" + picture.name + "' is not in the list 'files'");
        for (const std::string& name : desc.files) {
            const bool found = std::any_of(desc.pictures.begin(), desc.pictures.end(),
                                           [&](const Picture& p) { return p.name == name; });
            if (!found)
                return fail("the file '" + name + "' names no picture");
        }
        return true;
    }

    // The global list `tables`: { name = ..., script = ..., value = ... }.
    bool tables(AtlasSpec& desc)
    {
        if (!push("tables"))
            return true;
        if (!lua_istable(L, -1))
            return fail("tables is a list of { name, script, value }");
        for (int i = 1;; ++i) {
            lua_rawgeti(L, -1, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 2);
                return true;
            }
            ScriptTable table;
            mPlace = "table " + std::to_string(i);
            bool ok = lua_istable(L, -1) || fail("an entry of tables is a table");
            if (ok && push("name")) {
                ok = lua_type(L, -1) == LUA_TSTRING && isName(lua_tostring(L, -1));
                if (ok)
                    table.name = lua_tostring(L, -1);
                lua_pop(L, 1);
            }
            if (ok && table.name.empty())
                ok = fail("a table needs a name that is a Lua identifier");
            if (ok) {
                mPlace = "table '" + table.name + "'";
                table.script = desc.scripts.front();
            }
            if (ok && push("script")) {
                ok = lua_type(L, -1) == LUA_TSTRING || fail("script is the name of a sprite script");
                if (ok)
                    table.script = lua_tostring(L, -1);
                lua_pop(L, 1);
            }
            // The value is on the stack only if push returned true, so its pop sits in the second
            // branch; the entry itself is popped after both.
            if (ok && !push("value"))
                ok = fail("a table needs a value");
            else if (ok) {
                ok = luaText(table.text);
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
            if (!ok)
                return false;
            desc.tables.push_back(std::move(table));
        }
    }

    // Scripts, table names and references agree.
    bool check(AtlasSpec& desc)
    {
        std::map<std::string, std::string> owner; // script + table name -> where
        std::map<std::string, int> perScript;
        const auto known = [&](const std::string& script) {
            return std::find(desc.scripts.begin(), desc.scripts.end(), script) != desc.scripts.end();
        };
        // Registers one table of a script, and fails for an unknown script or a second table of
        // that name. Table names hold no dot, so the last dot of the joined key always separates
        // script and name.
        const auto claim = [&](const std::string& script, const std::string& name, const std::string& place) {
            mPlace = place;
            if (!known(script))
                return fail("the sprite script '" + script + "' is not in the list 'scripts'");
            if (!owner.emplace(script + "." + name, place).second)
                return fail("'" + name + "' is a second table of the same name in '" + script + "'");
            ++perScript[script];
            return true;
        };
        for (Picture& picture : desc.pictures) {
            if (picture.script.empty())
                picture.script = desc.scripts.front();
            if (picture.listed && !claim(picture.script, picture.name, "picture '" + picture.name + "'"))
                return false;
            // An unlisted picture claims no table, but a script it names must still be in the
            // list.
            if (!picture.listed && !known(picture.script)) {
                mPlace = "picture '" + picture.name + "'";
                return fail("the sprite script '" + picture.script + "' is not in the list 'scripts'");
            }
        }
        for (const ScriptTable& table : desc.tables)
            if (!claim(table.script, table.name, "table '" + table.name + "'"))
                return false;
        // Runs after all pictures have been read, so a reference may name a later one. A picture
        // that refers to itself passes here; the depth limit in ScriptWriter stops it.
        for (const auto& [place, name] : mReferences) {
            const bool found = std::any_of(desc.pictures.begin(), desc.pictures.end(),
                                           [&](const Picture& p) { return p.name == name; });
            if (!found) {
                mPlace = place;
                return fail("a reference names no picture '" + name + "'");
            }
        }
        // operator[] makes a zero count for a script that nothing has claimed, and such a script
        // is refused.
        for (const std::string& script : desc.scripts) {
            if (perScript[script] == 0) {
                mPlace = "description";
                return fail("the sprite script '" + script + "' gets no table");
            }
        }
        return true;
    }

    lua_State* L;
    // fail puts this in front of its message, so it has to be moved before a new item is read.
    std::string mPlace = "description";
    std::string mError;
    std::vector<std::pair<std::string, std::string>> mReferences; // place, picture name
};

} // namespace

// One begin character, one for the kind, the name and one end character: six in all for the name
// orb. ScriptWriter::resolve takes markers apart by these positions, so both must change together.
std::string referenceMarker(Reference kind, const std::string& picture)
{
    return std::string(1, REFERENCE_BEGIN) + char(kind) + picture + REFERENCE_END;
}

// Returns a new shape on each call, owned by the caller, or null for noise and normals, which have
// no outline.
std::unique_ptr<Shape> Layer::shape() const
{
    switch (kind) {
    case CIRCLE:
        return makeCircle(center, radius);
    case RECT:
        return makeRoundedRect(rect[0], rect[1], rect[2], rect[3], radius);
    case POLYGON:
        return makePolygon(points);
    case NOISE:
    case NORMALS:
        break;
    }
    return nullptr;
}

// desc is left untouched if the chunk does not run, but a later failure can leave it partly
// filled, so it is complete only when the result is true.
bool readDescription(const std::string& text, const std::string& chunkName, const std::string& stem,
                     AtlasSpec& desc, std::string& error)
{
    lua_State* L = luaL_newstate();
    if (!L) {
        error = "no Lua state";
        return false;
    }
    luaL_openlibs(L);
    bool ok = luaL_loadbuffer(L, text.data(), text.size(), chunkName.c_str()) == 0 &&
              lua_pcall(L, 0, 0, 0) == 0;
    if (!ok) {
        // A Lua error value need not be a string, hence the fallback text. The message is copied
        // before lua_close frees it.
        error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "the chunk failed";
        lua_close(L);
        return false;
    }
    Reader reader(L);
    desc = AtlasSpec();
    desc.image = stem + "_png";
    // The globals go on the stack like any other table, so Reader's methods can read them as
    // fields of the top.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    // number fills floats, so the defaults go in and the results come back through these two;
    // fractions are cut off, 2.9 becoming 2.
    float padding = float(desc.padding), maxWidth = float(desc.maxWidth);
    ok = reader.number("padding", padding) && reader.number("maxWidth", maxWidth);
    desc.padding = int(padding);
    desc.maxWidth = int(maxWidth);
    if (ok && reader.push("image")) {
        ok = lua_type(L, -1) == LUA_TSTRING || reader.fail("image is a resource name");
        if (ok)
            desc.image = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    if (ok && (desc.padding < 0 || desc.padding > 64))
        ok = reader.fail("padding must be 0 to 64");
    if (ok)
        ok = reader.scripts(stem + "_sprites", desc.scripts);
    // On success the list stays on the stack for the loop and is popped after it, because the
    // Reader calls that follow need the globals on top again.
    if (ok && (!reader.push("pictures") || !lua_istable(L, -1)))
        ok = reader.fail("missing the list 'pictures'");
    for (int i = 1; ok; ++i) {
        lua_rawgeti(L, -1, i);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        Picture picture;
        ok = reader.pictureTop(picture);
        lua_pop(L, 1);
        // check refuses equal names only among the tables of one script, while references look a
        // name up across all pictures, so names have to be unique here.
        for (const Picture& other : desc.pictures) {
            if (ok && other.name == picture.name)
                ok = reader.fail("two pictures are named '" + picture.name + "'");
        }
        if (ok)
            desc.pictures.push_back(std::move(picture));
    }
    if (ok && desc.pictures.empty())
        ok = reader.fail("no pictures");
    if (ok)
        lua_pop(L, 1); // pictures
    if (ok)
        ok = reader.tables(desc);
    if (ok)
        ok = reader.check(desc);
    if (ok)
        ok = reader.files(desc);
    error = reader.mError;
    // After a failure ok skips all further reads, and closing the state discards whatever is still
    // on the stack.
    lua_close(L);
    return ok;
}

} // namespace imagegen
