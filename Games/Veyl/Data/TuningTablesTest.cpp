/*
 * Checks the loading of tuning.lua by patching a working copy and loading the whole game. Two
 * tests list patches that must be refused, each with its exact message; the other two apply
 * several borderline patches together and expect the load to succeed. Read as pairs they mark both
 * sides of a limit, for instance an inventory slot of 80 passing and 81 failing. A change to a
 * limit or a message in the loaders therefore has to be matched here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Games/Veyl/Data/DataFixture.h"

namespace {

using Veyl::Testing::ExpectMessages;
using Veyl::Testing::GameFolder;

const std::string kMissing = "Veyl tuning.lua missing or invalid ";

// Messages come in two depths. A reticle aim_cos of 1.01 is reported as "reticle aim_cos", but
// -0.5 as plain "aim_cos", and a two-number dial as plain "dial". The section name is missing in
// the latter two, so the same field can fail with different texts depending on the value.
TEST(VeylTuning, PresentationChecksNameWhatFailed) {
    // Each patch starts from valid data and is built to get past the checks before its target. The
    // repeated resume uses three items because two would already fail on length. Graphics row 2 is
    // spoiled in a list of four, while cutting the list to two gives the length message. An
    // unknown id such as radio and a second watch are separate failures. Setting switch_sec equal
    // to bell_sec shows that equality is refused. An empty poses list has no order to break, so it
    // is reported as a missing last pose.
    ExpectMessages({
        {"tuning.lua", "t.boot_summary = ''", "Veyl tuning.lua missing or invalid boot_summary"},
        {"tuning.lua", "t.watch_view = 3", "Veyl tuning.lua missing or invalid watch_view"},
        {"tuning.lua", "t.watch_view.pos = {0, 0, 0}", "Veyl tuning.lua missing or invalid watch_view framing"},
        {"tuning.lua", "t.watch_view.fov = 180", "Veyl tuning.lua missing or invalid watch_view framing"},
        {"tuning.lua", "t.watch_view.dial = {1, 2}", "Veyl tuning.lua missing or invalid dial"},
        {"tuning.lua", "t.reticle.aim_cos = 1.01", "Veyl tuning.lua missing or invalid reticle aim_cos"},
        {"tuning.lua", "t.reticle.aim_cos = -0.5", "Veyl tuning.lua missing or invalid aim_cos"},
        {"tuning.lua", "t.controller.deadzone = 1", "Veyl tuning.lua missing or invalid controller thresholds or look speed"},
        {"tuning.lua", "t.controller.menu_threshold = 1", "Veyl tuning.lua missing or invalid controller thresholds or look speed"},
        {"tuning.lua", "t.pause.aspect_labels = {'A', 'B', 'C'}", "Veyl tuning.lua missing or invalid pause.aspect_labels length"},
        {"tuning.lua", "t.pause.aspect_labels = {'A', 2}", "Veyl tuning.lua missing or invalid pause.aspect_labels entry"},
        {"tuning.lua", "t.pause.items = {t.pause.items[1], t.pause.items[5]}", "Veyl tuning.lua missing or invalid pause.items length"},
        {"tuning.lua", "t.pause.items = {{id='resume', label='A'}, {id='quit', label='B'}, {id='resume', label='C'}}",
         "Veyl tuning.lua missing or invalid duplicate pause action resume"},
        {"tuning.lua", "t.pause.items[1].id = 'Resume'", "Veyl tuning.lua missing or invalid pause action Resume"},
        {"tuning.lua", "t.pause.graphics_items = {t.pause.graphics_items[1], 'x', t.pause.graphics_items[3], t.pause.graphics_items[4]}",
         "Veyl tuning.lua missing or invalid graphics row 2"},
        {"tuning.lua", "t.pause.graphics_items[3] = nil t.pause.graphics_items[4] = nil t.pause.graphics_items[5] = nil "
                       "for i = 6, 10 do t.pause.graphics_items[i] = nil end",
         "Veyl tuning.lua missing or invalid pause.graphics_items length"},
        {"tuning.lua", "t.inventory.slot = 81", "Veyl tuning.lua missing or invalid inventory slot, opacity or feedback timings"},
        {"tuning.lua", "t.inventory.dim_alpha = 0", "Veyl tuning.lua missing or invalid inventory slot, opacity or feedback timings"},
        {"tuning.lua", "t.inventory.items[4] = nil", "Veyl tuning.lua missing or invalid inventory.items length"},
        {"tuning.lua", "t.inventory.items[2].id = 'watch'", "Veyl tuning.lua missing or invalid duplicate inventory item watch"},
        {"tuning.lua", "t.inventory.items[2].id = 'radio'", "Veyl tuning.lua missing or invalid inventory item radio"},
        {"tuning.lua", "t.inventory.items[3].requires_item = 'watch'",
         "Veyl tuning.lua missing or invalid cassette stamp and camera prerequisite"},
        {"tuning.lua", "t.inventory.items[3].stamp = '001'", "Veyl tuning.lua missing or invalid cassette stamp and camera prerequisite"},
        {"tuning.lua", "t.inventory.items[1].requires_item = 'watch'", "Veyl tuning.lua missing or invalid self-requiring inventory item watch"},
        {"tuning.lua", "t.inventory.items[1].requires_item = 'radio'", "Veyl tuning.lua missing or invalid requires_item for watch"},
        {"tuning.lua", "t.inventory.items[1].aim_cos = 1.5", "Veyl tuning.lua missing or invalid aim_cos for watch"},
        {"tuning.lua", "t.inventory.items[1].gain = 0", "Veyl tuning.lua missing or invalid inventory preview for watch"},
        {"tuning.lua", "t.negative.default_on = 1", "Veyl tuning.lua missing or invalid negative.default_on"},
        {"tuning.lua", "t.negative.beep_hz = 20000", "Veyl tuning.lua missing or invalid negative effects"},
        {"tuning.lua", "t.ending = nil", "Veyl tuning.lua missing or invalid ending"},
        {"tuning.lua", "t.ending.switch_sec = t.ending.bell_sec", "Veyl tuning.lua missing or invalid ending timing or switch gain"},
        {"tuning.lua", "t.ending.prompt_sec = t.ending.switch_sec + t.ending.collapse_sec + t.ending.glass_sec",
         "Veyl tuning.lua missing or invalid ending timing or switch gain"},
        {"tuning.lua", "t.boot_intro.enabled = 'yes'", "Veyl tuning.lua missing or invalid boot_intro.enabled"},
        {"tuning.lua", "t.boot_intro.handoff_sec = 3.5", "Veyl tuning.lua missing or invalid boot_intro timing"},
        {"tuning.lua", "t.tape_view.live_hour = 24", "Veyl tuning.lua missing or invalid tape_view gain, preview or live timestamp"},
        {"tuning.lua", "t.tape_view.live_min = nil", "Veyl tuning.lua missing or invalid tape_view gain, preview or live timestamp"},
        {"tuning.lua", "t.tape_view.seat = 0.2", "Veyl tuning.lua missing or invalid tape_view timing or scale"},
        {"tuning.lua", "t.tape_view.poses[2].at = 0", "Veyl tuning.lua missing or invalid tape_view pose order"},
        {"tuning.lua", "t.tape_view.poses[1].at = 0.1", "Veyl tuning.lua missing or invalid tape_view pose order"},
        {"tuning.lua", "t.tape_view.poses[2] = 'x'", "Veyl tuning.lua missing or invalid tape_view pose"},
        {"tuning.lua", "t.tape_view.poses[3].at = 0.99", "Veyl tuning.lua missing or invalid tape_view last pose"},
        {"tuning.lua", "t.tape_view.poses = {}", "Veyl tuning.lua missing or invalid tape_view last pose"},
        {"tuning.lua", "t.tape_view.load_sec = 0.2", "Veyl tuning.lua missing or invalid tape_view.load_sec"},
    });
}

// One load carries all the patches, so a single limit that became too strict would fail the whole
// test.
TEST(VeylTuning, PresentationEdgesThatPass) {
    GameFolder folder;
    // The adjacent literals join into one Lua chunk; the space at the end of each piece keeps its
    // last value apart from the next statement.
    folder.Patch("tuning.lua",
                 "t.boot_intro = nil t.reticle.aim_cos = 1 t.controller.trigger = 1 t.controller.yaw_deg = 90 "
                 "t.inventory.slot = 80 t.inventory.dim_alpha = 1 t.ending.collapse_sec = 2 "
                 "t.inventory.items[1].aim_cos = nil t.pause.extra = 1 "
                 "t.tape_view.cues = {0, 0.3, 0.8} t.tape_view.seat = 0.5");
    const Veyl::GameData data = folder.Load();
    const Veyl::Presentation& p = data.tuning;
    // With boot_intro removed, these values come from the initialisers in BootIntro. Changing a
    // default there means changing it here.
    EXPECT_TRUE(p.boot_intro.enabled);
    EXPECT_FLOAT_EQ(p.boot_intro.volume, 0.92f);
    EXPECT_FLOAT_EQ(p.boot_intro.handoff_sec, 0.35f);
    EXPECT_FLOAT_EQ(p.boot_intro.skip_prompt_sec, 3);
    // The script gives yaw_deg in degrees and the record holds radians, so 90 must arrive as half
    // of pi.
    EXPECT_NEAR(p.controller.yaw, M_PI / 2, 1e-6);
    // A missing aim_cos is allowed and reads as 1, the largest value a cosine can have.
    EXPECT_FLOAT_EQ(p.inventory.items[0].aim_cos, 1);
    // The unknown key pause.extra is ignored and does not disturb the five shipped items.
    EXPECT_EQ(p.pause.items.size(), 5u);
}

// Where a patch breaks two things, the first check decides the message: with both av_record and
// av_classic gone, av_record is named.
TEST(VeylTuning, FeelValuesAreCheckedInOrder) {
    // Numeric strings are refused, so walk_stride = '1' fails even though Lua arithmetic would
    // accept it. The speed, fade and eye-angle cases set two values equal to show that those
    // comparisons are strict. A missing supersample_pixels gives the same range message as a value
    // out of bounds. The bounds are printed with six decimals and are part of the text compared.
    ExpectMessages({
        {"tuning.lua", "t.clock_hands[4] = t.clock_hands[1]", "Veyl tuning.lua needs clock_hands for hour, minute and second"},
        {"tuning.lua", "t.clock_hands[3] = nil", "Veyl tuning.lua needs clock_hands for hour, minute and second"},
        {"tuning.lua", "t.clock_hands[2] = 5", "Veyl tuning.lua clock_hands entries must be tables"},
        {"tuning.lua", "t.clock_hands[2].color = nil", "Veyl tuning.lua clock_hands entry 2 needs positive size and z and an RGB color"},
        {"tuning.lua", "t.gait = nil", "Veyl tuning.lua needs gait"},
        {"tuning.lua", "t.gait.walk_stride = '1'", "Veyl tuning.lua needs a positive walk_stride"},
        {"tuning.lua", "t.run_speed = t.walk_speed", "Veyl tuning.lua needs run_speed above walk_speed and crouch_speed above still_speed"},
        {"tuning.lua", "t.crouch_speed = t.gait.still_speed", "Veyl tuning.lua needs run_speed above walk_speed and crouch_speed above still_speed"},
        {"tuning.lua", "t.cam_mouse_sens = 0", "Veyl tuning.lua needs a positive cam_mouse_sens"},
        {"tuning.lua", "t.cam_fade_start = t.cam_fade_end", "Veyl tuning.lua needs cam_fade_start < cam_fade_end <= 1"},
        {"tuning.lua", "t.cam_eye_start_deg = t.cam_eye_full_deg",
         "Veyl tuning.lua needs cam_eye_start_deg < cam_eye_full_deg <= cam_pitch_limit_deg < 90"},
        {"tuning.lua", "t.cam_pitch_limit_deg = 90", "Veyl tuning.lua needs cam_eye_start_deg < cam_eye_full_deg <= cam_pitch_limit_deg < 90"},
        {"tuning.lua", "t.av_chroma_bleed = 4.5", "Veyl tuning.lua needs av_chroma_bleed in [0,4.000000]"},
        {"tuning.lua", "t.av_grain = 1.0001", "Veyl tuning.lua needs av_grain in [0,1.000000]"},
        {"tuning.lua", "t.av_record = nil t.av_classic = nil", "Veyl tuning.lua needs a table for av_record"},
        {"tuning.lua", "t.av_classic.lines = 2", "Veyl tuning.lua needs lines in [0,1.000000]"},
        {"tuning.lua", "t.supersample_pixels = nil", "Veyl tuning.lua needs supersample_pixels in [0,67108864.000000]"},
        {"tuning.lua", "t.widescreen = 1", "Veyl tuning.lua needs boolean widescreen"},
    });
}

// The accepted side of the limits above. cam_fade_end may be exactly 1, and cam_eye_full_deg may
// equal cam_pitch_limit_deg, although cam_eye_start_deg may not equal cam_eye_full_deg.
TEST(VeylTuning, FeelEdgesThatPass) {
    GameFolder folder;
    // Black is a valid hand color: its zeros pass, while size and z have to be positive.
    folder.Patch("tuning.lua",
                 "t.cam_fov = nil t.cam_fade_end = 1 t.cam_eye_full_deg = t.cam_pitch_limit_deg "
                 "t.av_grain = 1 t.av_chroma_bleed = 4 t.clock_hands[1].color = {0, 0, 0} t.audio_volume = 'loud'");
    const Veyl::GameData data = folder.Load();
    // cam_fov is optional, so removing it leaves the initialiser in Tuning.
    EXPECT_FLOAT_EQ(data.tuning.cam_fov, 54);
    // A value of the wrong type falls back to the default here, where most feel values in the test
    // above cause an error.
    EXPECT_FLOAT_EQ(data.tuning.audio_volume, 0.72f);
    // The upper bound is inclusive: 4 is kept as written, and 4.5 is refused above.
    EXPECT_FLOAT_EQ(data.tuning.av_chroma_bleed, 4);
}

}  // namespace
