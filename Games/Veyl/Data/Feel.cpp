/*
 * Reads the movement, camera and picture settings from the tuning table into Tuning and throws at
 * the first value that breaks a rule. Positive and Ranged make a key mandatory and check it, while
 * Optional keeps what the member already holds. Values are written to the output as they are read,
 * so a throw leaves it partly filled. Checks that compare two settings come after both have been
 * stored.
 */
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Games/Veyl/Data/Tuning.h"

namespace Veyl {

namespace {

using S = std::string;

[[noreturn]] void Fail(const S& text) { throw std::runtime_error("Veyl tuning.lua " + text); }

// The fallback of -1 makes a missing key fail the same test as a zero or negative one. Finiteness
// is tested after narrowing to float, and the negated condition also rejects NaN.
float Positive(const sol::table& t, const S& key) {
    const float v = static_cast<float>(ReadNumber(t, key, -1));
    if (!(std::isfinite(v) && v > 0)) Fail("needs a positive " + key);
    return v;
}

// Both ends are allowed, so unlike Positive this accepts 0. The fallback of -1 lies outside every
// range, which makes the key mandatory.
float Ranged(const sol::table& t, const S& key, float max) {
    const float v = static_cast<float>(ReadNumber(t, key, -1));
    if (!(std::isfinite(v) && v >= 0 && v <= max)) {
        char bound[64];
        // %f prints six decimals, so a max of 4 reads "[0,4.000000]" in the message.
        std::snprintf(bound, sizeof bound, "%f", static_cast<double>(max));
        Fail("needs " + key + " in [0," + bound + "]");
    }
    return v;
}

// The member's current value is the fallback, so a script without the key leaves the default in
// place.
void Optional(const sol::table& t, const S& key, float& member) {
    member = static_cast<float>(ReadNumber(t, key, member));
}

}  // namespace

void LoadFeel(const sol::table& t, Tuning& out) {
    sol::table hands = Section(t, "clock_hands");
    if (!hands.valid() || ListLength(hands) != 3) Fail("needs clock_hands for hour, minute and second");
    for (int i = 1; i <= 3; ++i) {
        sol::object e = Field(hands, i);
        if (!IsTable(e)) Fail("clock_hands entries must be tables");
        sol::table h(e);
        ClockHand& hand = out.clock_hands[static_cast<size_t>(i - 1)];
        // The fallbacks are chosen to fail the check below: an empty size, a z of 0, and a color
        // of -1 because 0 is a legal channel value.
        hand.size = ReadVec3(h, "size", Vec3{});
        hand.color = ReadVec3(h, "color", Vec3{-1, -1, -1});
        hand.z = static_cast<float>(ReadNumber(h, "z", 0));
        const Vec3& s = hand.size;
        const Vec3& c = hand.color;
        if (!(s.x > 0 && s.y > 0 && s.z > 0 && c.x >= 0 && c.y >= 0 && c.z >= 0 && hand.z > 0))
            Fail("clock_hands entry " + std::to_string(i) + " needs positive size and z and an RGB color");
    }

    sol::table gait = Section(t, "gait");
    if (!gait.valid()) Fail("needs gait");
    float g[8];
    const char* gaitKeys[8] = {"walk_stride", "jog_stride", "crouch_stride", "start_sec",
                               "stop_sec",    "jog_sec",    "crouch_sec",    "still_speed"};
    // The order of gaitKeys must match the assignments from g below. Swapping two names would
    // still pass every check and store the values in the wrong members.
    for (int i = 0; i < 8; ++i) g[i] = Positive(gait, gaitKeys[i]);
    out.walk_stride = g[0];
    out.jog_stride = g[1];
    out.crouch_stride = g[2];
    out.start_sec = g[3];
    out.stop_sec = g[4];
    out.jog_sec = g[5];
    out.crouch_sec = g[6];
    out.still_speed = g[7];

    out.walk_speed = Positive(t, "walk_speed");
    out.run_speed = Positive(t, "run_speed");
    out.crouch_speed = Positive(t, "crouch_speed");
    // still_speed comes from the gait section, so that section has to be read first. Equal speeds
    // fail too.
    if (!(out.run_speed > out.walk_speed && out.crouch_speed > out.still_speed))
        Fail("needs run_speed above walk_speed and crouch_speed above still_speed");

    Optional(t, "turn_rate", out.turn_rate);
    Optional(t, "player_radius", out.player_radius);
    Optional(t, "cam_dist_indoor", out.cam_dist_indoor);
    Optional(t, "cam_dist_outdoor", out.cam_dist_outdoor);
    Optional(t, "cam_height", out.cam_height);
    Optional(t, "cam_look_height", out.cam_look_height);
    Optional(t, "cam_shoulder_offset", out.cam_shoulder_offset);
    Optional(t, "cam_fov", out.cam_fov);

    out.cam_key_yaw_speed = Positive(t, "cam_key_yaw_speed");
    out.cam_mouse_sens = Positive(t, "cam_mouse_sens");
    // The script gives these angles in degrees and Tuning keeps radians, so the checks below
    // compare radians.
    out.cam_eye_start = Positive(t, "cam_eye_start_deg") * kDegToRad;
    out.cam_eye_full = Positive(t, "cam_eye_full_deg") * kDegToRad;
    out.cam_pitch_limit = Positive(t, "cam_pitch_limit_deg") * kDegToRad;
    out.cam_return_rate = Positive(t, "cam_return_rate");
    out.cam_fade_start = Positive(t, "cam_fade_start");
    out.cam_fade_end = Positive(t, "cam_fade_end");
    if (!(out.cam_fade_start < out.cam_fade_end && out.cam_fade_end <= 1))
        Fail("needs cam_fade_start < cam_fade_end <= 1");
    // Degrees of 20, 60 and 80 pass, and so do 20, 80 and 80, since the full angle may equal the
    // pitch limit. The limit itself must stay under a quarter turn.
    if (!(out.cam_eye_start < out.cam_eye_full && out.cam_eye_full <= out.cam_pitch_limit &&
          out.cam_pitch_limit < 1.5707964f))
        Fail("needs cam_eye_start_deg < cam_eye_full_deg <= cam_pitch_limit_deg < 90");

    out.av_blur = Ranged(t, "av_blur", 1);
    out.av_chroma_bleed = Ranged(t, "av_chroma_bleed", 4);
    out.av_scanlines = Ranged(t, "av_scanlines", 1);
    out.av_grain = Ranged(t, "av_grain", 1);
    // Both sets take the same four keys with the same bounds as the top-level av_ values. A
    // missing set is an error that names its key.
    for (auto [key, set] : {std::pair<const char*, AvSet*>{"av_record", &out.av_record}, {"av_classic", &out.av_classic}}) {
        sol::table s = Section(t, key);
        if (!s.valid()) Fail(S("needs a table for ") + key);
        set->blur = Ranged(s, "blur", 1);
        set->chroma = Ranged(s, "chroma", 4);
        set->lines = Ranged(s, "lines", 1);
        set->grain = Ranged(s, "grain", 1);
    }
    out.av_vignette = Ranged(t, "av_vignette", 1);
    out.ao_indoor = Ranged(t, "ao_indoor", 1);
    out.ao_outdoor = Ranged(t, "ao_outdoor", 1);
    out.supersample_pixels = Ranged(t, "supersample_pixels", 67108864.0f);
    Optional(t, "audio_volume", out.audio_volume);
    // The type is checked first because ReadBool's fallback of false would hide a missing key.
    if (FieldType(t, "widescreen") != sol::type::boolean) Fail("needs boolean widescreen");
    out.widescreen = ReadBool(t, "widescreen", false);
}

}  // namespace Veyl
