// The hidden capture modes through vorn --self-test: the trailer's rehearsal, its refusal of an
// unsafe folder and the store capture with a filter.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

// The order here is the order of the run, because the rehearsal test looks for each clip's line
// after the one before it. Each entry also shares its index with that test's dish counts:
// "koshary" at index 3 expects 1 dish, and "eight-chefs" at index 10 expects 8.
const std::vector<std::string> kClips = {"made-with",        "tea-story",         "tea-close",  "koshary",
                                         "two-chefs",        "two-chefs-arabic",  "two-chefs-keyart",
                                         "four-chefs",       "salad",             "chef-style", "eight-chefs"};

}  // namespace

TEST(TrailerCapture, RehearsalChecksEveryClipAndRecordsNothing) {
    TempDir dir("tamsek-trailer-e2e");
    const fs::path out = dir / "clips";
    ProcessOptions options;
    options.env["TAMSEK_TRAILER_DIR"] = out.string();
    options.env["TAMSEK_TRAILER_REHEARSE"] = "1";
    const auto result = RunVorn({"--self-test"}, options);
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Tamsek tests:\n"), std::string::npos);
    // The heading is still printed, but the capture takes the place of the suites, so no "Tamsek:
    // " text may appear in the output.
    EXPECT_EQ(result.out.find("Tamsek: "), std::string::npos) << result.out;
    const int dishes[] = {0, 1, 1, 1, 2, 2, 2, 4, 0, 0, 8};
    size_t at = 0;
    for (size_t i = 0; i < kClips.size(); ++i) {
        const std::string line = "Rehearsed " + kClips[i] + ": " + std::to_string(dishes[i]) + " dishes, all beats complete\n";
        const size_t found = result.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << result.out;
        // Searching on from the end of this match makes order count: a clip reported before its
        // predecessor is no longer found and fails the assertion.
        at = found + line.size();
        EXPECT_TRUE(fs::exists(out / (kClips[i] + "-trace.tsv"))) << kClips[i];
    }
    EXPECT_NE(result.out.find("Trailer capture complete: " + out.string() + "\n", at), std::string::npos);
    for (const auto& entry : fs::directory_iterator(out)) EXPECT_NE(entry.path().extension(), ".mp4") << entry.path();
    // Exact equality with the heading line proves that a rehearsal adds no row to either table.
    EXPECT_EQ(ReadBytes(out / "capture-checks.tsv"), "clip\tframes\tdishes\tbytes\tstatus\n");
    EXPECT_EQ(ReadBytes(out / "events.tsv"), "clip\tseconds\tsound\tevent\tchef\n");
}

TEST(TrailerCapture, UnsafeFolderEndsTheRunBeforeAnythingIsMade) {
    TempDir dir("tamsek-trailer-unsafe");
    // The ampersand is what gets this path refused. The folder must not exist afterwards, so the
    // refusal has to come before any directory is made.
    const fs::path out = dir / "a&b";
    ProcessOptions options;
    options.env["TAMSEK_TRAILER_DIR"] = out.string();
    const auto result = RunVorn({"--self-test"}, options);
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.out.find("  FAIL exception: Unsafe trailer output path\n"), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(out));
}

TEST(TrailerCapture, NoEncoderOnThePathIsOneClearFailure) {
    TempDir dir("tamsek-trailer-noffmpeg");
    const fs::path out = dir / "clips";
    ProcessOptions options;
    options.env["TAMSEK_TRAILER_DIR"] = out.string();
    options.env["TAMSEK_TRAILER_REHEARSE"] = std::nullopt;
    // The search path holds nothing but the empty temporary folder, so the encoder can't be found
    // and the run must stop at its first clip, without leaving a video file behind.
    options.env["PATH"] = dir.Path().string();
    const auto result = RunVorn({"--self-test"}, options);
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.out.find("  FAIL exception: Could not start capture encoder\n"), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(out / "made-with.mp4"));
}

TEST(StoreCapture, FilteredRunWritesOnlyTheKitchenShots) {
    TempDir dir("tamsek-store-e2e");
    const fs::path out = dir / "store";
    ProcessOptions options;
    options.env["PIM_STORE_CAPTURE"] = out.string();
    options.env["PIM_STORE_CAPTURE_FILTER"] = "kitchen";
    // Every shot is staged and rendered at its store size, filtered or not: about 40 s on a quiet
    // machine, several times that on a busy one.
    options.timeoutMs = 280000;
    const auto result = RunVorn({"--self-test"}, options);
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("Tamsek: "), std::string::npos) << result.out;
    // The filter is a plain substring match on the shot name, so "kitchen" keeps these shots and
    // drops "01-first-tea". Positions are compared because the Arabic shot is taken before the key
    // art.
    const size_t arabic = result.out.find("Store capture: 08-arabic-kitchen\n");
    const size_t keyart = result.out.find("Store capture: keyart-kitchen\n");
    ASSERT_NE(arabic, std::string::npos) << result.out;
    ASSERT_NE(keyart, std::string::npos) << result.out;
    EXPECT_LT(arabic, keyart);
    EXPECT_NE(result.out.find("Store capture: qa-pixel-return-to-kitchen\n", keyart), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Store capture: 01-first-tea"), std::string::npos);
    EXPECT_FALSE(fs::exists(out / "01-first-tea.ppm"));
    // A full-size picture is 1920 x 1080 x 3 = 6220800 bytes of pixels plus the 17 bytes of
    // heading checked on the next line.
    EXPECT_EQ(fs::file_size(out / "keyart-kitchen.ppm"), 6220817u);
    EXPECT_EQ(ReadBytes(out / "keyart-kitchen.ppm").substr(0, 17), "P6\n1920 1080\n255\n");
    const std::string provenance = ReadBytes(out / "provenance.tsv");
    EXPECT_EQ(provenance.rfind("file\tshift\tplayers\ttick\tserved\torders\thud\n", 0), 0u) << provenance;
    EXPECT_NE(provenance.find("\n08-arabic-kitchen\tb03\t4\t"), std::string::npos) << provenance;
    const size_t row = provenance.find("\nkeyart-kitchen\tb03\t4\t");
    ASSERT_NE(row, std::string::npos) << provenance;
    // The match begins at the newline before the row, so the search from row + 1 finds the newline
    // that ends it. Stepping back two characters gives the last column, which is 0 because the key
    // art is drawn without the interface.
    EXPECT_EQ(provenance.substr(provenance.find('\n', row + 1) - 2, 3), "\t0\n");
}
