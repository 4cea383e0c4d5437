#pragma once
// One Veyl scene as its data script describes it, with its entity lists.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Games/Veyl/Data/Readers.h"

namespace Veyl {

struct LightDef {
    Vec3 pos;
    Vec3 color{1, 1, 1};
    float radius = 6;
    float flicker = 0;
    std::string tag;
};

struct PropDef {
    Vec3 pos;
    Vec3 scale{1, 1, 1};
    Vec3 rot;
    std::string model;
    std::string tex = "white";
    std::string shape = "box";
    Vec3 color{1, 1, 1};
    Vec3 emissive;
    float emissive_gain = 1.25f;
    std::array<float, 2> uv_scale{1, 1};
    int32_t uv_world = 0;
    float alpha = 1;
    float alpha_cutoff = 0;
    bool unlit = false;
    bool additive = false;
    bool cast_shadow = true;
    bool receive_shadow = true;
    float ao_bottom = 0.82f;
    float ao_top = 1;
    float spec = 0;
    float shininess = 18;
    float bump = 0;
    float rim = 0;
    bool solid = false;
    Vec3 collider;
    std::string tag;
    std::string interact;
    float interact_radius = 2.4f;
    std::string hide_if;
    std::string only_if;
    int32_t min_loop = 0;
    int32_t max_loop = 0;

    // Drawn without face culling: cut-out textures and the thin models seen from both sides.
    static bool IsDoubleSided(const PropDef& prop) {
        if (prop.alpha_cutoff > 0) return true;
        for (const char* name : {"apt_curtain", "street_phonebooth", "mart_mag_rack", "street_minimart",
                                 "edge_fence_chainlink", "edge_bush", "street_tree"})
            if (prop.model == name) return true;
        return false;
    }
    // Items the player can take: they cast into the per-frame shadow layer only.
    static bool IsPickup(const PropDef& prop) {
        for (const char* tag : {"booth_handset", "tape1_pickup", "watch_pickup", "camcorder_pickup", "tape2_pickup"})
            if (prop.tag == tag) return true;
        return false;
    }
};

struct WireDef {
    float sag = 0.35f;
    Vec3 b;
    Vec3 a;
};

struct NpcDef {
    std::string kind = "trench";
    std::string model = "npc_trenchcoat";
    Vec3 pos;
    float yaw = 0;
    float scale = 1;
    // From the rules' npc_head entry of the kind.
    float head_delay = 0;
    float head_turn_rate = 0;
    float head_tilt_rate = 0;
    float head_max_yaw = 0;
};

struct TriggerDef {
    Vec3 pos;
    float radius = 1.4f;
    int32_t target = 0;  // scene index 0 to 5
    std::string entry;
    std::string mode = "both";
    int32_t sound = 0;
    std::string require;
};

struct SceneData {
    int32_t index = 0;
    std::string key = "scene";
    std::string title = "scene";
    std::string map_file;
    int32_t surface = 0;
    bool indoor = false;
    bool day_night_cycle = false;
    bool tape_scene = false;
    int32_t tape_id = 0;
    bool peel_2020_always = false;
    std::string playback_date;
    int32_t playback_hour = 0;
    int32_t playback_min = 0;
    float tape_duration_sec = 0;
    float cam_dist = 0;
    float cam_shoulder = 0;
    float cam_look_h = 0;
    float cam_fov = 0;
    Vec3 bounds_min{-28, -1, -28};
    Vec3 bounds_max{28, 20, 28};
    SpawnPoint spawn;
    std::map<std::string, SpawnPoint> entries;
    Vec3 sky_color{0.05f, 0.05f, 0.05f};
    Vec3 ambient_sky{0.4f, 0.4f, 0.4f};
    Vec3 ambient_ground{0.25f, 0.25f, 0.25f};
    Vec3 sun_dir{0.4f, 0.8f, 0.3f};
    Vec3 sun_color{0.5f, 0.5f, 0.5f};
    Vec3 shadow_dir{0.4f, 0.8f, 0.3f};
    float shadow_strength = 0.52f;
    float shadow_radius = 15;
    bool shadow_follows_player = true;
    Vec3 shadow_center;
    Vec3 fog_color{0.78f, 0.78f, 0.72f};
    float fog_start = 18;
    float fog_finish = 55;
    float fog_exp = 0;
    bool void_enabled = false;
    std::string fracture_mask;
    Vec3 void_signal;
    Vec3 fracture_mist;
    float void_z = 0;
    float void_fade = 0;
    Vec3 void_color{0.533f, 0.533f, 0.533f};
    Vec3 lamp_audio;
    bool has_lamp_audio = false;
    std::vector<LightDef> lights;
    std::vector<PropDef> props;
    std::vector<WireDef> wires;
    std::vector<NpcDef> npcs;
    std::vector<TriggerDef> triggers;
};

inline constexpr size_t kMaxLights = 8;

// Reads a scene table (leniently, with the few checks a scene has); throws "Veyl " + key + ...
SceneData ReadSceneTable(const sol::table& table, int32_t index);

LightDef ReadLight(const sol::table& t);
PropDef ReadProp(const sol::table& t);
WireDef ReadWire(const sol::table& t);
NpcDef ReadNpc(const sol::table& t);
TriggerDef ReadTrigger(const sol::table& t);

// The lists an edits overlay replaces: props, npcs, triggers and lights, each when the overlay's
// field is not nil (a non-table value empties the list).
void MergeOverlay(SceneData& scene, const SceneData& overlay, const sol::table& overlayTable);

}  // namespace Veyl
