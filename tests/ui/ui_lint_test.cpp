// Every UI script of the game's media (each resource of package "default" whose name ends in
// "_ui") against the authoring rules a program can decide. A script that breaks one loads
// without a word at run time and then misbehaves: a window that never shows, a button that runs
// nothing, a colour that reads as transparent. New screens' scripts are found here on their own;
// what a new screen may need to add is its place in SCRIPT_PHASES (the commands that exist
// when it loads) and, for a new widget class with signals, its entry in SLOTS.
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/lex_binded_function_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_check_box.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_sprite.h"
#include "ui_fixture.h"

namespace {

// Registered during static initialization, so the environment is in place before the tests run.
// The variable exists only to make the call happen; GoogleTest owns the object and deletes it, so
// nothing here may.
const testing::Environment* const gMediaRoot = testing::AddGlobalTestEnvironment(new UIMediaRoot);

// The commands that exist when a UI script loads, beyond the UI manager's own four, by the
// stage of the game that loads it; each stage has the commands of the stages before it too.
struct Phase {
    // Compared by text with the values in SCRIPT_PHASES. A script mapped to a name that is in no
    // Phase would be built in no stage, and its rules on built windows would never run.
    const char* name;
    std::vector<const char*> commands;
};
// The order is the order of registration: lint() walks this array from the top and takes no
// command back between stages, so each list holds only what its stage adds. Moving a stage up
// makes its commands count as missing in the scripts of stages that now come before it.
const Phase PHASES[] = {
    {"engine", {}}, // the UI manager's show, showForcibly, hide and hideForcibly only
    {"gallery", {"galleryLog"}}, // the debug gallery's own
    {"game", {"openUrl", "setState"}}, // the game application's and the state manager's
    // the main menu's, which loads before the level screen
    {"menu", {"showCampaignLvlSelectWindow", "showPuzzleLvlSelectWindow", "playCampaignGame",
              "playRelax", "playNotRelax", "createProfile", "showProfilesWindow", "deleteProfile", "changeProfile",
              "clearProfileTextEdit", "askForProfileDeletion", "saveSettings", "updateOptionsWindow", "shutdown",
              "loadCampaignLevel", "loadPuzzleLevel", "playUnlimitedGame", "loadQueuedLevelAndContinue",
              "loadQueuedLevelFromBeginning"}},
    {"level-hints", {"closeCurrentHint"}}, // the level screen's hints, built first
    {"level", {"loadNextLevel", "togglePreviewMode", "toggleClickableMode", "enableClickableMode",
               "disableClickableMode", "restartLevel", "skipLevel", "showInGameMenu", "showLevelSelectWindow",
               "showBackground", "skipCurrentMovieAnimation", "closeStatsWindowRegular", "closeStatsWindowRelax"}},
};
// The stage each script loads in; a script not listed loads with the engine's commands only.
const std::map<std::string, std::string> SCRIPT_PHASES = {
    {"ui_gallery_ui", "gallery"},
    {"main_menu_ui", "menu"},
    {"achievements_window_ui", "menu"},
    {"achiev_desc_window_ui", "menu"},
    {"level_select_ui", "menu"},
    {"profiles_window_ui", "menu"},
    {"options_window_ui", "menu"},
    {"menu_dialogs_ui", "menu"},
    {"hint_window_ui", "level-hints"},
    {"hint_window_dark_ui", "level-hints"},
    {"level_stats_ui", "level"},
    {"level_stats_relax_ui", "level"},
    {"final_stats_campaign_ui", "level"},
    {"ingame_interface_ui", "level"},
    {"ingame_menu_ui", "level"},
    {"logic_lvl_campaign_ui", "level"},
    {"logic_lvl_puzzle_ui", "level"},
    {"out_of_time_wnd_ui", "level"},
    {"ingame_restart_btn_ui", "level"},
    {"skip_movie_btn_ui", "level"},
};
// The signals a class keeps; an event on any other slot, or on a class not listed, connects
// nothing.
const std::map<std::string, std::set<std::string>> SLOTS = {
    {"UIButton", {"clicked"}},
    {"UITextEdit", {"textEntered"}},
};
// The commands whose argument is the name of a widget. checkEvents collects those names, and
// lint() counts them once the windows are built.
const char* const WINDOW_COMMANDS[] = {"show", "showForcibly", "hide", "hideForcibly"};
// Keys that must hold plain lists. A named entry such as childs = { a = {...} } goes into
// Value::fields, while the rules walk only Value::items, so the entry would be passed over unseen.
const char* const LISTS[] = {"childs", "states", "events", "related", "propertyChanges"};

// A Lua value copied out of its state, so the rules read plain data.
struct Value {
    // NIL is also the kind of a fresh Value. OTHER stands for what the rules have no use for, such
    // as functions and userdata.
    enum Kind { NIL, BOOLEAN, NUMBER, STRING, TABLE, OTHER };
    Kind kind = NIL;
    double number = 0.0;
    // Filled for strings and for numbers, a number as Lua prints it, so kinetic = 1 can be
    // compared with "0" like any text.
    std::string text;
    std::map<std::string, Value> fields; // string keys
    std::map<double, Value> items;       // number keys
    // Set when a key is neither a string nor a number, such as true. The entry itself is not kept;
    // the flag only makes isSequence() say no.
    bool otherKeys = false;

