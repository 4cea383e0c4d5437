/*
 * Reads a scripted scene from Lua, stages it in a kitchen and tells where an actor stands at a
 * given time. LoadFile runs the script in a sandbox, and Parse turns its table into a checked
 * scene or throws with a message. Stage starts a shift on the scene's level to get the layout,
 * clears the people out and stores one walking path for each actor key. ActorAt only interpolates
 * along those stored paths, so Stage has to succeed first. Anchors are resolved through the staged
 * shift, which is why obstacles and anchor names are checked in Stage and not in Parse.
 */
#include "Games/Tamsek/Story/CinematicScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <set>
#include <stdexcept>

#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Tamsek/Data/KitchenGeometry.h"

namespace Tamsek {

namespace {

// Being noreturn lets functions such as ResolveAnchor end in it without returning a value.
[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// Half the side of the square an actor fills. Key positions, straight lines and grid nodes are all
// tested with it, so they agree on what is free.
constexpr float kWalkRadius = 0.24f;
constexpr float kCell = 0.125f;
// Bounds the time and memory of one search. At 0.125 a cell this covers 80000 x 0.015625 = 1250
// square units. It also keeps node indices well within int32_t.
constexpr size_t kMaxCells = 80000;

bool IsPose(const std::string& p) { return p == "idle" || p == "wave" || p == "sit" || p == "talk" || p == "work"; }
// Empty text is valid because ReadKeys uses it for a key that names no prop.
bool IsProp(const std::string& p) { return p.empty() || p == "tea" || p == "tray" || p == "ball" || p == "cloth"; }

// The offset follows the world axes and is not turned with the anchor: an anchor at (2, 3) with x
// = 1 and y = -0.5 gives (3, 2.5).
Point KeyPoint(const StudioPreview& staged, const CinematicScene::Key& key) {
    const Point a = CinematicScene::ResolveAnchor(staged, key.anchor);
    return {a.x + key.x, a.y + key.y};
}

float Distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

namespace Cinematic {

// raw_get skips metatables, so reading a field runs no script code. A number is not converted to
// text; it is refused like any other wrong type.
std::string ReadText(const sol::table& table, const char* field, const std::string& fallback) {
    const sol::object v = table.raw_get<sol::object>(field);
    if (v.get_type() == sol::type::lua_nil) return fallback;
    if (v.get_type() != sol::type::string) Fail(std::string("Cinematic field must be text: ") + field);
    return v.as<std::string>();
}

// The fallback is returned without a range check, so callers must pass one that is valid.
float ReadNumber(const sol::table& table, const char* field, float fallback, float minimum, float maximum) {
    const sol::object v = table.raw_get<sol::object>(field);
    if (v.get_type() == sol::type::lua_nil) return fallback;
    if (v.get_type() != sol::type::number) Fail(std::string("Cinematic field must be a number: ") + field);
    const float f = static_cast<float>(v.as<double>());
    // Tested after narrowing, so it judges the value that is kept. NaN compares false with both
    // limits and would pass without the isfinite test.
    if (!std::isfinite(f) || f < minimum || f > maximum) Fail(std::string("Cinematic field out of range: ") + field);
    return f;
}

// A missing optional field gives an empty list; a missing required one falls through to the type
// test and fails there. Only entries 1 to n are read, so named keys in the table are ignored.
std::vector<sol::table> ReadArray(const sol::table& table, const char* field, size_t most, bool required) {
    const sol::object v = table.raw_get<sol::object>(field);
    std::vector<sol::table> out;
    if (v.get_type() == sol::type::lua_nil && !required) return out;
    if (v.get_type() != sol::type::table)
        Fail(std::string("Cinematic field must be an array: ") + field);
    const sol::table t = v.as<sol::table>();
    const size_t n = t.size();
    // Checked before reserve, so a script cannot ask for memory beyond the limit.
    if (n > most) Fail("Cinematic array is too large");
    out.reserve(n);
    for (size_t i = 1; i <= n; ++i) {
        const sol::object e = t.raw_get<sol::object>(i);
        if (e.get_type() != sol::type::table) Fail("Cinematic array entry must be a table");
        out.push_back(e.as<sol::table>());
    }
    return out;
}

// Camera and actors share this reader. It promises at least one key, the first at time 0, and
// strictly rising times within the scene; ActorAt relies on all of that.
std::vector<CinematicScene::Key> ReadKeys(const sol::table& table, const char* field, float duration) {
    std::vector<CinematicScene::Key> keys;
    for (const sol::table& e : ReadArray(table, field, 256, true)) {
        CinematicScene::Key k;
        k.time = ReadNumber(e, "time", 0, 0, duration);
        k.anchor = ReadText(e, "anchor", "origin");
        k.pose = ReadText(e, "pose", "idle");
        k.prop = ReadText(e, "prop", "");
        k.z = ReadNumber(e, "z", 0, -20, 20);
        k.y = ReadNumber(e, "y", 0, -100, 100);
        k.x = ReadNumber(e, "x", 0, -100, 100);
        // Scripts give degrees and the rest of the code uses radians: 90 becomes about 1.5708.
        k.facing = ReadNumber(e, "facing", 0, -360, 360) * 0.017453292f;
        k.height = ReadNumber(e, "height", 5, 1, 30);
        k.tilt = ReadNumber(e, "tilt", 1, 0.35f, 2);
        // Equal times are refused too, since ActorAt divides by the gap between neighbouring keys.
        if (!keys.empty() && !(k.time > keys.back().time)) Fail("Cinematic key times must strictly increase");
        if (!IsPose(k.pose)) Fail("Unknown cinematic pose: " + k.pose);
        if (!IsProp(k.prop)) Fail("Unknown cinematic prop: " + k.prop);
        keys.push_back(std::move(k));
    }
    // The empty test has to come first, as front() needs an element. A first key without a time
    // passes, because time defaults to 0.
    if (keys.empty() || keys.front().time != 0) Fail("Cinematic tracks need a first key at time 0");
    return keys;
}

// Answers false for a missing or non-text kind instead of throwing; Parse supplies the message.
bool ReadKind(const sol::table& table) {
    const sol::object kind = table.raw_get<sol::object>("kind");
    return kind.get_type() == sol::type::string && kind.as<std::string>() == "cinematic";
}

// Fixed notation without an exponent, so 2.5 reads "2.500000". The largest float needs 39 digits,
// a sign, a point and 6 decimals, which fits the buffer.
std::string SixDecimals(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(value));
    return text;
}

}  // namespace Cinematic

using namespace Cinematic;

// The order matters: the duration bounds key and line times, and the actor ids must be known
// before the speakers are checked.
CinematicScene CinematicScene::Parse(const sol::object& value) {
    if (value.get_type() != sol::type::table) Fail("Cinematic script must return a table");
    const sol::table table = value.as<sol::table>();
    if (!ReadKind(table)) Fail("Select a cinematic Lua file");
    CinematicScene s;
    s.name = ReadText(table, "name", "Untitled scene");
    s.level = ReadText(table, "level", "");
    s.duration = ReadNumber(table, "duration", 25, 1, 600);
    s.night = ReadNumber(table, "night", 0.1f, 0, 1);
    const std::string& l = s.level;
    // The length test comes first so that size() - 4 cannot wrap around on short text. Refusing
    // ".." keeps the path from climbing out of shifts/: "shifts/b01.lua" passes,
    // "shifts/../b01.lua" does not.
    if (l.size() < 7 || l.rfind("shifts/", 0) != 0 || l.find("..") != std::string::npos ||
        l.compare(l.size() - 4, 4, ".lua") != 0)
        Fail("Cinematic level must be a shifts/*.lua file");
    s.camera = ReadKeys(table, "camera", s.duration);
    std::set<std::string> ids;
    for (const sol::table& e : ReadArray(table, "actors", 32, true)) {
        Actor a;
        a.id = ReadText(e, "id", "");
        a.kind = ReadText(e, "kind", "");
        if (a.id.empty() || !ids.insert(a.id).second) Fail("Cinematic actor ids must be unique");
        a.keys = ReadKeys(e, "keys", s.duration);
        s.actors.push_back(std::move(a));
    }
    std::set<std::string> lineIds;
    // Lines must be listed in time order. One that starts at 2 and lasts 3 lets the next begin at
    // 5 or later; touching is allowed.
    float previousEnd = 0;
    for (const sol::table& e : ReadArray(table, "dialogue", 256, false)) {
        Line line;
        line.time = ReadNumber(e, "time", 0, 0, s.duration);
        line.duration = ReadNumber(e, "duration", 3, 0.5f, 30);
        line.id = ReadText(e, "id", "");
        line.speaker = ReadText(e, "speaker", "");
        line.en = ReadText(e, "en", "");
        line.ar = ReadText(e, "ar", "");
        if (line.id.empty() || !lineIds.insert(line.id).second || line.time < previousEnd ||
            line.time + line.duration > s.duration + 0.001f)
            Fail("Dialogue must have unique ids, fit the scene and not overlap");
        // "crowd" and "offscreen" are voices without an actor on stage.
        if (!ids.count(line.speaker) && line.speaker != "crowd" && line.speaker != "offscreen")
            Fail("Dialogue speaker is not a scene actor");
        if (line.en.empty() || line.ar.empty()) Fail("Dialogue needs English and Arabic subtitles");
        previousEnd = line.time + line.duration;
        s.lines.push_back(std::move(line));
    }
    return s;
}

CinematicScene CinematicScene::LoadFile(const std::filesystem::path& file) {
    // The state (and every reference taken from it) goes at the end of this scope, on every path.
    sol::state lua;
    // Has to come before RunFile, because the scene file is a program that gets executed, not just
    // data.
    Vorn::Scripts::OpenSandbox(lua);
    sol::protected_function_result result = Vorn::Scripts::RunFile(lua, file);
    if (!result.valid()) {
        const sol::error error = result;
        Fail(Vorn::Scripts::TidyLuaError(error.what()));
    }
    return Parse(result.get<sol::object>());
}

// The end of a line is exclusive: one at 2 lasting 3 is shown from 2 up to, but not at, 5. Gaps
// give null. The pointer leads into scene.lines, so it lasts only while that vector is unchanged.
const CinematicScene::Line* CinematicScene::LineAt(const CinematicScene& scene, float t) {
    for (const Line& line : scene.lines)
        if (line.time <= t && t < line.time + line.duration) return &line;
    return nullptr;
}

// Needs a staged shift, since apart from "origin" the places come from its layout, chefs or
// stations. An unknown name throws.
Point CinematicScene::ResolveAnchor(const StudioPreview& staged, const std::string& anchor) {
    const Kitchen& k = staged.sim->Layout();
    if (anchor == "origin") return {0, 0};
    // Works after staging because Stage marks chefs as absent but leaves them in the list.
    if (anchor == "chef") return staged.sim->chefs[0].position;
    if (anchor == "prep") {
        // Takes the first station of kind 5 and steps 0.86 out along its facing: one at (2, 3)
        // with facing 0 gives (2.86, 3).
        for (const Station& s : staged.sim->stations)
            if (s.kind == 5)
                return {s.position.x + 0.86f * std::cos(s.facing), s.position.y + 0.86f * std::sin(s.facing)};
        Fail("Cinematic needs an assembly station");
    }
    if (anchor == "arrival") return QueuePath(k, 0).p0;
    if (anchor == "guest") return QueuePath(k, 0).p2;
    if (anchor == "window") return k.service;
    if (anchor == "kitchen") return {(k.x0 + k.x1) / 2 - 0.6f, (k.y0 + k.y1) / 2 - 0.6f};
    if (anchor == "door") return {k.x1, k.y1 + k.patioDoorOffset};
    if (anchor == "gate") return {k.x1 + k.fenceOffset, k.y0 + k.gateOffset};
    if (anchor == "table0") return TablePoint(k, 0);
    if (anchor == "table1") return TablePoint(k, 1);
    if (anchor == "patio") {
        const Point a = TablePoint(k, 0), b = TablePoint(k, 1);
        return {(a.x + b.x) / 2, (a.y + b.y) / 2};
    }
    Fail("Unknown cinematic anchor: " + anchor);
}

// Treats the actor as an upright square, not a circle, and touching an edge is still free. With r
// = 0.24 a station blocks while both the x and y distances are under 0.74.
bool CinematicScene::SpotFree(const StudioPreview& staged, Point p, float r) {
    const Sim& sim = *staged.sim;
    const Kitchen& k = sim.Layout();
    // A flag, because returning from the callback leaves only the callback and not SpotFree.
    bool blocked = false;
    ForEachObstacle(k, [&](const WallRect& w) {
        if (!blocked && p.x + r > w.x0 && p.x - r < w.x1 && p.y + r > w.y0 && p.y - r < w.y1) blocked = true;
    });
    if (blocked) return false;
    for (const Station& s : sim.stations)
        if (std::fabs(p.x - s.position.x) < r + 0.5f && std::fabs(p.y - s.position.y) < r + 0.5f) return false;
    for (size_t i = 0; i < sim.tables.size(); ++i) {
        const Point t = TablePoint(k, int32_t(i));
        if (std::fabs(p.x - t.x) < r + 0.65f && std::fabs(p.y - t.y) < r + 0.6f) return false;
    }
    for (const SceneProp& prop : k.props) {
        if (!prop.solid) continue;
        // position[2] is the middle of the prop's height. Only solid props that reach into the
        // band from 0 to 1.5 block: one centred at 2.5 and 1 tall spans 2 to 3 and is walked
        // under.
        const float bottom = prop.position[2] - prop.size[2] / 2, top = prop.position[2] + prop.size[2] / 2;
        if (!(top > 0 && bottom < 1.5f)) continue;
        if (std::fabs(p.x - prop.position[0]) < prop.size[0] / 2 + r &&
            std::fabs(p.y - prop.position[1]) < prop.size[1] / 2 + r)
            return false;
    }
    return true;
}

bool CinematicScene::LineClear(const StudioPreview& staged, Point a, Point b) {
    // Samples lie no more than 0.06 apart, both ends included: a length of 0.5 gives 9 steps and
    // 10 tests. That is far below the 0.48 body width, so a thin wall across the line cannot slip
    // between two samples. Equal points give one step, so nothing is divided by zero.
    const int n = std::max(1, 1 + int(std::floor(Distance(a, b) / 0.06f)));
    for (int i = 0; i <= n; ++i) {
        const float f = float(i) / float(n);
        if (!SpotFree(staged, {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}, kWalkRadius)) return false;
    }
    return true;
}

// Measures by length, so speed is even however the corners are spaced. For (0,0), (3,0), (3,4) at
// 0.5, the target is 3.5 of 7: the first leg uses up 3, and 0.5 of the second gives (3, 0.5).
Point CinematicScene::PointAlongPath(const std::vector<Point>& path, float fraction) {
    if (path.empty()) return {0, 0};
    if (path.size() == 1) return path.front();
    float total = 0;
    for (size_t i = 1; i < path.size(); ++i) total += Distance(path[i - 1], path[i]);
    float d = total * std::clamp(fraction, 0.0f, 1.0f);
    for (size_t i = 1; i < path.size(); ++i) {
        const float h = Distance(path[i - 1], path[i]);
        // Zero-length legs are skipped, which keeps the division below valid. If rounding leaves a
        // remainder after the last leg, the path's end is returned.
        if (h > 0 && h >= d) {
            const float f = d / h;
            return {path[i - 1].x + (path[i].x - path[i - 1].x) * f, path[i - 1].y + (path[i].y - path[i - 1].y) * f};
        }
        d -= h;
    }
    return path.back();
}

// Breadth-first search over the free grid nodes. An empty result means no route. Otherwise the
// first node is left out, as the caller begins from its own point, and the exact target is added
// when it is free.
std::vector<Point> CinematicScene::GridRoute(Point lo, Point hi, Point from, Point to, float cell,
                                             const StudioPreview& staged) {
    std::vector<Point> route;
    if (!(cell > 0) || hi.x < lo.x || hi.y < lo.y) return route;
    // Counted in double so that a huge area is refused before the casts to int could overflow.
    // Both edges get a node: a width of 1 at 0.125 gives 9 columns.
    const double colsD = std::floor((hi.x - lo.x) / cell) + 1, rowsD = std::floor((hi.y - lo.y) / cell) + 1;
    if (colsD * rowsD > double(kMaxCells)) return route;
    const int cols = int(colsD), rows = int(rowsD);
    const size_t count = size_t(cols) * size_t(rows);
    auto at = [&](size_t i) { return Point{lo.x + float(i % size_t(cols)) * cell, lo.y + float(i / size_t(cols)) * cell}; };
    auto d2 = [](Point a, Point b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); };

