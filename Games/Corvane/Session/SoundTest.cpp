// The rooftop game's sound: the event cue table, the placed warning's pan and gain, the music
// levels and footstep rate, station names and lists, and tuning on a device rendering offline.
#include "Games/Corvane/Session/Sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Engine/Testing/Locale.h"
#include "Engine/Testing/TestSupport.h"

using namespace Corvane;
namespace fs = std::filesystem;

// Checks the sound code in two ways: the free functions against hand-worked numbers, and Sound
// itself on a temporary game folder. The Sound tests build a GameFolder first, because it also
// redirects the player's data folder, then call Init with audio off, mark the device offline and
// pull samples through Render themselves. Time moves only by the dt given to UpdateMusic, which
// makes the tuning wait and the footsteps repeatable. The first test covers the cue table,
// including the gap at 15 and the first kind past its end.
TEST(CorvaneSound, EventCueTable) {
    EXPECT_TRUE(CuesForEvent(15, 0).empty());
    EXPECT_TRUE(CuesForEvent(47, 0).empty());
    EXPECT_EQ(CuesForEvent(23, 0), (std::vector<int>{kCueMeleePunch, kCueWallKick}));
    EXPECT_EQ(CuesForEvent(41, 0), (std::vector<int>{kCueRefill, kCueShardPick}));
    EXPECT_EQ(CuesForEvent(40, 1), std::vector<int>{kCueRefund});
    EXPECT_EQ(CuesForEvent(40, 0), std::vector<int>{kCueVault});
    EXPECT_EQ(CuesForEvent(27, 0), std::vector<int>{kCueBeaconBreak});
    EXPECT_EQ(CuesForEvent(46, 0), std::vector<int>{kCueBossAlarm});
    EXPECT_STREQ(kCueNames[kCueBoostRing], "boost_ring");
    EXPECT_EQ(Sound::LoadCues().size(), 32u);
}

TEST(CorvaneSound, WarningIsPannedByTheCameraYaw) {
    Travel travel;
    travel.threat_gain = 0.8f;
    travel.threat_range = 10.0f;
    GameEvent e;
    e.x = 10.0f;  // 10 m along +x, the camera facing yaw 90
    e.z = 4.0f;   // height does not pan
    const Vorn::Audio::PlayRequest r = WarningRequest(e, Vec3(0.0f), 90.0f, travel);
    // 116 is 10² + 4²: height adds to the distance although it does not pan. The result is about
    // 0.10 on the left and 0.53 on the right.
    const float dist = std::sqrt(116.0f);
    const float p = 10.0f / dist;
    const float g = 0.8f / (dist / 10.0f + 1.0f);
    EXPECT_EQ(r.sound, kCueLockOn);
    EXPECT_NEAR(r.left, g * std::sqrt(1.0f - p), 1e-5f);
    EXPECT_NEAR(r.right, g * std::sqrt(1.0f + p), 1e-5f);
    EXPECT_FLOAT_EQ(r.pitch, 1.0f);
    EXPECT_EQ(r.variant, -1);
    e.value = 1;
    EXPECT_EQ(WarningRequest(e, Vec3(0.0f), 90.0f, travel).sound, kCueBossAlarm);
}

TEST(CorvaneSound, MusicLevelsAndFootsteps) {
    struct Case {
        bool tuning, paused;
        int mission;
        float radio, boss;
    } cases[] = {
        {true, false, 1, 0.0f, 0.29f}, {true, true, 1, 0.0f, 0.05f},   {true, false, 0, 0.0f, 0.0f},
        {false, false, 1, 0.0f, 0.29f}, {false, false, 2, 0.22f, 0.0f}, {false, false, 0, 0.26f + 0.5f * 0.1f, 0.0f},
        {false, true, 1, 0.0f, 0.05f},  {false, true, 0, 0.05f, 0.0f},
    };
    for (const Case& c : cases) {
        // All rows share a speed share of 0.5 and a lift of 0.1, which only the free-play row
        // uses. The flags and mission state streamed below identify a failing row.
        const MusicLevels m = MusicLevelsFor(c.tuning, c.paused, c.mission, 0.5f, 0.1f);
        EXPECT_FLOAT_EQ(m.radio, c.radio) << c.tuning << c.paused << c.mission;
        EXPECT_FLOAT_EQ(m.boss, c.boss) << c.tuning << c.paused << c.mission;
    }
    Tuning tuning;
    Travel travel;
    travel.dash_cycle = 0.5f;
    travel.run_cycle = 0.6f;
    Player p;
    p.grounded = true;
    // 1.4 is the boundary itself and must still be silent.
    EXPECT_FLOAT_EQ(FootstepRate(p, 1.4f, tuning, travel), 0.0f);
    p.state = PlayerState::GroundDash;
    // Twice the dash speed is a ratio of 2, clamped to 1.4; two steps per cycle make that 2.8.
    EXPECT_FLOAT_EQ(FootstepRate(p, 2.0f * tuning.dash_speed, tuning, travel), 2.8f / travel.dash_cycle);
    // Skidding must win even though the player is grounded and fast enough to step.
    p.skidTimer = 0.1f;
    EXPECT_FLOAT_EQ(FootstepRate(p, 8.0f, tuning, travel), 0.0f);
}