    // Null when the key is absent. Lua does not store nil in a table, so a key set to nil is
    // absent too. The pointer is good for as long as this Value lives.
    const Value* field(const std::string& name) const
    {
        auto it = fields.find(name);
        return it == fields.end() ? nullptr : &it->second;
    }
    // Empty for an absent key and for a value that is a table or a boolean, so a caller that must
    // tell these apart has to use field().
    std::string string(const std::string& name) const
    {
        const Value* v = field(name);
        return v && (v->kind == STRING || v->kind == NUMBER) ? v->text : std::string();
    }
    // True when the keys are exactly 1, 2, 3 and so on. An empty table passes.
    bool isSequence() const
    {
        if (!fields.empty() || otherKeys)
            return false;
        double expected = 1;
        // The map is sorted by key, so one pass finds a gap: keys 1 and 3 fail at the second step,
        // where 2 is expected. Keys such as 0 or 1.5 fail in the same way.
        for (const auto& [key, value] : items) {
            if (key != expected)
                return false;
            expected += 1;
        }
        return true;
    }
};

// Copies the value at index with everything below it and leaves the Lua stack as it was. The set
// holds the tables already entered, which is what ends the recursion when a table contains itself.
Value copyValue(lua_State* L, int index, std::set<const void*>& seen)
{
    Value v;
    switch (lua_type(L, index)) {
    case LUA_TNIL: break;
    case LUA_TBOOLEAN: v.kind = Value::BOOLEAN; break;
    case LUA_TNUMBER:
        v.kind = Value::NUMBER;
        v.number = lua_tonumber(L, index);
        // lua_tostring turns a number on the stack into a string in place. Working on a pushed
        // copy leaves the caller's value a number.
        lua_pushvalue(L, index);
        v.text = lua_tostring(L, -1);
        lua_pop(L, 1);
        break;
    case LUA_TSTRING: v.kind = Value::STRING; v.text = lua_tostring(L, index); break;
    case LUA_TTABLE: {
        v.kind = Value::TABLE;
        if (!seen.insert(lua_topointer(L, index)).second)
            break; // shared or cyclic: read once
        // A negative index counts from the top and would point elsewhere once the key and value
        // are pushed. With five values on the stack, -1 becomes 5 and stays right through the
        // loop.
        const int table = index < 0 ? lua_gettop(L) + index + 1 : index;
        lua_pushnil(L);
        while (lua_next(L, table) != 0) {
            // The type is tested before lua_tostring is called on the key: converting a number key
            // in place would confuse the next lua_next. Number keys are read with lua_tonumber,
            // which leaves them unchanged.
            if (lua_type(L, -2) == LUA_TSTRING)
                v.fields[lua_tostring(L, -2)] = copyValue(L, -1, seen);
            else if (lua_type(L, -2) == LUA_TNUMBER)
                v.items[lua_tonumber(L, -2)] = copyValue(L, -1, seen);
            else
                v.otherKeys = true;
            // Takes off the value only; lua_next needs the key to find the next entry.
            lua_pop(L, 1);
        }
        break;
    }
    default: v.kind = Value::OTHER; break;
    }
    return v;
}

// The global widget tables of a script (those with a "class"), by table name.
std::map<std::string, Value> widgetTables(lua_State* L)
{
    std::map<std::string, Value> tables;
    std::set<const void*> seen;
    lua_pushnil(L);
    // The globals are walked like any table, so Lua's own library tables come by as well; they
    // drop out below because they have no "class" string.
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            lua_getfield(L, -1, "class");
            // lua_type is used since lua_isstring would also accept a number. The pop that follows
            // puts the table back at -1, where copyValue expects it.
            const bool widget = lua_type(L, -1) == LUA_TSTRING;
            lua_pop(L, 1);
            if (widget)
                tables[lua_tostring(L, -2)] = copyValue(L, -1, seen);
        }
        lua_pop(L, 1);
    }
    return tables;
}

// The rules add to a list of errors instead of failing the test on the spot, so one test can
// demand an empty list and the other can demand a certain message. lint() drives all the check
// methods; they rely on the order in which it calls them.
class UILintTest : public UITest {
protected:
    // What table() keeps for one script. The map is empty both for a script that did not load and
    // for one without widget tables, so lint() has to tell the two apart by itself.
    struct Script {
        std::map<std::string, Value> tables;
    };

    void error(const std::string& where, const std::string& what) { mErrors.push_back(where + ": " + what); }

    bool listed(const std::string& name, const std::string& package)
    {
        // A resource counts as present if it opens. The handle is held only for this test and is
        // closed on return.
        std::unique_ptr<KX::File> file(mApp->mFileSystem->open(name, package));
        return file != nullptr;
    }

    // The table of another script (loaded on first use), or null.
    const Value* table(const std::string& script, const std::string& name)
    {
        // The result is cached, so a script is run once however many references lead to it. Map
        // nodes do not move when others are added, so a returned pointer stays good until mScripts
        // is cleared.
        auto it = mScripts.find(script);
        if (it == mScripts.end()) {
            KX::LuaScript lua;
            // Stored even when the load fails. Lookups in that script then give null, and the load
            // is not tried again.
            Script loaded;
            if (lua.load(script, "default"))
                loaded.tables = widgetTables(lua.state());
            it = mScripts.emplace(script, std::move(loaded)).first;
        }
        auto table = it->second.tables.find(name);
        return table == it->second.tables.end() ? nullptr : &table->second;
    }

    // A Lua script of the package that defines the table (of any kind).
    bool scriptHasTable(const std::string& script, const std::string& package, const std::string& name)
    {
        // Runs the script afresh and does not ask table(), because a sprite's table has no "class"
        // and so is not among the widget tables, and because the package may be another than
        // "default".
        KX::LuaScript lua;
        if (!lua.load(script, package) || !lua.openTable(name))
            return false;
        lua.closeTable();
        return true;
    }

