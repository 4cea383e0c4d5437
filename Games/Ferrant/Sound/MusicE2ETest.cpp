// The built vorn running the game's own scripts hidden, with the music recorded: without live
// output the music still renders by the frame step.
#include <gtest/gtest.h>

#include "Engine/Testing/TestSupport.h"

TEST(FerrantMusicE2E, HiddenRunRecordsTheMixAndItsEvents) {
    Vorn::Testing::TempDir dir("ferrant-mix");
    const std::string mix = (dir / "mix.wav").string();
    const Vorn::Testing::ProcessResult r = Vorn::Testing::RunVorn(
        {"--game", "ferrant", "--hidden", "--no-crash-upload", "--frames", "600", "--game-arg",
         "ferrant.music_record=" + mix});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string wav = Vorn::Testing::ReadBytes(mix);
    ASSERT_GT(wav.size(), 44u + 44100 * 4) << "more than a second of music";
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    bool sound = false;
    for (size_t i = 44; i < wav.size() && !sound; i += 2) sound = (wav[i] | wav[i + 1]) != 0;
    EXPECT_TRUE(sound) << "the Newsstand's song, not silence";
    const std::string log = Vorn::Testing::ReadBytes(mix + ".txt");
    EXPECT_NE(log.find("asked for newsstand now"), std::string::npos) << log;
    EXPECT_NE(log.find("newsstand from beat 0.00 (nothing cut at beat 0.00)"), std::string::npos) << log;
    EXPECT_EQ(r.err.find("FERRANT sound: "), std::string::npos) << r.err;
}