TEST(CorvaneSound, StationNames) {
    EXPECT_EQ(Radio::StationName("7_night.ogg"), "7 Night");
    EXPECT_EQ(Radio::StationName("a/02-night-drive.ogg"), "Night Drive");
    EXPECT_EQ(Radio::StationName("04_riot_squad_boss.ogg"), "Riot Squad Boss");
    EXPECT_EQ(Radio::StationName(""), "Veder Radio");
    EXPECT_EQ(Radio::StationName("01_.ogg"), "01 ");  // too short to lose its number
    EXPECT_EQ(Radio::StationName("mIxed_caSe.ogg"), "MIxed CaSe");

    // The names are the files', whatever the player's language.
    const Vorn::Testing::TestLocale turkish = Vorn::Testing::FindLocale("tr_TR");
    if (!turkish.Ok()) GTEST_SKIP() << turkish.reason;
    // Turkish pairs the small dotted i with a dotted capital, so capitalising by locale could
    // spoil names that begin with i. Without that locale the test skips here, after the checks
    // above have run.
    const Vorn::Testing::ScopedLocale use(turkish);
    ASSERT_TRUE(use.Ok());
    EXPECT_EQ(Radio::StationName("03_italo_nights.ogg"), "Italo Nights");
    EXPECT_EQ(Radio::StationName("ice-in-the-gutter.ogg"), "Ice In The Gutter");
}

namespace {

// Builds a game folder with the real cue files and the requested radio names. Each radio file is a
// copy of the same track, even "notes.txt", so the tests can depend on names and extensions but
// not on differing music.
struct GameFolder {
    Vorn::Testing::TempDir dir{"corvane-sound"};
    Vorn::Games::GameSpec spec;
    GameFolder(const std::vector<std::string>& radio, bool harbor) {
        const fs::path source = Vorn::Testing::SourceDir() / "Games" / "Corvane" / "Audio";
        spec.dir = dir / "Corvane";
        fs::create_directories(spec.dir / "Audio" / "Radio");
        for (const auto& e : fs::directory_iterator(source))
            if (e.path().extension() == ".wav") fs::copy_file(e.path(), spec.dir / "Audio" / e.path().filename());
        for (const std::string& name : radio)
            fs::copy_file(source / "Radio" / "01_harbor_lights.ogg", spec.dir / "Audio" / "Radio" / name);
        if (harbor) fs::copy_file(source / "music_harbor.ogg", spec.dir / "Audio" / "music_harbor.ogg");
        // Points the player's data folder into the temporary directory, so stations installed on
        // the machine cannot enter the lists. The setting holds for the whole process, so the
        // GameFolder built last decides. The folder is not created here, which leaves the player's
        // list empty by default.
        setenv("LOCALAPPDATA", (dir / "user").c_str(), 1);
    }
};

// Renders 1024 stereo frames, two samples each, and reports whether one is non-zero. Rendering
// moves playback on, so each call hears the next stretch. It needs a non-null device.
bool Audible(Sound& s) {
    std::vector<int16_t> out(1024 * 2);
    s.device->Render(out.data(), 1024);
    for (int16_t v : out)
        if (v != 0) return true;
    return false;
}

}  // namespace

