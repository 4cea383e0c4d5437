// `vorn --game veyl` end to end with the boot intro, the showcase modes and trailer capture.
#include <gtest/gtest.h>

#include <sstream>

#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/Session/SessionFixture.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

// Each run gets its own asset root and data folder from the caller, so one test can swap the
// game's files and another can use the source tree. The common options go in front, and the test's
// own follow them.
ProcessResult Veyl(std::vector<std::string> args, const fs::path& root, const fs::path& data) {
    // A small window: a software renderer pays for every pixel of every frame.
    args.insert(args.begin(), {"--hidden", "--game", "veyl", "--window-size", "320x180", "--asset-root", root.string()});
    ProcessOptions options;
    options.env["LOCALAPPDATA"] = data.string();
    options.env["VORN_AUDIO"] = "null";
    // In milliseconds, so 280 s for one whole run of the process.
    options.timeoutMs = 280000;
    return RunVorn(args, options);
}

struct Ppm {
    int width = 0, height = 0;
    std::string rgb;
    // Pixels are row by row, three bytes each: in a 320 wide picture, pixel (2, 1) channel 1 is
    // byte (320 + 2) * 3 + 1 = 967. The cast matters where char is signed, as a byte of 200 would
    // otherwise read as -56. The caller keeps x, y and c in range.
    int At(int x, int y, int c) const { return static_cast<unsigned char>(rgb[size_t((y * width + x) * 3 + c)]); }
};

// Reads the text header through a stream, then takes the pixels from the raw bytes at the offset
// where the stream stopped.
Ppm ReadPpm(const fs::path& path) {
    const std::string bytes = Vorn::Testing::ReadBytes(path);
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    Ppm p;
    in >> magic >> p.width >> p.height >> maxValue;
    // One whitespace byte ends the header. Just that byte is taken, since skipping all whitespace
    // would also eat leading pixels whose values happen to be 9 to 13 or 32.
    in.get();
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxValue, 255);
    p.rgb = bytes.substr(size_t(in.tellg()));
    // At() indexes rgb by width and height, so this size is what keeps its reads inside the
    // string.
    EXPECT_EQ(p.rgb.size(), size_t(p.width) * size_t(p.height) * 3);
    return p;
}

const char* kSkipped = "[veyl] Boot intro skipped: ";

TEST(VeylShowcaseE2E, IntroPlaysAndHandsOff) {
    TempDir dir("veyl-intro");
    const fs::path root = Vorn::Testing::SourceDir();
    ProcessResult r = Veyl({"--frames", "400"}, root, dir / "data");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // The exit code alone can't tell a played intro from a skipped one, as a skipped intro also
    // exits with 0.
    EXPECT_EQ(r.err.find(kSkipped), std::string::npos) << r.err;

    // Mid-intro the picture is the video, fitted 4:3 between black bars.
    r = Veyl({"--frames", "30", "--screenshot", (dir / "s.ppm").string()}, root, dir / "data");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const Ppm p = ReadPpm(dir / "s.ppm");
    ASSERT_GT(p.width * 3, p.height * 4) << "the window is wider than 4:3";
    // At 320x180 the picture is 180 * 4 / 3 = 240 wide, which leaves 80 columns, 40 on each side.
    // The samples below then sit mid-bar, at x = 20 and x = 299.
    const int bar = (p.width - p.height * 4 / 3) / 2;
    ASSERT_GT(bar, 4);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(p.At(bar / 2, p.height / 2, c), 0);
        EXPECT_EQ(p.At(p.width - 1 - bar / 2, p.height / 2, c), 0);
    }
    int lit = 0;
    // The sum is compared before the +=, so each sampled row adds 1 when its three channels total
    // more than 60, and 0 otherwise.
    for (int y = 0; y < p.height; y += 7) lit += p.At(p.width / 2, y, 0) + p.At(p.width / 2, y, 1) + p.At(p.width / 2, y, 2) > 60;
    // With 180 rows, 26 are sampled and the limit is 180 / 7 / 2 = 12, so at least 13 must be lit.
    // Dark rows in the video are allowed for.
    EXPECT_GT(lit, p.height / 7 / 2);
}

