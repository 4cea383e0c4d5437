/*
 * Fills Rules from the table rules.lua returns, stopping with an exception at the first value that
 * is missing or out of range. Small helpers read one field and enforce its basic range, while
 * LoadRules adds the conditions that link several fields and converts angles from degrees to
 * radians or cosines. LoadRules also hands back the npc_head table, which ApplyNpcHeads needs to
 * fill in the characters of a scene. CrossCheck comes last, as it compares finished rules with
 * loaded scenes.
 */
#include <cmath>
#include <limits>
#include <stdexcept>

#include "Games/Veyl/Data/GameData.h"

namespace Veyl {

namespace {

using S = std::string;

// Throws std::runtime_error rather than sol::error, so a surrounding WithScript passes the message
// on without adding its prefix.
[[noreturn]] void Fail(const S& text) { throw std::runtime_error(text); }
void Check(bool condition, const S& text) {
    if (!condition) Fail(text);
}

// N: a finite number of at least 0, named `name` in the message.
float N(const sol::table& t, const S& key, const S& name) {
    // The fallback of -1 makes a missing or mistyped field fail the same test as a negative one.
    // The check runs on the narrowed float, which is the value that gets stored.
    const float v = static_cast<float>(ReadNumber(t, key, -1));
    Check(std::isfinite(v) && v >= 0, "Veyl rules.lua needs a non-negative number for " + name);
    return v;
}
float N(const sol::table& t, const S& key) { return N(t, key, key); }
// Like N but refuses zero, with a single message for each kind of failure.
float P(const sol::table& t, const S& key) {
    const float v = static_cast<float>(ReadNumber(t, key, -1));
    Check(std::isfinite(v) && v > 0, "Veyl rules.lua needs a positive " + key);
    return v;
}
// Two stages give two messages: a missing or negative value is reported by N as needing a
// non-negative number, and zero is reported here as needing a positive one.
float F(const sol::table& fracture, const S& key) {
    const float v = N(fracture, key, "fracture." + key);
    Check(v > 0, "Veyl rules.lua needs a positive fracture." + key);
    return v;
}
// The same two stages as F, with phone_booth in the messages.
float B(const sol::table& booth, const S& key) {
    const float v = N(booth, key, "phone_booth." + key);
    Check(v > 0, "Veyl rules.lua needs positive phone_booth." + key);
    return v;
}
float W(const sol::table& t, const S& key) {
    const float v = N(t, key);
    Check(v >= 1 && v <= 999 && std::floor(v) == v, "Veyl rules.lua needs positive integer " + key);
    return v;
}
Vec3 V(const sol::table& t, const S& key) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vec3 v = ReadVec3(t, key, Vec3{nan, nan, nan});
    // One bad component spoils the sum, so {1, 2} fails through the NaN left in z. A finite
    // component can fail too: 1e20 squared is beyond float's range.
    Check(std::isfinite(v.x * v.x + v.y * v.y + v.z * v.z), "Veyl rules.lua needs vec3 " + key);
    return v;
}
// Gives an empty string for a missing or mistyped field, so a caller that requires the text must
// test for empty.
S Str(const sol::table& t, const S& key) { return ReadString(t, key); }
// The message is used as it stands, so the caller words the whole sentence.
sol::table Table(const sol::table& t, const S& key, const S& message) {
    sol::table s = Section(t, key);
    Check(s.valid(), message);
    return s;
}

constexpr float kPi = 3.1415927f;

}  // namespace

