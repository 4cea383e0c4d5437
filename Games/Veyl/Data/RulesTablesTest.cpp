/*
 * Pins down which values the Veyl rules reader rejects, with what wording, and which values on the
 * edge of a range it accepts. Both tests work by altering the Lua table t of rules.lua with a
 * short patch. The first pairs each single assignment with the exact message it must lead to,
 * while the second puts many limit values into one patch and loads the result. Read together, they
 * show on which side of a limit a value falls, so a changed comparison in the reader should break
 * one of them.
 */
#include <gtest/gtest.h>

#include "Games/Veyl/Data/DataFixture.h"

namespace {

using Veyl::Testing::ExpectMessages;
using Veyl::Testing::GameFolder;

// Each row holds a data file, one Lua assignment that spoils a single value, and the message
// expected for it. Changing one value per row ties the message to that value, since a second bad
// value could be reported first. Several rows share a message on purpose, because one check covers
// several ways to be wrong.
TEST(VeylRules, EveryRowReportsItsOwnMessage) {
    // Type and range are separate checks with separate wording: clock_fast_rate = '2' fails as not
    // a number, while 0 passes that step and fails as not positive. Likewise alternate_phone_loop
    // = -1 is stopped by the general non-negative check, but 0, 2.5 and 1000 reach the positive
    // integer check. Rows such as loop_min_sec = loop_initial_sec + 1 are written relative to
    // another field, so they stay wrong when the data is retuned. The keypad rows cover too short,
    // too long, a letter, and a number in place of a string.
    ExpectMessages({
        {"rules.lua", "t.npc_catch_hard_reset = 0", "Veyl rules.lua needs boolean npc_catch_hard_reset"},
        {"rules.lua", "t.loop_min_sec = t.loop_initial_sec + 1", "Veyl loop_min_sec exceeds loop_initial_sec"},
        {"rules.lua", "t.loop_shrink_sec = 0", "Veyl rules.lua needs a positive loop_shrink_sec"},
        {"rules.lua", "t.clock_fast_rate = 0", "Veyl rules.lua needs a positive clock_fast_rate"},
        {"rules.lua", "t.clock_fast_rate = '2'", "Veyl rules.lua needs a non-negative number for clock_fast_rate"},
        {"rules.lua", "t.snap_face = 1", "Veyl rules.lua needs a snap_face table"},
        {"rules.lua", "t.snap_face.z = -1", "Veyl rules.lua needs a non-negative number for snap_face.z"},
        {"rules.lua", "t.snap_face.watch_raised = 1",
         "Veyl rules.lua snap_face needs a positive radius and watch_raised strictly between 0 and 1"},
        {"rules.lua", "t.snap_retry_sec = 0", "Veyl rules.lua needs snap_retry_sec in (0, snap_hold_sec]"},
        {"rules.lua", "t.door_unlock = nil", "Veyl rules.lua needs a positive snap_hold_sec and door_unlock table"},
        {"rules.lua", "t.door_unlock.clip = ''", "Veyl rules.lua door_unlock needs a clip name and gain from 0 to 1"},
        {"rules.lua", "t.npc_head = nil", "Veyl rules.lua needs npc_head by NPC kind"},
        {"rules.lua", "t.suspicion_delay_sec = nil", "Veyl rules.lua needs a non-negative number for suspicion_delay_sec"},
        {"rules.lua", "t.camera_lunge = nil", "Veyl rules.lua needs camera_lunge"},
        {"rules.lua", "t.camera_lunge.kind = 'dog'",
         "Veyl camera_lunge needs a known kind, aim between 0 and 90 degrees, positive travel times and lens distance"},
        {"rules.lua", "t.camera_lunge.aim_deg = 90",
         "Veyl camera_lunge needs a known kind, aim between 0 and 90 degrees, positive travel times and lens distance"},
        {"rules.lua", "t.keypad_code = '041'", "Veyl rules.lua keypad_code needs four digits"},
        {"rules.lua", "t.keypad_code = '04195'", "Veyl rules.lua keypad_code needs four digits"},
        {"rules.lua", "t.keypad_code = '04a9'", "Veyl rules.lua keypad_code needs four digits"},
        {"rules.lua", "t.keypad_code = 419", "Veyl rules.lua keypad_code needs four digits"},
        {"rules.lua", "t.phone_booth = nil", "Veyl rules.lua needs phone_booth table"},
        {"rules.lua", "t.phone_booth.ring_sec = nil", "Veyl rules.lua needs a non-negative number for phone_booth.ring_sec"},
        {"rules.lua", "t.observer = nil", "Veyl rules.lua needs observer table"},
        {"rules.lua", "t.fracture = nil", "Veyl rules.lua needs a fracture table"},
        {"rules.lua", "t.fracture.distance = -1", "Veyl rules.lua needs a non-negative number for fracture.distance"},
        {"rules.lua", "t.fracture.distance = 0", "Veyl rules.lua needs a positive fracture.distance"},
        {"rules.lua", "t.fracture.aim_deg = 90", "Veyl rules.lua fracture.aim_deg must be below 90"},
        {"rules.lua", "t.fracture.framing_deg = 95", "Veyl rules.lua fracture.framing_deg must be below 90"},
        {"rules.lua", "t.fracture.static = 1.01",
         "Veyl rules.lua fracture needs static <= 1, head_lag_deg <= turn_deg <= 180 and a nonnegative backlight"},
        {"rules.lua", "t.fracture.backlight = {1, 2}", "Veyl rules.lua needs vec3 backlight"},
        {"rules.lua", "t.phone_booth.receiver = 3", "Veyl rules.lua needs vec3 receiver"},
        {"rules.lua", "t.alternate_phone_loop = 2.5", "Veyl rules.lua needs positive integer alternate_phone_loop"},
        {"rules.lua", "t.alternate_phone_loop = 0", "Veyl rules.lua needs positive integer alternate_phone_loop"},
        {"rules.lua", "t.alternate_phone_loop = 1000", "Veyl rules.lua needs positive integer alternate_phone_loop"},
        {"rules.lua", "t.alternate_phone_loop = -1", "Veyl rules.lua needs a non-negative number for alternate_phone_loop"},
        {"rules.lua", "t.alley_mouth = {1, 2, 0}", "Veyl rules.lua needs positive alley half-width and clue_scan"},
        {"rules.lua", "t.clue_scan.aim_deg = 90", "Invalid clue_scan.aim_deg"},
        {"rules.lua", "t.phone_booth.palm = 0", "Veyl rules.lua needs positive phone_booth.palm"},
        {"rules.lua", "t.phone_booth.elbow_pole = {0, 0, 0.0005}", "Invalid phone_booth elbow_pole"},
        {"rules.lua", "t.phone_booth.repeat_speed = 0.9", "Invalid phone_booth hints, speed, clearance, gains or receiver timing"},
        {"rules.lua", "t.phone_booth.hints = nil", "Invalid phone_booth hints, speed, clearance, gains or receiver timing"},
        {"rules.lua", "t.phone_booth.hints[4] = nil", "Veyl phone_booth needs four hints"},
        {"rules.lua", "t.phone_booth.hints[2] = 'tv'", "Veyl phone_booth hint must be a table"},
        {"rules.lua", "t.phone_booth.hints[2].until_seen = 'radio'", "Invalid phone_booth hint clip or until_seen"},
        {"rules.lua", "t.phone_booth.hints[3].until_seen = 'tv'", "Duplicate phone_booth milestone"},
        {"rules.lua", "t.phone_booth.period_sec = t.phone_booth.ring_on_sec",
         "Veyl rules.lua invalid phone_booth delays, range, cadence or gain"},
        {"rules.lua", "t.observer.look_deg = 90", "Veyl rules.lua invalid Observer route, movement, gaze or scale"},
        {"rules.lua", "t.observer.route = {{1, 2}}", "Veyl rules.lua observer.route needs multiple points"},
        {"rules.lua", "t.observer.route = {{1, 2}, {3}}", "Veyl rules.lua observer.route requires {x,z} points"},
        {"rules.lua", "t.npc_head.cashier.max_yaw = 3.2",
         "Veyl rules.lua npc_head.cashier needs positive rates and max_yaw in (0, pi]"},
        {"rules.lua", "t.npc_head.observer = nil", "Veyl rules.lua needs npc_head.observer"},
    });
}

// The accepting counterpart of the rows above. Equality passes for loop_min_sec, snap_retry_sec
// and head_lag_deg against their partner fields, static may be exactly 1 where 1.01 is refused,
// and max_yaw may be pi where 3.2 is refused.
TEST(VeylRules, EdgesThatPass) {
    GameFolder folder;
    // The adjacent literals join into one Lua chunk, so each piece needs its trailing space or two
    // statements would run together. Statements run in order, and period_sec is set from ring_sec
    // plus 1 to stay above ring_on_sec. The route becomes an empty proxy whose metamethods forward
    // to the real list r. Reading the last point appends {9, 9} until r holds six: starting from
    // four, reading point 4 adds a fifth, reading point 5 adds a sixth, and reading point 6 adds
    // nothing.
    folder.Patch("rules.lua",
                 "t.loop_min_sec = t.loop_initial_sec t.snap_retry_sec = t.snap_hold_sec "
                 "t.snap_face.watch_raised = 0.999 t.door_unlock.gain = 1 t.camera_lunge.hold_sec = 0 "
                 "t.fracture.static = 1 t.fracture.head_lag_deg = t.fracture.turn_deg t.phone_booth.repeat_speed = 1 "
                 "t.phone_booth.clear_m = t.phone_booth.repeat_alert_m t.phone_booth.ring_on_sec = t.phone_booth.ring_sec "
                 "t.phone_booth.period_sec = t.phone_booth.ring_sec + 1 t.observer.rush_deg = 90 "
                 "t.npc_head.trench.max_yaw = math.pi t.suspicion_ramp_sec = 'slow' "
                 // A route that grows while it is read is read to its end.
                 "local r = t.observer.route t.observer.route = setmetatable({}, { __len = function() return #r end, "
                 "__index = function(_, i) if i == #r and #r < 6 then r[#r + 1] = {9, 9} end return r[i] end })");
    const Veyl::GameData data = folder.Load();
    // The patch set this field to the string 'slow', yet the load goes through and yields 3.5. It
    // is thus treated more leniently than suspicion_delay_sec, whose absence is an error in the
    // rows above.
    EXPECT_FLOAT_EQ(data.rules.suspicion_ramp_sec, 3.5f);
    // The code is compared as text because its leading zero matters; as a number it would be 419.
    EXPECT_EQ(data.rules.keypad_code, "0419");
    // Guards the growing route: the points added during reading must arrive too, which fails if
    // the length is taken once at the start.
    EXPECT_GT(data.rules.observer.route.size(), 4u);
}

}  // namespace
