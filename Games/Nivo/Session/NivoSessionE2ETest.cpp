// `vorn --game nivo --hidden` runs the real session: the ready line, a painted shot, the bot's
// progress lines, the report and trace files, shots every N frames and the sound capture.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/UI/NivoE2E.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

// Runs the built game to its end and returns its exit code and output. The folder belongs to the
// caller, so files the run wrote there can be read afterwards.
ProcessResult Nivo(const TempDir& dir, std::vector<std::string> args) {
    ProcessOptions options = NivoE2E::Quiet(dir);
    // A small window: a software renderer pays for every pixel of every frame.
    std::vector<std::string> all{"--game", "nivo", "--hidden", "--window-size", "320x180",
                                 "--asset-root", Vorn::Testing::SourceDir().string()};
    // The test's own arguments come after the common ones.
    all.insert(all.end(), args.begin(), args.end());
    return RunVorn(all, options);
}

// Counts matches that do not overlap, as the search resumes after each match: "aa" is found twice
// in "aaaa". The part must not be empty, or the position would never advance.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
    return n;
}

// Distinct colours of a binary PPM.
size_t Colours(const fs::path& path) {
    const std::string bytes = Vorn::Testing::ReadBytes(path);
    size_t at = 0;
    // Skips the header's four fields: the magic, width, height and maximum value. It splits on
    // whitespace alone, so it expects a header without comment lines.
    for (int fields = 0; fields < 4 && at < bytes.size();) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        ++fields;
    }
    // Exactly one whitespace byte separates the header from the pixels. Skipping more would be
    // wrong, since a pixel's byte may itself have a whitespace value.
    ++at;
    std::set<uint32_t> colours;
    // Three bytes make a pixel and an incomplete one at the end is ignored, so an empty file gives
    // 0 colours.
    for (; at + 2 < bytes.size(); at += 3)
        colours.insert((uint32_t(uint8_t(bytes[at])) << 16) | (uint32_t(uint8_t(bytes[at + 1])) << 8) | uint8_t(bytes[at + 2]));
    return colours.size();
}

TEST(NivoSessionE2E, ReadyLineAndAPaintedShot) {
    TempDir dir("nivo-session-e2e");
    const fs::path shot = dir / "s.ppm";
    const ProcessResult r = Nivo(dir, {"--frames", "300", "--save-file", (dir / "S").string(), "--screenshot", shot.string()});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("ready: Hollowmere (NIVO) 0.8.3 on Vorn 0.5.0, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" trees, audio offline, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("music on ("), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("not built yet"), std::string::npos) << r.out;
    ASSERT_TRUE(fs::exists(shot));
    // A blank or single-colour frame would fail this, while the exact picture is left open.
    EXPECT_GT(Colours(shot), 20u);
}

// The minute's progress line is shown in process (ChecksTest); ten seconds of the bot show the
// verdict and the end line through the built game.
TEST(NivoSessionE2E, BotRunEndsWithItsVerdictAndEndLine) {
    TempDir dir("nivo-session-e2e");
    const ProcessResult r = Nivo(dir, {"--game-arg", "nivo.autoplay=1", "--frames", "601"});
    // An autoplayed run is checked as the main tour is: ten seconds of fixed steps are too short
    // to win the chapter, at any window size.
    ASSERT_EQ(r.exitCode, 1) << r.out << r.err;
    // The verdict is looked for in both streams, so the test does not depend on which one carries
    // it.
    EXPECT_NE((r.out + r.err).find("NIVO tour failed: the bot did not complete Pine Hollow"), std::string::npos);
    EXPECT_EQ(Count(r.out, "NIVO progress: "), 0u) << "none before the first minute\n" << r.out;
    const size_t end = r.out.find("NIVO: frames=601 mode=");
    ASSERT_NE(end, std::string::npos) << r.out;
    // Searches from the end line onwards, so an earlier mention of perks cannot be taken for it.
    const size_t perks = r.out.find(" perks=", end);
    ASSERT_NE(perks, std::string::npos);
    // " perks=" is 7 characters long, so the four flags start at +7 and the next field at +11.
    // Finding " audio=" exactly there proves that there are four flags and no more.
    const std::string digits = r.out.substr(perks + 7, 4);
    EXPECT_EQ(digits.find_first_not_of("01"), std::string::npos) << digits;
    EXPECT_EQ(r.out.substr(perks + 11, 7), " audio=");
}

TEST(NivoSessionE2E, ReportTraceAndShots) {
    TempDir dir("nivo-session-e2e");
    const fs::path report = dir / "R.json", trace = dir / "T.jsonl";
    ProcessResult r = Nivo(dir, {"--game-arg", "nivo.report=" + report.string(), "--game-arg",
                                 "nivo.trace=" + trace.string(), "--frames", "100"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string summary = Vorn::Testing::ReadBytes(report);
    // The whole report is one line with one newline.
    EXPECT_EQ(Count(summary, "\n"), 1u);
    size_t at = 0;
    for (const char* key : {"\"frames\":", "\"mode\":", "\"result\":", "\"summary\":", "\"perks\":", "\"rescues\":",
                            "\"ads\":", "\"events\":", "\"audio\":"}) {
        // Each search starts where the previous key was found, so the keys must appear in this
        // order as well as exist.
        const size_t found = summary.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " in " << summary;
        at = found;
    }
    std::ifstream in(trace);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        EXPECT_EQ(line.rfind("{\"frame\":", 0), 0u);
        EXPECT_LT(line.find("\"clock\":"), line.find("\"mode\":"));
        EXPECT_LT(line.find("\"mode\":"), line.find("\"screen\":"));
        // JSON has no NaN, so a number printed that way would make the line unreadable to a
        // parser.
        EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    }
    // 100 frames give 50 lines, one for every two frames.
    EXPECT_EQ(lines, 50);

    const fs::path shots = dir / "D";
    // The folder is made before the game starts, so the run is given one that exists.
    fs::create_directories(shots);
    // Frame 300 is to be shot too, so the run goes one frame past it.
    r = Nivo(dir, {"--game-arg", "nivo.shot-every=100", "--game-arg", "nivo.shot-dir=" + shots.string(), "--frames", "301"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    for (const char* name : {"shot-000100.ppm", "shot-000200.ppm", "shot-000300.ppm"})
        EXPECT_TRUE(fs::exists(shots / name)) << name;
}

TEST(NivoSessionE2E, SoundCaptureOfTwoSeconds) {
    TempDir dir("nivo-session-e2e");
    const fs::path wav = dir / "W.wav";
    const ProcessResult r = Nivo(dir, {"--benchmark", "--frames", "240", "--game-arg", "nivo.audio-record=" + wav.string(),
                                       "--game-arg", "nivo.audio-record-seconds=2"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string bytes = Vorn::Testing::ReadBytes(wav);
    // A 44-byte WAV header and two seconds of sound: 44,100 samples * 2 channels * 2 bytes * 2 s =
    // 352,800. The size is asserted first because the reads below need the whole header.
    ASSERT_EQ(bytes.size(), 44u + 352800u);
    uint32_t data = 0;
    // The data chunk's size sits at offset 40, right after its "data" tag at 36. WAV stores it in
    // little-endian order, so the plain copy relies on a little-endian machine.
    std::memcpy(&data, bytes.data() + 40, 4);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(data, 352800u);
}

}  // namespace
