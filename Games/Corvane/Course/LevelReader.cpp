// The global `level` read into Corvane::Level, element by element in a fixed order, so that the
// first broken field is the one reported.
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "Engine/Scripting/TableTag.h"
#include "Games/Corvane/Course/CourseConfig.h"

namespace Corvane {

namespace {

// Throws, so reading stops at the first broken field and whatever ReadLevel has stored in
// config.level by then stays half filled.
[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

Vec3 Position(const sol::table& t, const std::string& tableName) {
    return Vec3(RequireNumber(t, "x", tableName), RequireNumber(t, "y", tableName), RequireNumber(t, "z", tableName));
}

float Length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Calls fn(element, position) for every table element 1..n of an optional list field.
template <class F>
void EachElement(const sol::table& level, const char* key, F&& fn) {
    // A list the level leaves out gives an invalid table and no calls, so the matching vector
    // stays empty.
    sol::table list = OptionalTable(level, key);
    if (!list.valid()) return;
    const std::size_t n = list.size();
    // Lua lists count from 1, and the callback gets that same position as its id.
    for (std::size_t i = 1; i <= n; ++i) {
        sol::object v = list.get<sol::object>(static_cast<int>(i));
        // An element that is not a table is skipped but still uses up its position: in {table, 5,
        // table} the callback sees positions 1 and 3, so ids keep pointing at the right place in
        // the script.
        if (v.get_type() != sol::type::table) continue;
        fn(sol::table(v), static_cast<int32_t>(i));
    }
}

// Reads the array part t[1] to t[3], not the named fields x, y and z that Position reads. A
// missing element fails like one of the wrong type, and elements past the third are ignored.
Vec3 ThreeNumbers(const sol::table& t, const std::string& tableName) {
    float v[3];
    for (int k = 0; k < 3; ++k) {
        std::optional<double> n = t.get<std::optional<double>>(k + 1);
        if (!n) Fail(tableName + ": element " + std::to_string(k + 1) + " is not a numeric type");
        v[k] = static_cast<float>(*n);
    }
    return Vec3(v[0], v[1], v[2]);
}

// Reads one block; style must already hold its palette, because a colour may be given by name.
Block ReadBlock(const sol::table& t, int32_t id, const Style& style) {
    Block b;
    b.id = id;
    b.pos = Position(t, "block");
    b.size = Vec3(RequireNumber(t, "sx", "block"), RequireNumber(t, "sy", "block"), RequireNumber(t, "sz", "block"));
    b.moving = OptionalFlag(t, "moving", false);
    // Taken after pos has been read, so a moving block's start is the place the level gave it.
    b.home = b.pos;
    b.mat = TruncateToInt(RequireNumber(t, "mat", "block"));
    b.climb = OptionalFlag(t, "climb", true);
    b.solid = OptionalFlag(t, "solid", true);
    b.hidden = OptionalFlag(t, "hidden", false);
    b.shape = BlockShape(t);
    b.tag = Vorn::Scripts::GetTag(t);
    // The colour comes in two forms, a palette name or three numbers, told apart by the Lua type.
    // Any other type, or no colour, is an error, since a block has no default colour to fall back
    // on.
    sol::object color = t.get<sol::object>("color");
    if (color.get_type() == sol::type::string) {
        const std::string name = color.as<std::string>();
        auto it = style.palette.find(name);
        if (it == style.palette.end()) Fail("level block unknown style color: " + name);
        b.color = it->second;
    } else if (color.get_type() == sol::type::table) {
        b.color = ThreeNumbers(sol::table(color), "block color");
    } else {
        Fail("level block missing 'color'");
    }
    return b;
}

// Reads the route. Without any table in stops it still succeeds, and Level::HasRoute then returns
// false.
DeliveryRoute ReadDelivery(const sol::table& t) {
    DeliveryRoute d;
    d.key = OptionalText(t, "key");
    // IsCourseKey wants 1 to 64 characters, so an empty key is refused here as well.
    if (!IsCourseKey(d.key)) Fail("delivery.key must be one word of letters, digits, _ or -: " + d.key);
    d.travel = RequireNumber(t, "travel", "delivery");
    d.period = RequireNumber(t, "period", "delivery");
    d.recovery_hint = RequireNumber(t, "recovery_hint", "delivery");
    d.roof_pitch = RequireNumber(t, "roof_pitch", "delivery");
    EachElement(t, "stops", [&](const sol::table& s, int32_t) {
        DeliveryStop stop;
        std::optional<double> yaw = s.get<std::optional<double>>("yaw");
        // yawGiven tells a stop that asks for 90 degrees from one that leaves yaw out and merely
        // holds the default 90.
        if (yaw) {
            stop.yaw = static_cast<float>(*yaw);
            stop.yawGiven = true;
        }
        stop.action = OptionalText(s, "action");
        stop.at = RequireVec3(s, "at", "delivery.stop");
        stop.half = RequireVec3(s, "half", "delivery.stop");
        stop.ground = OptionalFlag(s, "ground", false);
        d.stops.push_back(std::move(stop));
    });
    return d;
}

SceneryItem ReadScenery(const sol::table& t) {
    SceneryItem s;
    s.model = OptionalText(t, "model");
    s.moving = OptionalFlag(t, "moving", false);
    s.kind = OptionalText(t, "kind");
    // Either field is enough on its own; an item with neither would have nothing to show.
    if (s.model.empty() && s.kind.empty()) Fail("scenery needs kind or model");
    CheckAssetName(s.model, "scenery");
    s.pos = Position(t, "scenery");
    s.yaw = OptionalNumber(t, "yaw", 0.0f);
    // The single scale is the fallback for each axis, so scale = 2 with sz = 0.5 gives (2, 2,
    // 0.5).
    const float scale = OptionalNumber(t, "scale", 1.0f);
    s.scale = Vec3(OptionalNumber(t, "sx", scale), OptionalNumber(t, "sy", scale), OptionalNumber(t, "sz", scale));
    // Written as a negated test so that NaN fails too, along with zero and negative sizes.
    if (!(s.scale.x > 0.0f && s.scale.y > 0.0f && s.scale.z > 0.0f))
        Fail("scenery dimensions must be positive for " + s.model + s.kind);
    return s;
}

// Takes the rail either as a list of points or as two ends. When pts is present, ax to bz are not
// read, and Build sets a and b from the points.
GrindRail ReadRail(const sol::table& t) {
    GrindRail r;
    r.speed = OptionalNumber(t, "speed", 14.5f);
    r.loop = OptionalFlag(t, "loop", false);
    sol::table pts = OptionalTable(t, "pts");
    if (pts.valid()) {
        const std::size_t n = pts.size();
        for (std::size_t i = 1; i <= n; ++i) {
            sol::object v = pts.get<sol::object>(static_cast<int>(i));
            // Stricter than EachElement: a bad point is an error, because dropping it would
            // silently change the rail's path.
            if (v.get_type() != sol::type::table) Fail("grind_rail.pts: point " + std::to_string(i) + " is not a table");
            r.points.push_back(ThreeNumbers(sol::table(v), "grind_rail.pts"));
        }
        if (r.points.size() < 2) Fail("grind_rail.pts needs at least 2 points");
    } else {
        r.a = Vec3(RequireNumber(t, "ax", "grind_rail"), RequireNumber(t, "ay", "grind_rail"),
                   RequireNumber(t, "az", "grind_rail"));
        r.b = Vec3(RequireNumber(t, "bx", "grind_rail"), RequireNumber(t, "by", "grind_rail"),
                   RequireNumber(t, "bz", "grind_rail"));
    }
    // Build needs the points or ends and the loop flag in place, and it fills in the cumulative
    // lengths and the total, so it has to come last.
    r.Build();
    return r;
}

// ReadTagSpot picks a row by the spot's position modulo the number of rows, so adding, removing or
// reordering rows changes the strokes of existing spots. Each table needs at least one row for the
// modulo to be valid.
const std::vector<std::vector<int32_t>> kMediumPatterns = {{0, 1, 2, 3}, {1, 0, 3, 2}, {0, 3, 2, 1}, {2, 1, 0, 3}};
const std::vector<std::vector<int32_t>> kLargePatterns = {{0, 1, 2, 3, 0, 1}, {3, 0, 1, 2, 1, 0}, {0, 3, 2, 1, 2, 0}};

// The size is settled before width, height, mural, rep and pattern because it chooses the defaults
// of them all; a field given in the level overrides its default, while the pattern cannot be
// overridden.
TagSpot ReadTagSpot(const sol::table& t, int32_t i) {
    TagSpot s;
    s.id = i;
    s.name = OptionalText(t, "name", "Tag Spot " + std::to_string(i));
    s.pos = RequireVec3(t, "pos", "graffiti");
    const Vec3 n = RequireVec3(t, "normal", "graffiti");
    const float len = Length(n);
    // Scales the normal to unit length, so (0, -2, 0) becomes (0, -1, 0). One too short to have a
    // direction falls back to facing -y instead of dividing by almost zero.
    s.normal = len > 0.0001f ? n / len : Vec3(0.0f, -1.0f, 0.0f);
    const std::string size = OptionalText(t, "size", "small");
    // Any word other than "large" or "medium" counts as small.
    s.size = size == "large" ? kTagLarge : size == "medium" ? kTagMedium : kTagSmall;
    // These three arrays are indexed by TagSize, so their entries must stay in the order small,
    // medium, large.
    static const float kW[] = {2.6f, 3.8f, 6.4f};
    static const float kH[] = {1.55f, 2.1f, 1.85f};
    static const int32_t kRep[] = {10, 25, 45};
    s.w = OptionalNumber(t, "w", kW[s.size]);
    s.h = OptionalNumber(t, "h", kH[s.size]);
    s.mural = OptionalText(t, "mural", s.size == kTagLarge ? "mural_veder_bay_xl.png" : "mural_corvane.png");
    CheckAssetName(s.mural, "graffiti");
    s.rep = OptionalInteger(t, "rep", kRep[s.size]);
    // The pattern goes by the spot's place in the whole list, not among spots of its size.
    if (s.size == kTagMedium) s.pattern = kMediumPatterns[(i - 1) % kMediumPatterns.size()];
    // Positions start at 1, hence i - 1. A large spot in fifth place gets row (5 - 1) % 3 = 1, the
    // strokes 3, 0, 1, 2, 1, 0.
    if (s.size == kTagLarge) s.pattern = kLargePatterns[(i - 1) % kLargePatterns.size()];
    return s;
}

}  // namespace

std::string LevelTitle(const sol::table& level) { return OptionalText(level, "title", "Corvane"); }

// A word that matches none of the names gives a box and raises no error.
int32_t BlockShape(const sol::table& block) {
    const std::string shape = OptionalText(block, "shape", "box");
    if (shape == "cyl") return kShapeCylinder;
    if (shape == "sphere") return kShapeSphere;
    if (shape == "gable_x") return kShapeGableX;
    if (shape == "gable_y") return kShapeGableY;
    if (shape == "hip") return kShapeHip;
    return kShapeBox;
}

// Expects config.style and config.tuning to be loaded already: blocks look up palette colours, and
// beacons and the boss take default hit points from the tuning. The lists are appended to and
// never cleared, so config.level should start out empty.
void ReadLevel(sol::state_view lua, CourseConfig& config) {
    sol::object global = lua["level"];
    if (global.get_type() != sol::type::table) Fail("level script: missing global 'level' table");
    const sol::table t(global);
    Level& L = config.level;
    const Tuning& tuning = config.tuning;

    // Read early because the turf's district falls back to this title further down.
    L.title = LevelTitle(t);
    L.spawn = RequireVec3(t, "spawn", "level");
    L.spawn_yaw = RequireNumber(t, "spawn_yaw", "level");

    // EachElement would accept a missing list in silence, so the one list a level must have is
    // checked first. An empty table passes.
    if (!OptionalTable(t, "blocks").valid()) Fail("level script: missing 'level.blocks'");
    EachElement(t, "blocks", [&](const sol::table& b, int32_t i) { L.blocks.push_back(ReadBlock(b, i, config.style)); });

    L.shore = ReadFourNumbers(t, "shore");
    // Without a hull table the four values keep their zeros.
    if (OptionalTable(t, "hull").valid()) {
        L.hull = ReadFourNumbers(t, "hull");
        // The last two of the four values are the radii. The negated test refuses NaN as well.
        if (!(L.hull[2] > 0.0f && L.hull[3] > 0.0f)) Fail("level.hull needs positive waterline radii");
    }
    if (sol::table paving = OptionalTable(t, "paving"); paving.valid()) {
        L.paving.texture = RequireText(paving, "texture");
        L.paving.metres = RequireNumber(paving, "metres", "level.paving");
        if (L.paving.texture.empty() || !(L.paving.metres > 0.0f))
            Fail("level.paving requires a texture and positive metres");
        CheckAssetName(L.paving.texture, "level.paving");
    }
    if (sol::table delivery = OptionalTable(t, "delivery"); delivery.valid()) L.delivery = ReadDelivery(delivery);

    EachElement(t, "pennants", [&](const sol::table& e, int32_t) {
        Pennant p;
        p.a = Vec3(RequireNumber(e, "ax", "pennant"), RequireNumber(e, "ay", "pennant"), RequireNumber(e, "az", "pennant"));
        p.b = Vec3(RequireNumber(e, "bx", "pennant"), RequireNumber(e, "by", "pennant"), RequireNumber(e, "bz", "pennant"));
        p.count = OptionalInteger(e, "count", 8);
        L.pennants.push_back(p);
    });
    EachElement(t, "props", [&](const sol::table& e, int32_t) {
        Prop p;
        p.pos = Position(e, "prop");
        p.r = RequireNumber(e, "r", "prop");
        p.color = RequireVec3(e, "color", "prop");
        // Every kind except "crate" makes a can.
        p.crate = OptionalText(e, "kind", "can") == "crate";
        L.props.push_back(p);
    });
    EachElement(t, "enemies", [&](const sol::table& e, int32_t) {
        EnemySpawn s;
        s.kind = OptionalText(e, "kind", "scout");
        s.pos = Position(e, "enemy");
        s.hp = RequireNumber(e, "hp", "enemy");
        s.patrol_r = OptionalNumber(e, "patrol_r", 2.4f);
        s.aggro = OptionalNumber(e, "aggro", 18.0f);
        s.yaw = OptionalNumber(e, "yaw", -90.0f);
        s.heat = OptionalInteger(e, "heat", 0);
        L.enemies.push_back(std::move(s));
    });
    EachElement(t, "scenery", [&](const sol::table& e, int32_t) { L.scenery.push_back(ReadScenery(e)); });
    EachElement(t, "beacons", [&](const sol::table& e, int32_t) {
        BeaconSpawn s;
        s.pos = Position(e, "beacon");
        // The default comes from the tuning, not from the 6 in BeaconSpawn, which is always
        // overwritten here.
        s.hp = OptionalNumber(e, "hp", tuning.beacon_hp);
        s.name = OptionalText(e, "name", "Skyway Relay");
        L.beacons.push_back(std::move(s));
    });
    if (sol::table boss = OptionalTable(t, "boss"); boss.valid()) {
        L.boss.present = true;
        L.boss.bounds = ReadFourNumbers(boss, "bounds");
        // Equal limits are allowed; only reversed ones, or NaN, are refused.
        if (!(L.boss.bounds[0] <= L.boss.bounds[1] && L.boss.bounds[2] <= L.boss.bounds[3]))
            Fail("boss.bounds must be ordered xmin, xmax, ymin, ymax");
        L.boss.pos = Position(boss, "boss");
        L.boss.hp = OptionalNumber(boss, "hp", tuning.boss_max_hp);
        L.boss.yaw = OptionalNumber(boss, "yaw", -90.0f);
    }
    EachElement(t, "jump_pads", [&](const sol::table& e, int32_t) {
        JumpPad p;
        p.pos = Position(e, "jump_pad");
        p.r = OptionalNumber(e, "r", 1.45f);
        p.impulse_z = OptionalNumber(e, "impulse_z", 16.5f);
        p.ix = OptionalNumber(e, "ix", 0.0f);
        p.iy = OptionalNumber(e, "iy", 0.0f);
        L.jump_pads.push_back(p);
    });
    EachElement(t, "boost_rings", [&](const sol::table& e, int32_t) {
        BoostRing r;
        r.pos = Position(e, "boost_ring");
        const Vec3 d(OptionalNumber(e, "dx", 0.0f), OptionalNumber(e, "dy", 1.0f), OptionalNumber(e, "dz", 0.15f));
        const float len = Length(d);
        // The default (0, 1, 0.15) is about 1.011 long and becomes roughly (0, 0.989, 0.148). A
        // zero, infinite or NaN length falls back to straight along +y.
        r.dir = len > 0.0f && std::isfinite(len) ? d / len : Vec3(0.0f, 1.0f, 0.0f);
        r.r = OptionalNumber(e, "r", 1.75f);
        r.speed = OptionalNumber(e, "speed", 18.5f);
        L.boost_rings.push_back(r);
    });
    EachElement(t, "grind_rails", [&](const sol::table& e, int32_t) { L.grind_rails.push_back(ReadRail(e)); });
    if (sol::table turf = OptionalTable(t, "turf"); turf.valid()) {
        L.turf.present = true;
        L.turf.district = OptionalText(turf, "district", L.title);
        L.turf.target_rep = OptionalInteger(turf, "target_rep", 140);
        L.turf.rival_score = OptionalInteger(turf, "rival_score", 25000);
        L.turf.heat1 = OptionalInteger(turf, "heat1", 35);
        L.turf.heat2 = OptionalInteger(turf, "heat2", 80);
        L.turf.heat3 = OptionalInteger(turf, "heat3", 125);
    }
    EachElement(t, "graffiti", [&](const sol::table& e, int32_t i) { L.tag_spots.push_back(ReadTagSpot(e, i)); });
    // Cans are bare triples such as {1, 2, 3}, without the x, y and z names used by the other
    // lists.
    EachElement(t, "spray_cans", [&](const sol::table& e, int32_t) { L.spray_cans.push_back(ThreeNumbers(e, "spray_cans")); });
    EachElement(t, "checkpoints", [&](const sol::table& e, int32_t i) {
        Checkpoint c;
        c.pos = Position(e, "checkpoint");
        c.r = OptionalNumber(e, "r", 2.6f);
        // The default name uses the position in the script's list, so a skipped entry leaves a gap
        // in the gate numbers.
        c.name = OptionalText(e, "name", "Gate " + std::to_string(i));
        L.checkpoints.push_back(std::move(c));
    });
}

// Puts the rail in its final form: at least two points, ends that agree with them, and one
// cumulative length per point.
void GrindRail::Build() {
    if (points.size() < 2) points = {a, b};
    // Closes a loop by repeating the first point at the end, so a triangle of 3 points becomes 4
    // points and 3 segments. If the last point already lies within 0.05 of the first, nothing is
    // added and no tiny extra segment appears.
    if (loop && points.size() >= 3 && Length(points.back() - points.front()) > 0.05f) points.push_back(points.front());
    a = points.front();
    b = points.back();
    lengths.assign(points.size(), 0.0f);
    // The floor of 0.01 keeps the lengths rising even where two points coincide: (0,0,0), (3,4,0),
    // (3,4,0) gives 0, 5, 5.01.
    for (std::size_t i = 1; i < points.size(); ++i)
        lengths[i] = lengths[i - 1] + std::max(Length(points[i] - points[i - 1]), 0.01f);
    // On a very short rail the total can exceed the last cumulative length: two coinciding points
    // give 0.01 there but a total of 0.5.
    total = std::max(lengths.back(), 0.5f);
}

}  // namespace Corvane