    void checkColour(const std::string& where, const Value* colour)
    {
        // A colour is optional, so an absent one is no error. Callers can pass the result of
        // field() straight in.
        if (!colour)
            return;
        // {1, 2, 3} fails on its size and {1, 2, 3, 300} on the range below. A number written as a
        // string fails too, since its kind is STRING. For a value that is no table, items is empty
        // and the loop does nothing.
        bool ok = colour->kind == Value::TABLE && colour->isSequence() && colour->items.size() == 4;
        for (const auto& [key, element] : colour->items)
            ok = ok && element.kind == Value::NUMBER && element.number >= 0 && element.number <= 255;
        if (!ok)
            error(where, "a colour is four numbers 0 to 255 {r, g, b, a}");
    }

    // "file:table" of a font preset: it loads, and so does its font.
    void checkFontPreset(const std::string& where, const std::string& preset)
    {
        const size_t colon = preset.find(':');
        const std::string package = gUIFontManager->getFontPackage();
        if (colon == std::string::npos) {
            error(where, "font preset '" + preset + "' needs the form file:table");
            return;
        }
        // "ui_font_presets_lua:title" gives the file ui_font_presets_lua and the table title.
        const std::string file = preset.substr(0, colon), name = preset.substr(colon + 1);
        KX::LuaScript lua;
        if (!lua.load(file, package) || !lua.openTable(name)) {
            error(where, "font preset '" + preset + "' does not load from package " + package);
            return;
        }
        std::string font;
        // A preset may leave its font out. The fallback's name then goes through the same presence
        // check below.
        if (!lua.getString("font", &font))
            font = "system_font_fnt";
        KX::Color colour;
        // Only remembered here, since a preset without a colour is no mistake in itself.
        // checkTable asks this set when the preset belongs to a list view.
        if (!lua.getColor("color", &colour) || colour.alpha() == 0)
            mPresetsWithoutColour.insert(preset);
        lua.closeTable();
        if (!listed(font, package))
            error(where, "font preset '" + preset + "' names the missing font " + font);
    }

    // The rules on one widget table and its subtree, as written.
    void checkTable(const std::string& where, const Value& widget)
    {
        // A std::function, because the lambda has to call itself by name. It goes through every
        // key of the subtree, also those no other rule looks at.
        std::function<void(const std::string&, const Value&)> noBooleans = [&](const std::string& path, const Value& v) {
            if (v.kind == Value::BOOLEAN)
                error(path, "a Lua boolean reads as absent; write 1 or 0");
            for (const auto& [key, child] : v.fields)
                noBooleans(path + "." + key, child);
            for (const auto& [key, child] : v.items)
                noBooleans(path + "[" + child.text + "]", child);
        };
        noBooleans(where, widget);

        const std::string id = widget.string("id");
        const std::string className = widget.string("class");
        if (id.empty())
            error(where, "no id");
        if (!ui().hasWidgetClass(className))
            error(where, "unknown class '" + className + "'");
        for (const char* list : LISTS) {
            // An absent list is fine and so is an empty one. What fails is a value that is no
            // table, or a table with named keys or gaps.
            const Value* v = widget.field(list);
            if (v && (v->kind != Value::TABLE || !v->isSequence()))
                error(where + "." + list, "a list of tables, written as a plain list");
        }

        // Only an instance that begins with '#' is a reference to a table; other values are not
        // looked at here.
        const std::string instance = widget.string("instance");
        if (!instance.empty() && instance[0] == '#') {
            const size_t colon = instance.find(':');
            // In "#good_ui:T" the colon is at 8, so the file is the 7 characters from position 1
            // and the table is "T". A colon at 1 means an empty file name, a colon at the end an
            // empty table name.
            if (colon == std::string::npos || colon == 1 || colon + 1 == instance.size())
                error(where, "instance '" + instance + "' needs the form #file:table");
            else if (!table(instance.substr(1, colon - 1), instance.substr(colon + 1)))
                error(where, "instance '" + instance + "' does not resolve");
        }
        if (const Value* related = widget.field("related")) {
            for (const auto& [key, entry] : related->items) {
                // Resolved through the cache, so the entry must name a widget table, one with a
                // "class", in a script of package "default".
                if (!table(entry.string("filename"), entry.string("id")))
                    error(where + ".related", "'" + entry.string("filename") + ":" + entry.string("id") +
                                                  "' does not resolve");
            }
        }

        checkColour(where + ".color", widget.field("color"));
        if (const Value* states = widget.field("states")) {
            for (const auto& [key, state] : states->items) {
                const std::string stateWhere = where + ".states." + state.string("id");
                const Value* changes = state.field("propertyChanges");
                // The conditional yields a copy of the list, which the loop keeps alive until it
                // ends. A state without property changes gives an empty map, and nothing is
                // checked.
                for (const auto& [k, change] : changes ? changes->items : std::map<double, Value>{}) {
                    const std::string property = change.string("property");
                    const Value* value = change.field("value");
                    // The checks below still run after this error, so they have to stand a missing
                    // value: checkColour accepts null, and the offset and transparency branches
                    // test it first.
                    if (!change.field("duration") || !value)
                        error(stateWhere, "a property change needs a duration and a value");
                    if (property == "color")
                        checkColour(stateWhere + ".value", value);
                    else if (property == "offset" && value && (value->kind != Value::TABLE || value->items.size() != 2))
                        error(stateWhere, "an offset is a vector {x, y}");
                    else if (property == "transparency" && value && value->kind != Value::NUMBER)
                        error(stateWhere, "a transparency is a number");
                    else if (property != "color" && property != "offset" && property != "transparency")
                        error(stateWhere, "unknown property '" + property + "'");
                }
            }
        }

        // Names of resources.
        const std::string fontPackage = gUIFontManager->getFontPackage();
        if (const std::string font = widget.string("font"); !font.empty() && !listed(font, fontPackage))
            error(where, "font " + font + " is not in package " + fontPackage);
        if (const std::string preset = widget.string("fontPreset"); !preset.empty())
            checkFontPreset(where, preset);
        // The same rule for two pairs of keys: the picture and the picture of the selection.
        for (auto [imageKey, tableKey] : {std::pair{"imagename", "tablename"},
                                          {"selectionImagename", "selectionTablename"}}) {
            const std::string image = widget.string(imageKey), name = widget.string(tableKey);
            std::string package = widget.string("package");
            // The "package" key applies to imagename only, and the selection picture is looked up
            // in "default". The key is made a std::string so that the comparison is by text and
            // not by pointer.
            if (package.empty() || std::string(imageKey) != "imagename")
                package = "default";
            // True when exactly one of the two is given. With both absent the widget has no
            // picture of this kind, and nothing more is asked.
            if (image.empty() != name.empty())
                error(where, std::string(imageKey) + " and " + tableKey + " go together");
            else if (!image.empty() && !scriptHasTable(image, package, name))
                error(where, "sprite " + image + ":" + name + " does not resolve");
        }
        // The empty name is tested first, so a missing filename is an error without a try to open
        // it.
        if (className == "UIParticleFX") {
            const std::string file = widget.string("filename");
            if (file.empty() || !listed(file, "default"))
                error(where, "effect '" + file + "' does not resolve");
        }
        // A text of '#' and at least one more character is a key: "#LM2" asks for "LM2". A single
        // "#" is taken as plain text. An unknown key is recognised by the text translate() gives
        // back for it.
        if (const std::string text = widget.string("text"); text.size() > 1 && text[0] == '#') {
            if (KX::TextManager::instance->translate(text.substr(1)) == u"!ERROR!")
                error(where, "text key " + text + " is not in the strings");
        }
        // An absent key reads as "" and a 0 as "0"; both mean the bar is not kinetic and needs no
        // speed.
        if (className == "UIProgressBar" && widget.string("kinetic") != "" && widget.string("kinetic") != "0") {
            const Value* speed = widget.field("kineticSpeed");
            if (!speed || speed->kind != Value::NUMBER || speed->number > 2)
                error(where, "a kinetic bar needs a kineticSpeed of at most 2");
        }
        if (className == "UIListView") {
            const std::string preset = widget.string("fontPreset");
            // Relies on checkFontPreset having run for this widget a few steps above, since that
            // call puts a colourless preset into the set. Moving this rule up would let such a
            // preset through.
            if (preset.empty() || mPresetsWithoutColour.count(preset))
                error(where, "a list view needs a font preset with a colour for its items");
        }

        if (const Value* children = widget.field("childs")) {
            // The path grows by the child's id, as in "case_ui:W.b", so an error leads to the
            // widget in the script.
            for (const auto& [key, child] : children->items)
                checkTable(where + "." + child.string("id"), child);
        }
    }

