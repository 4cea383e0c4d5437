/*
 * Turns the Lua table of one scene into a SceneData value, filling gaps with defaults and throwing
 * only for tape playback and an enabled void clip. ReadSceneTable reads the scalar fields first,
 * then the optional sections, then the entity lists, handing each list element to the reader for
 * its kind. Order matters in places, because some defaults depend on fields read earlier, such as
 * indoor or the sun direction. MergeOverlay then lets a second scene, read the same way, replace
 * whole lists of the first.
 */
#include <cmath>
#include <limits>
#include <stdexcept>

#include "Engine/Scripting/TableTag.h"
#include "Games/Veyl/Data/SceneData.h"

namespace Veyl {

namespace {

float F(double v) { return static_cast<float>(v); }
float Num(const sol::table& t, const Key& k, double fallback) { return F(ReadNumber(t, k, fallback)); }

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// NaN fails both comparisons, so it counts as outside the range without a separate test.
bool Unit(float v) { return v >= 0 && v <= 1; }
bool Unit(const Vec3& v) { return Unit(v.x) && Unit(v.y) && Unit(v.z); }

std::string TagOf(const sol::table& t) { return t.get_type() == sol::type::table ? Vorn::Scripts::GetTag(t) : ""; }

}  // namespace

// The struct's own initial values are passed as fallbacks, so the defaults are kept in one place,
// the declaration of LightDef.
LightDef ReadLight(const sol::table& t) {
    LightDef d;
    d.pos = ReadVec3(t, "pos", d.pos);
    d.color = ReadVec3(t, "color", d.color);
    d.radius = Num(t, "radius", d.radius);
    d.flicker = Num(t, "flicker", d.flicker);
    d.tag = TagOf(t);
    return d;
}

// Besides plain fields, a prop has shorthand forms for scale and rot, and shadow defaults worked
// out from how it is drawn.
PropDef ReadProp(const sol::table& t) {
    PropDef d;
    d.pos = ReadVec3(t, "pos", d.pos);
    // A table gives a scale per axis, and any other non-nil value is read as one number for all
    // three, so scale = 2 becomes {2, 2, 2}. The size field is consulted only when scale is
    // absent.
    const sol::type scaleType = FieldType(t, "scale");
    if (scaleType == sol::type::table) {
        d.scale = ReadVec3(t, "scale", Vec3{1, 1, 1});
    } else if (scaleType != sol::type::lua_nil) {
        const float s = Num(t, "scale", 1);
        d.scale = Vec3{s, s, s};
    } else {
        d.scale = ReadVec3(t, "size", Vec3{1, 1, 1});
    }
    // A single value turns the prop about the y axis only: rot = 90 becomes {0, 90, 0}.
    const sol::type rotType = FieldType(t, "rot");
    if (rotType == sol::type::table) d.rot = ReadVec3(t, "rot", Vec3{});
    else if (rotType != sol::type::lua_nil) d.rot = Vec3{0, Num(t, "rot", 0), 0};
    d.model = ReadString(t, "model");
    d.tex = ReadString(t, "tex", d.tex);
    d.shape = ReadString(t, "shape", d.shape);
    d.color = ReadVec3(t, "color", d.color);
    d.emissive = ReadVec3(t, "emissive", d.emissive);
    d.emissive_gain = Num(t, "emissive_gain", d.emissive_gain);
    d.uv_scale = ReadPair(t, "uv_scale", d.uv_scale);
    // Collapses any non-zero value to 1, so 5 and -1 both store 1.
    d.uv_world = ReadInt(t, "uv_world", 0) != 0 ? 1 : 0;
    d.alpha = Num(t, "alpha", d.alpha);
    d.alpha_cutoff = Num(t, "alpha_cutoff", d.alpha_cutoff);
    d.unlit = ReadBool(t, "unlit", false);
    d.additive = ReadBool(t, "additive", false);
    // Computed after unlit, additive, alpha and shape have been read, since it depends on all
    // four. An alpha of 0.99 still casts and 0.98 does not. This is only the fallback, so an
    // explicit cast_shadow in the data wins.
    const bool casts = !d.unlit && !d.additive && d.alpha >= 0.99f && d.shape != "halo" && d.shape != "shadow";
    d.cast_shadow = ReadBool(t, "cast_shadow", casts);
    d.receive_shadow = ReadBool(t, "receive_shadow", !d.unlit);
    d.ao_bottom = Num(t, "ao_bottom", d.ao_bottom);
    d.ao_top = Num(t, "ao_top", d.ao_top);
    d.spec = Num(t, "spec", d.spec);
    d.shininess = Num(t, "shininess", d.shininess);
    d.bump = Num(t, "bump", d.bump);
    d.rim = Num(t, "rim", d.rim);
    d.solid = ReadBool(t, "solid", false);
    d.collider = ReadVec3(t, "collider", d.collider);
    d.tag = TagOf(t);
    d.interact = ReadString(t, "interact");
    d.interact_radius = Num(t, "interact_radius", d.interact_radius);
    d.hide_if = ReadString(t, "hide_if");
    d.only_if = ReadString(t, "only_if");
    d.min_loop = ReadInt(t, "min_loop", 0);
    d.max_loop = ReadInt(t, "max_loop", 0);
    return d;
}

WireDef ReadWire(const sol::table& t) {
    WireDef d;
    d.sag = Num(t, "sag", d.sag);
    d.b = ReadVec3(t, "b", d.b);
    d.a = ReadVec3(t, "a", d.a);
    return d;
}

// Leaves the head_ fields at zero, as their values come from the rules and not from the scene
// table.
NpcDef ReadNpc(const sol::table& t) {
    NpcDef d;
    d.kind = ReadString(t, "kind", "trench");
    // The default model depends on kind, so kind must be read first. Any kind other than cashier
    // gets the trench coat model.
    d.model = ReadString(t, "model", d.kind == "cashier" ? "npc_cashier" : "npc_trenchcoat");
    d.pos = ReadVec3(t, "pos", d.pos);
    d.yaw = Num(t, "yaw", 0);
    d.scale = Num(t, "scale", 1);
    return d;
}

TriggerDef ReadTrigger(const sol::table& t) {
    TriggerDef d;
    d.pos = ReadVec3(t, "pos", d.pos);
    d.radius = Num(t, "radius", d.radius);
    // Scene numbers 1 to 6 in the data; the 64-bit step keeps target - 1 from overflowing.
    const int64_t target = static_cast<int64_t>(ReadInt(t, "target", 1)) - 1;
    // Clamps to a valid scene index: 1 gives 0, 6 gives 5, 9 also gives 5, and 0 gives 0. A
    // missing target falls back to 1, which is the first scene.
    d.target = static_cast<int32_t>(target < 0 ? 0 : target > 5 ? 5 : target);
    d.entry = ReadString(t, "entry");
    d.mode = ReadString(t, "mode", d.mode);
    d.sound = ReadInt(t, "sound", 0);
    d.require = ReadString(t, "require");
    return d;
}

// The key is read before anything that can fail, because each error message starts with it. A
// throw abandons the half-filled scene, so the caller never receives a partial one.
SceneData ReadSceneTable(const sol::table& t, int32_t index) {
    SceneData s;
    s.index = index;
    s.key = ReadString(t, "key", "scene");
    s.title = ReadString(t, "title", s.key);
    s.map_file = ReadString(t, "map_file");
    s.surface = ReadInt(t, "surface", 0);
    s.indoor = ReadBool(t, "indoor", false);
    s.day_night_cycle = ReadBool(t, "day_night_cycle", false);
    s.tape_scene = ReadBool(t, "tape_scene", false);
    s.peel_2020_always = ReadBool(t, "peel_2020_always", false);
    auto fail = [&](const std::string& text) { throw std::runtime_error("Veyl " + s.key + text); };
    // Tape fields are read only for tape scenes; other scenes keep the struct's values. The
    // fallbacks of -1 lie outside the accepted ranges, so a missing hour, minute or duration is
    // refused by the same test as a bad one. Hour 0, minute 0 and a duration of 0 are all
    // accepted.
    if (s.tape_scene) {
        s.tape_id = ReadInt(t, "tape_id", -1);
        s.playback_date = ReadString(t, "playback_date");
        s.playback_hour = ReadInt(t, "playback_hour", -1);
        s.playback_min = ReadInt(t, "playback_min", -1);
        s.tape_duration_sec = Num(t, "tape_duration_sec", -1);
        if (s.playback_date.empty() || s.playback_hour < 0 || s.playback_hour > 23 || s.playback_min < 0 ||
            s.playback_min > 59 || !std::isfinite(s.tape_duration_sec) || s.tape_duration_sec < 0)
            fail(" needs a valid playback date, time and tape_duration_sec");
    }
    s.cam_dist = Num(t, "cam_dist", 0);
    s.cam_shoulder = Num(t, "cam_shoulder", 0);
    s.cam_look_h = Num(t, "cam_look_h", 0);
    s.cam_fov = Num(t, "cam_fov", 0);
    s.bounds_min = ReadVec3(t, "bounds_min", s.bounds_min);
    s.bounds_max = ReadVec3(t, "bounds_max", s.bounds_max);

    if (sol::table spawn = Section(t, "spawn"); spawn.valid()) s.spawn = ReadSpawnPoint(spawn);
    if (sol::table entries = Section(t, "entries"); entries.valid()) {
        // The charge is made before the filter, so skipped pairs count as well. A pair with a
        // non-string key or a non-table value is passed over without failing the scene.
        entries.for_each([&](const sol::object& key, const sol::object& value) {
            ChargeReads(4);
            if (key.get_type() != sol::type::string || !IsTable(value)) return;
            s.entries[key.as<std::string>()] = ReadSpawnPoint(sol::table(value));
        });
    }
    if (sol::table sky = Section(t, "sky"); sky.valid()) {
        s.sky_color = ReadVec3(sky, "color", s.sky_color);
        s.ambient_sky = ReadVec3(sky, "ambient_sky", s.ambient_sky);
        s.ambient_ground = ReadVec3(sky, "ambient_ground", s.ambient_ground);
        s.sun_dir = ReadVec3(sky, "sun_dir", s.sun_dir);
        s.sun_color = ReadVec3(sky, "sun_color", s.sun_color);
        // Falls back to the sun direction read just above, so shadows follow the sun unless the
        // data says otherwise.
        s.shadow_dir = ReadVec3(sky, "shadow_dir", s.sun_dir);
        s.shadow_strength = Num(sky, "shadow_strength", 0.52);
        // Indoor scenes default to a tighter shadow area that stays put. These defaults apply only
        // when a sky table exists; without one, the struct's radius of 15 and following shadow
        // remain.
        s.shadow_radius = Num(sky, "shadow_radius", s.indoor ? 7.5 : 16);
        s.shadow_follows_player = ReadBool(sky, "shadow_follows_player", !s.indoor);
        s.shadow_center = ReadVec3(sky, "shadow_center", Vec3{});
    }
    if (sol::table fog = Section(t, "fog"); fog.valid()) {
        s.fog_color = ReadVec3(fog, "color", s.fog_color);
        s.fog_start = Num(fog, "start", 18);
        s.fog_finish = Num(fog, "finish", 55);
        s.fog_exp = Num(fog, "exp", 0);
    }
    if (sol::table clip = Section(t, "void_clip"); clip.valid()) {
        s.void_enabled = ReadBool(clip, "enabled", false);
        s.fracture_mask = ReadString(clip, "fracture_mask");
        // A disabled clip skips the checks below, so its other fields may be missing or
        // incomplete.
        if (s.void_enabled) {
            // NaN marks a missing coordinate, since zero and negative numbers are legitimate
            // positions and could not be told from real input. The finite checks then reject it.
            const float nan = std::numeric_limits<float>::quiet_NaN();
            s.void_z = Num(clip, "z", nan);
            s.void_fade = Num(clip, "fade", -1);
            if (!std::isfinite(s.void_z) || !std::isfinite(s.void_fade) || !(s.void_fade > 0))
                fail(" needs void_clip.z and a positive fade");
            // The fallback of -1 is outside the unit range, so an enabled clip must state its
            // color; the struct's grey does not stand in for it.
            s.void_color = ReadVec3(clip, "color", Vec3{-1, -1, -1});
            if (!Unit(s.void_color)) fail(" needs three values in [0,1] for void_clip.color");
            s.void_signal = ReadVec3(clip, "signal", Vec3{nan, nan, nan});
            if (!Finite(s.void_signal)) fail(" needs void_clip.signal coordinates");
            if (s.fracture_mask.empty()) fail(" needs void_clip.fracture_mask");
            s.fracture_mist = ReadVec3(clip, "fracture_mist", Vec3{-1, -1, -1});
            if (!Unit(s.fracture_mist)) fail(" needs three values in [0,1] for void_clip.fracture_mist");
        }
    }
    // The flag separates a lamp placed at the origin from a scene with no lamp sound.
    if (FieldType(t, "lamp_audio") == sol::type::table) {
        s.has_lamp_audio = true;
        s.lamp_audio = ReadVec3(t, "lamp_audio", Vec3{});
    }
    // Keeps the first eight lights in list order. Further ones are dropped without an error, so
    // the order in the data decides which survive.
    ForEachTable(Section(t, "lights"), [&](const sol::table& e) {
        if (s.lights.size() >= kMaxLights) return false;
        s.lights.push_back(ReadLight(e));
        return true;
    });
    // The comma operator makes the lambda return true after the append; unlike the lights, these
    // lists have no cap here.
    ForEachTable(Section(t, "props"), [&](const sol::table& e) { return s.props.push_back(ReadProp(e)), true; });
    ForEachTable(Section(t, "wires"), [&](const sol::table& e) { return s.wires.push_back(ReadWire(e)), true; });
    ForEachTable(Section(t, "npcs"), [&](const sol::table& e) { return s.npcs.push_back(ReadNpc(e)), true; });
    ForEachTable(Section(t, "triggers"), [&](const sol::table& e) { return s.triggers.push_back(ReadTrigger(e)), true; });
    return s;
}

// Presence is judged from the overlay's table and not from its vectors, because an empty vector
// could mean either an absent field or a list emptied on purpose. With props = {} the scene loses
// its props, while without the field it keeps them. Lists are replaced whole, never joined, and
// wires are left alone. The table must be the one overlay was read from.
void MergeOverlay(SceneData& scene, const SceneData& overlay, const sol::table& table) {
    if (HasField(table, "props")) scene.props = overlay.props;
    if (HasField(table, "npcs")) scene.npcs = overlay.npcs;
    if (HasField(table, "triggers")) scene.triggers = overlay.triggers;
    if (HasField(table, "lights")) scene.lights = overlay.lights;
}

}  // namespace Veyl
