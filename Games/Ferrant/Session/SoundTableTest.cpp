// The `snd` table through a session, its device rendering offline (the session has no live
// output in tests), and the pure parts of its entries as tables of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Engine/Audio/Device.h"
#include "Engine/Audio/WavFixtures.h"
#include "Games/Ferrant/Session/FerrantTestSupport.h"
#include "Games/Ferrant/Session/SoundTable.h"

namespace Ferrant {
namespace {

using Ferrant::Testing::FerrantTest;
using Ferrant::Testing::kRecordingMain;

// The bank's limiter looks 6 ms ahead, so what goes in comes out this many frames later.
constexpr size_t kLookAhead = 265;

// The rows try each limit from outside: gain 10 becomes 4, gain -1 becomes 0, pitch 0.1 and 9
// become 0.25 and 4, and pan 5 is hard right. A pitch that isn't a number falls back to 1. The
// last row checks a point between centre and edge, with pan 0.5 at an angle of 0.375 pi.
TEST(SoundRequest, ClampsAndPansWithEqualPower) {
    struct Case {
        std::optional<double> gain, pitch, pan;
        float left, right, rate;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, 1.0f, 1.0f, 1.0f},
        {10.0, 1.0, 0.0, 4.0f, 4.0f, 1.0f},
        {1.0, 0.1, 0.0, 1.0f, 1.0f, 0.25f},
        {1.0, 9.0, 0.0, 1.0f, 1.0f, 4.0f},
        {-1.0, std::nan(""), 0.0, 0.0f, 0.0f, 1.0f},
        {1.0, 1.0, -1.0, 1.41421356f, 0.0f, 1.0f},
        {1.0, 1.0, 5.0, 0.0f, 1.41421356f, 1.0f},
        {2.0, 1.0, 0.5, float(std::cos(0.375 * std::numbers::pi) * 2 * 1.41421356),
         float(std::sin(0.375 * std::numbers::pi) * 2 * 1.41421356), 1.0f},
    };
    for (const Case& c : cases) {
        const Vorn::Audio::PlayRequest r = SoundRequest(3, c.gain, c.pitch, c.pan);
        EXPECT_EQ(r.sound, 3);
        EXPECT_EQ(r.variant, 0);
        EXPECT_EQ(r.group, -1);
        EXPECT_FLOAT_EQ(r.stealFade, 0.02f);
        // A fixed tolerance is used because the cosine of pi/2 comes out as a tiny number and not
        // as exactly 0, which a relative comparison would refuse. In the messages -9 marks an
        // absent value.
        EXPECT_NEAR(r.left, c.left, 1e-6) << c.gain.value_or(-9) << " " << c.pan.value_or(-9);
        EXPECT_NEAR(r.right, c.right, 1e-6) << c.gain.value_or(-9) << " " << c.pan.value_or(-9);
        EXPECT_FLOAT_EQ(r.pitch, c.rate);
    }
}

// A cutoff of 0, below 0 or not a number opens the filter, while 100 is raised to 180 and 30000
// lowered to 22000. The glide is held to 0.005..5, with 0.12 when absent or not a number.
TEST(SoundMuffle, CutoffAndGlide) {
    struct Case {
        double cutoff;
        std::optional<double> glide;
        float wantCutoff, wantGlide;
    } cases[] = {
        {0, std::nullopt, 0, 0.12f},         {-5, std::nullopt, 0, 0.12f},   {100, std::nullopt, 180, 0.12f},
        {30000, std::nullopt, 22000, 0.12f}, {1000, 0.0, 1000, 0.005f},      {1000, 9.0, 1000, 5.0f},
        {std::nan(""), std::nan(""), 0, 0.12f},
    };
    for (const Case& c : cases) {
        const Muffle m = MuffleTarget(c.cutoff, c.glide);
        EXPECT_FLOAT_EQ(m.cutoff, c.wantCutoff) << c.cutoff;
        EXPECT_FLOAT_EQ(m.glide, c.wantGlide) << c.cutoff;
    }
}

TEST(SoundNames, AssetNamesOnlyWithAnOptionalMark) {
    // The last name is 64 characters long in all, but the mark is left out of the count.
    for (const std::string& good : std::vector<std::string>{"hit", "?hit", "a_b-C9", "?" + std::string(63, 'x')})
        EXPECT_TRUE(IsSoundName(good)) << good;
    // The last name is one character over the limit. The others fail on being empty, on a mark
    // alone or doubled, or on a slash, space or dot.
    for (const std::string& bad : std::vector<std::string>{"", "?", "../x", "a/b", "a b", "x.wav", "??a", std::string(64, 'x')})
        EXPECT_FALSE(IsSoundName(bad)) << bad;
}

// Puts the sound files in place before a session starts. A test then writes its script, calls
// Start, and calls Bank if it needs a device to render from.
class SoundTable : public FerrantTest {
protected:
    void SetUp() override {
        FerrantTest::SetUp();
        // A skip in the base class returns only from that function, so this one has to stop by
        // itself.
        if (IsSkipped()) return;
        // A long constant sound and a short one, as the bank expects them.
        Vorn::Testing::WriteBytes(dir / "Audio/hum_0.wav",
                                  Vorn::Audio::Testing::MakeWav(Vorn::Audio::Testing::Constant(44100, 2000)));
        // A tenth of a second at 44100 samples a second, which the length check relies on. The
        // bank name is the file name without "_0.wav".
        Vorn::Testing::WriteBytes(dir / "Audio/tick_0.wav",
                                  Vorn::Audio::Testing::MakeWav(Vorn::Audio::Testing::Constant(4410, 2000)));
        std::filesystem::copy_file(Vorn::Testing::SourceDir() / "Tests/fixtures/audio/loop44k.ogg", dir / "Audio/song.ogg");
    }
    // Needs a started session. A failed assertion leaves only this function, not the test that
    // called it.
    void Bank() {
        ASSERT_EQ(Eval("return tostring(snd.bank({'hum', 'tick'}))"), "true");
        ASSERT_NE(session->audioDevice, nullptr);
        // The flag belongs to one device, so a test whose bank is made elsewhere must set it again
        // before rendering.
        session->audioDevice->offline = true;
    }
    // Two samples make a frame: frame i has its left sample at 2i and its right one at 2i + 1.
    std::vector<int16_t> Render(int frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        session->audioDevice->Render(out.data(), frames);
        return out;
    }
    // The start is given in frames so that callers can pass over the limiter's delay or a fade.
    static bool Silent(const std::vector<int16_t>& out, size_t fromFrame = 0) {
        for (size_t i = fromFrame * 2; i < out.size(); ++i)
            if (out[i] != 0) return false;
        return true;
    }
    void Update() { session->Update(1.0f / 60, {}, false); }
};

// Before the bank every entry gives a harmless answer instead of an error; afterwards only unknown
// names do.
TEST_F(SoundTable, PlayNeedsABankAndAKnownName) {
    Script("main.lua", kRecordingMain);
    Start();
    EXPECT_EQ(Eval("return tostring(snd.play('hum'))"), "false");
    EXPECT_EQ(Eval("return tostring(snd.len('hum'))"), "0");
    EXPECT_EQ(Eval("return tostring(snd.has())"), "false");
    Bank();
    EXPECT_EQ(Eval("return tostring(snd.has())"), "false") << "no live output";
    EXPECT_EQ(Eval("return tostring(snd.play('nope'))"), "false");
    EXPECT_EQ(Eval("return tostring(snd.len('tick'))"), "0.1");
    EXPECT_EQ(Eval("return tostring(snd.len('nope'))"), "0");
    EXPECT_EQ(Eval("return tostring(snd.play('hum', 1, 1, -1))"), "true");
    const std::vector<int16_t> left = Render(512);
    // Frame 400 lies beyond the 265 frames of look-ahead, so the sound has come through by then.
    // At the far left the right gain is exactly 0, hence the strict comparison below.
    EXPECT_GT(left[400 * 2], 0);
    EXPECT_EQ(left[400 * 2 + 1], 0) << "hard left";
    EXPECT_EQ(Eval("snd.hush() return tostring(snd.play('tick', 'loud', {}, 0))"), "true") << "other types: defaults";
    // Lets the hum die away completely. It sounds on the left only, and what was left of it would
    // spoil the comparison of both sides below.
    Render(2048);
    EXPECT_EQ(Eval("return tostring(snd.play('tick'))"), "true");
    const std::vector<int16_t> centre = Render(512);
    EXPECT_GT(centre[400 * 2], 0);
    EXPECT_EQ(centre[400 * 2], centre[400 * 2 + 1]);
}

TEST_F(SoundTable, BankNamesMustBeAssetNames) {
    Script("main.lua", kRecordingMain);
    Start();
    // The bad name stands second, so a bank that took its names in one by one would show here. No
    // device may come of it.
    const std::string error = Eval("return snd.bank({'hum', '../x'})");
    EXPECT_NE(error.find("'../x' is not a sound name"), std::string::npos) << error;
    EXPECT_EQ(session->audioDevice, nullptr);
    // This name passes the name check, and the failure comes from loading it. The session must
    // still end up without a device.
    EXPECT_NE(Eval("return snd.bank({'hum', 'missing'})").find("error: "), std::string::npos);
    EXPECT_EQ(session->audioDevice, nullptr);
}

TEST_F(SoundTable, TheSameBankKeepsTheDeviceAndItsVoices) {
    Script("main.lua", kRecordingMain);
    Start();
    Bank();
    // Kept only to compare addresses while the first device is alive.
    Vorn::Audio::Device* first = session->audioDevice.get();
    Eval("snd.play('hum')");
    Render(256);
    EXPECT_EQ(Eval("return tostring(snd.bank({'hum', 'tick'}))"), "true");
    EXPECT_EQ(session->audioDevice.get(), first);
    EXPECT_FALSE(Silent(Render(256))) << "the voice plays on";
    Eval("snd.bank({'tick'})");
    // The new device isn't compared with the old address, because memory that was freed can be
    // handed out again.
    EXPECT_NE(session->audioDevice.get(), nullptr);
    // The index is rebuilt with the bank, so names of the old one are gone.
    EXPECT_EQ(Eval("return tostring(snd.len('hum'))"), "0");
    EXPECT_FLOAT_EQ(session->audioDevice->masterVolume.load(), 0.85f);
}

TEST_F(SoundTable, SoundOffSilencesTheMixMusicTooFromTheNextUpdate) {
    Script("main.lua", kRecordingMain);
    Start();
    Bank();
    Eval("snd.music_tempo(120) snd.music_add('s', 'song.ogg', 2, 0, true) snd.music_play('s')");
    // The song is decoded apart from the call that adds it, so the test waits here to have the
    // music ready for the next update.
    session->music->WaitForDecoding();
    Eval("snd.play('hum')");
    Update();
    EXPECT_FALSE(Silent(Render(512)));
    Eval("snd.on(false)");
    // Play refuses at once, before any update has run, while the volume falls only with the update
    // below.
    EXPECT_EQ(Eval("return tostring(snd.play('hum'))"), "false");
    Update();
    EXPECT_FLOAT_EQ(session->audioDevice->masterVolume.load(), 0.0f);
    // The first frames out of the limiter still hold what went in at full volume, so the silence
    // is checked after them.
    EXPECT_TRUE(Silent(Render(512), kLookAhead));
    Eval("snd.on(true)");
    Update();
    // The session's own volume is scaled by the same 0.85 that a new bank starts with.
    EXPECT_FLOAT_EQ(session->audioDevice->masterVolume.load(), std::clamp(session->volume, 0.0f, 1.0f) * 0.85f);
    // No sound is started again before this, so turning sound off mutes what plays but doesn't end
    // it.
    EXPECT_FALSE(Silent(Render(512)));
}

// Two voices at different pitches must both end in time from a single call.
TEST_F(SoundTable, HushSilencesEveryVoiceWithin25Ms) {
    Script("main.lua", kRecordingMain);
    Start();
    Bank();
    // Every step's own answer is checked, so a failure says which one went wrong.
    ASSERT_EQ(Eval("return tostring(snd.play('hum')) .. tostring(snd.play('hum', 1, 0.5))"), "truetrue");
    EXPECT_FALSE(Silent(Render(512)));
    ASSERT_EQ(Eval("snd.hush()"), "nil");
    const std::vector<int16_t> out = Render(2048);
    // The hush is a fade and not a cut, and the look-ahead holds earlier sound as well, so the
    // beginning must still be heard.
    EXPECT_FALSE(Silent(std::vector<int16_t>(out.begin(), out.begin() + 2 * 1000)));
    size_t lastLoud = 0;
    // Keeps the last sample that isn't zero; halving the index turns it into a frame.
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] != 0) lastLoud = i / 2;
    // 25 ms at 44100 frames a second are 1102.5, rounded up to 1103. With the 265 frames of delay
    // the limit is 1368, well within the 2048 rendered.
    EXPECT_LT(lastLoud, 1103 + kLookAhead) << "the last frame that sounds after the hush";
}

