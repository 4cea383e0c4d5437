// `vorn --game ossel` end to end: a hidden play run with its screenshot, the level and movement
// tours with their reel, capture and verdict, the best-score file and the audio test.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

// Works on its own copies of the arguments and options: the fixed arguments go before the
// caller's, and LOCALAPPDATA is set last, replacing any value in the options. Each test passes a
// folder inside its own TempDir, so no run finds data left by another.
ProcessResult Ossel(std::vector<std::string> args, const fs::path& data, ProcessOptions options = {}) {
    args.insert(args.begin(), {"--game", "ossel", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string()});
    options.env["LOCALAPPDATA"] = data.string();
    return RunVorn(args, options);
}

// A binary PPM read whole into memory: a text header, then three bytes a pixel, row by row from
// the top. The size check catches a file cut short. At checks no bounds, so callers must stay
// inside width and height.
struct Picture {
    int width = 0, height = 0;
    std::string rgb;
    explicit Picture(const fs::path& path) {
        std::istringstream in(ReadBytes(path));
        std::string magic;
        int maxValue = 0;
        in >> magic >> width >> height >> maxValue;
        // Takes exactly the one whitespace byte that ends the header. Skipping whitespace with >>
        // would also swallow first pixels whose bytes happen to equal a space or line feed.
        in.get();
        rgb.assign(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(magic, "P6");
        EXPECT_EQ(rgb.size(), size_t(width) * height * 3);
    }
    // r, g, b of the pixel at (x, y) from the top left.
    const unsigned char* At(int x, int y) const {
        // In a picture 1280 wide, (640, 20) starts at byte (20 * 1280 + 640) * 3 = 78720.
        return reinterpret_cast<const unsigned char*>(rgb.data()) + (size_t(y) * width + x) * 3;
    }
};

TEST(OsselE2E, HiddenRunDrawsSkyWorldAndFigure) {
    TempDir dir("ossel-e2e");
    const fs::path shot = dir / "s.ppm";
    ProcessResult r = Ossel({"--frames", "300", "--screenshot", shot.string()}, dir / "data");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[ossel] scripts ready\n"), std::string::npos);
    // The data folder is new, so there is no earlier best score to read.
    EXPECT_NE(r.out.find("[ossel] best 0.0000\n"), std::string::npos);
    EXPECT_NE(r.out.find(" ready: "), std::string::npos);
    EXPECT_EQ(r.out.find("not built yet"), std::string::npos);

    Picture p(shot);
    // The sample areas below are fixed pixel positions for this width, so another size ends the
    // test here.
    ASSERT_EQ(p.width, 1280);
    // Sky at the top: bluish dusk, never black.
    const unsigned char* sky = p.At(640, 20);
    EXPECT_GT(sky[2], sky[0]);
    EXPECT_GT(sky[0] + sky[1] + sky[2], 120);
    // The world below the horizon: the lit stone ground and the dark shadows the bones cast on it.
    int ground = 0, shadow = 0;
    // The area holds 140 * 800 = 112000 pixels. Levels from 70 to 100 count as neither ground nor
    // shadow, and levels up to 15 are left out so that near-black pixels don't pass for shadow.
    for (int y = 420; y < 560; ++y)
        for (int x = 0; x < 800; ++x) {
            const unsigned char* c = p.At(x, y);
            const int level = (c[0] + c[1] + c[2]) / 3;
            if (level > 100) ++ground;
            if (level > 15 && level < 70) ++shadow;
        }
    EXPECT_GT(ground, 20000);
    EXPECT_GT(shadow, 2000);
    // The figure in the lower right: its pale body rimmed by the near-black outline.
    int body = 0, outline = 0;
    for (int y = 460; y < 720; ++y)
        for (int x = 880; x < 1080; ++x) {
            const unsigned char* c = p.At(x, y);
            const int level = (c[0] + c[1] + c[2]) / 3;
            if (level > 150) ++body;
            if (level < 25) ++outline;
        }
    EXPECT_GT(body, 5000);
    EXPECT_GT(outline, 200);
    // The sky's slow gradient, through the retro pass's 32 levels a channel, shows no rings of
    // flat bands: averaged over 32-pixel spans, no row steps from the next by a whole level (8).
    float jump = 0;
    // At 1280 wide this gives x0 = 320 and 20 spans, the middle half of the picture.
    const int x0 = p.width / 4, spans = p.width / 2 / 32;
    for (int ch = 0; ch < 3; ++ch)
        for (int k = 0; k < spans; ++k) {
            // No average can be negative, so -1 marks a span's first row, which has nothing above
            // it to compare with.
            float previous = -1;
            for (int y = p.height * 11 / 100; y < p.height * 38 / 100; ++y) {
                float sum = 0;
                for (int x = x0 + k * 32; x < x0 + k * 32 + 32; ++x) sum += p.At(x, y)[ch];
                if (previous >= 0) jump = std::max(jump, std::fabs(sum / 32 - previous));
                previous = sum / 32;
            }
        }
    // If 15 of a span's 32 pixels change by one level of 8, the average moves 3.75 and passes;
    // with 16 it moves 4 and fails.
    EXPECT_LT(jump, 4.0f) << "the sky steps in bands";
}

TEST(OsselE2E, LevelTourRecordsReelFramesAndProfile) {
    TempDir dir("ossel-e2e");
    const fs::path reel = dir / "reel";
    fs::create_directories(reel);
    ProcessResult r = Ossel({"--level-tour", "--frames", "600", "--window-size", "320x240", "--game-arg",
                             "ossel.reel=" + reel.string(), "--profile", (dir / "p.csv").string()},
                            dir / "data");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // The mix must grow by 2940 bytes for each of the 600 frames, silent or not: 1764000 bytes in
    // all.
    EXPECT_EQ(fs::file_size(reel / "mix.pcm"), 600u * 2940u);
    // Half as many pictures as frames, numbered from 0 without a gap. The assertion stops at the
    // first one missing.
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(fs::exists(reel / (std::to_string(i) + ".ppm"))) << i;
    EXPECT_FALSE(fs::exists(reel / "300.ppm"));
    EXPECT_EQ(Picture(reel / "299.ppm").width, 320);
    // The mix holds sound (strikes and cracks), not silence.
    const std::string pcm = ReadBytes(reel / "mix.pcm");
    int loud = 0;
    // Samples are 16 bits, low byte first; the uint8_t casts keep a low byte above 127 from
    // spreading its sign over the high one. Bytes D1 07 make 2001 and count as loud, D0 07 make
    // 2000 and don't.
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) loud += std::abs(int16_t(uint8_t(pcm[i]) | (uint8_t(pcm[i + 1]) << 8))) > 2000;
    EXPECT_GT(loud, 100);

