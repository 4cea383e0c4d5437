// `vorn --game tamsek --hidden` with the scripted and touch tours: exit codes, the run report,
// the verdict lines and the layout JSON file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "Engine/Testing/Locale.h"
#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ReadBytes;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

namespace {

std::vector<std::string> Args(const TempDir& dir, std::vector<std::string> extra, const std::string& size = "320x180") {
    std::vector<std::string> args = {"--game",       "tamsek",       "--hidden", "--window-size",
                                     size,           "--asset-root", Vorn::Testing::SourceDir().string(),
                                     "--save-file",  (dir / "c.ini").string(), "--new-game"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

std::string LineStarting(const std::string& text, const std::string& start) {
    const size_t at = text.find(start);
    if (at == std::string::npos) return {};
    return text.substr(at, text.find('\n', at) - at);
}

}  // namespace

// Frames are dear under a software renderer, so these runs stay short: whole shifts are played
// by the session tests, which drive the same session without drawing it.
TEST(TamsekTours, AShortDemoTourFailsAfterItsReportAndLayout) {
    TempDir dir("tamsek-tour");
    const std::string json = (dir / "layout.json").string();
    const auto run = RunVorn(Args(dir, {"--demo-tour", "--level", "shifts/q02.lua", "--frames", "100", "--game-arg",
                                        "tamsek.layout-json=" + json}));
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_THAT(run.err, HasSubstr("Vorn: Tamsek tour: sim barely ran (200 ticks)"));
    // A failed verdict is the run's result, not a crash.
    EXPECT_THAT(run.out + run.err, ::testing::Not(HasSubstr("[CRASH ")));
    EXPECT_THAT(run.out, HasSubstr("Tamsek: tick=200 "));
    EXPECT_THAT(run.out, HasSubstr("\n  driver0 step="));
    EXPECT_THAT(run.out, HasSubstr("\n  tour served:"));
    const std::string layout = ReadBytes(json);
    EXPECT_THAT(layout, StartsWith("{\"shift\":\"q02\",\"name\":"));
    EXPECT_THAT(layout, HasSubstr("\"exterior\":true"));
    for (const char* key : {"\"door\":[", "\"gate\":[", "\"breaker\":[", "\"tool\":["})
        EXPECT_THAT(layout, HasSubstr(key));
    EXPECT_THAT(layout, EndsWith("]}\n"));
    EXPECT_EQ(layout.find('\n'), layout.size() - 1);
}

// A Turkish desktop (dotless capital I, decimal comma) writes the same layout file, byte for
// byte: its numbers keep their points and its names their letters.
TEST(TamsekTours, TheLayoutFileIsTheSameUnderATurkishLocale) {
    const Vorn::Testing::TestLocale turkish = Vorn::Testing::FindLocale("tr_TR");
    if (!turkish.Ok()) GTEST_SKIP() << turkish.reason;
    TempDir dir("tamsek-tour-locale");
    std::string layouts[2];
    for (int i = 0; i < 2; ++i) {
        const std::string json = (dir / ("layout" + std::to_string(i) + ".json")).string();
        Vorn::Testing::ProcessOptions options;
        options.env["LANG"] = std::nullopt;
        options.env["LC_ALL"] = i == 0 ? "C" : turkish.name;
        if (i == 1 && !turkish.locpath.empty()) options.env["LOCPATH"] = turkish.locpath;
        const auto run = RunVorn(Args(dir, {"--demo-tour", "--level", "shifts/q02.lua", "--frames", "100", "--game-arg",
                                            "tamsek.layout-json=" + json}),
                                 options);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        layouts[i] = ReadBytes(json);
        ASSERT_FALSE(layouts[i].empty());
    }
    EXPECT_THAT(layouts[0], HasSubstr("."));
    EXPECT_EQ(layouts[1], layouts[0]);
}

TEST(TamsekTours, TheTouchTourRecordsThatThisPlatformCannotInjectTouches) {
    TempDir dir("tamsek-touch");
    // A desktop-sized window: no phone layout, so the list has no stick or hand-button steps. The
    // run works in the scratch folder, where a requested screenshot would land.
    const auto run = RunVorn(Args(dir, {"--touch-tour", "--level", "shifts/tutorial.lua"}, "1280x720"),
                             {dir.Path(), {}, {}, 120000});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    // The first failure settles the verdict, so the run ends there, not after its 6000 frames.
    const std::string completed = LineStarting(run.out, "Completed ");
    ASSERT_FALSE(completed.empty()) << run.out;
    EXPECT_LT(std::stoi(completed.substr(10)), 600) << completed;
    EXPECT_THAT(run.out, MatchesRegex("(.|\n)*touch tour: (tap|press) at \\([0-9-]+,[0-9-]+\\) px, step 0, frame "
                                      "[0-9]+\n(.|\n)*"));
    const std::string verdict = LineStarting(run.out, "Tamsek touch tour: tutorial=");
    EXPECT_THAT(verdict, StartsWith("Tamsek touch tour: tutorial=0 served=0 "));
    EXPECT_THAT(verdict, EndsWith("step=0/12"));
    EXPECT_THAT(run.err, HasSubstr("Vorn: Tamsek touch tour: touch injection unavailable (needs the SDL3 backend)"));
    EXPECT_FALSE(std::filesystem::exists(dir / "touch-hud.ppm"));
}
