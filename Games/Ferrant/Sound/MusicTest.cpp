// The music engine offline, on its own clock: songs are the engine's audio fixtures (one second
// of 440 Hz | 660 Hz at 44.1 kHz, and a 48 kHz tone), at 120 bpm, so a beat is 22050 frames.
#include "Games/Ferrant/Sound/Music.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>

#include "Engine/Audio/Device.h"
#include "Engine/Testing/TestSupport.h"

namespace Ferrant {
namespace {

const std::filesystem::path kFixtures = Vorn::Testing::SourceDir() / "Tests/fixtures/audio";
// NaN fails every ordered comparison, so it slips past a check that only turns away values too
// small or too large. The tests feed it in for bpm, beats, jumps, fades, rates and time steps.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// GoogleTest builds this anew for each test, so no songs, tails or log lines carry over. Members
// are destroyed in reverse order, so the engine is gone before the folder it records into.
struct MusicFixture : ::testing::Test {
    Vorn::Testing::TempDir dir{"ferrant-music"};
    Music music;
    void Record() { music.StartRecording((dir / "mix.wav").string()); }
    // The one-second fixture as a song of the given beats (at 120 bpm unless the shared tempo is used).
    void Song(const std::string& name, double beats, bool loops, std::optional<double> loopFrom = std::nullopt) {
        // The file holds 44100 frames, two beats at this tempo. A song of fewer beats ends while
        // the file still has sound, and that rest rings out as a tail.
        music.Add(kFixtures, name, "loop44k.ogg", beats, 0, loops, loopFrom, 120.0);
    }
    // A cue takes effect inside Render, so one frame is rendered to make the switch and the caller
    // starts at position 1, not 0. A failed ASSERT here only returns from this helper; the test
    // itself runs on.
    void PlayNow(const std::string& name) {
        music.WaitForDecoding();
        ASSERT_TRUE(music.Cue(name, "now", 1, 0));
        music.Render(nullptr, 1);
        ASSERT_NE(music.Current(), nullptr);
        ASSERT_EQ(music.Current()->name, name);
    }
    // The "-" stands for no song, so a comparison can fail with a readable message where a null
    // Current() would crash.
    std::string Playing() const { return music.Current() ? music.Current()->name : "-"; }
};

TEST(MusicTempo, BpmBetween20And400Only) {
    // 60 / 120 * 44100 = 22050. Both ends of the range are themselves refused, as the next two
    // lines show.
    EXPECT_DOUBLE_EQ(*FramesPerBeat(120), 22050.0);
    EXPECT_FALSE(FramesPerBeat(20));
    EXPECT_FALSE(FramesPerBeat(400));
    EXPECT_FALSE(FramesPerBeat(kNaN));
    Music m;
    EXPECT_DOUBLE_EQ(m.FramesPerBeatShared(), kDefaultFramesPerBeat);
    // A refused tempo leaves the shared one as it was; it does not fall back to some nearest
    // allowed value.
    m.SetTempo(20, std::nullopt);
    m.SetTempo(400, std::nullopt);
    EXPECT_DOUBLE_EQ(m.FramesPerBeatShared(), kDefaultFramesPerBeat);
    // The second argument is the latency in seconds, held between -0.25 and 0.5: 1.0 becomes 0.5
    // here and -3.0 becomes -0.25 below.
    m.SetTempo(120, 1.0);
    EXPECT_DOUBLE_EQ(m.FramesPerBeatShared(), 22050.0);
    EXPECT_DOUBLE_EQ(m.LatencySetting(), 0.5);
    m.SetTempo(120, -3.0);
    EXPECT_DOUBLE_EQ(m.LatencySetting(), -0.25);
}

TEST_F(MusicFixture, AddRefusesPathsOutOfAudioAndBeatsNotAboveZero) {
    // One path climbs out directly, one is absolute, one climbs out through a subfolder and one is
    // empty.
    for (const char* file : {"../x.ogg", "/etc/passwd", "a/../../b.ogg", ""})
        EXPECT_THROW(music.Add(kFixtures, "x", file, 4, 0, false, std::nullopt, std::nullopt), std::invalid_argument)
            << file;
    // Infinity is above zero but still refused: a song's length must be finite.
    for (double beats : {0.0, -1.0, kNaN, std::numeric_limits<double>::infinity()})
        EXPECT_THROW(music.Add(kFixtures, "x", "loop44k.ogg", beats, 0, true, std::nullopt, std::nullopt),
                     std::invalid_argument)
            << beats;
    // A refused Add throws without leaving a trace: there is no song to wait for and no problem to
    // report.
    EXPECT_TRUE(music.Ready(std::nullopt)) << "nothing was added";
    EXPECT_EQ(music.Problems(), "");
}

TEST_F(MusicFixture, SameNameUpdatesOnlyWithTheSameFile) {
    // Beats 4 with a loop from beat 9 gives 4 - 1 = 3, which keeps at least one beat inside the
    // loop.
    music.Add(kFixtures, "a", "loop44k.ogg", 4, 0, false, 9.0, 20.0);
    // The pointer is kept through the later Add calls, so an update has to change the song in
    // place, not replace it.
    const Ferrant::Song* a = music.FindSong("a");
    ASSERT_NE(a, nullptr);
    EXPECT_DOUBLE_EQ(a->loopBeat, 3) << "loop beat clamped to beats - 1";
    EXPECT_DOUBLE_EQ(a->ownFramesPerBeat, 0) << "a bpm of 20 follows the shared tempo";
    // Another file under a known name changes nothing at all, and does so without throwing: beats
    // stay 4, not 8.
    music.Add(kFixtures, "a", "tone48k.ogg", 8, 0, true, std::nullopt, 120.0);
    EXPECT_DOUBLE_EQ(a->beats, 4);
    // Paths are compared once normalised, so "./loop44k.ogg" is the same file and every setting is
    // taken over.
    music.Add(kFixtures, "a", "./loop44k.ogg", 8, 0, true, 2.0, 120.0);
    EXPECT_DOUBLE_EQ(a->beats, 8);
    EXPECT_TRUE(a->loops);
    EXPECT_DOUBLE_EQ(a->loopBeat, 2);
    EXPECT_DOUBLE_EQ(a->ownFramesPerBeat, 22050);
}

TEST_F(MusicFixture, FailedSongsAreNamedAndTheirCuesDropped) {
    music.Add(kFixtures, "wide", "tone48k.ogg", 4, 0, false, std::nullopt, std::nullopt);
    music.Add(kFixtures, "gone", "missing.ogg", 4, 0, false, std::nullopt, std::nullopt);
    // Asked while it may still decode: kept pending, then dropped when the decode fails.
    music.Cue("wide", "now", 1, 0);
    // What that cue returned is not checked, since it depends on whether the decode had already
    // failed when it was made.
    music.WaitForDecoding();
    music.Render(nullptr, 4);
    EXPECT_EQ(music.Current(), nullptr);
    EXPECT_EQ(music.NextSongName(), "");
    EXPECT_FALSE(music.Cue("wide", "now", 1, 0));
    EXPECT_FALSE(music.Cue("nobody", "now", 1, 0));
    // Asked by name, a failed song is not ready. Asked without a name, the answer is yes, because
    // a failed song is no longer waited for; otherwise one bad file would hold up the caller for
    // good.
    EXPECT_FALSE(music.Ready(std::string("wide")));
    EXPECT_TRUE(music.Ready(std::nullopt));
    // Problems come in the order the songs were added, joined by "; ", each with its normalised
    // path and its own reason.
    const std::string wide = "cannot use music " + (kFixtures / "tone48k.ogg").lexically_normal().string() +
                             " (it must be 44.1 kHz, one or two channels)";
    const std::string gone = "cannot use music " + (kFixtures / "missing.ogg").lexically_normal().string() + " (not read)";
    EXPECT_EQ(music.Problems(), wide + "; " + gone);
}

// mono44k.ogg: a quarter second of 330 Hz in one channel (ffmpeg's sine source, libvorbis -q:a 0).
TEST(MusicDecode, MonoFillsBothSidesAndGarbageIsRefused) {
    // The same vector goes through every call below, so frames left over from an earlier decode
    // would show in the checks for empty.
    std::vector<int16_t> frames;
    ASSERT_EQ(DecodeSong(Vorn::Testing::ReadBytes(kFixtures / "mono44k.ogg"), frames), DecodeResult::Ok);
    // A quarter second is 11025 frames; the bound sits a little lower and counts two samples to a
    // frame.
    ASSERT_GE(frames.size(), size_t(2 * 11000));
    bool sound = false;
    for (size_t i = 0; i < frames.size(); i += 2) {
        ASSERT_EQ(frames[i], frames[i + 1]) << i;
        // Silence would also have equal sides, so at least one sample must differ from zero.
        sound |= frames[i] != 0;
    }
    EXPECT_TRUE(sound);
    // No bytes at all counts as not read, while bytes that are no Ogg Vorbis stream count as
    // damaged.
    EXPECT_EQ(DecodeSong("", frames), DecodeResult::NotRead);
    std::string reason;
    EXPECT_EQ(DecodeSong("OggS but not really an Ogg Vorbis stream", frames, &reason), DecodeResult::Damaged);
    EXPECT_EQ(reason, "not an Ogg Vorbis stream");
    EXPECT_TRUE(frames.empty());
    const std::string song = Vorn::Testing::ReadBytes(kFixtures / "loop44k.ogg");
    // With nine bytes missing the stream is still recognised, as the different reason shows, yet
    // the song is refused whole and no partial frames are handed back.
    EXPECT_EQ(DecodeSong(song.substr(0, song.size() - 9), frames, &reason), DecodeResult::Damaged);
    EXPECT_EQ(reason, "the file is cut short");
    EXPECT_TRUE(frames.empty());
    // The reason pointer may be left out.
    EXPECT_EQ(DecodeSong(Vorn::Testing::ReadBytes(kFixtures / "tone48k.ogg"), frames), DecodeResult::WrongFormat);
}

TEST_F(MusicFixture, ACueWaitsForItsSongThenSwitches) {
    Song("a", 2, true);
    EXPECT_TRUE(music.Cue("a", "later", 1, 0)) << "an unknown mode is now";
    EXPECT_EQ(music.NextSongName(), "a");
    music.WaitForDecoding();
    EXPECT_TRUE(music.Ready(std::string("a")));
    // The first of the ten frames both switches and plays, so the position is 10 and not 9.
    music.Render(nullptr, 10);
    EXPECT_EQ(Playing(), "a");
    EXPECT_DOUBLE_EQ(music.Position(), 10);
}

// Where a cue switches from a playing one-beat song (22050 frames of a 44100-frame file) at
// frame 1000, and the fade the outgoing song's tail gets.
TEST_F(MusicFixture, CueModesSwitchWhereTheyShouldWithTheirTails) {
    struct Case {
        const char* mode;
        // What x means depends on the mode: a grid in beats for "beat", seconds for "in" (0.25 s
        // is 11025 frames).
        double x;
        // This may fall between two frames. For 5512.5 the switch waits for position 5513, so from
        // 1000 it takes 5513 - 1000 + 1 = 4514 single-frame renders.
        double switchAt;
        // A song cut in the middle fades over 420 frames; one that reached its end gets 3600.
        int tail;
    } cases[] = {
        {"now", 1, 1000, 420},
        {"beat", 0.1, 5512.5, 420},     // a quarter-beat grid
        {"beat", 1, 22050, 3600},       // capped at the end, so it ended
        {"end", 1, 22050, 3600},
        {"in", 0.25, 1000 + 11025, 420},
    };
    for (const Case& c : cases) {
        // Each case has an engine of its own, so the newest tail can only come from this case's
        // switch.
        Music m;
        m.Add(kFixtures, "a", "loop44k.ogg", 1, 0, true, std::nullopt, 120.0);
        m.Add(kFixtures, "b", "loop44k.ogg", 4, 0, true, std::nullopt, 120.0);
        m.WaitForDecoding();
        m.Cue("a", "now", 1, 0);
        m.Render(nullptr, 1000);
        ASSERT_DOUBLE_EQ(m.Position(), 1000);
        ASSERT_TRUE(m.Cue("b", c.mode, c.x, 0.5));
        int64_t frames = 0;
        // Rendering frame by frame finds the exact frame of the switch, and the limit ends the
        // loop if the switch never comes.
        while (m.Current()->name == "a" && frames < 100000) {
            m.Render(nullptr, 1);
            ++frames;
        }
        // The switch fires on the first frame whose position has reached the switch point.
        EXPECT_EQ(frames, int64_t(std::ceil(c.switchAt)) - 1000 + 1) << c.mode << " " << c.x;
        // New tails go to the back of the list, so the last one belongs to the song just cut.
        ASSERT_GE(m.TailCount(), 1) << c.mode;
        EXPECT_EQ(m.TailFade(m.TailCount() - 1), c.tail) << c.mode << " " << c.x;
        EXPECT_DOUBLE_EQ(m.Position(), 11025 + 1) << "b starts at its beat 0.5";
    }
}

TEST_F(MusicFixture, WithNothingPlayingInWaitsItsSeconds) {
    Song("a", 2, true);
    music.WaitForDecoding();
    music.Cue("a", "in", 0.5, 0);
    // 0.5 s is 22050 frames. They all pass in silence, and the song starts on the frame after
    // them.
    music.Render(nullptr, 22050);
    EXPECT_EQ(music.Current(), nullptr);
    music.Render(nullptr, 1);
    EXPECT_EQ(Playing(), "a");
}

TEST_F(MusicFixture, LoopGoesRoundWithALongTailAndJumpsWrapIntoTheLoop) {
    Record();
    Song("a", 1.2, true, 0.2);  // loop from frame 4410 to 26460
    PlayNow("a");
    // PlayNow has already played one frame, so 26459 more bring the position to the loop's end.
    // Standing on the end does not wrap yet; the next frame goes back to 4410, plays, and leaves
    // 4411.
    music.Render(nullptr, 26459);
    EXPECT_DOUBLE_EQ(music.Position(), 26460);
    music.Render(nullptr, 1);
    EXPECT_DOUBLE_EQ(music.Position(), 4411);
    // The file has 44100 - 26460 = 17640 more frames after the loop's end, so going round lets
    // them ring under the new pass with a long fade, where a jump gets the short 420.
    EXPECT_EQ(music.TailFade(music.TailCount() - 1), 16384);
    EXPECT_NE(music.EventLines().back().find("a goes round"), std::string::npos);

    // The loop is 22050 frames long, and 66150 - 2 * 22050 = 22050 is the first place inside it.
    // The log still names the beat that was asked for, 3.00.
    music.Jump(3);  // frame 66150 wraps to 22050
    EXPECT_DOUBLE_EQ(music.Position(), 22050);
    EXPECT_EQ(music.TailFade(music.TailCount() - 1), 420);
    EXPECT_NE(music.EventLines().back().find("jump in a from beat 0.20 to 3.00"), std::string::npos);
    music.Jump(kNaN);
    EXPECT_DOUBLE_EQ(music.Position(), 22050) << "a beat that is not a number does not jump";
    // A beat below zero goes to the song's start. That lies before the loop, so the opening is
    // heard again.
    music.Jump(-4);
    EXPECT_DOUBLE_EQ(music.Position(), 0);
}

TEST_F(MusicFixture, JumpPastTheEndOfANonLoopingSongEndsIt) {
    Record();
    Song("a", 1, false);
    PlayNow("a");
    // Without a loop there is nothing to wrap into, so the jump stops at the end, and the song
    // ends on the next rendered frame.
    music.Jump(5);
    EXPECT_DOUBLE_EQ(music.Position(), 22050);
    music.Render(nullptr, 1);
    EXPECT_EQ(music.Current(), nullptr);
    EXPECT_NE(music.EventLines().back().find("a ended, nothing after it"), std::string::npos);
    EXPECT_EQ(music.TailCount(), 2) << "the jump's cut and the rest of the file ringing out";
    // The ring-out has 44100 - 22050 = 22050 frames. One was played above, and these 22048 leave
    // exactly one; the jump's 420-frame tail is long gone.
    music.Render(nullptr, 22048);
    EXPECT_EQ(music.TailCount(), 1) << "to its last frame";
    music.Render(nullptr, 2);
    EXPECT_EQ(music.TailCount(), 0);
}

TEST_F(MusicFixture, StopFadesOverItsFrames) {
    // Seconds times 44100: 0.05 gives 2205 and 0.08 gives 3528. Zero is raised to 64 frames, and
    // NaN gets the same 2205 as 0.05.
    for (auto [fade, frames] : {std::pair{0.05, 2205}, {0.0, 64}, {kNaN, 2205}, {0.08, 3528}}) {
        Music m;
        m.Add(kFixtures, "a", "loop44k.ogg", 2, 0, true, std::nullopt, 120.0);
        m.WaitForDecoding();
        m.Cue("a", "now", 1, 0);
        m.Render(nullptr, 100);
        m.Stop(fade);
        // Unlike a cue, Stop acts at once: no song is current even before the next Render, and the
        // sound lives on only as a tail.
        EXPECT_EQ(m.Current(), nullptr);
        ASSERT_EQ(m.TailCount(), 1);
        EXPECT_EQ(m.TailFade(0), frames) << fade;
        m.Render(nullptr, frames + 1);
        EXPECT_EQ(m.TailCount(), 0);
    }
}

TEST_F(MusicFixture, HoldLogsOnceAndStopsThePositionOnceSilent) {
    Record();
    Song("a", 2, true);
    PlayNow("a");
    const size_t before = music.EventLines().size();
    music.Hold(true);
    // Holding what is already held changes nothing, so it adds no second line.
    music.Hold(true);
    ASSERT_EQ(music.EventLines().size(), before + 1);
    EXPECT_NE(music.EventLines().back().find("hold"), std::string::npos);
    // A hold fades out first and the song moves on meanwhile; 3000 frames are enough for that fade
    // to finish before the position is noted.
    music.Render(nullptr, 3000);
    const double held = music.Position();
    music.Render(nullptr, 500);
    EXPECT_DOUBLE_EQ(music.Position(), held);
    music.Hold(false);
    EXPECT_NE(music.EventLines().back().find("go on"), std::string::npos);
    music.Render(nullptr, 10);
    EXPECT_GT(music.Position(), held);
}

TEST_F(MusicFixture, RateIsClampedSmoothedAndFadesBelowAQuarter) {
    // Rates above 3 are cut to 3, and NaN falls back to the normal rate of 1.
    music.SetRate(5);
    EXPECT_DOUBLE_EQ(music.TargetRate(), 3);
    music.SetRate(kNaN);
    EXPECT_DOUBLE_EQ(music.TargetRate(), 1);
    Song("a", 2, true);
    PlayNow("a");
    std::vector<float> full(2 * 2000), slow(2 * 2000);
    music.Render(full.data(), 2000);
    music.SetRate(0.1);
    // The rate glides to its target, so a whole second passes before the slow sound is measured.
    music.Render(nullptr, 44100);  // settled
    EXPECT_NEAR(music.SmoothedRate(), 0.1, 1e-6);
    music.Render(slow.data(), 2000);
    // The two buffers hold different parts of the song, so their peaks are compared and not their
    // samples.
    float peakFull = 0, peakSlow = 0;
    for (float v : full) peakFull = std::max(peakFull, std::abs(v));
    for (float v : slow) peakSlow = std::max(peakSlow, std::abs(v));
    EXPECT_GT(peakSlow, 0.05 * peakFull) << "audibly";
    EXPECT_LT(peakSlow, 0.3 * peakFull) << "faded to a quarter";
}

TEST_F(MusicFixture, StepRendersAQuarterSecondAtMostAndCarriesFractions) {
    // However long the step, at most 44100 / 4 = 11025 frames are rendered.
    music.Step(1);
    EXPECT_EQ(music.Rendered(), 11025);
    // A sixtieth of a second is 735 frames, so two steps must add exactly 1470, with no frame lost
    // to rounding.
    music.Step(1.0 / 60);
    music.Step(1.0 / 60);
    EXPECT_EQ(music.Rendered(), 11025 + 1470);
    // A step that is NaN or negative renders nothing.
    music.Step(kNaN);
    music.Step(-1);
    EXPECT_EQ(music.Rendered(), 11025 + 1470);
}

TEST_F(MusicFixture, RecordingWritesTheWaveAndItsLog) {
    const std::string path = (dir / "mix.wav").string();
    music.StartRecording(path);
    EXPECT_FALSE(music.SaveRecording()) << "no frames yet";
    EXPECT_FALSE(std::filesystem::exists(path));
    Song("a", 2, true);
    music.WaitForDecoding();
    music.Cue("a", "now", 1, 0);
    music.Render(nullptr, 441);
    music.Note("half way");
    music.Render(nullptr, 441);
    ASSERT_TRUE(music.SaveRecording());

    const std::string wav = Vorn::Testing::ReadBytes(path);
    std::string header = "RIFF";
    // The bytes are put down lowest first, as WAVE requires, whatever the byte order of the
    // machine.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) header.push_back(char(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { header.push_back(char(v)); header.push_back(char(v >> 8)); };
    // 882 frames of 4 bytes are 3528, and the 36 header bytes that follow this field make 3564.
    u32(882 * 4 + 36);
    header += "WAVEfmt ";
    // A format block of 16 bytes: PCM, two channels, 44100 frames and 44100 * 4 = 176400 bytes a
    // second, 4 bytes a frame, 16 bits a sample.
    u32(16); u16(1); u16(2); u32(44100); u32(176400); u16(4); u16(16);
    header += "data";
    u32(882 * 4);
    ASSERT_EQ(wav.size(), 44u + 882 * 4);
    EXPECT_EQ(wav.substr(0, 44), header);
    // At gain 0.5 the recording is the mix itself: the song's first frames, not silence.
    bool sound = false;
    for (size_t i = 44 + 400; i < wav.size(); i += 2) sound |= (wav[i] | wav[i + 1]) != 0;
    EXPECT_TRUE(sound);
    // Times are seconds into the recording: the note comes after 441 of 44100 frames, at 0.010.
    // The cue logs one line when asked and another when it switches, and "-" stands for no song
    // playing.
    EXPECT_EQ(Vorn::Testing::ReadBytes(path + ".txt"),
              "    0.000  asked for a now 1.00 from beat 0.00 (playing - at beat 0.00)\n"
              "    0.000  a from beat 0.00 (nothing cut at beat 0.00)\n"
              "    0.010  half way\n");
    // A successful save empties the frames and the log, so the next save begins with what comes
    // after it.
    EXPECT_EQ(music.RecordedFrames(), 0);
    EXPECT_TRUE(music.EventLines().empty());
    EXPECT_TRUE(music.Recording()) << "recording goes on";
}

// Each file of a save keeps its own reason: a recording that cannot be written is said with why,
// and no log goes beside it; a log that cannot be written is said as the log, the recording kept.
TEST_F(MusicFixture, ASaveThatCannotWriteAFileSaysWhichAndWhy) {
    const std::string path = (dir / "mix.wav").string();
    music.StartRecording(path);
    struct Case {
        const char* name;
        std::string folderAt;  // a folder stands here, so nothing can be written there
        std::string said, failed;
        bool recording;  // the recording itself was written
    } cases[] = {
        {"recording", path, "FERRANT: cannot save the music recording " + path + ": Is a directory\n", path, false},
        {"log", path + ".txt",
         "FERRANT: cannot save the music recording's log " + path + ".txt: Is a directory\n", path + ".txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(path + ".txt");
        std::filesystem::create_directories(c.folderAt);
        // A save without frames fails before it writes anything, so each case needs some to reach
        // the failure it is after.
        music.Render(nullptr, 441);
        music.Note("a line");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(music.SaveRecording());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(music.LastSaveFailure().path, c.failed);
        EXPECT_EQ(music.LastSaveFailure().code, EISDIR);
        EXPECT_EQ(music.LastSaveFailure().reason, "Is a directory");
        // A folder is no regular file, so this is false when the recording itself was blocked and
        // true when only the log was.
        EXPECT_EQ(std::filesystem::is_regular_file(path), c.recording);
        if (!c.recording) EXPECT_FALSE(std::filesystem::exists(path + ".txt")) << "a log without its recording";
        // The folder has to go, or the save after the loop would be blocked as well.
        std::filesystem::remove_all(c.folderAt);
    }
    // The next save that writes both clears the failure.
    music.Render(nullptr, 441);
    EXPECT_TRUE(music.SaveRecording());
    EXPECT_EQ(music.LastSaveFailure().path, "");
}

// With a device ring the listener hears the frames still queued and the latency later.
TEST_F(MusicFixture, HeardPositionLagsTheMixByTheRingAndTheLatency) {
    Vorn::Audio::DeviceConfig config;
    config.channels = 2;
    Vorn::Audio::Device device(false, "", {}, config);
    device.offline = true;
    Song("a", 8, true);
    music.WaitForDecoding();
    music.Cue("a", "now", 1, 0);
    // An update of zero seconds still fills the ring, to 4410 frames or a tenth of a second.
    music.Update(0, &device);
    ASSERT_TRUE(music.DeckFed());
    const uint64_t queued = device.MusicBuffered(0);
    EXPECT_EQ(queued, 4410u);
    const Music::NowInfo now = music.NowPlaying();
    EXPECT_EQ(now.playing, "a");
    // The default latency of 0.02 s and the queued 0.1 s make 0.12 s.
    EXPECT_NEAR(now.latency, 0.02 + 4410.0 / 44100, 1e-9);
    EXPECT_EQ(now.heard, "") << "nothing of it has reached the listener yet";

    std::vector<int16_t> out(2 * 4410);
    // Taking 4410 frames out plays what was queued, and the update after it fills the ring again,
    // so the mix stays ahead of the listener.
    device.Render(out.data(), 4410);
    music.Update(0, &device);
    const Music::NowInfo later = music.NowPlaying();
    EXPECT_EQ(later.heard, "a");
    // The queue is read after that refill, and 0.02 s takes off another 882 frames.
    const double heard = music.Position() - double(device.MusicBuffered(0)) - 0.02 * 44100;
    EXPECT_NEAR(later.heardBeat, heard / 22050, 1e-6);

    // "in" counts seconds as heard: the latency comes off.
    music.Add(kFixtures, "b", "loop44k.ogg", 8, 0, true, std::nullopt, 120.0);
    music.WaitForDecoding();
    const double p = music.Position();
    music.Cue("b", "in", 0.5, 0);
    int64_t frames = 0;
    while (music.Current()->name == "a" && frames < 44100) {
        music.Render(nullptr, 1);
        ++frames;
    }
    // With 4410 frames queued the latency is 0.12 s, so b would start about 0.38 s, or 16758
    // frames, after the call. Two frames are allowed for rounding.
    EXPECT_NEAR(double(frames), std::ceil(p + (0.5 - music.Latency()) * 44100) - p + 1, 2.0);
}

}  // namespace
}  // namespace Ferrant
