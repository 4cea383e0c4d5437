#pragma once
// One Corvane course as data: the feel numbers, the town's colours, the level and the dispatch
// texts, all read from the course's Lua scripts (tuning.lua, style.lua, dispatch.lua and the
// level script) by LoadCourse. A configuration is built whole, then only moved.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/Scripting/Sol.h"
#include "Games/Corvane/Course/Level.h"

namespace Corvane {

// Instructions each course script (and the data check) may run while loading, and what a later
// call into the course state (dispatch card, tour pilot, menu reads) may run.
inline constexpr int kLoadBudget = 20000000;
inline constexpr int kCallBudget = 500000;

// name, initial value; read in this order from the global `tuning`.
#define CORVANE_TUNING_FIELDS(X)                                                                               \
    X(run_speed, 6.4f) X(dash_speed, 11.4f) X(ground_accel, 42.0f) X(ground_brake, 38.0f) X(air_accel, 15.0f)   \
    X(gravity, 25.0f) X(fall_gravity, 29.0f) X(max_fall_speed, 28.0f) X(jump_vel, 9.6f) X(dash_jump_vel, 10.6f) \
    X(dash_jump_boost, 1.06f) X(coyote_time, 0.12f) X(jump_buffer, 0.14f) X(turn_rate, 14.0f)                   \
    X(radius, 0.38f) X(height, 1.66f)                                                                           \
    X(gauge_drain_dash, 0.1f) X(gauge_drain_wall, 0.34f) X(gauge_drain_lateral, 0.28f)                          \
    X(gauge_refill_ground, 1.65f) X(gauge_refill_delay, 0.12f) X(gauge_kick_refund, 0.35f)                      \
    X(gauge_min_engage, 0.08f)                                                                                  \
    X(wall_probe_dist, 0.62f) X(wall_vert_dot, 0.7f) X(wall_lat_min_dot, 0.14f) X(wall_plant_time, 0.2f)        \
    X(wall_catch_time, 0.075f) X(wall_launch_time, 0.233f) X(wall_launch_scale, 0.74f)                          \
    X(wall_climb_speed, 8.4f) X(wall_step_interval, 0.2f) X(wall_steer_speed, 2.6f)                             \
    X(vault_duration, 0.667f) X(vault_lip_head_z, 1.38f) X(vault_lip_low_z, 0.45f)                              \
    X(vault_forward_inset, 1.45f) X(vault_arc_height, 1.05f) X(popoff_time, 0.2f) X(popoff_up, 5.4f)            \
    X(popoff_out, 3.6f)                                                                                         \
    X(lat_speed, 10.2f) X(lat_up_initial, 2.1f) X(lat_up_end, -1.2f) X(lat_max_time, 1.55f)                     \
    X(wall_kick_up, 9.0f) X(wall_kick_out, 7.8f) X(wall_kick_along, 4.8f) X(wall_kick_flip_time, 0.34f)         \
    X(wall_reattach_cd, 0.18f) X(kick_cooldown, 0.32f) X(kick_range, 1.75f) X(kick_impulse_h, 13.5f)            \
    X(kick_impulse_up, 6.2f)                                                                                    \
    X(cam_dist_base, 5.0f) X(cam_dist_dash, 5.5f) X(cam_dist_wall, 6.1f) X(cam_pitch_default, 14.0f)            \
    X(cam_pitch_wall_bias, -12.0f) X(cam_fov_base, 62.0f) X(cam_fov_boost, 70.0f) X(cam_height, 1.55f)          \
    X(cam_assist_delay, 0.75f) X(cam_assist_rate, 2.2f)                                                         \
    X(buster_cooldown, 0.145f) X(buster_charge_time, 0.48f) X(buster_bolt_speed, 36.0f)                         \
    X(buster_charge_speed, 42.0f) X(buster_range, 34.0f) X(buster_rapid_dmg, 1.0f) X(buster_charge_dmg, 3.0f)   \
    X(lockon_range, 28.0f) X(lockon_cone_deg, 42.0f) X(soft_assist_deg, 15.0f)                                  \
    X(player_max_hp, 10.0f) X(player_invuln_time, 0.95f) X(shard_magnet_range, 5.2f) X(shard_gauge_gain, 0.28f) \
    X(enemy_proj_speed, 12.5f)                                                                                  \
    X(divekick_speed, 20.5f) X(divekick_homing_range, 13.5f) X(divekick_bounce_z, 9.8f)                         \
    X(divekick_gauge_gain, 0.3f) X(divekick_dmg, 2.6f)                                                          \
    X(roll_duration, 0.34f) X(roll_speed, 11.6f) X(roll_cooldown, 0.44f) X(melee_combo_window, 0.52f)           \
    X(melee_range, 2.35f)                                                                                       \
    X(spreader_cooldown, 0.28f) X(spreader_gauge_cost, 0.12f) X(spreader_dmg, 0.85f)                            \
    X(boss_max_hp, 28.0f) X(beacon_hp, 6.0f)

struct Tuning {
#define CORVANE_FIELD(name, init) float name = init;
    CORVANE_TUNING_FIELDS(CORVANE_FIELD)
#undef CORVANE_FIELD
};

// Feel numbers of the hero's movement, camera, animation and effects, from the global `travel`.
#define CORVANE_TRAVEL_FIELDS(X)                                                                              \
    X(carry_cap) X(coast_loss) X(vault_steer) X(vault_carry) X(redirect) X(recoil) X(contact) X(light)        \
    X(heavy) X(wall_lead) X(side_room) X(rail_lead) X(landing_lead) X(vault_pitch) X(look_key) X(look_pad_x)  \
    X(look_pad_y) X(chain_seconds) X(danger_radius) X(danger_speed) X(focus_exit) X(turn_exit) X(rail_blend)  \
    X(rail_hips) X(rail_sway) X(rail_balance) X(rear_depth) X(rear_height) X(post_hit) X(dash_cycle)          \
    X(run_cycle) X(threat_range) X(threat_gain) X(flow_lift) X(flash_size) X(flash_gain) X(trail_gain)        \
    X(jet_gain) X(rail_gain) X(jump_peak)

struct Travel {
#define CORVANE_FIELD(name) float name = 0.0f;
    CORVANE_TRAVEL_FIELDS(CORVANE_FIELD)
#undef CORVANE_FIELD
};

// The sixteen town colours a block may name.
inline constexpr std::array<const char*, 16> kPaletteNames = {
    "stucco",        "stucco_warm",   "trim",         "roof_red", "roof_blue",   "roof_ridge",
    "cobble",        "road",          "grass",        "awning_orange", "awning_yellow", "awning_teal",
    "window_dark",   "ocean",         "pennant_gold", "pennant_blue"};

// The hero's palette, style.kite, in this order.
enum KiteSlot : int {
    kKiteSkin, kKiteHair, kKiteHairShade, kKiteEyes, kKiteGoggleFrame, kKiteGoggleLens, kKiteJacket, kKiteCuff,
    kKiteBurgundy, kKiteScarf, kKiteTrousers, kKiteArmor, kKiteArmorDark, kKiteSoleDark, kKiteCyanCore,
    kKiteSlots
};
inline constexpr std::array<const char*, kKiteSlots> kKiteNames = {
    "skin",  "hair",   "hair_shade", "eyes",  "goggle_frame", "goggle_lens", "jacket",   "cuff",
    "burgundy", "scarf", "trousers", "armor", "armor_dark",   "sole_dark",   "cyan_core"};

struct Style {
    std::string sky_painting;  // picture names under the game's Models folder
    std::string booster_art;
    float sky_drift = 0.0f;
    float ring_speed = 0.0f;
    float vent_speed = 0.0f;
    Vec3 sky_zenith{0.0f};
    Vec3 sky_horizon{0.0f};
    Vec3 cloud_color{0.0f};
    Vec3 sun_dir{0.0f};  // unit length (zero when the script gives a zero vector)
    Vec3 sun_color{0.0f};
    Vec3 shadow_bounce{0.0f};
    Vec3 fog_color{0.0f};
    float fog_start = 75.0f;
    float fog_end = 240.0f;
    float toon_lo = 0.42f;
    float toon_hi = 0.54f;
    float shadow_floor = 0.64f;
    float hero_rim = 0.18f;
    std::map<std::string, Vec3> palette;
    std::array<Vec3, kKiteSlots> kite{};
    Vec3 vfx_ribbon{0.0f};
    Vec3 vfx_spark_hi{0.0f};
    Vec3 vfx_spark_lo{0.0f};
    Vec3 vfx_dust{0.0f};
    Vec3 vfx_cyan{0.0f};
    Vec3 hud_gauge{0.0f};
    Vec3 hud_gauge_lo{0.0f};
    Vec3 hud_amber{0.0f};
    Vec3 hud_frame{0.0f};
};

struct Ticket {
    Vec3 paper{0.0f};
    Vec3 ink{0.0f};
    Vec3 stamp{0.0f};
    Vec3 accent{0.0f};
};

struct CourseConfig {
    Travel travel;
    std::map<std::string, Vec3> ride;  // "mixamorig:" + bone -> offset
    Tuning tuning;
    Style style;
    Level level;
    std::shared_ptr<sol::state> lua;   // the course state, kept for the card and menus
    std::map<std::string, std::string> texts;  // dispatch texts, and pop-ups under "pop." + key
    std::map<std::string, int32_t> points;
    std::vector<std::string> help;
    std::vector<std::string> courses;
    Ticket ticket;

