// Kitchen objects edited in the Studio's World tab. The game never edits its kitchen in memory:
// it runs the kitchen's script with the drafts, edits one collection of the authored table in a
// scratch state, writes that collection back as an inspector patch line of the script's draft
// and applies, so the preview runs the code path the saved file will.
#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/SessionStudioDrafts.h"

namespace Tamsek {

namespace {

constexpr const char* kGone = "Object no longer exists; apply and reselect it";

// The index counts from 0 as in the C++ lists; the matching Lua row is index + 1.
struct ObjectId {
    std::string collection;
    int32_t index = 0;
};

// "walls:2" -> {"walls", 2}; a missing number fails with std::stoi's own error.
ObjectId ParseId(const std::string& id) {
    const size_t colon = id.find(':');
    ObjectId out;
    out.collection = id.substr(0, colon);
    out.index = std::stoi(colon == std::string::npos ? std::string() : id.substr(colon + 1));
    return out;
}

// The sub-table at key, or an empty reference.
sol::object LuaField(const sol::object& value, const std::string& key) {
    // Checking the type first lets callers chain lookups without tests of their own: a missing
    // key, a scalar or a non-table parent all come back as nil.
    if (value.get_type() != sol::type::table) return sol::lua_nil;
    sol::object field = value.as<sol::table>()[key];
    return field.get_type() == sol::type::table ? field : sol::object(sol::lua_nil);
}

// The double that prints as the float's shortest text, so 0.4f written back stays 0.4 in Lua.
double Widen(float value) {
    // A plain cast would turn 0.4f into 0.4000000059604645 and put those digits in the script.
    // to_chars writes no terminator, so the string is built from the range before strtod reads it.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof(text), value).ptr;
    return std::strtod(std::string(text, end).c_str(), nullptr);
}

sol::table Pair(sol::state_view lua, double a, double b) { return lua.create_table_with(1, a, 2, b); }

sol::table Entry(const sol::object& target, int32_t index) {
    // An index past the end reads nil and throws, so a stale selection cannot add a new row.
    sol::object e = target.as<sol::table>()[index + 1];
    if (e.get_type() != sol::type::table) throw std::runtime_error(kGone);
    return e.as<sol::table>();
}

}  // namespace

// The authored table of the current kitchen, run from its source with the drafts installed.
sol::table Session::AuthoredKitchen(sol::state& lua) const {
    // The returned table is a reference into the caller's state, so that state must outlive it;
    // PatchKitchen declares its state before the table for this reason.
    Vorn::Scripts::OpenSandbox(lua);
    // Must be installed before the script runs. Otherwise an earlier unsaved edit would be missing
    // from the table, and writing the collection back would lose it.
    DraftScope drafts(studio.project);
    const Kitchen& kitchen = data.kitchens.at(sim->kitchen.id);
    sol::protected_function_result result =
        Vorn::Scripts::RunFile(lua, Vorn::Scripts::ScriptFolder::Resolve(spec, kitchen.sourceFile));
    if (!result.valid()) {
        const sol::error error = result;
        throw std::runtime_error(Vorn::Scripts::TidyLuaError(error.what()));
    }
    const sol::object root = result.get<sol::object>();
    const sol::object kitchens = LuaField(root, "kitchens");
    if (kitchens.get_type() == sol::type::table) {
        // Entries are matched by their id field, not their key; those that are not tables or have
        // no string id are passed over.
        for (const auto& [key, value] : kitchens.as<sol::table>()) {
            if (value.get_type() != sol::type::table) continue;
            const sol::object id = value.as<sol::table>()["id"];
            const std::string text = id.get_type() == sol::type::string ? id.as<std::string>() : std::string();
            if (text == kitchen.id) return value.as<sol::table>();
        }
    }
    throw std::runtime_error("Cannot find authored kitchen");
}

// Object edits (StudioTransform, StudioRemove, StudioCreate): rewrite one collection of the
// authored kitchen as an inspector patch line of its source script, then apply.
void Session::PatchKitchen(const std::string& collection, const KitchenPatch& patch) {
    // Only this text leaves the block, so the scratch state and every reference into it are gone
    // before the game applies the draft.
    std::string value;
    {
        sol::state lua;
        const sol::table kitchen = AuthoredKitchen(lua);
        sol::object target = LuaField(kitchen, collection);
        // A kitchen without this collection starts from an empty table, which is how its first
        // wall or prop can be created.
        if (target.get_type() != sol::type::table) target = lua.create_table();
        patch(lua, target);
        value = Vorn::Scripts::ToSource(target, 0);
    }
    const Kitchen& k = data.kitchens.at(sim->kitchen.id);
    const std::string script = k.sourceFile;
    // With a sourcePath of ["kitchens"][3] and the collection walls this gives
    // ["kitchens"][3]["walls"], so the patch replaces the whole collection, not a single row.
    const std::string keyPath = k.sourcePath + "[" + Vorn::Scripts::QuoteString(collection) + "]";
    studio.InspectorChunk(script, keyPath, value);
    studio.project.selected = script;
    // Comes last because applying reloads the data set, and k refers into it.
    StudioApply();
}

// The reverse of the positions the Studio is shown: centres become corners and patio places become
// offsets from the kitchen's edges. The numbers are widened first so that the arithmetic works on
// the short decimals.
void Session::StudioTransform(const Vorn::Editor::Entity& entity) {
    const ObjectId id = ParseId(entity.id);
    const double x = Widen(entity.position[0]), y = Widen(entity.position[1]), z = Widen(entity.position[2]);
    const double sx = Widen(entity.size[0]), sy = Widen(entity.size[1]), sz = Widen(entity.size[2]);
    const Kitchen& k = data.kitchens.at(sim->kitchen.id);
    const double y0 = Widen(k.y0), x1 = Widen(k.x1), y1 = Widen(k.y1);
    const std::vector<Point> authoredTables = k.tables;
    const double facing = Widen(entity.facing);
    PatchKitchen(id.collection, [&](sol::state_view lua, sol::object& target) {
        const std::string& c = id.collection;
        const int32_t i = id.index;
        if (c == "patio") {
            sol::table patio = target.as<sol::table>();
            if (i == 0) {
                patio["door_offset"] = y - y1;
            } else if (i == 1) {
                patio["gate_offset"] = y - y0;
                patio["fence_offset"] = x - x1;
            } else if (i == 2) {
                patio["breaker"] = Pair(lua, x - x1, y - y1);
            } else if (i == 3) {
                patio["extinguisher"] = Pair(lua, x - x1, y - y1);
            } else if (i >= 4) {
                sol::object existing = patio["tables"];
                sol::table tables = existing.get_type() == sol::type::table ? existing.as<sol::table>()
                                                                             : lua.create_table();
                // Moving one table must not leave a gap in the Lua list, so the first three rows
                // are filled before the moved one is written. Rows already in the script stay;
                // others take the position the game has loaded, or else the default column.
                for (int e = 1; e <= 3; ++e) {
                    if (tables[e].get_type() != sol::type::lua_nil) continue;
                    if (int(authoredTables.size()) >= e)
                        tables[e] = Pair(lua, Widen(authoredTables[size_t(e - 1)].x), Widen(authoredTables[size_t(e - 1)].y));
                    else
                        tables[e] = Pair(lua, x1 + 3.15, y0 + 2 + 2.6 * (e - 1));
                }
                // Table ids start at patio:4 and Lua rows at 1, so patio:5 is row 2.
                tables[i - 3] = Pair(lua, x, y);
                patio["tables"] = tables;
            }
        } else if (c == "stations") {
            // Only the three placement keys are overwritten; the station's def and its other keys
            // stay as authored.
            sol::table e = Entry(target, i);
            e["x"] = x;
            e["y"] = y;
            e["facing"] = facing;
        } else if (c == "walls") {
            // Called only for its check: without it, the assignment below would create a wall at a
            // row that no longer exists.
            Entry(target, i);
            // Centre (3, 5) with size 2 by 0.4 becomes the corners {2, 4.8, 4, 5.2}.
            target.as<sol::table>()[i + 1] =
                lua.create_table_with(1, x - sx / 2, 2, y - sy / 2, 3, x + sx / 2, 4, y + sy / 2);
        } else if (c == "spawns" || c == "queue") {
            sol::table e = Entry(target, i);
            e[1] = x;
            e[2] = y;
        } else if (c == "props") {
            sol::table e = Entry(target, i);
            e["position"] = lua.create_table_with(1, x, 2, y, 3, z);
            e["size"] = lua.create_table_with(1, sx, 2, sy, 3, sz);
        }
    });
}

void Session::StudioRemove(const std::string& text) {
    const ObjectId id = ParseId(text);
    // Patio ids name fields and table slots, not rows of one list, so the row removal below cannot
    // apply to them.
    if (id.collection == "patio")
        throw std::runtime_error("Patio markers are structural. Edit exterior/tables in the Lua inspector to disable them.");
    PatchKitchen(id.collection, [&](sol::state_view lua, sol::object& target) {
        const sol::table old = target.as<sol::table>();
        // The list is rebuilt because setting a row to nil would leave a hole. Removing walls:0
        // from {A, B, C} gives {B, C}, so the objects behind it get an index one lower.
        sol::table kept = lua.create_table();
        const int n = int(old.size());
        int next = 1;
        for (int e = 1; e <= n; ++e)
            if (e != id.index + 1) kept[next++] = old[e].get<sol::object>();
        // PatchKitchen serializes its own variable, so the new table must be stored through the
        // reference.
        target = kept;
    });
}

void Session::StudioCreate(const std::string& kind) {
    const Kitchen& k = data.kitchens.at(sim->kitchen.id);
    const double cx = (Widen(k.x0) + Widen(k.x1)) * 0.5, cy = (Widen(k.y0) + Widen(k.y1)) * 0.5;
    // Any kind other than prop or wall counts as a station template of the form "station:" plus a
    // def.
    const std::string collection = kind == "prop" ? "props" : kind == "wall" ? "walls" : "stations";
    // The prefix has 8 characters, so a shorter kind holds no def; it fails here, before the
    // kitchen script is run.
    if (collection == "stations" && kind.size() < 8) (void)std::stoi(std::string());  // the conversion error
    PatchKitchen(collection, [&](sol::state_view lua, sol::object& target) {
        sol::table t = target.as<sol::table>();
        const int n = int(t.size()) + 1;
        if (collection == "props") {
            t[n] = lua.create_table_with("id", "prop_" + std::to_string(n), "position",
                                         lua.create_table_with(1, cx, 2, cy, 3, 0.5), "size",
                                         lua.create_table_with(1, 1, 2, 1, 3, 1), "solid", true);
        } else if (collection == "walls") {
            // A new wall is 1 by 0.4 around the kitchen's centre; a centre of (5, 3.5) gives {4.5,
            // 3.3, 5.5, 3.7}.
            t[n] = lua.create_table_with(1, cx - 0.5, 2, cy - 0.2, 3, cx + 0.5, 4, cy + 0.2);
        } else {
            t[n] = lua.create_table_with("def", kind.substr(8), "x", cx, "y", cy, "facing", 0);
        }
    });
}

}  // namespace Tamsek
