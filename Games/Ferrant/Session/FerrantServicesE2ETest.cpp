// The built vorn keeping its save and taking its own pictures, hidden.
#include <gtest/gtest.h>

#include <filesystem>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessResult;

namespace {

// Starts the built game hidden with a fixed set of switches and checks the files it leaves behind.
// Each test appends its own switches through the helper and points the save into a temporary
// folder with --save-file, so runs share nothing. Exit code 0 is asserted first, since the files
// mean little after a failed run.
ProcessResult Ferrant(std::vector<std::string> args) {
    std::vector<std::string> all{"--game", "ferrant", "--hidden", "--no-crash-upload"};
    all.insert(all.end(), args.begin(), args.end());
    return Vorn::Testing::RunVorn(all);
}

}  // namespace

TEST(FerrantServicesE2E, EachRunCountsItselfInTheSaveFileAndKeepsUnknownKeys) {
    Vorn::Testing::TempDir dir("ferrant-e2e");
    const fs::path save = dir / "save.txt";
    Vorn::Testing::WriteBytes(save, "runs=4\nfuture.key=kept\n");
    const ProcessResult r = Ferrant({"--frames", "20", "--save-file", save.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The whole file is compared, so the count must go from 4 to 5 in place and the unknown key
    // must keep its line and order.
    EXPECT_EQ(Vorn::Testing::ReadBytes(save), "runs=5\nfuture.key=kept\n");
    EXPECT_FALSE(fs::exists(save.string() + ".tmp"));
}

TEST(FerrantServicesE2E, AFinishedRouteStoresItsBestTime) {
    Vorn::Testing::TempDir dir("ferrant-e2e");
    const fs::path save = dir / "save.txt";
    const ProcessResult r = Ferrant({"--frames", "480", "--window-size", "320x180", "--save-file",
                                     save.string(), "--game-arg", "ferrant.start=route", "--game-arg",
                                     "ferrant.autoplay=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = Vorn::Testing::ReadBytes(save);
    // rfind with position 0 tests only the start of the text, so further keys may follow the best
    // time.
    EXPECT_EQ(text.rfind("runs=1\nbest.harbour=7.10\n", 0), 0u) << text;
    EXPECT_FALSE(fs::exists(save.string() + ".tmp"));
}

TEST(FerrantServicesE2E, TheNewsstandCapturesItselfIntoTheShotsFolder) {
    Vorn::Testing::TempDir dir("ferrant-e2e");
    // The test only names this folder and does not create it, so the run has to.
    const fs::path shots = dir / "shots";
    const ProcessResult r = Ferrant({"--frames", "60", "--window-size", "640x360", "--save-file",
                                     (dir / "save.txt").string(), "--game-arg", "ferrant.shots=" + shots.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string ppm = Vorn::Testing::ReadBytes(shots / "newsstand.ppm");
    ASSERT_EQ(ppm.rfind("P6\n640 360\n255\n", 0), 0u) << r.err;
    // The header is 15 bytes and the pixels 640 * 360 * 3 = 691200, so the file must be exactly
    // 691215 bytes; a cut or padded picture fails.
    EXPECT_EQ(ppm.size(), std::string("P6\n640 360\n255\n").size() + size_t(640) * 360 * 3);
}