    std::vector<uint8_t> walkable(count);
    // `count` is one past the last index and stands for "none found".
    size_t start = count, goal = count;
    float bestStart = 0, bestGoal = 0;
    for (size_t i = 0; i < count; ++i) {
        const Point p = at(i);
        walkable[i] = SpotFree(staged, p, kWalkRadius);
        if (!walkable[i]) continue;
        const float ds = d2(p, from), dg = d2(p, to);
        if (start == count || ds < bestStart) start = i, bestStart = ds;
        if (goal == count || dg < bestGoal) goal = i, bestGoal = dg;
    }
    // The goal node may be at most two cells from the target, 0.25 at the usual spacing; both
    // sides are squared to spare the root.
    if (start == count || goal == count || bestGoal > (2 * cell) * (2 * cell)) return route;

    // -1 means not reached; otherwise it holds the node before. The start points to itself so that
    // it counts as reached.
    std::vector<int32_t> came(count, -1);
    std::deque<size_t> open{start};
    came[start] = int32_t(start);
    while (!open.empty() && came[goal] < 0) {
        // Taken in first-in, first-out order, so the goal is first reached by a route with the
        // fewest steps.
        const size_t i = open.front();
        open.pop_front();
        const int c = int(i % size_t(cols)), r = int(i / size_t(cols));
        // Without diagonal steps a route cannot squeeze between two blocked nodes that meet at a
        // corner. Stage later straightens the staircase this produces.
        const int next[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
        for (const auto& n : next) {
            if (n[0] < 0 || n[0] >= cols || n[1] < 0 || n[1] >= rows) continue;
            const size_t j = size_t(n[1]) * size_t(cols) + size_t(n[0]);
            if (!walkable[j] || came[j] >= 0) continue;
            came[j] = int32_t(i);
            open.push_back(j);
        }
    }
    if (came[goal] < 0) return route;
    for (size_t i = goal; i != start; i = size_t(came[i])) route.push_back(at(i));
    std::reverse(route.begin(), route.end());
    if (SpotFree(staged, to, kWalkRadius)) route.push_back(to);
    return route;
}

// Throws on the first problem, and `staged` then keeps whatever was filled so far, so it should
// not be played after a failure.
void CinematicScene::Stage(StudioPreview& staged, const Vorn::Games::GameSpec& spec, const std::string& file,
                           const Chef& chef) {
    staged.scene = LoadFile(Vorn::Scripts::ScriptFolder::Resolve(spec, file));
    DataSet data;
    DataSet::Load(data, spec, staged.scene.level);
    // Moved into place before the shift starts, because the sim holds a pointer to staged.data.
    // The preview must therefore stay at its address while that sim is in use.
    staged.data = std::move(data);
    staged.chef = chef;
    staged.sim = std::make_unique<Sim>();
    staged.sim->StartShift(staged.data, 1, {}, 1, nullptr);
    staged.sim->data = &staged.data;
    staged.guestTemplate = Sim::WalkState{};
    // Copied before the walkers are cleared below; a shift that starts with none leaves the blank
    // state.
    if (!staged.sim->walkers.empty()) staged.guestTemplate = staged.sim->walkers.front();
    staged.sim->events.clear();
    staged.sim->walkers.clear();
    staged.sim->customers.clear();
    for (Chef& c : staged.sim->chefs) c.present = 0;

    // The result is dropped on purpose: the call makes a wrong camera anchor fail at staging and
    // not during playback.
    for (const Key& key : staged.scene.camera) ResolveAnchor(staged, key.anchor);

    const Kitchen& k = staged.sim->Layout();
    const float w = k.exterior ? k.patioWidth : 0, e = k.exterior ? 0.45f : 0;
    // Leaves 4 units around the kitchen for walks outside, plus the patio when there is one. A
    // plain 8 by 6 room gives 16 by 14, or 129 x 113 = 14577 nodes, well under the cap.
    const Point lo{k.x0 - 4, k.y0 - 4}, hi{k.x1 + 4 + w, k.y1 + 4 + e};
    staged.routes.clear();
    for (const Actor& a : staged.scene.actors) {
        Route route;
        if (a.kind != "chef" && a.kind != "kid") {
            for (size_t i = 0; i < staged.data.customers.size(); ++i)
                if (staged.data.customers[i].id == a.kind) route.kind = int32_t(i);
            if (route.kind < 0) Fail("Unknown cinematic actor kind: " + a.kind);
        }
        // Stores one path for each key, the last being just its own point. ActorAt refuses a route
        // whose path count differs from the key count.
        for (size_t i = 0; i < a.keys.size(); ++i) {
            const Point p = KeyPoint(staged, a.keys[i]);
            if (!SpotFree(staged, p, kWalkRadius))
                Fail("Cinematic actor overlaps scenery: " + a.id + " at " + SixDecimals(a.keys[i].time));
            std::vector<Point> path{p};
            if (i + 1 < a.keys.size()) {
                const Point q = KeyPoint(staged, a.keys[i + 1]);
                // The straight line is tried first, so the costlier grid search runs only when
                // something is in the way.
                if (LineClear(staged, p, q)) {
                    path.push_back(q);
                } else {
                    const std::vector<Point> grid = GridRoute(lo, hi, p, q, kCell, staged);
                    if (grid.empty())
                        Fail("No cinematic walking route for " + a.id + " at " + SixDecimals(a.keys[i].time));
                    // Keeps only the corners: from the last kept point, n moves on while the
                    // following node is in clear view. If nodes 0 to 4 are visible and 5 is not, 4
                    // is kept and the search goes on from there.
                    size_t n = 0;
                    while (n < grid.size()) {
                        while (n + 1 < grid.size() && LineClear(staged, path.back(), grid[n + 1])) ++n;
                        // Still needed because the loop above tests only the nodes after n; when
                        // it does not advance, grid[n] itself has not been checked.
                        if (!LineClear(staged, path.back(), grid[n])) Fail("Blocked cinematic path endpoint");
                        path.push_back(grid[n]);
                        ++n;
                    }
                }
            }
            route.paths.push_back(std::move(path));
        }
        staged.routes.push_back(std::move(route));
    }
}

// Gives a default pose for an unknown actor or one without matching routes. Before time 0 the
// actor stands at the first key, after the last key at that one.
CinematicScene::Pose CinematicScene::ActorAt(const StudioPreview& staged, size_t actor, float t) {
    Pose pose;
    if (actor >= staged.scene.actors.size() || actor >= staged.routes.size()) return pose;
    const std::vector<Key>& keys = staged.scene.actors[actor].keys;
    const std::vector<std::vector<Point>>& paths = staged.routes[actor].paths;
    if (keys.empty() || paths.size() != keys.size()) return pose;
    size_t i = 0;
    while (i + 1 < keys.size() && t >= keys[i + 1].time) ++i;
    const bool next = i + 1 < keys.size();
    // The share of the current leg already passed. With keys at 0, 4 and 10, time 7 is in the
    // second leg and gives (7 - 4) / 6 = 0.5; time 4 already belongs to that leg.
    const float u = next ? std::clamp((t - keys[i].time) / (keys[i + 1].time - keys[i].time), 0.0f, 1.0f) : 0.0f;
    pose.position = PointAlongPath(paths[i], u);
    pose.facing = keys[i].facing;
    // Pose and prop switch at the key and hold until the next one; they are not blended.
    pose.pose = keys[i].pose;
    pose.prop = keys[i].prop;
    if (next) {
        // Looks a little further along the path to find the walking direction, capped at the leg's
        // end.
        const Point ahead = PointAlongPath(paths[i], std::min(u + 0.003f, 1.0f));
        const float dx = ahead.x - pose.position.x, dy = ahead.y - pose.position.y;
        if (std::hypot(dx, dy) > 0.0001f) {
            pose.moving = true;
            pose.facing = std::atan2(dy, dx);
        } else {
            // An actor who stays in place turns smoothly between the two facings: a quarter of the
            // way in time gives 2.5 x 0.0625, about 0.16 of the turn. fmod drops whole turns and
            // keeps the sign, so a difference of 400 degrees turns by 40.
            const float s = (3 - 2 * u) * u * u;
            pose.facing = keys[i].facing + s * std::fmod(keys[i + 1].facing - keys[i].facing, 6.2831853f);
        }
    }
    return pose;
}

}  // namespace Tamsek