TEST_F(SoundTable, MuffleSetsTheDeviceLowPassTarget) {
    Script("main.lua", kRecordingMain);
    Start();
    Eval("snd.muffle(900)");  // no device: nothing to do
    Bank();
    // Both values are out of range, so the device must get the limits and not the numbers as
    // given.
    Eval("snd.muffle(100, 0)");
    EXPECT_FLOAT_EQ(session->audioDevice->lowpassTarget.load(), 180.0f);
    EXPECT_FLOAT_EQ(session->audioDevice->lowpassTime.load(), 0.005f);
    // Opens the filter again, with the usual glide because none is given.
    Eval("snd.muffle(-5)");
    EXPECT_FLOAT_EQ(session->audioDevice->lowpassTarget.load(), 0.0f);
    EXPECT_FLOAT_EQ(session->audioDevice->lowpassTime.load(), 0.12f);
}

TEST_F(SoundTable, MusicEntriesReadTheirArguments) {
    Script("main.lua", kRecordingMain);
    Start();
    // Both a path that climbs out of the Audio folder and an absolute one are refused with the
    // same message.
    EXPECT_NE(Eval("snd.music_add('x', '../Scripts/main.lua', 4, 0, true)").find("is not a file under Audio"),
              std::string::npos);
    EXPECT_NE(Eval("snd.music_add('x', '/etc/passwd', 4, 0, true)").find("is not a file under Audio"),
              std::string::npos);
    EXPECT_NE(Eval("snd.music_add('x', 'song.ogg', 0, 0, true)").find("beats above 0"), std::string::npos);
    // With nothing added there is nothing to wait for, and the refused entries above leave no
    // problem text behind.
    EXPECT_EQ(Eval("return tostring(snd.music_ready())"), "true");
    EXPECT_EQ(Eval("return snd.music_problems()"), "");
    Eval("snd.music_add('s', 'song.ogg', 2, 0, true, nil, 120)");
    EXPECT_EQ(Eval("return tostring(snd.music_play('nope'))"), "false");
    EXPECT_EQ(Eval("return tostring(snd.music_play('s', 'beat', 0.1))"), "true");
    // The values are held to their limits: rate 5 becomes 3, gain 3 becomes 2 and a time of 0
    // becomes 0.005.
    Eval("snd.music_rate(5) snd.music_gain(3, 0)");
    EXPECT_DOUBLE_EQ(session->music->TargetRate(), 3);
    EXPECT_DOUBLE_EQ(session->music->Gain(), 2);
    EXPECT_DOUBLE_EQ(session->music->GainTime(), 0.005);
    // In Lua 0/0 is not a number, which puts the rate back to 1.
    Eval("snd.music_rate(0/0)");
    EXPECT_DOUBLE_EQ(session->music->TargetRate(), 1);
    // No update has run since the cue, so the song is still the next one: nothing is heard or
    // playing, and its name stands in the fourth place.
    EXPECT_EQ(Eval("local a, b, c, d, e, f = snd.music_now() return table.concat({a, b, c, d, e, f}, ',')"),
              ",0,,s,0,1");
    EXPECT_FALSE(session->music->Recording()) << "no recording option";
}

