/*
 * Holds the values read from tuning.lua as plain data, with angles for looking around already in
 * radians. Tuning derives from Presentation, so one object can be handed to LoadPresentation for
 * its sections and to LoadFeel for the rest. Both loaders report a bad table by throwing. A zero
 * initialiser is mostly a placeholder for a script value, while some non-zero ones are real
 * fallbacks for a missing key.
 */
#pragma once
// The tuning record of tuning.lua: the presentation sections first, then the feel values.
#include <array>
#include <string>
#include <vector>

#include "Games/Veyl/Data/Readers.h"

namespace Veyl {

struct WatchView {
    std::string model;
    Vec3 dial, pos, rot, face, ink, seconds, preview_dial;
    float preview_diameter = 0, preview_pitch = 0, diameter = 0, fov = 0, lift = 0, roll = 0, sway = 0,
          raise_rate = 0;
};

// requires_item holds the id of another item; an unknown id or the item's own is refused. An
// aim_cos missing from the script loads as 1, not as the zero written here.
struct InventoryItemDef {
    std::string id, key, pad_key, stamp, model, requires_item;
    Vec3 pivot, rot, reach_offset;
    float size = 0, gain = 0, aim_cos = 0;
};

struct Inventory {
    std::string use_key, pad_use;
    float slot = 0, dim_after = 0, dim_alpha = 0, fade_sec = 0, pop_sec = 0, blocked_sec = 0, inspect_sec = 0,
          glyph_sec = 0;
    Vec3 lift, tilt;
    std::vector<InventoryItemDef> items;
};

struct Ending {
    float switch_sec = 0, collapse_sec = 0, glass_end = 0, prompt_sec = 0, bell_sec = 0, switch_gain = 0;
    std::string title, subtitle, prompt, pad_prompt;
};

struct NegativeEffect {
    bool default_on = false;
    std::string badge, hint, pad_hint, sky;
    float flash = 0, hum_gain = 0, beep_gain = 0, beep_hz = 0, beep_sec = 0;
};

// Poses are ordered by at, which must rise from one pose to the next; two poses at 0 are refused.
struct TapePose {
    float at = 0;
    Vec3 camera, angle, wrist, turn, tape, label;
};

struct TapeView {
    std::vector<TapePose> poses;
    // cues borrows Vec3 for three separate numbers, such as 0, 0.3, 0.8, and is not a position.
    Vec3 right_pos, right_rot, cues;
    float camera_scale = 0, left_scale = 0, right_scale = 0, tape_scale = 0, load_sec = 0, seat = 0, fov = 0,
          tape_gain = 0, right_gain = 0, preview_at = 0;
    int32_t live_hour = 0, live_min = 0;
    std::string switch_hint, pad_switch_hint, live_date, load_hint_1, load_hint_2, pad_load_hint_1,
        pad_load_hint_2, eject_hint, pad_eject_hint, playback_hint, pad_playback_hint;
};

struct Controller {
    float deadzone = 0, trigger = 0, menu_threshold = 0, yaw = 0, pitch = 0;  // look speeds in radians
    std::string keypad;
};

struct MenuItemDef {
    std::string id, label;
};

struct PauseMenus {
    std::string title, graphics_title, on, off, hint, pad_hint, gfx_hint, gfx_pad_hint, confirm_quit;
    // List lengths are fixed by the loader: aspect_labels takes two entries, and three are
    // refused.
    std::vector<std::string> res_labels, aspect_labels, display_labels, shadow_labels, ssao_labels, tex_labels,
        fps_labels;
    std::vector<MenuItemDef> items, graphics_items;
};

// These initialisers stand when the script has no boot_intro table at all.
struct BootIntro {
    bool enabled = true;
    std::string video;
    float volume = 0.92f, handoff_sec = 0.35f, skip_prompt_sec = 3;
    std::string skip_hint, pad_skip_hint;
};

struct Reticle {
    float aim_cos = 0;
};

struct Presentation {
    std::string boot_summary;
    WatchView watch_view;
    Inventory inventory;
    Ending ending;
    NegativeEffect negative;
    TapeView tape_view;
    Controller controller;
    PauseMenus pause;
    BootIntro boot_intro;
    Reticle reticle;
};

struct ClockHand {
    Vec3 size, color;
    float z = 0;
};

struct AvSet {
    float blur = 0, chroma = 0, lines = 0, grain = 0;
};

struct Tuning : Presentation {
    float walk_stride = 0, jog_stride = 0, crouch_stride = 0, start_sec = 0, stop_sec = 0, jog_sec = 0,
          crouch_sec = 0, still_speed = 0;
    // The order is hour, minute, second, and the script must supply exactly three.
    std::array<ClockHand, 3> clock_hands{};
    // run_speed must stay above walk_speed, and crouch_speed above still_speed.
    float walk_speed = 1.95f, run_speed = 3.25f, crouch_speed = 1.1f, turn_rate = 10.5f, player_radius = 0.28f;
    float cam_dist_indoor = 2.55f, cam_dist_outdoor = 3.15f, cam_height = 1.48f, cam_look_height = 1.24f,
          cam_shoulder_offset = 0.14f, cam_fov = 54, cam_key_yaw_speed = 0, cam_mouse_sens = 0, cam_eye_start = 0,
          cam_eye_full = 0, cam_pitch_limit = 0, cam_return_rate = 0, cam_fade_start = 0, cam_fade_end = 0;
    float av_blur = 0, av_chroma_bleed = 0, av_scanlines = 0, av_grain = 0;
    AvSet av_record, av_classic;
    // audio_volume keeps 0.72 when the script's value is not a number.
    float av_vignette = 0, ao_indoor = 0, ao_outdoor = 0, supersample_pixels = 0, audio_volume = 0.72f;
    bool widescreen = false;
};

// Pi / 180, so 90 degrees becomes about 1.5708.
inline constexpr float kDegToRad = 0.017453292f;

// The presentation sections of the tuning table; throws "Veyl tuning.lua missing or invalid " + what.
void LoadPresentation(const sol::table& tuning, Presentation& out);
// The feel values of the tuning table; throws "Veyl tuning.lua ..." messages.
void LoadFeel(const sol::table& tuning, Tuning& out);

}  // namespace Veyl