    // The instance and related references of a table's tree, as (file, table).
    void references(const Value& widget, std::vector<std::pair<std::string, std::string>>& out)
    {
        // Collects without judging: names that do not resolve are added as well, since checkTable
        // reports them and reachesItself finds nothing behind them.
        const std::string instance = widget.string("instance");
        const size_t colon = instance.find(':');
        if (!instance.empty() && instance[0] == '#' && colon != std::string::npos)
            out.emplace_back(instance.substr(1, colon - 1), instance.substr(colon + 1));
        if (const Value* related = widget.field("related")) {
            for (const auto& [key, entry] : related->items)
                out.emplace_back(entry.string("filename"), entry.string("id"));
        }
        if (const Value* children = widget.field("childs")) {
            for (const auto& [key, child] : children->items)
                references(child, out);
        }
    }

    // Through related and instance a table must not reach itself: loading would not end.
    bool reachesItself(const std::pair<std::string, std::string>& start)
    {
        // A depth-first walk over the references. The set holds the tables already entered, so
        // each is expanded once, and a loop that does not pass through the start also ends the
        // walk: for A to B to C to B, the answer for A is false, while B and C are caught at their
        // own turn.
        std::set<std::pair<std::string, std::string>> done;
        std::function<bool(const std::pair<std::string, std::string>&)> visit = [&](const auto& node) {
            // The first call is for the start itself and finds the set still empty, so it does not
            // count. A window W whose related list names W comes here a second time with W in the
            // set and returns true.
            if (node == start && !done.empty())
                return true;
            if (!done.insert(node).second)
                return false;
            // Null for a reference that does not resolve; it has no references of its own, so the
            // walk stops there.
            const Value* t = table(node.first, node.second);
            std::vector<std::pair<std::string, std::string>> next;
            if (t)
                references(*t, next);
            for (const auto& n : next) {
                if (visit(n))
                    return true;
            }
            return false;
        };
        return visit(start);
    }