TEST(CorvaneSound, StationListsKeepBossFilesOnlyFromThePlayer) {
    GameFolder game({"02-night-drive.ogg", "01_harbor_lights.ogg", "04_riot_squad_boss.ogg", "notes.txt"}, true);
    fs::create_directories(game.dir / "user" / "Corvane" / "Radio");
    fs::copy_file(game.spec.dir / "Audio" / "Radio" / "01_harbor_lights.ogg",
                  game.dir / "user" / "Corvane" / "Radio" / "09_boss_mix.OGG");
    Sound s;
    // Listing stations needs no device, so Init is not called.
    s.LoadStations(game.spec);
    std::vector<std::string> names;
    for (const auto& st : s.stations) names.push_back(st.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Harbor Lights", "Night Drive", "Boss Mix", "Veder Harbor Classic"}));
    EXPECT_TRUE(s.stations[2].fromPlayer);
    EXPECT_EQ(s.CurrentName(), "Harbor Lights");
    Sound none;
    EXPECT_EQ(none.CurrentName(), "Veder Radio");
}

TEST(CorvaneSound, TuningTwiceStartsTheStationTwoAway) {
    GameFolder game({"01_a.ogg", "02_b.ogg", "03_c.ogg"}, false);
    Sound s;
    s.Init(false, game.spec);
    ASSERT_TRUE(s.device);
    // Set before the first Render, since this test and not an audio device asks for the samples.
    s.device->offline = true;
    ASSERT_EQ(s.stations.size(), 3u);
    EXPECT_EQ(s.current, 0);
    EXPECT_FALSE(s.bossDeck);  // no boss file in this folder
    EXPECT_FALSE(Audible(s));  // the station's ring is not filled before the first frame
    s.Tune(+1);
    EXPECT_TRUE(Audible(s));   // the tuning blip
    Player p;
    // Leaves 0.14 - 0.1 = 0.04 s of the wait, so station 1 is still only pending.
    s.UpdateMusic(p, 0, false, 0.1f, CourseConfig{});
    // Counts from pending station 1, not from current station 0, and puts the wait back to 0.14 s.
    s.Tune(+1);
    EXPECT_EQ(s.pending, 2);
    EXPECT_EQ(s.message, "TUNING   /   C");
    s.UpdateMusic(p, 0, false, 0.1f, CourseConfig{});
    EXPECT_EQ(s.pending, 2);  // the second press restarted the pause
    // The 0.04 s left after the last call drop below zero, so this call opens station 2 and clears
    // pending.
    s.UpdateMusic(p, 0, false, 0.05f, CourseConfig{});
    EXPECT_EQ(s.pending, -1);
    EXPECT_EQ(s.current, 2);
    EXPECT_EQ(s.message, "NOW PLAYING   /   C");
    s.Close();

    GameFolder single({"01_a.ogg"}, false);
    Sound one;
    one.Init(false, single.spec);
    ASSERT_TRUE(one.device);
    // With one station there is nothing to tune to, so Tune returns before setting pending.
    one.Tune(+1);
    EXPECT_EQ(one.pending, -1);
}

TEST(CorvaneSound, OneFootstepCuePerStride) {
    GameFolder game({}, false);
    Sound s;
    s.Init(false, game.spec);
    ASSERT_TRUE(s.device);
    s.device->offline = true;
    CourseConfig config;
    config.travel.run_cycle = 1.0f;  // strides 0.5 s apart, longer than the step sound
    config.travel.dash_cycle = 0.42f;
    config.travel.carry_cap = 13.5f;
    Player p;
    p.grounded = true;
    // 735 frames at 60 calls a second are 44100 frames a second, matching the dt of 1/60 s.
    std::vector<int16_t> out(735 * 2);
    uint32_t started = 0, previous = 0;
    auto frame = [&] {
        s.UpdateMusic(p, 0, false, 1.0f / 60.0f, config);
        s.device->Render(out.data(), 735);
        const uint32_t now = s.device->activeVoices.load();
        // A step is counted when the number of active voices rises. That works only if one step
        // has ended before the next begins, hence the long strides; with no radio files and an
        // unchanging gauge, footsteps are the only cues started.
        if (now > previous) started += now - previous;
        previous = now;
    };
    frame();  // standing: the stride starts at 0.6 so the first step comes early
    EXPECT_EQ(started, 0u);
    p.vel = Vec3(config.tuning.run_speed, 0.0f, 0.0f);
    const float rate = FootstepRate(p, config.tuning.run_speed, config.tuning, config.travel);
    ASSERT_FLOAT_EQ(rate, 2.0f);
    // 15 frames are 0.25 s, taking the stride from 0.6 to about 1.1: one step.
    for (int i = 0; i < 15; ++i) frame();
    EXPECT_EQ(started, 1u) << "from 0.6, the first step falls within the first quarter second";
    // With the 15 before, this makes 120 frames or 2 s: 0.6 + 2 * 2 = 4.6, so four steps in all.
    for (int i = 0; i < 105; ++i) frame();
    EXPECT_EQ(started, uint32_t(std::floor(0.6f + rate * 2.0f)));
    s.Close();
}
