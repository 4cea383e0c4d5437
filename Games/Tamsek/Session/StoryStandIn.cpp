/*
 * Turns cinematic and credits Lua scripts into plain structs and answers what a staged scene shows
 * at a given time. LoadFile runs a script in a sandbox and Parse checks its table; Stage then
 * starts the level's kitchen and turns each actor key into a floor point, testing the walks
 * between them. ActorAt reads those points, and ResolveAnchor and SpotBlocked read the staged
 * kitchen, so all three need Stage to have succeeded, while LineAt needs only the parsed lines.
 * Problems the checks find are thrown as std::runtime_error, and the first one ends the load.
 * ReadCredits is a separate path that shares the field helpers.
 */
#include "Games/Tamsek/Session/StoryStandIn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"

namespace Tamsek {

namespace {

// Being noreturn lets functions with a result, such as ResolveAnchor, end in a Fail call without a
// dummy return value.
[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// The value must already be known to be a table; callers check that first. A missing field comes
// back as a nil object, which the readers below tell apart from a wrong type.
sol::object FieldOf(const sol::object& table, const char* name) {
    return table.as<sol::table>()[name].get<sol::object>();
}

// Only a missing field takes the fallback. An empty string is kept as given, so callers that need
// text must test for it, and a number is refused rather than converted.
std::string Text(const sol::object& table, const char* name, const std::string& fallback) {
    const sol::object v = FieldOf(table, name);
    if (v.get_type() == sol::type::lua_nil) return fallback;
    if (v.get_type() != sol::type::string) Fail(std::string("Cinematic field must be text: ") + name);
    return v.as<std::string>();
}

// The limits are inclusive and apply only to a value the script gives; the fallback is returned
// unchecked. The finite test is needed because NaN compares false with both limits and would pass
// them.
float Number(const sol::object& table, const char* name, float fallback, float low, float high) {
    const sol::object v = FieldOf(table, name);
    if (v.get_type() == sol::type::lua_nil) return fallback;
    if (v.get_type() != sol::type::number) Fail(std::string("Cinematic field must be a number: ") + name);
    const float f = static_cast<float>(v.as<double>());
    if (!std::isfinite(f) || f < low || f > high) Fail(std::string("Cinematic field out of range: ") + name);
    return f;
}

// Reads entries 1 to the table's length. An optional field may be missing, but one of the wrong
// type still fails. Required means present, not filled: an empty table gives an empty list, and
// callers that need an entry check for it themselves.
std::vector<sol::object> Array(const sol::object& table, const char* name, size_t most, bool required) {
    const sol::object v = FieldOf(table, name);
    std::vector<sol::object> out;
    if (v.get_type() == sol::type::lua_nil && !required) return out;
    if (v.get_type() != sol::type::table) Fail(std::string("Cinematic field must be an array: ") + name);
    const sol::table t = v.as<sol::table>();
    const size_t n = t.size();
    if (n > most) Fail("Cinematic array is too large");
    for (size_t i = 1; i <= n; ++i) {
        sol::object e = t[i];
        if (e.get_type() != sol::type::table) Fail("Cinematic array entry must be a table");
        out.push_back(e);
    }
    return out;
}

// Reads one track, for the camera or for an actor; both use the same key layout, and the fields a
// track does not need keep their defaults.
std::vector<CinematicScene::Key> Keys(const sol::object& table, const char* name, float duration) {
    static const std::set<std::string> poses = {"idle", "wave", "sit", "talk", "work"};
    static const std::set<std::string> props = {"", "tea", "tray", "ball", "cloth"};
    std::vector<CinematicScene::Key> keys;
    for (const sol::object& e : Array(table, name, 256, true)) {
        CinematicScene::Key k;
        k.time = Number(e, "time", 0, 0, duration);
        k.anchor = Text(e, "anchor", "origin");
        k.pose = Text(e, "pose", "idle");
        k.prop = Text(e, "prop", "");
        k.z = Number(e, "z", 0, -20, 20);
        k.y = Number(e, "y", 0, -100, 100);
        k.x = Number(e, "x", 0, -100, 100);
        // Scripts give degrees and the rest of the code uses radians, so 90 becomes about 1.571.
        k.facing = Number(e, "facing", 0, -360, 360) * 0.017453292f;
        k.height = Number(e, "height", 5, 1, 30);
        k.tilt = Number(e, "tilt", 1, 0.35f, 2);
        // ActorAt divides by the gap between neighbouring keys, so equal times must not get
        // through. A later key that leaves out its time reads as 0 and fails here.
        if (!keys.empty() && !(k.time > keys.back().time)) Fail("Cinematic key times must strictly increase");
        if (!poses.count(k.pose)) Fail("Unknown cinematic pose: " + k.pose);
        if (!props.count(k.prop)) Fail("Unknown cinematic prop: " + k.prop);
        keys.push_back(std::move(k));
    }
    // With a key at 0, any time from the start of the scene onward has a key to take its pose
    // from.
    if (keys.empty() || keys.front().time != 0) Fail("Cinematic tracks need a first key at time 0");
    return keys;
}

std::string SixDecimals(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(value));
    return text;
}

}  // namespace

// Validates and copies a whole scene table without touching the kitchen, so anchors, actor kinds
// and walking routes are left for Stage to check.
CinematicScene CinematicScene::Parse(const sol::object& table) {
    if (table.get_type() != sol::type::table) Fail("Cinematic script must return a table");
    const sol::object kind = FieldOf(table, "kind");
    if (kind.get_type() != sol::type::string || kind.as<std::string>() != "cinematic") Fail("Select a cinematic Lua file");
    CinematicScene s;
    s.name = Text(table, "name", "Untitled scene");
    s.level = Text(table, "level", "");
    // Read before the tracks and the dialogue because it is the upper limit for their times.
    s.duration = Number(table, "duration", 25, 1, 600);
    s.night = Number(table, "night", 0.1f, 0, 1);
    const std::string& l = s.level;
    // The length test comes first so that size() - 4 below cannot wrap around on a short string.
    // The rfind call at position 0 is a prefix test, and refusing ".." keeps the path from
    // climbing out of the folder. "shifts/lab.lua" passes.
    if (l.size() < 7 || l.rfind("shifts/", 0) != 0 || l.find("..") != std::string::npos ||
        l.compare(l.size() - 4, 4, ".lua") != 0)
        Fail("Cinematic level must be a shifts/*.lua file");
    s.camera = Keys(table, "camera", s.duration);
    // Filled while reading the actors, then used to check the dialogue's speakers, so actors have
    // to be read first.
    std::set<std::string> ids;
    for (const sol::object& e : Array(table, "actors", 32, true)) {
        Actor a;
        a.id = Text(e, "id", "");
        a.kind = Text(e, "kind", "");
        if (a.id.empty() || !ids.insert(a.id).second) Fail("Cinematic actor ids must be unique");
        a.keys = Keys(e, "keys", s.duration);
        s.actors.push_back(std::move(a));
    }
    std::set<std::string> lineIds;
    // Lines must be listed in time order, but they may touch: after one at 2 lasting 3 seconds,
    // the next may start at 5 but not at 4.9.
    float previousEnd = 0;
    for (const sol::object& e : Array(table, "dialogue", 256, false)) {
        Line line;
        line.time = Number(e, "time", 0, 0, s.duration);
        line.duration = Number(e, "duration", 3, 0.5f, 30);
        line.id = Text(e, "id", "");
        line.speaker = Text(e, "speaker", "");
        line.en = Text(e, "en", "");
        line.ar = Text(e, "ar", "");
        // The 0.001 allowance lets a line end exactly with the scene even if adding the two floats
        // rounds slightly upward.
        if (line.id.empty() || !lineIds.insert(line.id).second || line.time < previousEnd ||
            line.time + line.duration > s.duration + 0.001f)
            Fail("Dialogue must have unique ids, fit the scene and not overlap");
        // "crowd" and "offscreen" are voices with no figure, so they need no actor entry.
        if (!ids.count(line.speaker) && line.speaker != "crowd" && line.speaker != "offscreen")
            Fail("Dialogue speaker is not a scene actor");
        if (line.en.empty() || line.ar.empty()) Fail("Dialogue needs English and Arabic subtitles");
        previousEnd = line.time + line.duration;
        s.lines.push_back(std::move(line));
    }
    return s;
}

// The Lua state lives only for this call. That works because Parse copies everything into ordinary
// strings and numbers, leaving nothing in the scene that refers back to it.
CinematicScene CinematicScene::LoadFile(const std::filesystem::path& file) {
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    sol::protected_function_result result = Vorn::Scripts::RunFile(lua, file);
    if (!result.valid()) {
        const sol::error error = result;
        Fail(Vorn::Scripts::TidyLuaError(error.what()));
    }
    return Parse(result.get<sol::object>());
}

// Maps a named place to a floor point in the staged kitchen. It dereferences sim, so it must not
// be called on a scene that has only been parsed.
Point CinematicScene::ResolveAnchor(const std::string& anchor) const {
    const Kitchen& k = sim->Layout();
    // Tables the layout does not place get a spot in a row 2.6 apart, starting at y0 + 2, so the
    // second is at y0 + 4.6. SpotBlocked repeats this formula and the two must agree, or actors
    // would be checked against tables in the wrong place.
    auto table = [&](size_t i) {
        return i < k.tables.size() ? k.tables[i] : Point{k.x1 + 3.15f, k.y0 + 2 + 2.6f * float(i)};
    };
    if (anchor == "origin") return {0, 0};
    if (anchor == "chef") return sim->chefs[0].position;
    if (anchor == "window") return k.service;
    if (anchor == "kitchen") return {(k.x0 + k.x1) / 2 - 0.6f, (k.y0 + k.y1) / 2 - 0.6f};
    if (anchor == "door") return {k.x1, k.y1 + k.patioDoorOffset};
    if (anchor == "gate") return {k.x1 + k.fenceOffset, k.y0 + k.gateOffset};
    if (anchor == "table0") return table(0);
    if (anchor == "table1") return table(1);
    if (anchor == "patio") return {(table(0).x + table(1).x) / 2, (table(0).y + table(1).y) / 2};
    // With an empty queue, "arrival" and "guest" match nothing further down and end in the unknown
    // anchor error.
    if (anchor == "arrival" && !k.queue.empty()) return k.queue.front();
    if (anchor == "guest" && !k.queue.empty()) return k.queue.back();
    // The spot in front of the first assembly station. One at (4, 2) facing 0 gives (4.86, 2),
    // which clears the 0.74 that SpotBlocked keeps around a station for an actor of radius 0.24.
    if (anchor == "prep") {
        for (const Station& s : sim->stations)
            if (s.kind == uint8_t(StationKind::Assembly))
                return {s.position.x + 0.86f * std::cos(s.facing), s.position.y + 0.86f * std::sin(s.facing)};
        Fail("Cinematic needs an assembly station");
    }
    Fail("Unknown cinematic anchor: " + anchor);
}

// Treats the actor as a square reaching r to each side. Comparisons are strict, so just touching
// is allowed: for a wall starting at x = 2 and r = 0.24, standing at 1.7 is clear and at 1.8 is
// blocked if the y ranges overlap too.
bool CinematicScene::SpotBlocked(Point p, float r) const {
    const Kitchen& k = sim->Layout();
    for (const WallRect& w : k.walls)
        if (p.x + r > w.x0 && p.x - r < w.x1 && p.y + r > w.y0 && p.y - r < w.y1) return true;
    for (const Station& s : sim->stations)
        if (std::fabs(p.x - s.position.x) < r + 0.5f && std::fabs(p.y - s.position.y) < r + 0.5f) return true;
    // Counts the simulation's tables rather than the layout's, so tables with a computed spot
    // block the way as well.
    for (size_t i = 0; i < sim->tables.size(); ++i) {
        const Point t = i < k.tables.size() ? k.tables[i] : Point{k.x1 + 3.15f, k.y0 + 2 + 2.6f * float(i)};
        if (std::fabs(p.x - t.x) < r + 0.65f && std::fabs(p.y - t.y) < r + 0.6f) return true;
    }
    for (const SceneProp& prop : k.props) {
        if (!prop.solid) continue;
        const float bottom = prop.position[2] - prop.size[2] / 2, top = prop.position[2] + prop.size[2] / 2;
        // Only props within the height of a body, 0 to 1.5, are in the way. One centred at 2 and
        // 0.4 tall starts at 1.8 and can be walked under.
        if (top < 0 || bottom > 1.5f) continue;
        if (std::fabs(p.x - prop.position[0]) < prop.size[0] / 2 + r &&
            std::fabs(p.y - prop.position[1]) < prop.size[1] / 2 + r)
            return true;
    }
    return false;
}

// Builds everything in a local scene and moves it into this one at the very end, so a failure at
// any step leaves the current scene as it was.
void CinematicScene::Stage(const Vorn::Games::GameSpec& spec, const std::string& path, const Chef& shown) {
    CinematicScene next = LoadFile(Vorn::Scripts::ScriptFolder::Resolve(spec, path));
    next.data = std::make_shared<DataSet>();
    DataSet::Load(*next.data, spec, next.level);
    next.chef = shown;
    next.sim = std::make_shared<Sim>();
    next.sim->StartShift(*next.data, 1, {}, 1, nullptr);
    // Starting the shift is used only to get the kitchen. What it may have queued or brought in is
    // removed, and the chefs are marked absent, so that the script's actors have the room to
    // themselves.
    next.sim->events.clear();
    next.sim->walkers.clear();
    next.sim->customers.clear();
    for (Chef& c : next.sim->chefs) c.present = 0;
    // The result is dropped on purpose: the call throws on a bad camera anchor, which reports it
    // now rather than while drawing.
    for (const Key& key : next.camera) next.ResolveAnchor(key.anchor);
    for (const Actor& a : next.actors) {
        // Besides the two built-in kinds, an actor must be a customer known to this level's data.
        if (a.kind != "chef" && a.kind != "kid" && IndexOf(next.data->customerIndex, a.kind) < 0)
            Fail("Unknown cinematic actor kind: " + a.kind);
        std::vector<Point> keyPoints;
        for (const Key& key : a.keys) {
            const Point anchor = next.ResolveAnchor(key.anchor);
            const Point p{anchor.x + key.x, anchor.y + key.y};
            if (next.SpotBlocked(p, 0.24f))
                Fail("Cinematic actor overlaps scenery: " + a.id + " at " + SixDecimals(key.time));
            if (!keyPoints.empty()) {
                // The walk from the previous key goes in a straight line; it must be clear.
                const Point q = keyPoints.back();
                const float length = std::hypot(p.x - q.x, p.y - q.y);
                // Samples the walk at steps shorter than 0.06. A walk of length 1 gives n = 17, so
                // 18 points about 0.059 apart, both ends included. A walk of no length still gets
                // n = 1, which avoids dividing by zero.
                const int n = std::max(1, 1 + int(length / 0.06f));
                for (int i = 0; i <= n; ++i) {
                    const float f = float(i) / float(n);
                    if (next.SpotBlocked({q.x + (p.x - q.x) * f, q.y + (p.y - q.y) * f}, 0.24f))
                        Fail("No cinematic walking route for " + a.id + " at " + SixDecimals(key.time));
                }
            }
            keyPoints.push_back(p);
        }
        // One list per actor with one point per key, in the same order, which is what lets ActorAt
        // use the same indices for both.
        next.points.push_back(std::move(keyPoints));
    }
    *this = std::move(next);
}

// Pose and prop come from the last key reached and hold until the next, while position and facing
// are worked out in between. An actor index out of range, or one without keys, gives a default
// pose.
CinematicScene::Pose CinematicScene::ActorAt(size_t actor, float t) const {
    Pose pose;
    if (actor >= actors.size() || actors[actor].keys.empty()) return pose;
    const std::vector<Key>& keys = actors[actor].keys;
    const std::vector<Point>& at = points[actor];
    size_t i = 0;
    while (i + 1 < keys.size() && t >= keys[i + 1].time) ++i;
    pose.facing = keys[i].facing;
    pose.pose = keys[i].pose;
    pose.prop = keys[i].prop;
    pose.position = at[i];
    if (i + 1 < keys.size()) {
        // Walking speed is constant: between keys at 2 and 6 seconds, t = 3 gives a quarter of the
        // way. After the last key this block is skipped and the actor stays put.
        const float u = std::clamp((t - keys[i].time) / (keys[i + 1].time - keys[i].time), 0.0f, 1.0f);
        const Point a = at[i], b = at[i + 1];
        pose.position = {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u};
        // While the two points differ, the actor faces along its path and the key's own facing is
        // ignored. The small threshold keeps atan2 from choosing a direction out of rounding
        // noise.
        if (std::hypot(b.x - a.x, b.y - a.y) > 0.0001f) {
            pose.moving = true;
            pose.facing = std::atan2(b.y - a.y, b.x - a.x);
        } else {
            const float s = (3 - 2 * u) * u * u;
            // A turn on the spot is eased, and fmod drops full circles while keeping the sign:
            // from -180 to 270 degrees the difference of 450 becomes a turn of 90.
            pose.facing = keys[i].facing + s * std::fmod(keys[i + 1].facing - keys[i].facing, 6.2831853f);
        }
    }
    return pose;
}

// The end time is excluded, so when two lines touch, the later one takes over at exactly its
// start. Parse rejects overlaps, and gaps between lines give null.
const CinematicScene::Line* CinematicScene::LineAt(float t) const {
    for (const Line& line : lines)
        if (line.time <= t && t < line.time + line.duration) return &line;
    return nullptr;
}

Credits ReadCredits(const Vorn::Games::GameSpec& spec) {
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    sol::protected_function_result result =
        Vorn::Scripts::RunFile(lua, Vorn::Scripts::ScriptFolder::Resolve(spec, "credits.lua"));
    if (!result.valid()) {
        const sol::error error = result;
        Fail(Vorn::Scripts::TidyLuaError(error.what()));
    }
    const sol::object root = result.get<sol::object>();
    if (root.get_type() != sol::type::table) Fail("Credits must return a table");
    // Separate from Array because these entries are plain strings, which Array would refuse. Only
    // a missing optional list is accepted as empty; a list of the wrong type fails either way.
    auto names = [](const sol::object& section, const char* field, bool required) {
        std::vector<std::string> out;
        const sol::object v = FieldOf(section, field);
        if (v.get_type() == sol::type::lua_nil && !required) return out;
        if (v.get_type() != sol::type::table) Fail("Credit names must be an array");
        const sol::table t = v.as<sol::table>();
        if (t.size() > 20) Fail("Too many names in a credit section");
        for (size_t i = 1; i <= t.size(); ++i) {
            const sol::object n = t[i];
            if (n.get_type() != sol::type::string) Fail("Credit names must be text");
            out.push_back(n.as<std::string>());
        }
        return out;
    };
    Credits credits;
    for (const sol::object& e : Array(root, "sections", 40, true)) {
        CreditSection s;
        s.role = Text(e, "role", "");
        // Arabic role and note fall back to the main text when left out. Names have no such
        // fallback here: namesAr simply stays empty.
        s.roleAr = Text(e, "ar", s.role);
        s.names = names(e, "names", true);
        s.namesAr = names(e, "names_ar", false);
        s.note = Text(e, "note", "");
        s.noteAr = Text(e, "note_ar", s.note);
        credits.sections.push_back(std::move(s));
    }
    // Array accepts an empty sections table, so this check is what refuses it.
    if (credits.sections.empty()) Fail("Credits need at least one section");
    const sol::object dedication = FieldOf(root, "dedication");
    // The dedication table itself is required, though its texts may be missing; the Arabic one
    // then repeats the other.
    if (dedication.get_type() != sol::type::table) Fail("Credit dedication must be a table");
    credits.dedication = Text(dedication, "en", "");
    credits.dedicationAr = Text(dedication, "ar", credits.dedication);
    return credits;
}

}  // namespace Tamsek