    // Events: a registered command (at the time the script loads) on an element that keeps it.
    void checkEvents(const std::string& where, const Value& table, KX::UIWidget* built)
    {
        if (const Value* events = table.field("events")) {
            for (const auto& [key, event] : events->items) {
                const std::string element = event.string("element");
                const std::string command = event.string("command");
                // The part before the colon: "hide:W" gives "hide". Without a colon find() returns
                // npos, and substr keeps the whole command.
                const std::string name = command.substr(0, command.find(':'));
                KX::UIWidget* target = built ? built->findChild<KX::UIWidget>(element) : nullptr;
                if (!target) {
                    error(where, "event element '" + element + "' is not in the tree");
                    // Without a widget there is no class to compare with SLOTS, so the other rules
                    // for this event are skipped.
                    continue;
                }
                // A name of fewer than two characters is refused without asking the manager. The
                // lookup must happen while the script's own stage is the latest one registered, so
                // this cannot be put off until all the windows are built.
                if (name.size() < 2 || !KX::LexBindedFunctionManager::instance->find(name))
                    error(where, "command '" + command + "' is not registered when the script loads");
                // recordClasses must have run for this window. A widget it did not record gets an
                // empty class here, which has no entry in SLOTS and is reported.
                const std::string className = mClasses[target];
                auto slots = SLOTS.find(className);
                if (slots == SLOTS.end() || !slots->second.count(event.string("slot")))
                    error(where, "element " + element + " (" + className + ") has no signal '" + event.string("slot") + "'");
                for (const char* window : WINDOW_COMMANDS) {
                    // For "show:Nobody" the name has 4 characters, so the target starts at 5 and
                    // is "Nobody". It is only noted, because the widget may belong to a window
                    // that is built later.
                    if (name == window && command.size() > name.size())
                        mWindowTargets[command.substr(name.size() + 1)].push_back(where);
                }
            }
        }
        if (const Value* children = table.field("childs")) {
            // The table and the built tree go down together. A child that was not found passes on
            // as null, and its events are then reported as having no element.
            for (const auto& [key, child] : children->items)
                checkEvents(where + "." + child.string("id"), child, built ? built->findChild<KX::UIWidget>(child.string("id")) : nullptr);
        }
    }

    // The class of every built widget, from its table: a widget is built from its class's table.
    void recordClasses(const Value& table, KX::UIWidget* built)
    {
        // A child that findChild did not give ends this branch; its own children are not recorded
        // either.
        if (!built)
            return;
        // The name is taken as the script writes it, since SLOTS is keyed by the same names.
        mClasses[built] = table.string("class");
        if (const Value* children = table.field("childs")) {
            for (const auto& [key, child] : children->items)
                recordClasses(child, built->findChild<KX::UIWidget>(child.string("id")));
        }
    }

    // The named parts exist, and nothing slides a scroll area: its clip is fixed where it was
    // when it was laid out.
    void checkParts(KX::UIWidget* root, KX::UIWidget* w)
    {
        // The root goes along unchanged through the recursion so that every error names the window
        // as well as the widget.
        const std::string where = root->mName + "." + w->mName;
        if (auto* bar = dynamic_cast<KX::UIProgressBar*>(w)) {
            // An empty name means no such part is wanted. With a name, finding the widget is not
            // enough: a sprite widget without a picture has no mSprite and counts as missing.
            if (!bar->mBarName.empty() && !(bar->mBar && bar->mBar->mSprite))
                error(where, "bar '" + bar->mBarName + "' is no picture inside the progress bar");
            if (!bar->mThumbName.empty() && !(bar->mThumb && bar->mThumb->mSprite))
                error(where, "thumb '" + bar->mThumbName + "' is no picture inside the progress bar");
        }
        // A check box whose thumb goes by the name "thumb" may do without one. Any other name has
        // to lead to a widget.
        if (auto* box = dynamic_cast<KX::UICheckBox*>(w); box && box->mThumbName != "thumb" && !box->mThumb)
            error(where, "thumb '" + box->mThumbName + "' is no picture inside the check box");
        if (auto* area = dynamic_cast<KX::UIScrollArea*>(w)) {
            if (!area->mScrollBarName.empty() && !area->mScrollBar)
                error(where, "scroll bar '" + area->mScrollBarName + "' is not found");
        }
        for (const auto& [name, state] : w->mStates) {
            for (const auto& change : state->mPropertyChanges) {
                // Offsets are the changes of type Vector2; for the other types the cast gives null
                // and they are passed over. The widget tested is the one the change moves, which
                // need not be the one that has the state.
                auto* offset = dynamic_cast<KX::UIState::PropertyChange<KX::Vector2>*>(change.get());
                if (offset && holdsScrollArea(offset->mWidget))
                    error(where + ".states." + name, "an offset change moves " + offset->mWidget->mName +
                                                         ", which holds a scroll area: its clip would stay behind");
            }
        }
        for (KX::UIWidget* child : w->mChildren)
            checkParts(root, child);
    }

    // Looks at the widget itself and at everything below it, since moving a parent moves the areas
    // inside it. Static, so that it can be handed to any_of as a plain function.
    static bool holdsScrollArea(const KX::UIWidget* w)
    {
        if (dynamic_cast<const KX::UIScrollArea*>(w))
            return true;
        return std::any_of(w->mChildren.begin(), w->mChildren.end(), holdsScrollArea);
    }

public:
    // The errors of the scripts, each as "script:table.path: what".
    std::vector<std::string> lint(const std::vector<std::string>& scripts);

protected:
    std::vector<std::string> mErrors;
    // Outlives a call of lint(). A test that writes a script again under the same name must clear
    // this, or the tables of the old text are checked.
    std::map<std::string, Script> mScripts;
    std::set<std::string> mPresetsWithoutColour;
    // Keyed by the address of a built widget. lint() clears it at the start, because a new widget
    // may get the address of a destroyed one.
    std::map<KX::UIWidget*, std::string> mClasses;
    std::map<std::string, std::vector<std::string>> mWindowTargets; // show/hide name -> where
};