TEST(VeylShowcaseE2E, UnplayableIntrosStillStartTheGame) {
    const fs::path fixtures = Vorn::Testing::SourceDir() / "Games/Veyl/Video/TestData";
    struct Case {
        const char* fixture;  // null: no video file
        const char* message;  // null: plays, silently
    } cases[] = {{"random.bin", "not an MPEG-1 system stream"},
                 {"mpeg2.vob", "not an MPEG-1 system stream"},
                 {nullptr, "cannot read video "},
                 {"audio_48k.mpg", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture ? c.fixture : "missing");
        // A new root for each case, so no video is left over from the case before.
        TempDir root("veyl-intro-root");
        // The run's asset root is this folder and not the source tree, so the shaders have to be
        // copied into it.
        fs::copy(Vorn::Testing::SourceDir() / "Shaders", root / "Shaders", fs::copy_options::recursive);
        ::Veyl::Testing::SessionFolder folder(root / "Games/Veyl");
        Vorn::Testing::WriteBytes(root / "Games/Veyl/game.cfg", "title=Veyl\n");
        fs::create_directories(root / "Games/Veyl/Video");
        // Each fixture takes the name intro.mpg whatever its own extension, so it is the content
        // that decides the outcome.
        if (c.fixture) fs::copy_file(fixtures / c.fixture, root / "Games/Veyl/Video/intro.mpg");
        const ProcessResult r = Veyl({"--frames", "40"}, root.Path(), root / "data");
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        if (c.message)
            EXPECT_NE(r.err.find(std::string(kSkipped) + c.message), std::string::npos) << r.err;
        else
            EXPECT_EQ(r.err.find(kSkipped), std::string::npos) << r.err;
    }
}

// One test per mode, so the runs spread over the test jobs.
class VeylModeE2E : public ::testing::TestWithParam<const char*> {};

// The mode name is also the file name of the screenshot. Its presence shows that the run got as
// far as writing a picture; what is in the picture isn't compared.
TEST_P(VeylModeE2E, StartsAndRenders) {
    const std::string mode = GetParam();
    TempDir dir("veyl-modes");
    const fs::path shot = dir / (mode + ".ppm");
    const ProcessResult r = Veyl({"--game-arg", "mode=" + mode, "--frames", "60", "--screenshot", shot.string()},
                                 Vorn::Testing::SourceDir(), dir / "data");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(fs::exists(shot));
}

// The mode doubles as the test's name suffix, which GoogleTest limits to letters, digits and
// underscores, with no duplicates. A new mode in the list has to fit that.
INSTANTIATE_TEST_SUITE_P(EveryMode, VeylModeE2E,
                         ::testing::Values("watch", "cam_tv", "cam_alley", "alley", "stealth_mart", "climax",
                                           "maint_tape", "bookshelf_closeup", "apt_balcony_left", "apt_door_gap",
                                           "vhsc_load", "tape01_observer", "loop_anomaly", "ending", "inventory",
                                           "pause", "graphics", "keypad", "apt_entrance", "phonebooth_idle",
                                           "phonebooth_offhook", "editor", "boot_intro"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(VeylShowcaseE2E, TrailerClipWritesOneFramePerUpdate) {
    TempDir dir("veyl-trailer");
    const fs::path root = Vorn::Testing::SourceDir(), frames = dir / "frames";
    // Made before the run, and empty, so every entry counted below was written by the run.
    fs::create_directories(frames);
    ProcessResult r = Veyl({"--game-arg", "trailer_clip=clip_05_teaser_street", "--game-arg",
                            "trailer_dir=" + frames.string(), "--frames", "50"},
                           root, dir / "data");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    int count = 0;
    for (const auto& e : fs::directory_iterator(frames)) {
        (void)e;
        // Every entry counts, whatever its name, so a stray extra file fails the test too.
        ++count;
    }
    EXPECT_EQ(count, 50);
    EXPECT_TRUE(fs::exists(frames / "f_0000.ppm"));
    // Numbering starts at 0, so the last of 50 frames is 49.
    EXPECT_TRUE(fs::exists(frames / "f_0049.ppm"));
    const Ppm first = ReadPpm(frames / "f_0000.ppm");
    EXPECT_GT(first.width, 0);

    // Without a folder the clip runs and writes nothing.
    r = Veyl({"--game-arg", "trailer_clip=clip_05_teaser_street", "--frames", "5"}, root, dir / "data");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    int after = 0;
    for (const auto& e : fs::directory_iterator(frames)) {
        (void)e;
        ++after;
    }
    // The folder still holds the 50 files of the first run; one more would mean that the second
    // run wrote there without being told to.
    EXPECT_EQ(after, 50);
}

}  // namespace