    std::istringstream csv(ReadBytes(dir / "p.csv"));
    std::string line;
    std::getline(csv, line);
    // The columns are read by position below, so their order is checked first.
    ASSERT_EQ(line.rfind("frame,phase,airborne,shots", 0), 0u);
    int rows = 0, airborne = 0, lastShots = 0;
    while (std::getline(csv, line)) {
        ++rows;
        std::vector<std::string> cells;
        std::stringstream cellStream(line);
        for (std::string cell; std::getline(cellStream, cell, ',');) cells.push_back(cell);
        airborne += cells.at(2) == "1";
        // Overwritten on every row, so the value left is the last frame's count.
        lastShots = std::stoi(cells.at(3));
    }
    EXPECT_EQ(rows, 600);
    EXPECT_GT(airborne, 10);
    EXPECT_GE(lastShots, 12);  // three strikes a bone
    // The first digit can't be 0, so a score below 1 fails as well as a missing one.
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\\[ossel\\] score [1-9][0-9]*\\.[0-9]{4}\\n")));
}

TEST(OsselE2E, MovementTourCapturesItsFrame) {
    TempDir dir("ossel-e2e");
    const fs::path shots = dir / "shots";
    fs::create_directories(shots);
    ProcessResult r = Ossel({"--movement-tour", "--frames", "480", "--window-size", "320x240", "--game-arg",
                             "ossel.capture=" + shots.string()},
                            dir / "data");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Picture(shots / "ossel-move-121.ppm").height, 240);
}