// Works in passes that need each other's results: find the templates, check the tables as written,
// build the windows stage by stage, let them update once, then compare names across all of them.
// Errors in the tables end it before anything is built.
std::vector<std::string> UILintTest::lint(const std::vector<std::string>& scripts)
{
    mErrors.clear();
    mWindowTargets.clear();
    mClasses.clear();
    // Templates are the tables some instance names; every other widget table is a window.
    std::set<std::pair<std::string, std::string>> templates;
    for (const std::string& script : scripts) {
        // Called for its side effect of filling mScripts; the result is not used.
        table(script, ""); // reads the script's tables
        for (const auto& [name, t] : mScripts[script].tables) {
            // Searches the whole tree of each table. This is finished for all scripts before any
            // window rule runs, as a template may be named by a script that comes later in the
            // list.
            std::function<void(const Value&)> instances = [&](const Value& w) {
                const std::string instance = w.string("instance");
                const size_t colon = instance.find(':');
                if (!instance.empty() && instance[0] == '#' && colon != std::string::npos)
                    templates.emplace(instance.substr(1, colon - 1), instance.substr(colon + 1));
                if (const Value* children = w.field("childs")) {
                    for (const auto& [key, child] : children->items)
                        instances(child);
                }
            };
            instances(t);
        }
    }

    // The rules on the tables as written.
    std::map<std::string, std::string> rootScripts; // root name -> script
    for (const std::string& script : scripts) {
        KX::LuaScript lua;
        // Loaded once more because mScripts holds an empty entry for a script that failed. This
        // separates a script that does not load from one that loads but defines no widget table.
        if (!lua.load(script, "default")) {
            error(script, "does not load");
            continue;
        }
        if (mScripts[script].tables.empty())
            error(script, "defines no widget table");
        for (const auto& [name, t] : mScripts[script].tables) {
            const std::string where = script + ":" + name;
            checkTable(where, t);
            // Asked for templates as well, before they are skipped below, since an instance can
            // close a loop just as a related entry can.
            if (reachesItself({script, name}))
                error(where, "reaches itself through related or instance");
            if (templates.count({script, name}))
                continue;
            if (t.string("id") != name)
                error(where, "a window's id is its table's name, or every load builds it again");
            // emplace keeps the first script and returns false for the next one, so the error
            // falls on the later script and names the earlier one.
            if (!rootScripts.emplace(name, script).second)
                error(where, "the window is also defined in " + rootScripts[name]);
        }
    }
    if (!mErrors.empty())
        return mErrors; // tables that break these may not even build

    // Built through the UI manager, stage by stage, with the commands of each stage.
    for (const Phase& phase : PHASES) {
        // Only the name matters: checkEvents asks whether the command can be found, and lint()
        // never runs one, so a default-made function will do.
        for (const char* command : phase.commands)
            KX::LexBindedFunctionManager::instance->registerBinder(command, new KX::LexBinder<UILintTest>(
                                                                               new KX::Function<UILintTest>()));
        for (const std::string& script : scripts) {
            auto listedPhase = SCRIPT_PHASES.find(script);
            // The std::string on the left makes this a comparison of text. A script missing from
            // SCRIPT_PHASES falls to "engine", the first stage.
            if ((listedPhase == SCRIPT_PHASES.end() ? std::string("engine") : listedPhase->second) != phase.name)
                continue;
            for (const auto& [name, t] : mScripts[script].tables) {
                // A template is not a window of its own. A window may already stand because the
                // related list of an earlier one loaded it, and it was checked at that time.
                if (templates.count({script, name}) || ui().hasRoot(name))
                    continue;
                // One load can add several windows. Those from this index on are the new ones.
                const size_t before = ui().mRoots.size();
                if (!ui().loadScript(script, name, nullptr, "default")) {
                    error(script + ":" + name, "builds no window");
                    continue;
                }
                // This window and those its related lists loaded, each from its own table; all
                // of them bound their events now.
                for (size_t i = before; i < ui().mRoots.size(); ++i) {
                    KX::UIWidget* window = ui().mRoots[i];
                    // The window's name leads back to its table because the rule that a window's
                    // id is its table's name has already held; otherwise lint() would have
                    // returned before the build.
                    auto owner = rootScripts.find(window->mName);
                    const Value* own = owner == rootScripts.end() ? nullptr : table(owner->second, window->mName);
                    if (!own)
                        continue; // a window of a script not being checked
                    const std::string where = owner->second + ":" + window->mName;
                    // Must come before checkEvents, which reads the classes from mClasses.
                    recordClasses(*own, window);
                    checkEvents(where, *own, window);
                    if (!window->findState("onIdle") || !window->findState("onHide"))
                        error(where, "a window needs an onIdle and an onHide state, or show and hide do nothing");
                    // The current state is tested for null before its name is read. A window made
                    // with states('W', 1), which lists onIdle last, ends up here.
                    if (window->mVisible || !window->mCurrentState || window->mCurrentState->mName != "onHide")
                        error(where, "a window starts hidden: list onHide last or set initialState onHide");
                }
            }
        }
    }

    // The parts progress bars, check boxes and scroll areas find by name at their first update.
    for (KX::UIWidget* root : ui().mRoots)
        root->update(0.0f);
    for (KX::UIWidget* root : ui().mRoots)
        checkParts(root, root);

    // Names across the built windows.
    std::map<std::string, int> windowNames;
    for (KX::UIWidget* root : ui().mRoots) {
        // Fresh for each window, so the same name may stand for different classes in two windows.
        // windowNames, in contrast, counts across all of them.
        std::map<std::string, std::string> classes;
        std::function<void(KX::UIWidget*)> walk = [&](KX::UIWidget* w) {
            // Counts every widget and not just the roots, so a show or hide target that shares its
            // name with a widget deep in another window is found to be ambiguous.
            ++windowNames[w->mName];
            const KX::UIWidget& widget = *w;
            // typeid on a reference gives the class of the object itself; on the pointer it would
            // give the same type for every widget.
            const std::string className = typeid(widget).name();
            // The first widget of a name sets the class, and each later one is compared with it.
            // Two of the same class pass.
            auto [it, fresh] = classes.emplace(w->mName, className);
            if (!fresh && it->second != className)
                error(root->mName, "two widgets named " + w->mName + " of different classes: the first hides the other");
            // Tested on the built label and not on the table, because the colour can come from the
            // widget's own keys or from its font preset.
            if (auto* label = dynamic_cast<KX::UILabel*>(w); label && !label->mText.empty() && label->mTextColor.alpha() == 0)
                error(root->mName + "." + w->mName, "a label with a text needs a colour, from its keys or its preset");
            for (KX::UIWidget* child : w->mChildren)
                walk(child);
        };
        walk(root);
    }
    for (const auto& [name, places] : mWindowTargets) {
        // operator[] gives 0 for a name no widget has, so a missing target and a doubled one fail
        // the same test. One error is reported for each name, at the first place that uses it.
        if (windowNames[name] != 1)
            error(places.front(), "show and hide need one widget named " + name + " among all windows, found " +
                                      std::to_string(windowNames[name]));
    }
    return mErrors;
}