// Writes into r and npcHead while reading, so a throw leaves them partly filled. The order of the
// reads decides which message a script with several mistakes gets.
void LoadRules(const sol::table& t, Rules& r, sol::table& npcHead) {
    // The type is tested first because ReadBool would quietly turn a missing field into false.
    Check(FieldType(t, "npc_catch_hard_reset") == sol::type::boolean,
          "Veyl rules.lua needs boolean npc_catch_hard_reset");
    r.npc_catch_hard_reset = ReadBool(t, "npc_catch_hard_reset", false);
    r.loop_initial_sec = P(t, "loop_initial_sec");
    r.loop_shrink_sec = P(t, "loop_shrink_sec");
    r.loop_min_sec = P(t, "loop_min_sec");
    // Equal values are allowed.
    Check(r.loop_min_sec <= r.loop_initial_sec, "Veyl loop_min_sec exceeds loop_initial_sec");
    r.clock_fast_rate = N(t, "clock_fast_rate");
    Check(r.clock_fast_rate > 0, "Veyl rules.lua needs a positive clock_fast_rate");

    sol::table snap = Table(t, "snap_face", "Veyl rules.lua needs a snap_face table");
    r.snap_face.radius = N(snap, "radius", "snap_face.radius");
    r.snap_face.z = N(snap, "z", "snap_face.z");
    r.snap_face.watch_raised = N(snap, "watch_raised", "snap_face.watch_raised");
    Check(r.snap_face.radius > 0 && r.snap_face.watch_raised > 0 && r.snap_face.watch_raised < 1,
          "Veyl rules.lua snap_face needs a positive radius and watch_raised strictly between 0 and 1");
    r.snap_retry_sec = N(t, "snap_retry_sec");
    r.snap_hold_sec = N(t, "snap_hold_sec");
    // A positive retry that is no greater than the hold also proves the hold positive, so that
    // needs no test of its own. A retry of 0.5 with a hold of 1 passes; 1.5 with 1 fails.
    Check(r.snap_retry_sec > 0 && r.snap_retry_sec <= r.snap_hold_sec,
          "Veyl rules.lua needs snap_retry_sec in (0, snap_hold_sec]");

    sol::table door = Table(t, "door_unlock", "Veyl rules.lua needs a positive snap_hold_sec and door_unlock table");
    r.door_unlock.clip = Str(door, "clip");
    r.door_unlock.gain = N(door, "gain", "door_unlock.gain");
    Check(!r.door_unlock.clip.empty() && r.door_unlock.gain <= 1,
          "Veyl rules.lua door_unlock needs a clip name and gain from 0 to 1");

    // Must be set before camera_lunge is checked, as the lunge kind has to be a key of this table.
    // The entries themselves are not examined until ApplyNpcHeads. The table is a reference into
    // the Lua state, so that state must still be open then.
    npcHead = Table(t, "npc_head", "Veyl rules.lua needs npc_head by NPC kind");
    r.suspicion_delay_sec = N(t, "suspicion_delay_sec");

    sol::table lunge = Table(t, "camera_lunge", "Veyl rules.lua needs camera_lunge");
    CameraLunge& cl = r.camera_lunge;
    cl.kind = Str(lunge, "kind");
    const float aimDeg = N(lunge, "aim_deg", "camera_lunge.aim_deg");
    cl.extend_sec = N(lunge, "extend_sec", "camera_lunge.extend_sec");
    cl.hold_sec = N(lunge, "hold_sec", "camera_lunge.hold_sec");
    cl.retract_sec = N(lunge, "retract_sec", "camera_lunge.retract_sec");
    cl.lens_distance = N(lunge, "lens_distance", "camera_lunge.lens_distance");
    cl.chin_drop = N(lunge, "chin_drop", "camera_lunge.chin_drop");
    cl.arc_height = N(lunge, "arc_height", "camera_lunge.arc_height");
    // hold_sec, chin_drop and arc_height are left out on purpose of the strict tests: N has
    // already refused negatives, and zero is accepted for them.
    Check(!cl.kind.empty() && HasField(npcHead, cl.kind) && aimDeg > 0 && aimDeg < 90 && cl.extend_sec > 0 &&
              cl.retract_sec > 0 && cl.lens_distance > 0,
          "Veyl camera_lunge needs a known kind, aim between 0 and 90 degrees, positive travel times and lens distance");
    // Stored as a cosine, which falls as the angle grows: 60 degrees gives 0.5. The limits above
    // keep it between 0 and 1.
    cl.aim_cos = std::cos(aimDeg * kDegToRad);

    // These four are optional: a missing or mistyped field takes the default given here instead of
    // failing.
    r.suspicion_ramp_sec = static_cast<float>(ReadNumber(t, "suspicion_ramp_sec", 3.5));
    r.suspicion_decay_sec = static_cast<float>(ReadNumber(t, "suspicion_decay_sec", 2));
    r.cam_detect_dist = static_cast<float>(ReadNumber(t, "cam_detect_dist", 15));
    r.crouch_detect_dist = static_cast<float>(ReadNumber(t, "crouch_detect_dist", 4.8));

    r.keypad_code = Str(t, "keypad_code");
    // The code must be a Lua string. The number 1234 reads as empty and fails on size, while
    // "0042" keeps its leading zeros.
    bool digits = r.keypad_code.size() == 4;
    for (char c : r.keypad_code) digits = digits && c >= '0' && c <= '9';
    Check(digits, "Veyl rules.lua keypad_code needs four digits");

    sol::table booth = Table(t, "phone_booth", "Veyl rules.lua needs phone_booth table");
    // These two are judged much further down, once ring_on_sec, period_sec and gain have been read
    // as well.
    r.ring_sec = N(booth, "ring_sec", "phone_booth.ring_sec");
    r.hear_dist = N(booth, "hear_dist", "phone_booth.hear_dist");
    sol::table obs = Table(t, "observer", "Veyl rules.lua needs observer table");
    Observer& o = r.observer;
    o.trigger_dist = N(obs, "trigger_dist", "observer.trigger_dist");
    o.stare_sec = N(obs, "stare_sec", "observer.stare_sec");
    o.walk_speed = N(obs, "walk_speed", "observer.walk_speed");

    sol::table frac = Table(t, "fracture", "Veyl rules.lua needs a fracture table");
    Fracture& fr = r.fracture;
    fr.distance = F(frac, "distance");
    const float fracAim = F(frac, "aim_deg");
    // F has already refused zero and below, so the upper limit is the one left to test.
    Check(fracAim < 90, "Veyl rules.lua fracture.aim_deg must be below 90");
    fr.aim_cos = std::cos(fracAim * kDegToRad);
    fr.approach_dist = F(frac, "approach_dist");
    // Read with N, not F, because zero is a valid value here, as it is for tilt_deg.
    fr.static_ = N(frac, "static", "fracture.static");
    fr.half_width = F(frac, "half_width");
    const float framing = F(frac, "framing_deg");
    Check(framing < 90, "Veyl rules.lua fracture.framing_deg must be below 90");
    fr.framing_cos = std::cos(framing * kDegToRad);
    fr.stare_sec = F(frac, "stare_sec");
    fr.pivot_sec = F(frac, "pivot_sec");
    fr.retreat_sec = F(frac, "retreat_sec");
    fr.retreat_m = F(frac, "retreat_m");
    // Held in radians from here on, so the later test against kPi is the 180 degree limit, and
    // head_lag is compared with turn in the same unit.
    fr.turn = F(frac, "turn_deg") * kDegToRad;
    fr.head_lag = F(frac, "head_lag_deg") * kDegToRad;
    fr.tilt = N(frac, "tilt_deg", "fracture.tilt_deg") * kDegToRad;
    fr.radius = F(frac, "radius");
    fr.backlight = V(frac, "backlight");
    // V accepts negative components, so the backlight's signs need their own test.
    Check(fr.static_ <= 1 && fr.turn <= kPi && fr.head_lag <= fr.turn && fr.backlight.x >= 0 &&
              fr.backlight.y >= 0 && fr.backlight.z >= 0,
          "Veyl rules.lua fracture needs static <= 1, head_lag_deg <= turn_deg <= 180 and a nonnegative backlight");

    r.receiver = V(booth, "receiver");
    r.ring_on_sec = N(booth, "ring_on_sec", "phone_booth.ring_on_sec");
    r.period_sec = N(booth, "period_sec", "phone_booth.period_sec");
    r.gain = N(booth, "gain", "phone_booth.gain");
    r.wrist_start_sec = N(t, "wrist_start_sec");
    r.wall_start_sec = N(t, "wall_start_sec");
    r.alternate_phone_loop = W(t, "alternate_phone_loop");
    r.tv_anomaly_loop = W(t, "tv_anomaly_loop");

    r.alley_mouth = V(t, "alley_mouth");
    // Section rather than Table, because the next check reports a missing clue_scan and a bad
    // alley_mouth in one message.
    sol::table clue = Section(t, "clue_scan");
    Check(r.alley_mouth.z > 0 && clue.valid(), "Veyl rules.lua needs positive alley half-width and clue_scan");
    r.clue_scan.screen_recess = N(clue, "screen_recess", "clue_scan.screen_recess");
    r.clue_scan.tv = V(clue, "tv");
    r.clue_scan.wall = V(clue, "wall");
    const float clueAim = N(clue, "aim_deg", "clue_scan.aim_deg");
    Check(clueAim > 0 && clueAim < 90, "Invalid clue_scan.aim_deg");
    r.clue_scan.aim_cos = std::cos(clueAim * kDegToRad);

    r.approach = V(booth, "approach");
    r.cradle = V(booth, "cradle");
    r.palm = B(booth, "palm");
    r.reach_m = B(booth, "reach_m");
    r.grip = V(booth, "grip");
    r.elbow_pole = V(booth, "elbow_pole");
    const Vec3& e = r.elbow_pole;
    // {0, 0, 0} passes V, as its components are finite, and is refused here by its length.
    Check(std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z) >= 0.001f, "Invalid phone_booth elbow_pole");

    r.stall_sec = B(booth, "stall_sec");
    r.hint_sec = B(booth, "hint_sec");
    r.hint_gain = B(booth, "hint_gain");
    r.warning_gain = B(booth, "warning_gain");
    r.glance = B(booth, "glance_deg") * kDegToRad;
    r.glance_sec = B(booth, "glance_sec");
    r.danger_m = B(booth, "danger_m");
    r.catch_sec = B(booth, "catch_sec");
    r.lure_delay = B(booth, "lure_delay");
    r.replace_sec = B(booth, "replace_sec");
    r.pause_sec = B(booth, "pause_sec");
    r.turn_sec = B(booth, "turn_sec");
    r.walk_speed = B(booth, "walk_speed");
    r.stride = B(booth, "stride");
    r.repeat_speed = B(booth, "repeat_speed");
    r.sweep = B(booth, "sweep_deg") * kDegToRad;
    r.clear_m = B(booth, "clear_m");
    r.repeat_alert_m = B(booth, "repeat_alert_m");
    r.swing = B(booth, "swing_deg") * kDegToRad;
    r.drop_sec = B(booth, "drop_sec");
    sol::table hints = Section(booth, "hints");
    // These limits tie fields together, so they wait until the fields have been read. Equality
    // passes in each: drop_sec may equal lure_delay, and replace_sec may equal hint_sec.
    Check(hints.valid() && r.repeat_speed >= 1 && r.clear_m <= r.repeat_alert_m && r.hint_gain <= 1 &&
              r.warning_gain <= 1 && r.drop_sec <= r.lure_delay && r.replace_sec <= r.hint_sec,
          "Invalid phone_booth hints, speed, clearance, gains or receiver timing");
    // There are four permitted until_seen names and repeats are refused, so exactly four hints
    // means each name is used once, in any order.
    Check(ListLength(hints) == 4, "Veyl phone_booth needs four hints");
    for (int i = 1; i <= 4; ++i) {
        sol::object h = Field(hints, i);
        Check(IsTable(h), "Veyl phone_booth hint must be a table");
        sol::table hint(h);
        BoothHint& out = r.hints[static_cast<size_t>(i - 1)];
        out.clip = Str(hint, "clip");
        out.until_seen = Str(hint, "until_seen");
        const S& u = out.until_seen;
        Check(!out.clip.empty() && (u == "camera" || u == "tv" || u == "wall" || u == "maintenance"),
              "Invalid phone_booth hint clip or until_seen");
        // Looks only at earlier hints: for i = 3 it compares with indexes 0 and 1, never with the
        // hint's own entry at index 2.
        for (int j = 0; j < i - 1; ++j)
            Check(r.hints[static_cast<size_t>(j)].until_seen != u, "Duplicate phone_booth milestone");
    }
    // period_sec must be strictly longer than ring_on_sec, so 2 with 2 fails, while ring_on_sec
    // may equal ring_sec.
    Check(r.ring_on_sec <= r.ring_sec && r.hear_dist > 0 && r.ring_on_sec > 0 && r.period_sec > r.ring_on_sec &&
              r.gain > 0 && r.gain <= 1,
          "Veyl rules.lua invalid phone_booth delays, range, cadence or gain");

    o.turn_rate = N(obs, "turn_deg_sec", "observer.turn_deg_sec") * kDegToRad;
    o.stride = N(obs, "stride", "observer.stride");
    o.case_scale = N(obs, "case_scale", "observer.case_scale");
    o.grip = V(obs, "grip");
    o.handle = V(obs, "handle");
    o.look_dist = N(obs, "look_dist", "observer.look_dist");
    const float lookDeg = N(obs, "look_deg", "observer.look_deg");
    o.rush_dist = N(obs, "rush_dist", "observer.rush_dist");
    const float rushDeg = N(obs, "rush_deg", "observer.rush_deg");
    sol::table route = Section(obs, "route");
    // walk_speed was read near the top with the other early observer fields and is tested here.
    // The look angle must stay below 90 degrees, but the rush angle may be exactly 90, where its
    // cosine is about 0.
    Check(o.turn_rate > 0 && o.stride > 0 && o.walk_speed > 0 && o.case_scale > 0 && o.look_dist > 0 &&
              o.rush_dist > 0 && lookDeg > 0 && lookDeg < 90 && rushDeg > 0 && rushDeg <= 90 && route.valid(),
          "Veyl rules.lua invalid Observer route, movement, gaze or scale");
    o.look_cos = std::cos(lookDeg * kDegToRad);
    o.rush_cos = std::cos(rushDeg * kDegToRad);

    // Points are appended below, so filling the same Rules again would otherwise keep the old
    // route in front of the new one.
    o.route.clear();
    // The length is asked again after every point, as a script may grow the list while it is read.
    for (int64_t i = 1; i <= ListLength(route); ++i) {
        sol::object p = Field(route, static_cast<lua_Integer>(i));
        // Unlike ForEachTable, a gap or a non-table element is an error here and is not skipped.
        Check(IsTable(p), "Veyl rules.lua observer.route requires {x,z} points");
        sol::table point(p);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Key 1 is x and key 2 is z. The NaN default makes a point such as {4} fail for its
        // missing z.
        const float x = static_cast<float>(ReadNumber(point, 1, nan));
        const float z = static_cast<float>(ReadNumber(point, 2, nan));
        Check(std::isfinite(x) && std::isfinite(z), "Veyl rules.lua observer.route requires {x,z} points");
        o.route.push_back({x, z});
    }
    // An empty list skips the loop and is caught here, as is a single point.
    Check(o.route.size() >= 2, "Veyl rules.lua observer.route needs multiple points");
}