TEST(OsselE2E, FailedVerifyEndsTheRunWithExitOne) {
    TempDir dir("ossel-e2e");
    ProcessResult r = Ossel({"--level-tour", "--frames", "60", "--window-size", "160x120"}, dir / "data");
    // The run is given 60 frames where the passing level tours get 600.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("OSSEL: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tour ended early"), std::string::npos);
}

TEST(OsselE2E, ATourAllowedToSaveWritesTheBestScore) {
    TempDir dir("ossel-e2e");
    const fs::path best = dir / "b.txt";
    ProcessResult r = Ossel({"--level-tour", "--frames", "600", "--window-size", "160x120", "--game-arg",
                             "ossel.save=1", "--save-file", best.string()},
                            dir / "data");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string written = ReadBytes(best);
    // The whole file must be one number with four decimals and a line feed, with nothing before or
    // after.
    EXPECT_TRUE(std::regex_match(written, std::regex("[0-9]+\\.[0-9]{4}\\n"))) << written;
    EXPECT_FALSE(fs::exists(best.string() + ".tmp"));
}

TEST(OsselE2E, ATourNotAllowedToSaveKeepsTheBestScore) {
    TempDir dir("ossel-e2e");
    const fs::path best = dir / "b.txt";
    Vorn::Testing::WriteBytes(best, "1.5000\n");
    const ProcessResult r =
        Ossel({"--level-tour", "--frames", "600", "--window-size", "160x120", "--save-file", best.string()}, dir / "data");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // Shows that the file was read, so its unchanged content below isn't due to the game ignoring
    // the path.
    EXPECT_NE(r.out.find("[ossel] best 1.5000\n"), std::string::npos);
    EXPECT_EQ(ReadBytes(best), "1.5000\n");
}

// A best score the game would lose (no number, negative, not finite) is kept beside as damaged,
// said once, and the run starts from 0; a sound one is read and left alone.
TEST(OsselE2E, ALostBestScoreIsKeptBesideAndSaidOnce) {
    struct Case {
        const char* name;
        // An empty reason marks the sound case. The text is a std::string because the binary case
        // begins with a zero byte, which would end a plain C string.
        std::string text, reason, best;
    } cases[] = {
        {"negative", "-3.5000\n", "-3.5000 is outside what the game allows", "0.0000"},
        {"not finite", "inf\n", "it holds no score", "0.0000"},
        {"binary", std::string("\0\1\xff", 3), "it holds no score", "0.0000"},
        {"sound", "2.2500\n", "", "2.2500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so a .damaged file from one can't be found by the next.
        TempDir dir("ossel-e2e");
        const fs::path best = dir / "b.txt";
        Vorn::Testing::WriteBytes(best, c.text);
        const ProcessResult r =
            Ossel({"--frames", "5", "--window-size", "160x120", "--save-file", best.string()}, dir / "data");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("[ossel] best " + c.best + "\n"), std::string::npos) << r.out;
        if (c.reason.empty()) {
            EXPECT_EQ(r.err.find("is damaged"), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(best.string() + ".damaged"));
            continue;
        }
        const std::string line = "OSSEL: the best score " + best.string() + " is damaged (" + c.reason + "); kept as " +
                                 best.string() + ".damaged\n";
        EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
        // The first and last match being the same means a single one. Both searches also agree
        // when there is no match, so the check above is needed too.
        EXPECT_EQ(r.err.find(line), r.err.rfind(line)) << "said once";
        EXPECT_EQ(ReadBytes(best.string() + ".damaged"), c.text);
    }
}

TEST(OsselE2E, AudioTestPlaysTheScoreSounds) {
    TempDir dir("ossel-e2e");
    ProcessOptions options;
    // Ossel adds LOCALAPPDATA to these options and keeps this entry.
    options.env["VORN_AUDIO"] = "null";
    ProcessResult r = Ossel({"--audio-test"}, dir / "data", options);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

}  // namespace
