// `vorn --game tamsek` runs the kitchen game: a hidden run starts a shift by itself, its
// screenshot shows the lit kitchen, and the sound of a hidden run can be recorded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "Engine/Testing/FrameCpuFile.h"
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

// A first start (an empty shader cache) with soft lighting off, as a slow machine's player sets
// it, at the window size players start at: the frames after the first meet the draw state the
// first one built code for, so none costs the main thread much more than the run's median frame.
// The second frame once met a texture the interface had left at the shadow map's unit and built
// the kitchen's fragment program anew for 6 to 9 times the median.
TEST(TamsekRun, FirstStartWithSoftLightingOffBuildsNoDrawCodeAfterTheFirstFrame) {
    for (const int msaa : {0, 4}) {
        SCOPED_TRACE("msaa " + std::to_string(msaa));
        TempDir dir("tamsek-soft-off-frames");
        const std::string settings = (dir / "settings.ini").string();
        Vorn::Testing::WriteBytes(settings, "soft_lighting=0\nmsaa_samples=" + std::to_string(msaa) + "\n");
        Vorn::Testing::ProcessOptions options;
        options.env["MESA_SHADER_CACHE_DIR"] = (dir / "shader-cache").string();
        options.env["VORN_BENCH_FRAME_CPU"] = (dir / "cpu.csv").string();
        options.env["VORN_HIDDEN_MSAA"] = "1";  // a hidden run draws with the samples asked for
        const auto run = RunVorn({"--game", "tamsek", "--hidden", "--frames", "61", "--window-size", "1280x720",
                                  "--settings-file", settings, "--save-file", (dir / "c.ini").string()},
                                 options);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const Vorn::Testing::FrameCpu rows = Vorn::Testing::ReadFrameCpu(dir / "cpu.csv");
        ASSERT_EQ(rows.cpuMs.size(), 60u) << "a row a frame after the first";
        // Headroom for a loaded machine: the fault read 6x and more.
        EXPECT_LT(Vorn::Testing::LongestOverMedian(rows.cpuMs), 5.0) << "second frame " << rows.cpuMs[0] << " ms";
    }
}
