// Kitchen layouts.
#include <cmath>

#include "Engine/Scripting/LuaText.h"
#include "Games/Tamsek/Data/DataLoader.h"

namespace Tamsek {

namespace {
bool Finite(float v) { return std::isfinite(v); }

// Positional numbers of a present table: missing or non-number elements count as 0.
template <size_t N>
bool ReadPositional(const sol::object& entry, const char* key, std::array<float, N>& out) {
    // A value that is not a table leaves out untouched, so defaults the caller put there survive.
    // A table overwrites all N elements, even when it is short: bounds {1, 2} become 1, 2, 0, 0.
    sol::object v = Field(entry, key);
    if (!IsTable(v)) return false;
    sol::table t(v);
    for (size_t i = 0; i < N; ++i) {
        sol::object e = t.get<sol::object>(static_cast<lua_Integer>(i + 1));
        // The type is tested before the conversion, so a numeric string such as "3" counts as 0
        // too.
        out[i] = e.get_type() == sol::type::number ? static_cast<float>(e.as<double>()) : 0.0f;
    }
    return true;
}

// The fallback is used as a whole or not at all: {2} gives (2, 0), not 2 with the fallback's y.
Point ReadPoint(const sol::object& entry, const char* key, Point fallback) {
    std::array<float, 2> p{};
    return ReadPositional(entry, key, p) ? Point{p[0], p[1]} : fallback;
}

Point PointOf(const sol::object& value) {
    // A list entry: a table {x, y}; a string reads as all-absent (0, 0).
    sol::table t(value);
    // Each coordinate is set on its own, so one that is missing or not a number keeps Point's
    // default while the other is still read.
    Point p;
    sol::object x = t.get<sol::object>(1), y = t.get<sol::object>(2);
    if (x.get_type() == sol::type::number) p.x = static_cast<float>(x.as<double>());
    if (y.get_type() == sol::type::number) p.y = static_cast<float>(y.as<double>());
    return p;
}

std::vector<Point> ReadPoints(const sol::object& entry, const char* key) {
    std::vector<Point> out;
    ReadListField(entry, key, [&](const sol::object&, const sol::object& v) { out.push_back(PointOf(v)); });
    return out;
}

// As with ReadPoint, a short table does not fall back. A prop size of {2} becomes 2, 0, 0 and then
// fails the positive size check in ReadKitchen.
std::array<float, 3> PropVector(const sol::object& entry, const char* key, std::array<float, 3> fallback) {
    std::array<float, 3> v{};
    return ReadPositional(entry, key, v) ? v : fallback;
}
}  // namespace

// Fills a local Kitchen, starting from its defaults, and stores it in loader.data.kitchens on the
// last line, after the checks. Stations are resolved by id against stationIndex, so the station
// definitions must be loaded before any kitchen that uses them.
void ReadKitchen(DataLoader& loader, const std::string& sourceFile, const sol::object& key, const sol::object& e) {
    Kitchen k;
    k.sourceFile = sourceFile;
    k.sourcePath = "[\"kitchens\"][" + Vorn::Scripts::ToSource(key, 0) + "]";
    k.id = ReadText(e, "id", "");
    k.exterior = ReadFlag(e, "exterior", false);
    k.streetBackdrop = ReadFlag(e, "street_backdrop", true);
    if (k.id.empty()) loader.Fail("kitchen missing id");

    // Seeded with the defaults, so a kitchen without bounds keeps them. The order in the data is
    // x0, y0, x1, y1, the same as for walls and camera.
    std::array<float, 4> bounds{k.x0, k.y0, k.x1, k.y1};
    ReadPositional(e, "bounds", bounds);
    k.x0 = bounds[0], k.y0 = bounds[1], k.x1 = bounds[2], k.y1 = bounds[3];

    ReadListField(e, "stations", [&](const sol::object&, const sol::object& s) {
        const std::string def = ReadText(s, "def", "");
        const int32_t index = IndexOf(loader.data.stationIndex, def);
        if (index < 0) loader.Fail("kitchen '" + k.id + "' unknown station '" + def + "'");
        // The placement keeps the station's position in the loaded list, not its id, so it has
        // meaning only together with the data it was resolved against.
        k.stations.push_back(StationPlacement{index, static_cast<float>(ReadNumber(s, "x", 0)),
                                              static_cast<float>(ReadNumber(s, "y", 0)),
                                              static_cast<float>(ReadNumber(s, "facing", 0))});
    });
    ReadListField(e, "walls", [&](const sol::object&, const sol::object& w) {
        sol::table t(w);
        float v[4]{};
        for (int i = 0; i < 4; ++i) {
            sol::object n = t.get<sol::object>(i + 1);
            // Missing corners become 0 and are left to the size check further down: {1, 1, 2}
            // gives y1 = 0, which is not above y0 = 1, and fails there.
            v[i] = n.get_type() == sol::type::number ? static_cast<float>(n.as<double>()) : 0.0f;
        }
        k.walls.push_back(WallRect{v[0], v[1], v[2], v[3]});
    });
    k.spawns = ReadPoints(e, "spawns");
    k.queue = ReadPoints(e, "queue");

    k.door = ReadPoint(e, "door", k.door);
    k.service = ReadPoint(e, "service", k.service);
    std::array<float, 4> camera{k.cameraX0, k.cameraY0, k.cameraX1, k.cameraY1};
    ReadPositional(e, "camera", camera);
    k.cameraX0 = camera[0], k.cameraY0 = camera[1], k.cameraX1 = camera[2], k.cameraY1 = camera[3];

    sol::object patio = Field(e, "patio");
    // The patio table is optional, and so is each number in it, because the current value is
    // passed as the default. The checks below run either way, so the defaults have to satisfy them
    // too.
    if (IsTable(patio)) {
        k.patioWidth = static_cast<float>(ReadNumber(patio, "width", k.patioWidth));
        k.patioDoorWidth = static_cast<float>(ReadNumber(patio, "door_width", k.patioDoorWidth));
        k.patioDoorOffset = static_cast<float>(ReadNumber(patio, "door_offset", k.patioDoorOffset));
        k.gateOffset = static_cast<float>(ReadNumber(patio, "gate_offset", k.gateOffset));
        k.gateWidth = static_cast<float>(ReadNumber(patio, "gate_width", k.gateWidth));
        k.fenceOffset = static_cast<float>(ReadNumber(patio, "fence_offset", k.fenceOffset));
        k.breaker = ReadPoint(patio, "breaker", k.breaker);
        k.extinguisher = ReadPoint(patio, "extinguisher", k.extinguisher);
        k.tables = ReadPoints(patio, "tables");
    }

    // The patio width needs its own finite test because the later list of patio values leaves it
    // out. The door, gate and bounds tests are phrased so that NaN passes them; the finite checks
    // further down then report it with their own message.
    const bool patioOk = Finite(k.patioWidth) && k.patioWidth >= 5.6f && k.patioWidth <= 20.0f;
    const bool doorOk = !(k.patioDoorWidth < 1.4f || k.patioDoorWidth > 4.0f);
    const bool gateOk = !(k.gateWidth < 1.4f || k.gateWidth > 4.0f);
    // Sides must be longer than 0 and at most 50: a room from 0 to 50 passes, one from 0 to 0
    // fails.
    const bool boundsOk = !(k.x0 >= k.x1) && !(k.y0 >= k.y1) && !(k.x1 - k.x0 > 50.0f) && !(k.y1 - k.y0 > 50.0f);
    if (!patioOk || !doorOk || !gateOk || !boundsOk) loader.Fail("invalid kitchen bounds or patio dimensions");

    ReadListField(e, "props", [&](const sol::object&, const sol::object& p) {
        SceneProp prop;
        prop.id = ReadText(p, "id", "prop");
        prop.position = PropVector(p, "position", prop.position);
        prop.size = PropVector(p, "size", prop.size);
        prop.tint = PropVector(p, "tint", prop.tint);
        prop.solid = ReadFlag(p, "solid", true);
        for (int i = 0; i < 3; ++i) {
            // Checked axis by axis. A position or tint only has to be finite, while a size must
            // also lie above 0 and at most at 50; a NaN size fails the first test.
            const bool ok = Finite(prop.position[i]) && Finite(prop.size[i]) && prop.size[i] > 0 &&
                            prop.size[i] <= 50 && Finite(prop.tint[i]);
            if (!ok) loader.Fail("invalid scene prop");
        }
        k.props.push_back(std::move(prop));
    });

    if (k.stations.empty()) loader.Fail("kitchen '" + k.id + "' has no stations");
    // Catches the NaN bounds that passed the range test above.
    for (float v : {k.x0, k.x1, k.y0, k.y1})
        if (!Finite(v)) loader.Fail("non-finite bounds");
    for (float v : {k.patioDoorWidth, k.patioDoorOffset, k.gateOffset, k.gateWidth, k.fenceOffset, k.breaker.x,
                    k.breaker.y, k.extinguisher.x, k.extinguisher.y})
        if (!Finite(v)) loader.Fail("non-finite patio");
    // The width check above guarantees that this range is not empty: the narrowest patio, 5.6,
    // still allows offsets from 3.0 to 4.85. A NaN offset would pass both comparisons, so the
    // finite check has to stand before this one.
    if (k.fenceOffset < 3.0f || k.fenceOffset > k.patioWidth - 0.75f)
        loader.Fail("patio fence must leave at least .75m of outside walking space");
    for (float v : {k.cameraX0, k.cameraY0, k.cameraX1, k.cameraY1})
        if (!Finite(v)) loader.Fail("non-finite camera");
    // Between one and eight spawns are required; the other limits are upper bounds only.
    if (k.stations.size() > 256 || k.walls.size() > 128 || k.props.size() > 256 || k.spawns.empty() ||
        k.spawns.size() > 8)
        loader.Fail("scene object/spawn limit exceeded");
    for (const StationPlacement& s : k.stations) {
        loader.CheckFinite(s.x, "station x");
        loader.CheckFinite(s.y, "station y");
        loader.CheckFinite(s.facing, "station facing");
    }
    for (const WallRect& w : k.walls) {
        // Finite values are checked first, so that NaN gets the more exact message; it would also
        // fail the comparison below. Walls of zero thickness are refused as well.
        for (float v : {w.x0, w.y0, w.x1, w.y1}) loader.CheckFinite(v, "wall");
        if (!(w.x0 < w.x1) || !(w.y0 < w.y1)) loader.Fail("walls need positive width and depth");
    }
    for (const Point& p : k.spawns) loader.CheckFinite(p.x, "spawn"), loader.CheckFinite(p.y, "spawn");
    for (const Point& p : k.queue) loader.CheckFinite(p.x, "guest path"), loader.CheckFinite(p.y, "guest path");
    for (const Point& p : k.tables)
        loader.CheckFinite(p.x, "table position"), loader.CheckFinite(p.y, "table position");

    std::string id = k.id;
    // Assigning through the id means that a kitchen read later with the same id replaces the
    // earlier one.
    loader.data.kitchens[id] = std::move(k);
}

}  // namespace Tamsek