// The UI scripts the package lists name: every resource of package "default" ending in "_ui".
std::vector<std::string> mediaScripts()
{
    std::vector<std::string> scripts;
    for (const auto& [name, file] : KX::FileSystem::instance->packages().at("default")) {
        // The size test comes first so that compare() has its start inside the name; it also
        // leaves out a resource called just "_ui".
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "_ui") == 0)
            scripts.push_back(name);
    }
    return scripts;
}

TEST_F(UILintTest, EveryUIScriptOfTheMediaKeepsTheAuthoringRules)
{
    const std::vector<std::string> scripts = mediaScripts();
    // Without this an empty list would give no errors, and the test would pass having checked
    // nothing.
    ASSERT_FALSE(scripts.empty());
    const std::vector<std::string> errors = lint(scripts);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

// A broken script for each rule; the lint must name what is wrong.
TEST_F(UILintTest, EachRuleCatchesItsMistake)
{
    // The resource exists and has the table face, so the case that asks for its table back fails
    // on the table and not on the file.
    write("sprites_lua", "face = { }");
    // window() makes a window that keeps the rules, and each case then spoils something in it.
    // Keys in extra replace those set before, which is how a case swaps the states. hideFirst puts
    // onHide first, so that the window ends in onIdle.
    const std::string prelude = R"(
local function states(id, hideFirst)
    local idle = { id = "onIdle", propertyChanges = { { target = id, property = "transparency", duration = 0.25, value = 1 } } }
    local hide = { id = "onHide", propertyChanges = { { target = id, property = "transparency", duration = 0.25, value = 0 } } }
    if hideFirst then return { hide, idle } end
    return { idle, hide }
end
local function window(id, childs, extra)
    local w = { id = id, class = "UIWidget", childs = childs or {}, states = states(id) }
    for k, v in pairs(extra or {}) do w[k] = v end
    return w
end
)";
    // The error is a part of the expected message, which must turn up in at least one of the
    // errors. Others may come with it, since one mistake can break more than one rule.
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"W = window('Other')", "a window's id is its table's name"},
        {"W = { id = 'W', class = 'UIWidget', states = { states('W')[2] } }", "needs an onIdle and an onHide"},
        {"W = { id = 'W', class = 'UIWidget', states = states('W', 1) }", "a window starts hidden"},
        {"W = window('W', nil, { initialState = 'onIdle' })", "a window starts hidden"},
        {"W = window('W', { { id = 'l', class = 'UILabel', color = {1, 2, 3} } })", "a colour is four numbers"},
        {"W = window('W', { { id = 'l', class = 'UILabel', text = 'Hi' } })", "a label with a text needs a colour"},
        {"W = window('W', nil, { modal = false })", "a Lua boolean reads as absent"},
        {"W = window('W', { a = { id = 'a', class = 'UIWidget' } })", "written as a plain list"},
        {"W = window('W', { { id = 'x', class = 'UILabel' }, { id = 'x', class = 'UIWidget' } })",
         "two widgets named x of different classes"},
        {"W = window('W', { { id = 'b', class = 'UIButton' } }, "
         "{ events = { { element = 'b', slot = 'clicked', command = 'show:Nobody' } } })",
         "show and hide need one widget named Nobody"},
        {"W = window('W', { { id = 'b', class = 'UIButton' } }, "
         "{ events = { { element = 'b', slot = 'clicked', command = 'notACommand:MainMenu' } } })",
         "command 'notACommand:MainMenu' is not registered"},
        {"W = window('W', { { id = 'b', class = 'UIButton' } }, "
         "{ events = { { element = 'b', slot = 'clicked', command = 'x' } } })",
         "command 'x' is not registered"},
        {"W = window('W', { { id = 'b', class = 'UIButton' } }, "
         "{ events = { { element = 'c', slot = 'clicked', command = 'hide:W' } } })",
         "event element 'c' is not in the tree"},
        {"W = window('W', { { id = 'b', class = 'UIWidget' } }, "
         "{ events = { { element = 'b', slot = 'clicked', command = 'hide:W' } } })",
         "element b (UIWidget) has no signal 'clicked'"},
        {"W = window('W', { { id = 'p', class = 'UIProgressBar', kinetic = 1 } })", "kineticSpeed of at most 2"},
        {"W = window('W', nil, { related = { { filename = 'case_ui', id = 'W' } } })", "reaches itself"},
        {"W = window('W', { { id = 's', class = 'UISprite', imagename = 'sprites_lua', tablename = 'back' } })",
         "sprite sprites_lua:back does not resolve"},
        {"W = window('W', { { id = 's', class = 'UISprite', imagename = 'sprites_lua' } })",
         "imagename and tablename go together"},
        {"W = window('W', { { id = 'l', class = 'UILabel', font = 'no_font_fnt' } })", "font no_font_fnt is not in package"},
        {"W = window('W', { { id = 'l', class = 'UILabel', fontPreset = 'ui_font_presets_lua:none' } })",
         "font preset 'ui_font_presets_lua:none' does not load"},
        {"W = window('W', { { id = 'l', class = 'UILabel', fontPreset = 'ui_font_presets_lua' } })", "needs the form file:table"},
        {"W = window('W', { { id = 'l', class = 'UILabel', text = '#NO_SUCH_TEXT', color = {1, 1, 1, 255} } })",
         "text key #NO_SUCH_TEXT is not in the strings"},
        {"W = window('W', { { id = 'i', class = 'UIWidget', instance = '#case_ui' } })", "needs the form #file:table"},
        {"W = window('W', { { id = 'i', class = 'UIWidget', instance = '#case_ui:Missing' } })", "does not resolve"},
        {"W = window('W', { { id = 'c', class = 'UICheckBoxes' } })", "unknown class 'UICheckBoxes'"},
        {"W = window('W', nil, { states = { { id = 'onIdle', propertyChanges = { { target = 'W', property = 'transparency' } } } } })",
         "needs a duration and a value"},
        {"W = window('W', nil, { states = { { id = 'onIdle', propertyChanges = { { target = 'W', property = 'size', duration = 1, value = 1 } } } } })",
         "unknown property 'size'"},
        {"W = window('W', nil, { states = { { id = 'onIdle', propertyChanges = { { target = 'W', property = 'color', duration = 1, value = {1, 2, 3} } } } } })",
         "a colour is four numbers"},
        {"X = 1", "defines no widget table"},
        {"W = window('W', { { id = 'p', class = 'UIProgressBar', bar = 'fill', thumb = 'knob',"
         " childs = { { id = 'knob', class = 'UISprite' } } } })",
         "bar 'fill' is no picture inside the progress bar"},
        {"W = window('W', { { id = 'p', class = 'UIProgressBar', thumb = 'knob',"
         " childs = { { id = 'knob', class = 'UISprite' } } } })",
         "thumb 'knob' is no picture inside the progress bar"},
        {"W = window('W', { { id = 'c', class = 'UICheckBox', thumb = 'tick' } })", "thumb 'tick' is no picture"},
        {"W = window('W', { { id = 'l', class = 'UIListView', fontPreset = 'ui_font_presets_lua:title',"
         " progressBar = 'bar' } })",
         "scroll bar 'bar' is not found"},
        {"W = window('W', { { id = 'a', class = 'UIScrollArea' } }, { states = { states('W')[2],"
         " { id = 'onIdle', propertyChanges = { { target = 'W', property = 'offset', duration = 1, value = {0, 9} } } } } })",
         "an offset change moves W, which holds a scroll area"},
        // Z is built by W's related list, before its own turn; its events bind then.
        {"W = window('W', nil, { related = { { filename = 'case_ui', id = 'Z' } } })\n"
         "Z = window('Z', { { id = 'b', class = 'UIButton' } }, "
         "{ events = { { element = 'b', slot = 'clicked', command = 'loadLevel:1' } } })",
         "case_ui:Z: command 'loadLevel:1' is not registered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // A window left from the case before would make hasRoot("W") true, and lint() would skip
        // building the new W. The loop takes the first root each time because the list shrinks as
        // it goes.
        while (!ui().mRoots.empty())
            ui().destroyRoot(ui().mRoots.front());
        // All cases use the name case_ui, so the tables cached from the case before have to go.
        mScripts.clear();
        write("case_ui", prelude + c.script);
        const std::vector<std::string> errors = lint({"case_ui"});
        const bool named = std::any_of(errors.begin(), errors.end(),
                                       [&](const std::string& e) { return e.find(c.error) != std::string::npos; });
        EXPECT_TRUE(named) << ::testing::PrintToString(errors);
    }

    // A window defined by two scripts loads only once.
    mScripts.clear();
    // The scripts are alike and keep the other rules, so the doubled name is the one thing left to
    // report.
    write("first_ui", prelude + "W = window('W')");
    write("second_ui", prelude + "W = window('W')");
    const std::vector<std::string> twice = lint({"first_ui", "second_ui"});
    // An ASSERT, since the next line reads the first element.
    ASSERT_EQ(twice.size(), 1u) << ::testing::PrintToString(twice);
    EXPECT_NE(twice[0].find("also defined in first_ui"), std::string::npos);

    // The same window written right passes.
    mScripts.clear();
    // T is named by the instance in W, which makes it a template: it needs no states and is not
    // built as a window. modal is written as 0, the form the rule on booleans asks for.
    write("good_ui", prelude + R"(
T = { id = "T", class = "UIWidget", childs = { { id = "icon", class = "UISprite" } } }
W = window("W", {
    { id = "title", class = "UILabel", text = "#LM2", fontPreset = "ui_font_presets_lua:title" },
    { id = "b", class = "UIButton" },
    { id = "copy", class = "UIWidget", instance = "#good_ui:T" },
}, { modal = 0, events = { { element = "b", slot = "clicked", command = "hide:W" } } })
)");
    const std::vector<std::string> clean = lint({"good_ui"});
    EXPECT_TRUE(clean.empty()) << ::testing::PrintToString(clean);
}

} // namespace