TEST_F(SoundTable, ScriptClockStepsOnlyWithoutLiveOutput) {
    Script("main.lua", kRecordingMain);
    Start();
    Update();
    // One update of 1/60 s moves the music on by 44100 / 60 = 735 frames.
    const int64_t byUpdate = session->music->Rendered();
    EXPECT_EQ(byUpdate, 735) << "a sixtieth of a second";
    // Ignored, because the script hasn't taken the clock yet.
    Eval("snd.music_step(1)");
    EXPECT_EQ(session->music->Rendered(), byUpdate) << "the clock is the session's";
    Eval("snd.music_clock(true)");
    // Once the script has the clock, an update leaves the music where it is.
    Update();
    EXPECT_EQ(session->music->Rendered(), byUpdate);
    Eval("snd.music_step(1)");
    // A whole second was asked for, but only 11025 frames are added, a quarter of a second, so one
    // long step is cut short.
    EXPECT_EQ(session->music->Rendered(), byUpdate + 11025);
}

// An option that is given but empty counts the same as one left out.
TEST_F(SoundTable, EmptyRecordOptionRecordsNothing) {
    Script("main.lua", kRecordingMain);
    Start({{"ferrant.music_record", ""}});
    EXPECT_FALSE(session->music->Recording());
}

TEST_F(SoundTable, FailingHookFadesTheVoicesAndStopsTheMusic) {
    // The bank and the music are set up while the script loads, so the device exists as soon as
    // Start returns. The global fail lets the test break the frame hook later.
    Script("main.lua", R"(
snd.bank({'hum', 'tick'})
snd.music_add('s', 'song.ogg', 2, 0, true, nil, 120)
snd.music_play('s')
fail = false
return { frame = function() if fail then error("boom") end end, draw = function() end, ui = function() end }
)");
    Start();
    session->audioDevice->offline = true;
    session->music->WaitForDecoding();
    Eval("snd.play('hum')");
    Update();
    ASSERT_NE(session->music->Current(), nullptr);
    EXPECT_FALSE(Silent(Render(512)));
    Eval("fail = true");
    // The frame hook raises in this update, which must record the error, fade the voices and move
    // the song from current to a fading tail.
    Update();
    ASSERT_FALSE(session->scriptError.empty());
    EXPECT_EQ(session->music->Current(), nullptr);
    ASSERT_GE(session->music->TailCount(), 1);
    // The newest tail is the one made by the failure, and 0.08 s at 44100 frames a second are
    // 3528.
    EXPECT_EQ(session->music->TailFade(session->music->TailCount() - 1), 3528);
    // The voices fade within 25 ms and the music's tail within 80 ms of what the device plays.
    Render(int(session->audioDevice->MusicBuffered(0)));  // mixed before the failure
    // With the older mix played out, this update mixes music again, now with the fade in it.
    Update();
    const std::vector<int16_t> after = Render(int(session->audioDevice->MusicBuffered(0)));
    // The fade and the limiter's delay end by frame 3528 + 265 = 3793; the voices have the shorter
    // fade and are gone before that.
    EXPECT_TRUE(Silent(after, 3528 + kLookAhead)) << "silent once the 0.08 s fade is over";
    Update();
    // Checked from the first frame this time, as neither a fade nor delayed sound is left.
    EXPECT_TRUE(Silent(Render(int(session->audioDevice->MusicBuffered(0)))));
}

}  // namespace
}  // namespace Ferrant
