/*
 * Reads the parts of the tuning table that the player sees and operates: watch, reticle,
 * controller, menus, inventory, negative effect, ending, boot intro and tape view.
 * LoadPresentation drives one reader per larger section, and they all report through CheckTuning
 * with a short text naming the faulty part. Values go straight into the output structs, and the
 * checks that relate several of them follow once they are stored. The reticle has to be read
 * before the inventory, which borrows its aim value.
 */
#include <algorithm>
#include <cmath>

#include "Games/Veyl/Data/Tuning.h"

namespace Veyl {

namespace {

using S = std::string;

// Fetches a mandatory subtable. The validity check here lets callers read from the result without
// testing it again.
sol::table RequireSection(const sol::table& t, const S& key, const S& what) {
    sol::table s = Section(t, key);
    CheckTuning(s.valid(), what);
    return s;
}

// Reads menu rows in script order, which is the order they are stored in. An id must be in the
// allowed list and may appear once, so the list also caps the length: five rows for the pause menu
// and ten for graphics. rowWord and actionWord only shape the messages.
void ReadMenu(const sol::table& pause, const S& list, size_t minimum, const S& rowWord, const S& actionWord,
              const std::vector<S>& allowed, std::vector<MenuItemDef>& out) {
    sol::table rows = RequireSection(pause, list, "pause." + list);
    const int64_t n = ListLength(rows);
    // The minimum is cast to the signed type so that the comparison is not done in unsigned
    // arithmetic.
    CheckTuning(n >= static_cast<int64_t>(minimum), "pause." + list + " length");
    out.clear();
    for (int64_t i = 1; i <= n; ++i) {
        // Lua lists start at 1, so the row number in the message is the one a script author would
        // count.
        sol::object e = Field(rows, static_cast<lua_Integer>(i));
        CheckTuning(IsTable(e), rowWord + " row " + std::to_string(i));
        sol::table row(e);
        MenuItemDef item;
        item.id = RequireTuningString(row, "id");
        item.label = RequireTuningString(row, "label");
        CheckTuning(std::find(allowed.begin(), allowed.end(), item.id) != allowed.end(), actionWord + " action " + item.id);
        // Compares with the rows accepted so far, so the later of two equal ids is the one
        // rejected.
        for (const MenuItemDef& earlier : out)
            CheckTuning(earlier.id != item.id, "duplicate " + actionWord + " action " + item.id);
        out.push_back(item);
    }
}

// reticleAim is the fallback aim_cos for items that don't set their own.
void ReadInventory(const sol::table& t, float reticleAim, Inventory& inv) {
    sol::table s = RequireSection(t, "inventory", "inventory");
    inv.use_key = RequireTuningString(s, "use_key");
    inv.pad_use = RequireTuningString(s, "pad_use");
    inv.slot = RequireTuningNumber(s, "slot");
    inv.dim_after = RequireTuningNumber(s, "dim_after");
    inv.dim_alpha = RequireTuningNumber(s, "dim_alpha");
    inv.fade_sec = RequireTuningNumber(s, "fade_sec");
    inv.pop_sec = RequireTuningNumber(s, "pop_sec");
    inv.blocked_sec = RequireTuningNumber(s, "blocked_sec");
    inv.inspect_sec = RequireTuningNumber(s, "inspect_sec");
    inv.glyph_sec = RequireTuningNumber(s, "glyph_sec");
    inv.lift = RequireTuningVec3(s, "lift");
    inv.tilt = RequireTuningVec3(s, "tilt");
    // slot may be 36 to 80 inclusive and dim_alpha lies above 0 and up to 1. The inspect time may
    // equal the glyph time but not be shorter.
    CheckTuning(inv.slot >= 36 && inv.slot <= 80 && inv.dim_after > 0 && inv.dim_alpha > 0 && inv.dim_alpha <= 1 &&
                    inv.fade_sec > 0 && inv.pop_sec > 0 && inv.blocked_sec > 0 && inv.glyph_sec > 0 &&
                    inv.inspect_sec > 0 && inv.inspect_sec >= inv.glyph_sec,
                "inventory slot, opacity or feedback timings");

    sol::table items = RequireSection(s, "items", "inventory.items");
    // Four rows, four allowed ids and no duplicates together mean that each known item appears
    // exactly once, in whatever order the script lists them.
    CheckTuning(ListLength(items) == 4, "inventory.items length");
    // Fresh entries drop whatever the list held before, and the fixed size keeps the item
    // references below valid.
    inv.items.assign(4, InventoryItemDef{});
    static const std::vector<S> allowed = {"watch", "camcorder", "tape1", "tape2"};
    for (int i = 1; i <= 4; ++i) {
        sol::object e = Field(items, i);
        CheckTuning(IsTable(e), "inventory item " + std::to_string(i));
        sol::table row(e);
        InventoryItemDef& item = inv.items[static_cast<size_t>(i - 1)];
        item.id = RequireTuningString(row, "id");
        CheckTuning(std::find(allowed.begin(), allowed.end(), item.id) != allowed.end(), "inventory item " + item.id);
        // Looks only at the entries before this one, since later ones are still blank. For i = 3
        // the new item is index 2 and is compared with indexes 0 and 1.
        for (int j = 0; j < i - 1; ++j)
            CheckTuning(inv.items[static_cast<size_t>(j)].id != item.id, "duplicate inventory item " + item.id);
        // The prerequisite is optional and an empty string stands for none. Only self-reference
        // can be judged here, because the item it names may come further down the list.
        if (HasField(row, "requires_item")) {
            item.requires_item = ReadString(row, "requires_item");
            CheckTuning(item.requires_item != item.id, "self-requiring inventory item " + item.id);
        }
        item.key = RequireTuningString(row, "key");
        item.pad_key = RequireTuningString(row, "pad_key");
        if (item.id == "tape1" || item.id == "tape2") {
            item.stamp = RequireTuningString(row, "stamp");
            // The stamp length is counted in bytes, so a non-ASCII character takes up more than
            // one. Both tapes must name the camcorder, which is why requires_item is read before
            // this point.
            CheckTuning(item.stamp.size() == 2 && item.requires_item == "camcorder",
                        "cassette stamp and camera prerequisite");
        }
        item.model = RequireTuningString(row, "model");
        item.pivot = RequireTuningVec3(row, "pivot");
        if (HasField(row, "reach_offset")) item.reach_offset = RequireTuningVec3(row, "reach_offset");
        item.aim_cos = HasField(row, "aim_cos") ? RequireTuningNumber(row, "aim_cos") : reticleAim;
        CheckTuning(item.aim_cos <= 1, "aim_cos for " + item.id);
        item.rot = RequireTuningVec3(row, "rot");
        item.size = RequireTuningNumber(row, "size");
        item.gain = RequireTuningNumber(row, "gain");
        CheckTuning(item.size > 0 && item.gain > 0, "inventory preview for " + item.id);
    }
    // A second pass, so that an item may require one listed after it.
    for (const InventoryItemDef& item : inv.items) {
        if (item.requires_item.empty()) continue;
        bool known = false;
        for (const InventoryItemDef& other : inv.items) known = known || other.id == item.requires_item;
        CheckTuning(known, "requires_item for " + item.id);
    }
}

void ReadNegative(const sol::table& t, NegativeEffect& n) {
    sol::table s = RequireSection(t, "negative", "negative");
    // The type check separates a missing key from a deliberate false, which ReadBool with its
    // fallback would not.
    CheckTuning(FieldType(s, "default_on") == sol::type::boolean, "negative.default_on");
    n.default_on = ReadBool(s, "default_on", false);
    n.badge = RequireTuningString(s, "badge");
    n.hint = RequireTuningString(s, "hint");
    n.pad_hint = RequireTuningString(s, "pad_hint");
    n.sky = RequireTuningString(s, "sky");
    n.flash = RequireTuningNumber(s, "flash");
    n.hum_gain = RequireTuningNumber(s, "hum_gain");
    n.beep_gain = RequireTuningNumber(s, "beep_gain");
    n.beep_hz = RequireTuningNumber(s, "beep_hz");
    n.beep_sec = RequireTuningNumber(s, "beep_sec");
    // A flash or gain of exactly 1 passes, while beep_hz must lie strictly between 0 and 20000 and
    // a beep lasts at most one second.
    CheckTuning(n.flash <= 1 && n.hum_gain <= 1 && n.beep_gain <= 1 && n.beep_hz > 0 && n.beep_hz < 20000 &&
                    n.beep_sec > 0 && n.beep_sec <= 1,
                "negative effects");
}

// The ending section is mandatory. Without boot_intro, b keeps the values it came with, but once
// the section exists all of its keys are required.
void ReadEndingAndBoot(const sol::table& t, Ending& e, BootIntro& b) {
    sol::table s = RequireSection(t, "ending", "ending");
    if (sol::table boot = Section(t, "boot_intro"); boot.valid()) {
        CheckTuning(FieldType(boot, "enabled") == sol::type::boolean, "boot_intro.enabled");
        b.enabled = ReadBool(boot, "enabled", true);
        b.video = RequireTuningString(boot, "video");
        b.volume = RequireTuningNumber(boot, "volume");
        b.handoff_sec = RequireTuningNumber(boot, "handoff_sec");
        b.skip_prompt_sec = RequireTuningNumber(boot, "skip_prompt_sec");
        b.skip_hint = RequireTuningString(boot, "skip_hint");
        b.pad_skip_hint = RequireTuningString(boot, "pad_skip_hint");
        // The volume may go above 1, up to 1.5, and only the skip prompt time is tested here for
        // being above zero.
        CheckTuning(b.volume <= 1.5f && b.handoff_sec <= 3 && b.skip_prompt_sec > 0, "boot_intro timing");
    }
    e.bell_sec = RequireTuningNumber(s, "bell_sec");
    e.switch_sec = RequireTuningNumber(s, "switch_sec");
    e.switch_gain = RequireTuningNumber(s, "switch_gain");
    e.collapse_sec = RequireTuningNumber(s, "collapse_sec");
    const float glass = RequireTuningNumber(s, "glass_sec");
    e.prompt_sec = RequireTuningNumber(s, "prompt_sec");
    // The script gives the collapse and glass times as durations, while glass_end is a point on
    // the same clock as switch_sec. A switch at 6, a collapse of 1 and glass of 2 give 9, so
    // prompt_sec must be later than 9.
    e.glass_end = e.switch_sec + e.collapse_sec + glass;
    CheckTuning(e.switch_sec > e.bell_sec && e.collapse_sec > 0 && e.collapse_sec <= 2 &&
                    e.prompt_sec > e.glass_end && e.switch_gain <= 1,
                "ending timing or switch gain");
    e.title = RequireTuningString(s, "title");
    e.subtitle = RequireTuningString(s, "subtitle");
    e.prompt = RequireTuningString(s, "prompt");
    e.pad_prompt = RequireTuningString(s, "pad_prompt");
}

void ReadTapeView(const sol::table& t, TapeView& v) {
    sol::table s = RequireSection(t, "tape_view", "tape_view");
    v.tape_gain = RequireTuningNumber(s, "tape_gain");
    v.right_gain = RequireTuningNumber(s, "right_gain");
    v.preview_at = RequireTuningNumber(s, "preview_at");
    v.live_date = RequireTuningString(s, "live_date");
    // The fallback is -1 because 0 is a valid hour and minute, so a missing key fails the range
    // check instead of reading as midnight.
    v.live_hour = ReadInt(s, "live_hour", -1);
    v.live_min = ReadInt(s, "live_min", -1);
    CheckTuning(v.tape_gain > 0 && v.right_gain > 0 && v.preview_at < 1 && v.live_hour >= 0 && v.live_hour <= 23 &&
                    v.live_min >= 0 && v.live_min <= 59,
                "tape_view gain, preview or live timestamp");
    v.fov = RequireTuningNumber(s, "fov");
    v.camera_scale = RequireTuningNumber(s, "camera_scale");
    v.left_scale = RequireTuningNumber(s, "left_scale");
    v.right_scale = RequireTuningNumber(s, "right_scale");
    v.tape_scale = RequireTuningNumber(s, "tape_scale");
    v.seat = RequireTuningNumber(s, "seat");
    v.right_pos = RequireTuningVec3(s, "right_pos");
    v.right_rot = RequireTuningVec3(s, "right_rot");
    v.cues = RequireTuningVec3(s, "cues");
    v.switch_hint = RequireTuningString(s, "switch_hint");
    v.pad_switch_hint = RequireTuningString(s, "pad_switch_hint");
    // The cues must run x < y <= seat < z <= 1. With a seat of 0.5, cues of 0.1, 0.4 and 0.9 pass,
    // while a z of 0.5 fails.
    CheckTuning(v.camera_scale > 0 && v.left_scale > 0 && v.right_scale > 0 && v.tape_scale > 0 && v.fov > 0 &&
                    v.fov < 180 && v.cues.x >= 0 && v.cues.x < v.cues.y && v.cues.y <= v.seat && v.seat < v.cues.z &&
                    v.cues.z <= 1,
                "tape_view timing or scale");
    sol::table poses = RequireSection(s, "poses", "tape_view.poses");
    v.poses.clear();
    const int64_t n = ListLength(poses);
    for (int64_t i = 1; i <= n; ++i) {
        sol::object e = Field(poses, static_cast<lua_Integer>(i));
        CheckTuning(IsTable(e), "tape_view pose");
        sol::table row(e);
        TapePose p;
        p.at = RequireTuningNumber(row, "at");
        // The first pose must sit at 0 and each later one strictly after its predecessor: 0, 0.4,
        // 1 passes, while 0, 0.4, 0.4 fails at the third row.
        CheckTuning(v.poses.empty() ? p.at == 0 : p.at > v.poses.back().at, "tape_view pose order");
        p.camera = RequireTuningVec3(row, "camera");
        p.angle = RequireTuningVec3(row, "angle");
        p.wrist = RequireTuningVec3(row, "wrist");
        p.turn = RequireTuningVec3(row, "turn");
        p.tape = RequireTuningVec3(row, "tape");
        p.label = RequireTuningVec3(row, "label");
        v.poses.push_back(p);
    }
    // An empty list never enters the loop, so it is caught here, before back() would be called on
    // it. Since the first pose is at 0 and the last must be at 1, there are at least two.
    CheckTuning(!v.poses.empty() && v.poses.back().at == 1, "tape_view last pose");
    v.load_sec = RequireTuningNumber(s, "load_sec");
    CheckTuning(v.load_sec > 0.2f, "tape_view.load_sec");
    v.load_hint_1 = RequireTuningString(s, "load_hint_1");
    v.load_hint_2 = RequireTuningString(s, "load_hint_2");
    v.pad_load_hint_1 = RequireTuningString(s, "pad_load_hint_1");
    v.pad_load_hint_2 = RequireTuningString(s, "pad_load_hint_2");
    v.eject_hint = RequireTuningString(s, "eject_hint");
    v.pad_eject_hint = RequireTuningString(s, "pad_eject_hint");
    v.playback_hint = RequireTuningString(s, "playback_hint");
    v.pad_playback_hint = RequireTuningString(s, "pad_playback_hint");
}

}  // namespace

void LoadPresentation(const sol::table& t, Presentation& out) {
    out.boot_summary = RequireTuningString(t, "boot_summary");

    sol::table w = RequireSection(t, "watch_view", "watch_view");
    WatchView& wv = out.watch_view;
    wv.model = RequireTuningString(w, "model");
    wv.dial = RequireTuningVec3(w, "dial");
    wv.pos = RequireTuningVec3(w, "pos");
    wv.rot = RequireTuningVec3(w, "rot");
    wv.diameter = RequireTuningNumber(w, "diameter");
    wv.preview_dial = RequireTuningVec3(w, "preview_dial");
    wv.preview_diameter = RequireTuningNumber(w, "preview_diameter");
    wv.preview_pitch = RequireTuningNumber(w, "preview_pitch");
    wv.face = RequireTuningVec3(w, "face");
    wv.ink = RequireTuningVec3(w, "ink");
    wv.seconds = RequireTuningVec3(w, "seconds");
    wv.fov = RequireTuningNumber(w, "fov");
    wv.lift = RequireTuningNumber(w, "lift");
    wv.roll = RequireTuningNumber(w, "roll");
    wv.sway = RequireTuningNumber(w, "sway");
    wv.raise_rate = RequireTuningNumber(w, "raise_rate");
    // The watch needs a negative z in its view position, and the field of view must lie strictly
    // between 0 and 180.
    CheckTuning(wv.pos.z < 0 && wv.diameter > 0 && wv.preview_diameter > 0 && wv.fov > 0 && wv.fov < 180 &&
                    wv.raise_rate > 0,
                "watch_view framing");

    sol::table r = RequireSection(t, "reticle", "reticle");
    out.reticle.aim_cos = RequireTuningNumber(r, "aim_cos");
    CheckTuning(out.reticle.aim_cos <= 1, "reticle aim_cos");

    sol::table c = RequireSection(t, "controller", "controller");
    Controller& ct = out.controller;
    ct.deadzone = RequireTuningNumber(c, "deadzone");
    ct.trigger = RequireTuningNumber(c, "trigger");
    ct.menu_threshold = RequireTuningNumber(c, "menu_threshold");
    // The look speeds are written in degrees and stored in radians.
    ct.yaw = RequireTuningNumber(c, "yaw_deg") * kDegToRad;
    ct.pitch = RequireTuningNumber(c, "pitch_deg") * kDegToRad;
    ct.keypad = RequireTuningString(c, "keypad");
    // A trigger threshold of exactly 1 is allowed, but the deadzone and the menu threshold must
    // stay below 1.
    CheckTuning(ct.deadzone < 1 && ct.trigger > 0 && ct.trigger <= 1 && ct.menu_threshold > 0 &&
                    ct.menu_threshold < 1 && ct.yaw > 0 && ct.pitch > 0,
                "controller thresholds or look speed");

    sol::table p = RequireSection(t, "pause", "pause");
    PauseMenus& pm = out.pause;
    pm.title = RequireTuningString(p, "title");
    pm.graphics_title = RequireTuningString(p, "graphics_title");
    pm.on = RequireTuningString(p, "on");
    pm.off = RequireTuningString(p, "off");
    pm.hint = RequireTuningString(p, "hint");
    pm.pad_hint = RequireTuningString(p, "pad_hint");
    pm.gfx_hint = RequireTuningString(p, "gfx_hint");
    pm.gfx_pad_hint = RequireTuningString(p, "gfx_pad_hint");
    pm.confirm_quit = RequireTuningString(p, "confirm_quit");
    ReadPauseLabels(p, "res_labels", 4, pm.res_labels);
    ReadPauseLabels(p, "aspect_labels", 2, pm.aspect_labels);
    ReadPauseLabels(p, "display_labels", 2, pm.display_labels);
    ReadPauseLabels(p, "shadow_labels", 4, pm.shadow_labels);
    ReadPauseLabels(p, "ssao_labels", 3, pm.ssao_labels);
    ReadPauseLabels(p, "tex_labels", 3, pm.tex_labels);
    ReadPauseLabels(p, "fps_labels", 4, pm.fps_labels);
    ReadMenu(p, "items", 3, "pause", "pause", {"resume", "graphics", "audio", "reset", "quit"}, pm.items);
    ReadMenu(p, "graphics_items", 4, "graphics", "graphics",
             {"resolution", "widescreen", "fullscreen", "blur", "shadows", "ssao", "textures", "vsync", "fps", "back"},
             pm.graphics_items);

    // Passes on the reticle value checked above, so moving this call ahead of the reticle section
    // would hand the items an unread default.
    ReadInventory(t, out.reticle.aim_cos, out.inventory);
    ReadNegative(t, out.negative);
    ReadEndingAndBoot(t, out.ending, out.boot_intro);
    ReadTapeView(t, out.tape_view);
}

}  // namespace Veyl