    CourseConfig() = default;
    CourseConfig(CourseConfig&& other) noexcept;
    CourseConfig& operator=(CourseConfig&& other) noexcept;
    CourseConfig(const CourseConfig&) = delete;
    CourseConfig& operator=(const CourseConfig&) = delete;
    ~CourseConfig();

    // The text under key; throws std::out_of_range("invalid map<K, T> key") for an unknown key.
    const std::string& Text(const std::string& key) const;
    // The course after current in the course list, wrapping; the first when current is not listed.
    std::string NextCourse(const std::string& current) const;
};

// Builds the course named by a script name ("harbor.lua" runs levels/harbor.lua, a name with a
// "/" is taken as it is). Throws std::runtime_error with a message naming the script and field.
CourseConfig LoadCourse(const Vorn::Games::GameSpec& spec, const std::string& course);

// Runs a script file as one text chunk (bytecode only from a verified package) under a budget;
// throws "Corvane Lua error (" + path + "): " + the Lua error.
void RunScriptFile(sol::state_view lua, const std::filesystem::path& path, int budget = kLoadBudget);

// Field readers; the table name goes into the message (see CourseReaders.cpp).
float RequireNumber(const sol::table& table, const std::string& key, const std::string& tableName);
Vec3 RequireVec3(const sol::table& table, const std::string& key, const std::string& tableName);
float TuningNumber(const sol::table& table, const std::string& key);
float StyleNumber(const sol::table& table, const std::string& key);
Vec3 StyleVec3(const sol::table& table, const std::string& key);
Vec3 KiteColor(const sol::table& table, const std::string& key);
std::array<float, 4> ReadFourNumbers(const sol::table& table, const std::string& key);
std::string RequireText(const sol::table& table, const std::string& key);
float OptionalNumber(const sol::table& table, const std::string& key, float fallback);
int32_t OptionalInteger(const sol::table& table, const std::string& key, int32_t fallback);
bool OptionalFlag(const sol::table& table, const std::string& key, bool fallback);
std::string OptionalText(const sol::table& table, const std::string& key, const std::string& fallback = {});
// The field when it is a table; an empty reference otherwise.
sol::table OptionalTable(const sol::table& table, const std::string& key);
// A number cut towards zero and held to the 32-bit range (NaN gives 0).
int32_t TruncateToInt(double value);
// Refuses a picture or model name that is absolute or has a ".." part:
// tableName + ": asset name leaves its folder: " + name.
void CheckAssetName(const std::string& name, const std::string& tableName);

namespace Dispatch {
float TravelNumber(const sol::table& travel, const std::string& key);
std::string RequireText(const sol::table& table, const std::string& key);
void RequireList(const sol::table& table, const std::string& key, std::vector<std::string>& out);
// Reads the dispatch side of a loaded course state into config.
void Read(sol::state_view lua, CourseConfig& config);
}  // namespace Dispatch

// Reads the global `level` (after the style, whose palette blocks may name).
void ReadLevel(sol::state_view lua, CourseConfig& config);
std::string LevelTitle(const sol::table& level);
int32_t BlockShape(const sol::table& block);

}  // namespace Corvane