// Copies settings by kind, so characters of one kind get the same values. Needs the npcHead table
// filled by LoadRules. An entry whose kind does not occur in the scene is not validated here.
void ApplyNpcHeads(const sol::table& npcHead, SceneData& scene) {
    for (NpcDef& npc : scene.npcs) {
        const S name = "npc_head." + npc.kind;
        sol::table head = Section(npcHead, npc.kind);
        Check(head.valid(), "Veyl rules.lua needs " + name);
        npc.head_delay = N(head, "delay_sec", name + ".delay_sec");
        npc.head_turn_rate = N(head, "turn_rate", name + ".turn_rate");
        npc.head_tilt_rate = N(head, "tilt_rate", name + ".tilt_rate");
        npc.head_max_yaw = N(head, "max_yaw", name + ".max_yaw");
        // delay_sec may be zero. The limit 3.141593f lies just above the float nearest to pi, so a
        // max_yaw of pi passes.
        Check(npc.head_turn_rate > 0 && npc.head_tilt_rate > 0 && npc.head_max_yaw > 0 &&
                  npc.head_max_yaw <= 3.141593f,
              "Veyl rules.lua " + name + " needs positive rates and max_yaw in (0, pi]");
    }
}

// True when no prop matches, so an empty list gives true. A phonebooth prop with radius 0 does not
// count as interactive.
bool NotInteractiveBooth(const std::vector<PropDef>& props) {
    for (const PropDef& p : props)
        if (p.interact == "phonebooth" && p.interact_radius > 0) return false;
    return true;
}

