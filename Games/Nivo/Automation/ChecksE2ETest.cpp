// `vorn --game nivo --hidden` playing and checking itself: an ad clip written frame by frame,
// the capture's start-up errors, the lifecycle check through the shell's queue and a tour cut
// short. The full tours run in process (ChecksTest.cpp): drawn, they take minutes.
#include <gtest/gtest.h>

#include <filesystem>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/UI/NivoE2E.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

// Runs vorn with the shared flags first and the caller's args after them. The 320x180 window
// matters beyond speed: the clip test works out its expected file sizes from it, so change both
// together.
ProcessResult Nivo(const TempDir& dir, std::vector<std::string> args) {
    ProcessOptions options = NivoE2E::Quiet(dir);
    std::vector<std::string> argv = {"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(),
                                     "--window-size", "320x180"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunVorn(argv, options);
}

// Resumes one character past the start of the last match, so overlapping matches count too: "aa"
// is found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(NivoChecksE2E, AnAdClipWritesEveryFrameIntoOneStream) {
    TempDir dir("nivo-clip");
    fs::create_directories(dir / "out");
    // Only the play line feeds the stream: 1 s at 30 fps gives the 30 frames expected below, and
    // the 3 s advance adds none.
    Vorn::Testing::WriteBytes(dir / "s.txt",
                              "[clip]\nboot\nnew seed=7 valley=0\nadvance sec=3\nshot name=first\nplay fps=30 sec=1\n");
    ProcessResult r = Nivo(dir, {"--game-arg", "nivo.capture=" + (dir / "s.txt").string() + "#clip", "--game-arg",
                                 "nivo.capture-out=" + (dir / "out").string()});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("NIVO ad: 30 frames\n"), std::string::npos) << r.out;
    const std::string first = Vorn::Testing::ReadBytes(dir / "out" / "first.ppm");
    const std::string header = "P6\n320 180\n255\n";
    // 15 header bytes plus 172800 of pixels, 172815 in all. An ASSERT, because the stream's
    // expected size is a multiple of this one.
    ASSERT_EQ(first.size(), header.size() + 320 * 180 * 3);
    const std::string frames = Vorn::Testing::ReadBytes(dir / "out" / "frames.ppm");
    EXPECT_EQ(frames.size(), 30 * first.size());
    // The size alone can't show where frames begin; 30 headers show that each was written as a
    // whole image.
    EXPECT_EQ(Count(frames, header), 30u);

    Vorn::Testing::WriteBytes(dir / "bad.txt", "[clip]\nboot\nwobble\n");
    // Each case breaks one thing: the file, then the scenario name after # in a good file, then an
    // op inside a scenario that is found.
    const std::pair<std::string, std::string> errors[] = {
        {(dir / "none.txt").string() + "#clip", "NIVO capture file not found: "},
        {(dir / "s.txt").string() + "#nosuch", "NIVO capture scenario not found: "},
        {(dir / "bad.txt").string() + "#clip", "Unknown NIVO capture op: wobble"},
    };
    for (const auto& [option, message] : errors) {
        ProcessResult bad = Nivo(dir, {"--frames", "30", "--game-arg", "nivo.capture=" + option});
        EXPECT_EQ(bad.exitCode, 1) << option;
        EXPECT_NE((bad.out + bad.err).find(message), std::string::npos) << bad.out << bad.err;
    }
}

TEST(NivoChecksE2E, TheLifecycleCheckSuspendsAndResumesTwice) {
    TempDir dir("nivo-lifecycle");
    ProcessResult r = Nivo(dir, {"--level-tour", "--frames", "400", "--game-arg", "nivo.lifecycle-check=1"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // Exact counts, so a skipped cycle fails as surely as an extra one.
    EXPECT_EQ(Count(r.out, "[lifecycle] suspended at frame"), 2u) << r.out;
    EXPECT_EQ(Count(r.out, "[lifecycle] resumed at frame"), 2u) << r.out;
    EXPECT_NE(r.out.find("NIVO lifecycle passed.\n"), std::string::npos);
}

TEST(NivoChecksE2E, ATourCutShortFails) {
    TempDir dir("nivo-tour");
    // The save file sits in a new temporary folder, so no earlier progress can help the bot finish
    // within 600 frames.
    ProcessResult r = Nivo(dir, {"--level-tour", "--frames", "600", "--save-file", (dir / "s.ini").string()});
    EXPECT_EQ(r.exitCode, 1);
    // Joined so that the checks hold whichever stream carries the verdict.
    const std::string all = r.out + r.err;
    EXPECT_NE(all.find("NIVO tour failed:"), std::string::npos) << all;
    EXPECT_NE(all.find("the bot did not complete Pine Hollow (spring never came);"), std::string::npos);
}

}  // namespace
