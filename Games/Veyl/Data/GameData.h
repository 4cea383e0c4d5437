#pragma once
// The whole Veyl data set: tuning, rules, the six scenes and each tape's playback scene.
#include <array>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Games/Veyl/Data/SceneData.h"
#include "Games/Veyl/Data/Tuning.h"

namespace Veyl {

struct SnapFace {
    float radius = 0, z = 0, watch_raised = 0;
};
struct DoorUnlock {
    std::string clip;
    float gain = 0;
};
struct CameraLunge {
    std::string kind;
    float aim_cos = 0, extend_sec = 0, hold_sec = 0, retract_sec = 0, lens_distance = 0, chin_drop = 0,
          arc_height = 0;
};
struct Fracture {
    float distance = 0, aim_cos = 0, approach_dist = 0, static_ = 0, half_width = 0, framing_cos = 0, stare_sec = 0,
          pivot_sec = 0, retreat_sec = 0, turn = 0, head_lag = 0, tilt = 0, retreat_m = 0, radius = 0;
    Vec3 backlight;
};
struct BoothHint {
    std::string until_seen, clip;
};
struct ClueScan {
    Vec3 tv, wall;
    float aim_cos = 0, screen_recess = 0;
};
struct Observer {
    float trigger_dist = 0, stare_sec = 0, walk_speed = 0, turn_rate = 0, stride = 0, look_dist = 0, look_cos = 0,
          rush_dist = 0, rush_cos = 0, case_scale = 0;
    Vec3 grip, handle;
    std::vector<std::array<float, 2>> route;  // (x, z)
};

struct Rules {
    bool npc_catch_hard_reset = false;
    float loop_initial_sec = 0, loop_shrink_sec = 0, loop_min_sec = 0, snap_hold_sec = 0, snap_retry_sec = 0;
    SnapFace snap_face;
    DoorUnlock door_unlock;
    float clock_fast_rate = 0;
    CameraLunge camera_lunge;
    float suspicion_delay_sec = 0, suspicion_ramp_sec = 3.5f, suspicion_decay_sec = 2, cam_detect_dist = 15,
          crouch_detect_dist = 4.8f;
    std::string keypad_code;
    Fracture fracture;
    std::array<BoothHint, 4> hints;
    Vec3 approach, cradle, grip, elbow_pole;
    float palm = 0, reach_m = 0, stall_sec = 0, hint_sec = 0, hint_gain = 0, warning_gain = 0, glance = 0,
          glance_sec = 0, danger_m = 0, catch_sec = 0, lure_delay = 0, replace_sec = 0, pause_sec = 0, turn_sec = 0,
          walk_speed = 0, stride = 0, repeat_speed = 0, sweep = 0, clear_m = 0, repeat_alert_m = 0, swing = 0,
          drop_sec = 0;
    Vec3 alley_mouth;
    ClueScan clue_scan;
    float ring_sec = 0, hear_dist = 0;
    Observer observer;
    Vec3 receiver;
    float ring_on_sec = 0, period_sec = 0, gain = 0, wrist_start_sec = 0, wall_start_sec = 0;
    float alternate_phone_loop = 0, tv_anomaly_loop = 0;
};

struct GameData {
    Tuning tuning;
    Rules rules;
    std::array<SceneData, 6> scenes;
    std::array<int32_t, 2> tape_playback_scene{-1, -1};
};

inline constexpr const char* kSceneScripts[6] = {"scene_apartment.lua", "scene_street.lua", "scene_minimart.lua",
                                                 "scene_edge.lua",      "scene_maint.lua",  "scene_tape01.lua"};

// Reads the rules table; the npc_head section is returned for the scenes' NPCs.
void LoadRules(const sol::table& rules, Rules& out, sol::table& npcHead);
// Fills the head settings of every NPC of the scene from npc_head.
void ApplyNpcHeads(const sol::table& npcHead, SceneData& scene);
// Street checks: no usable booth, no guarded barrier.
bool NotInteractiveBooth(const std::vector<PropDef>& props);
bool NotGuardedBarrier(const std::vector<PropDef>& props);
// The street, tape and wall-clock checks after all six scenes.
void CrossCheck(const GameData& data);

// Runs and checks every data script of the game; throws std::runtime_error with the first problem.
GameData LoadTuningAndRules(const Vorn::Games::GameSpec& spec);

}  // namespace Veyl
