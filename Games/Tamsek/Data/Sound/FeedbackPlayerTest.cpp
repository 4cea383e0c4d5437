/*
 * Drives the real FeedbackPlayer against an offline device and a Sim whose fields the tests set by
 * hand. The fixture tests change the session or the kitchen, call one player method, and then read
 * bus levels, the number of sounding voices, or the player's own queue and timers. Time passes
 * only when a test moves the session clock or passes a dt, so expiry and cooldown limits can be
 * hit exactly. The VoiceRules tests write short Lua texts to a temporary file and check the
 * resulting table or the error message, and the last one reads the game's own voices.lua.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "Games/Tamsek/Data/Sound/FeedbackPlayer.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Games/Tamsek/Data/Sound/SoundTestSupport.h"
#include "Games/Tamsek/Simulation/Feedback/KitchenHearing.h"

namespace Tamsek {
namespace {

// The order of the members matters: player keeps references to the device and the session, so both
// must be built before it and outlive it.
struct PlayerFixture : ::testing::Test {
    std::unique_ptr<Vorn::Audio::Device> device = Testing::OfflineDevice();
    FeedbackSession session;
    FeedbackPlayer player{*device, session};
    DataSet data;
    Sim sim;
    std::vector<int16_t> buffer = std::vector<int16_t>(128);

    void SetUp() override {
        // The simulation reads the fixture's own DataSet, so a test can switch practice or
        // tutorial on by changing data.shift.
        sim.data = &data;
        player.sim = &sim;
        session.playScreen = true;
        // The chef is off by default in VoiceTable; without this line NextVoice would refuse
        // everything.
        player.voices.chefEnabled = true;
    }
    // Voices sounding once the mixer has taken the requests queued so far (every clip here
    // outlasts the few frames rendered between checks).
    uint32_t Started() {
        device->Render(buffer.data(), 64);
        return device->activeVoices.load();
    }
    // In these tests kinds 1 and 6 are heard simmering and kind 2 frying, with state 2 as the
    // working state.
    void AddStation(uint8_t kind, uint8_t state, bool powered = true) {
        Station s;
        s.kind = kind;
        s.state = state;
        s.powered = powered;
        sim.stations.push_back(s);
    }
    float Level(int sound) const { return device->BusVolume(sound); }
    // The clock moves before Tick, which reads it for expiry and cooldown; dt itself only runs
    // down the busy time.
    void Advance(float dt) {
        session.clock += dt;
        player.Tick(dt);
    }
};

TEST_F(PlayerFixture, LoopLevelsFollowTheScreenAndKitchen) {
    session.ambienceVolume = 0.5f;
    session.musicVolume = 0.8f;
    session.masterVolume = 0.3f;
    session.playScreen = false;
    player.UpdateMusic();
    EXPECT_FLOAT_EQ(Level(kSoundRoom), 0.27f * 0.5f);
    EXPECT_FLOAT_EQ(Level(kSoundMusic), 0.8f);
    EXPECT_FLOAT_EQ(device->masterVolume.load(), 0.3f);

    session.playScreen = true;
    session.paused = true;
    AddStation(1, 2);
    player.UpdateMusic();
    EXPECT_FLOAT_EQ(Level(kSoundRoom), 0.22f * 0.5f);
    EXPECT_FLOAT_EQ(Level(kSoundSimmer), 0.0f);  // counted only while the kitchen runs
    // The pause halves the music: 0.8 * 0.5.
    EXPECT_FLOAT_EQ(Level(kSoundMusic), 0.4f);

    session.paused = false;
    AddStation(6, 2);
    AddStation(1, 2);
    AddStation(1, 2, false);  // without power it does not simmer
    AddStation(2, 2);
    AddStation(2, 3);         // ready, not working
    player.UpdateMusic();
    EXPECT_FLOAT_EQ(Level(kSoundRoom), 0.78f * 0.5f);
    // Three stations simmer, the one added before the pause was lifted and two new ones. That
    // makes 3 * 0.32 = 0.96, which is capped at 0.68 before the ambience volume is applied.
    EXPECT_FLOAT_EQ(Level(kSoundSimmer), 0.68f * 0.5f);
    // Only one of the two frying stations is working, so the level stays at a single 0.38, below
    // the cap.
    EXPECT_FLOAT_EQ(Level(kSoundFry), 0.38f * 0.5f);
    EXPECT_FLOAT_EQ(Level(kSoundFire), 0.0f);
    EXPECT_FLOAT_EQ(Level(kSoundHiss), 0.0f);
    EXPECT_FLOAT_EQ(Level(kSoundMusic), 0.8f);

    sim.incident = 3;
    sim.tick = 100;
    player.UpdateMusic();
    EXPECT_FLOAT_EQ(Level(kSoundFire), 0.0f);  // still the warning
    sim.incidentStage = 1;
    player.UpdateMusic();
    EXPECT_FLOAT_EQ(Level(kSoundFire), 0.55f * 0.5f);
    sim.toolHolder = 0;
    sim.sprayUntil = 99;  // held, the spray ended
    player.UpdateMusic();
    EXPECT_FLOAT_EQ(Level(kSoundHiss), 0.0f);
    // The end is inclusive: at tick 100 a spray lasting until 100 is still heard, while 99 above
    // was already over.
    sim.sprayUntil = 100;
    player.UpdateMusic();
    EXPECT_FLOAT_EQ(Level(kSoundHiss), 0.65f * 0.5f);

    session.settingsOpen = true;
    // Zero ambience silences the five kitchen loops but does not touch the music, which is only
    // halved by the open settings.
    session.ambienceVolume = 0;
    player.UpdateMusic();
    for (int loop : {kSoundRoom, kSoundSimmer, kSoundFry, kSoundHiss, kSoundFire}) EXPECT_EQ(Level(loop), 0.0f) << loop;
    EXPECT_FLOAT_EQ(Level(kSoundMusic), 0.4f);

    session.settingsOpen = false;
    sim.finished = 1;  // the shift is over: the kitchen no longer runs
    player.UpdateMusic();
    EXPECT_EQ(Level(kSoundFire), 0.0f);
}

TEST_F(PlayerFixture, VoiceLineDucksMusicAndHoldsTheChannel) {
    const float d = float(device->Sample(kFirstChefVoice, 0).size()) / 44100.0f;
    ASSERT_FLOAT_EQ(d, 1.0f);
    // At full volume the music level is the bare duck factor, which makes the 0.3 below easy to
    // read.
    session.musicVolume = 1.0f;
    const uint32_t before = Started();
    player.Play(kFirstChefVoice);
    EXPECT_EQ(Started(), before + 1);
    EXPECT_FLOAT_EQ(player.busy, 1.2f);
    EXPECT_FLOAT_EQ(session.duck, 1.15f);
    // No call to UpdateMusic is needed here, because Play updates the levels itself.
    EXPECT_FLOAT_EQ(Level(kSoundMusic), 0.3f);
    // The channel is busy: another voice line is dropped, an effect still plays.
    player.Play(kSoundTea);
    player.Play(0);
    // The second sound is effect 0; the customer line before it was dropped and adds nothing.
    EXPECT_EQ(Started(), before + 2);
    // The busy time does not run down while the device's sound is paused.
    device->paused = true;
    player.Tick(0.5f);
    EXPECT_FLOAT_EQ(player.busy, 1.2f);
    device->paused = false;
    // A negative frame time must not lengthen the busy time; it is treated as zero.
    player.Tick(-1.0f);
    EXPECT_FLOAT_EQ(player.busy, 1.2f);
    player.Tick(2.0f);
    EXPECT_EQ(player.busy, 0.0f);
    // The player only raises the duck and never counts it down, so the test clears it by hand.
    session.duck = 0;
    player.UpdateMusic();
    EXPECT_FLOAT_EQ(Level(kSoundMusic), 1.0f);
}

TEST_F(PlayerFixture, ChefLinesAreSilentWhileOff) {
    player.voices.chefEnabled = false;
    const uint32_t before = Started();
    // Each of these indexes has to be recognised as a chef line. One that was not would start a
    // sound and raise the count checked next.
    for (int index : {32, 38, 40, 42, 45, 48}) player.Play(index);
    EXPECT_EQ(Started(), before);
    EXPECT_EQ(session.duck, 0.0f);
    EXPECT_EQ(player.busy, 0.0f);
    // Customer voices do not depend on the chef switch: the line starts and ducks the music as
    // usual.
    player.Play(kSoundTea);
    EXPECT_EQ(Started(), before + 1);
    EXPECT_GT(session.duck, 0.0f);
    // Lines queued earlier do not survive a frame with the voices off.
    player.voices.chefEnabled = true;
    ASSERT_TRUE(player.NextVoice(3));
    player.voices.chefEnabled = false;
    EXPECT_FALSE(player.NextVoice(2));
    // Neither the clock nor dt moves, so the queue can only be emptied by the switch, not by
    // expiry.
    player.Tick(0);
    EXPECT_TRUE(player.queue.empty());
}

TEST_F(PlayerFixture, QueueRefusals) {
    player.voices.voices[1].enabled = false;
    EXPECT_FALSE(player.NextVoice(1));
    // The valid voices are 0 to 6, so 7 and -1 are the nearest values outside on either side.
    EXPECT_FALSE(player.NextVoice(7));
    EXPECT_FALSE(player.NextVoice(-1));
    EXPECT_TRUE(player.NextVoice(2));
    EXPECT_FALSE(player.NextVoice(2));  // already queued
    EXPECT_EQ(player.queue.size(), 1u);
    // Played, then held back by its cooldown, counted from when it played.
    player.voices.voices[2].cooldown = 4;
    // Speaks voice 2 at clock 0.1, which bars it until 4.1.
    Advance(0.1f);
    EXPECT_EQ(player.lastVoice, 2);
    EXPECT_DOUBLE_EQ(player.nextAllowed[2], session.clock + 4);
    EXPECT_FALSE(player.NextVoice(2));
    // Only the clock moves, to 4.6, so the channel is still marked busy. NextVoice accepts the
    // line all the same, because only Tick waits for the channel.
    session.clock += 4.5;
    EXPECT_TRUE(player.NextVoice(2));
}

TEST_F(PlayerFixture, PriorityReplacesAndPlaysFirst) {
    for (int v : {0, 1, 2, 4}) player.voices.voices[size_t(v)].priority = 1;
    player.voices.voices[3].priority = 3;
    player.voices.voices[5].priority = 1;
    // Four lines fill the queue, all with priority 1.
    for (int v : {0, 1, 2, 4}) ASSERT_TRUE(player.NextVoice(v));
    EXPECT_FALSE(player.NextVoice(5));  // full, and not more urgent than any entry
    // Voice 3 is more urgent, so it pushes out voice 0, the earliest of the lowest. That leaves
    // voice 1 at the front and voice 3 at the back.
    EXPECT_TRUE(player.NextVoice(3));
    ASSERT_EQ(player.queue.size(), 4u);
    EXPECT_EQ(player.queue.front().voice, 1);
    // Priority 2 and above waits up to 5 s, lower ones 2.5 s.
    EXPECT_DOUBLE_EQ(player.queue.back().expiry, session.clock + 5.0);
    EXPECT_DOUBLE_EQ(player.queue.front().expiry, session.clock + 2.5);
    // Voice 3 was queued last but is spoken first because of its priority.
    Advance(0.01f);
    EXPECT_EQ(player.lastVoice, 3);
}

TEST_F(PlayerFixture, ExpiredLinesAreDroppedAndPausedOnesWait) {
    player.Play(kSoundTea);  // another line speaks for 0.8 s
    ASSERT_TRUE(player.NextVoice(0));
    session.paused = true;
    // The clock reaches 2.0, still within the 2.5 s the line may wait.
    Advance(2.0f);
    EXPECT_EQ(player.queue.size(), 1u);  // held, not expired yet
    session.paused = false;
    // By now the pause is lifted and the channel is free, yet the line is not spoken, because Tick
    // drops expired entries before it picks one.
    Advance(1.0f);
    EXPECT_TRUE(player.queue.empty());  // 3 s after queuing: past its 2.5 s
    EXPECT_EQ(player.lastVoice, -1);

    // Queued at clock 3.0 and good until 5.5. The five holds and the final step take 0.6 s
    // together, so expiry plays no part in what follows.
    ASSERT_TRUE(player.NextVoice(5));
    // Each flag is raised alone, so each has to hold the queue by itself.
    for (bool* hold : {&session.paused, &session.invitePending, &session.guestHostPaused, &session.waitingForPad}) {
        *hold = true;
        Advance(0.1f);
        EXPECT_EQ(player.lastVoice, -1);
        *hold = false;
    }
    // The tip is an index, so 0 already means that one is showing.
    session.introTip = 0;
    Advance(0.1f);
    EXPECT_EQ(player.lastVoice, -1);
    session.introTip = -1;
    Advance(0.1f);
    EXPECT_EQ(player.lastVoice, 5);
    // Off the play screen or under the Studio the queue is emptied.
    ASSERT_TRUE(player.NextVoice(6));
    session.studioHosting = true;
    // Voice 5 is still speaking, but the queue is emptied anyway, because that check comes before
    // the busy one.
    Advance(0.0f);
    EXPECT_TRUE(player.queue.empty());
}

TEST_F(PlayerFixture, KitchenChangesQueueChefLines) {
    player.Start();
    // The first call below records practice as running; the second sees it end. The phase stays 0
    // in both, so the opening line comes from the end of practice alone.
    data.shift.sandbox = true;  // practice
    player.previous.practice = true;
    sim.phase = 0;
    player.VoiceTriggers();
    data.shift.sandbox = false;
    player.VoiceTriggers();
    ASSERT_EQ(player.queue.size(), 1u);
    EXPECT_EQ(player.queue[0].voice, 0);
    EXPECT_TRUE(player.openingSpoken);
    player.queue.clear();
    // Going from phase 0 to 1 would call for the opening too. The queue is empty and no cooldown
    // is running, so only openingSpoken prevents it.
    sim.phase = 1;
    player.VoiceTriggers();
    EXPECT_TRUE(player.queue.empty());  // the opening is spoken once a shift

    // Three changes fall into one call, and the lines are queued in the order VoiceTriggers checks
    // them: serve, power cut, lift.
    sim.chefs[2].serves = 1;
    sim.powerCut = 1;
    sim.machineCarrier = 1;
    player.VoiceTriggers();
    std::vector<int> voices;
    for (const auto& q : player.queue) voices.push_back(q.voice);
    EXPECT_EQ(voices, (std::vector<int>{1, 2, 5}));

    player.queue.clear();
    data.shift.tutorial = true;
    SimEvent served;
    served.kind = EvServed;
    // The event alone would count as a serve even without a higher serve count, so this shows that
    // the tutorial flag silences both ways.
    sim.events.push_back(served);
    sim.machineStation = 3;
    sim.machineLock = 500;  // being put back
    player.VoiceTriggers();
    EXPECT_TRUE(player.queue.empty());  // no serve remarks in the tutorial
    // The line needs the previous call's snapshot, in which station 3 was down with a return time
    // above 0. Now that no station is down, the return is complete.
    sim.machineStation = -1;
    player.VoiceTriggers();
    ASSERT_EQ(player.queue.size(), 1u);
    EXPECT_EQ(player.queue[0].voice, 6);

    // Start forgets the shift's queue and timers.
    player.busy = 3;
    session.cueFlash = 1;
    player.Start();
    EXPECT_TRUE(player.queue.empty());
    EXPECT_EQ(player.busy, 0.0f);
    EXPECT_EQ(session.cueFlash, 0.0f);
    EXPECT_EQ(player.lastVoice, -1);
    EXPECT_FALSE(player.openingSpoken);
    // Start takes a fresh snapshot, so the next VoiceTriggers has something to compare with.
    EXPECT_TRUE(player.previous.valid);
}

// ---- voices.lua ----

struct VoiceFile {
    std::filesystem::path path;
    // The test's name is part of the path, so tests running in parallel processes do not overwrite
    // each other's file. Cases within one test reuse the path one after another.
    explicit VoiceFile(const std::string& text) {
        path = std::filesystem::temp_directory_path() /
               ("tamsek-voices-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".lua");
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the rules are loaded.
        std::ofstream(path) << text;
    }
    ~VoiceFile() { std::filesystem::remove(path); }
};

// The table is passed by reference so that a test can still look at what was stored before an
// error. The file is removed on return.
std::string LoadError(const std::string& text, VoiceTable& table) {
    VoiceFile file(text);
    try {
        VoiceRules::Load(file.path, table);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(VoiceRules, Errors) {
    struct Case { const char* text; const char* message; };
    // The numbers sit just outside the limits: 601 over a maximum of 600, priority 4 over 3, and
    // -1 under 0 for both. 1/0 is infinity in Lua and is caught by the finite check. The doubled
    // id fails on its second row, and a row without an id gets as far as the voice lookup.
    const Case cases[] = {
        {"return 4", "Voice rules must be an array"},
        {"return { 5 }", "Invalid voice row"},
        {"return { { id = 5 } }", "Cinematic field must be text: id"},
        {"return { { id = 'chef_dance' } }", "Unknown chef voice: chef_dance"},
        {"return { { } }", "Unknown chef voice: "},
        {"return { { id = 'opening_chef_reply' } }", "Unknown chef voice: opening_chef_reply"},
        {"return { { id = 'chef_open' }, { id = 'chef_open' } }", "Invalid chef voice timing: chef_open"},
        {"return { { id = 'chef_kid', cooldown = 601 } }", "Invalid chef voice timing: chef_kid"},
        {"return { { id = 'chef_kid', cooldown = -1 } }", "Invalid chef voice timing: chef_kid"},
        {"return { { id = 'chef_kid', cooldown = 1/0 } }", "Invalid chef voice timing: chef_kid"},
        {"return { { id = 'chef_kid', priority = 4 } }", "Invalid chef voice timing: chef_kid"},
        {"return { { id = 'chef_kid', priority = -1 } }", "Invalid chef voice timing: chef_kid"},
    };
    for (const Case& c : cases) {
        VoiceTable table;
        EXPECT_EQ(LoadError(c.text, table), c.message) << c.text;
    }
    VoiceTable table;
    // The wording of a syntax error belongs to Lua, so only part of the temporary file's name is
    // looked for.
    EXPECT_NE(LoadError("return {", table).find("voices"), std::string::npos);
    // An endless loop has to be stopped by the sandbox, or loading the rules would never return.
    EXPECT_NE(LoadError("while true do end", table).find("instruction budget"), std::string::npos);
    // Rows before the failing one keep their values.
    EXPECT_EQ(LoadError("return { chef_enabled = true, { id = 'chef_fire', cooldown = 3, priority = 2 }, 7 }", table),
              "Invalid voice row");
    EXPECT_TRUE(table.chefEnabled);
    EXPECT_EQ(table.voices[3].cooldown, 3.0f);
    EXPECT_EQ(table.voices[3].priority, 2);
    VoiceTable missing;
    EXPECT_THROW(VoiceRules::Load(std::filesystem::temp_directory_path() / "tamsek-no-such-voices.lua", missing),
                 std::runtime_error);
}

// Values of the wrong type are not errors but fall back to the defaults, even 0 for enabled, which
// leaves the voice on. The second row shows that cooldown 0 and priority 3, the ends of their
// ranges, are accepted.
TEST(VoiceRules, DefaultsAndWrongTypes) {
    VoiceTable table;
    EXPECT_EQ(LoadError("return { chef_enabled = 'yes', { id = 'chef_lift', cooldown = 'x', priority = true, "
                        "enabled = 0 }, { id = 'chef_kid', enabled = false, cooldown = 0, priority = 3 } }",
                        table),
              "");
    EXPECT_FALSE(table.chefEnabled);
    EXPECT_EQ(table.voices[5].cooldown, 10.0f);
    EXPECT_EQ(table.voices[5].priority, 1);
    EXPECT_TRUE(table.voices[5].enabled);
    EXPECT_FALSE(table.voices[4].enabled);
    EXPECT_EQ(table.voices[4].priority, 3);
}

// Mostly checks relations and limits instead of exact numbers, so the file can be tuned without
// editing the test.
TEST(VoiceRules, ShippedFile) {
    VoiceTable table;
    VoiceRules::Load(std::filesystem::path(VORN_SOURCE_DIR) / "Games/Tamsek/Scripts/voices.lua", table);
    const auto& v = table.voices;
    EXPECT_TRUE(table.chefEnabled);
    EXPECT_FALSE(v[1].enabled);
    EXPECT_TRUE(v[0].enabled && v[3].enabled && v[5].enabled);
    // The fire line has to outrank the opening, so that it is spoken first and can take its place
    // in a full queue.
    EXPECT_GT(v[3].priority, v[0].priority);
    // Below 2 the opening gets the short wait of 2.5 s, so it is dropped rather than spoken late.
    EXPECT_LT(v[0].priority, 2);
    EXPECT_GT(v[3].cooldown, 3.0f);
    // Every id has its row: a file that left one out would keep a default.
    const std::string text = [] {
        std::ifstream in(std::filesystem::path(VORN_SOURCE_DIR) / "Games/Tamsek/Scripts/voices.lua");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // substr(8) cuts off the eight characters of "?voices/", the prefix VoiceRules::Load puts
    // before an id. The quotes make the match exact, so an id that is only part of a longer one
    // does not count; the file therefore has to write its ids in double quotes.
    for (int i = 0; i < kChefVoices; ++i)
        EXPECT_NE(text.find("\"" + SoundCatalog()[size_t(kFirstChefVoice + i)].substr(8) + "\""), std::string::npos);
}

}  // namespace
}  // namespace Tamsek
