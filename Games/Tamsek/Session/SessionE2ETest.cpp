// `vorn --game tamsek` runs the kitchen game: a hidden run starts a shift by itself, its
// screenshot shows the lit kitchen, and the sound of a hidden run can be recorded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ReadBytes;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::string pixels;  // RGB rows from the top
};

Picture ReadPpm(const std::string& path) {
    const std::string ppm = ReadBytes(path);
    std::istringstream header(ppm);
    std::string magic;
    Picture p;
    int max = 0;
    header >> magic >> p.width >> p.height >> max;
    if (magic != "P6" || p.width <= 0 || p.height <= 0) return {};
    p.pixels = ppm.substr(size_t(header.tellg()) + 1);
    return p;
}

}  // namespace

TEST(TamsekRun, HiddenRunStartsAShiftAndShowsTheLitKitchen) {
    TempDir dir("tamsek-run");
    const std::string shot = (dir / "s.ppm").string();
    const auto run = RunVorn({"--game", "tamsek", "--hidden", "--frames", "120", "--window-size", "320x180",
                              "--art-style", "classic", "--screenshot", shot, "--save-file",
                              (dir / "c.ini").string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr(" ready: shift b01 '"));
    EXPECT_THAT(run.out, HasSubstr(" station kinds, "));
    EXPECT_THAT(run.out, HasSubstr(" customer types.\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("not built yet")));
    EXPECT_THAT(run.out, HasSubstr("Tamsek: started shift b01 by itself (crew 1)\n"));
    EXPECT_THAT(run.out, HasSubstr("Completed 120 frames without OpenGL errors."));

    const Picture p = ReadPpm(shot);
    ASSERT_GT(p.width, 0);
    ASSERT_EQ(p.pixels.size(), size_t(p.width) * p.height * 3);
    std::set<int> colours;
    for (size_t i = 0; i + 2 < p.pixels.size(); i += 3) {
        const auto* c = reinterpret_cast<const unsigned char*>(p.pixels.data()) + i;
        colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
    }
    EXPECT_GT(colours.size(), 40u) << "lit and shaded surfaces, not a flat background";
}

TEST(TamsekRun, SoundRecordingIsForHiddenRuns) {
    TempDir dir("tamsek-record");
    const std::string wav = (dir / "a.wav").string();
    auto run = RunVorn({"--game", "tamsek", "--hidden", "--frames", "30", "--window-size", "320x180", "--save-file",
                        (dir / "c.ini").string(), "--game-arg", "tamsek.audio-record=" + wav});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ReadBytes(wav).substr(0, 4), "RIFF");

    Vorn::Testing::ProcessOptions options;
    options.env["VORN_AUDIO"] = "null";
    run = RunVorn({"--game", "tamsek", "--frames", "5", "--window-size", "320x180", "--save-file",
                   (dir / "c.ini").string(), "--game-arg", "tamsek.audio-record=" + wav},
                  options);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("tamsek.audio-record is for hidden runs (--hidden), where the sound device is off"));
}