// One prop must meet all three conditions; they may not be spread over several props.
bool NotGuardedBarrier(const std::vector<PropDef>& props) {
    for (const PropDef& p : props)
        if (p.solid && p.tag == "player_barrier" && p.only_if == "guarding") return false;
    return true;
}

// Needs the rules and the scenes in place: it treats scenes[1] as the street and scenes[0] as the
// apartment.
void CrossCheck(const GameData& data) {
    const SceneData& street = data.scenes[1];
    const Rules& r = data.rules;
    bool ok = false;
    for (const NpcDef& npc : street.npcs) {
        if (npc.kind != "trench") continue;
        const float dx = npc.pos.x - r.approach.x, dy = npc.pos.y - r.approach.y, dz = npc.pos.z - r.approach.z;
        // The distance must exceed the alert range: an offset of (3, 0, 4) is 5 away, which passes
        // with 4.5 and fails with 5. The break means the first "trench" character alone decides,
        // and with none ok stays false.
        ok = std::sqrt(dx * dx + dy * dy + dz * dz) > r.repeat_alert_m;
        break;
    }
    bool cradle = false, handset = false;
    for (const PropDef& p : street.props) {
        // The cradle and the handset may be different props, but each needs a model name as well
        // as its tag.
        cradle = cradle || (p.tag == "booth_cradle" && !p.model.empty());
        handset = handset || (p.tag == "booth_handset" && !p.model.empty());
    }
    // The two helpers report absence, so negating them demands at least one interactive booth and
    // one guarded barrier.
    Check(ok && cradle && handset && !NotInteractiveBooth(street.props) && !NotGuardedBarrier(street.props),
          "Veyl street needs a reachable booth with cradle and handset, a guard, a clear walking route and a guarded "
          "entrance");
    Check(data.tape_playback_scene[0] >= 0 && data.tape_playback_scene[1] >= 0,
          "Veyl needs a playback scene for each tape");
    int clocks = 0;
    for (const PropDef& p : data.scenes[0].props) {
        // A prop with just one of the two fields set is passed over, not reported, so it shows up
        // as a wrong count below.
        if (p.tag != "wall_clock" || p.interact != "wall_clock") continue;
        Check(p.scale.x > 0 && p.scale.y > 0 && p.scale.z > 0 && p.interact_radius > 0,
              "Veyl apartment wall_clock needs positive scale and interact_radius");
        ++clocks;
    }
    Check(clocks == 1, "Veyl apartment needs one prop with tag and interact set to wall_clock");
}

}  // namespace Veyl
