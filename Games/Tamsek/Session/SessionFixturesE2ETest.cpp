// `vorn --game tamsek --ui-screen NAME`: unknown and unsafe names end the run with the list of
// fixtures; real ones open and are captured.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ReadBytes;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;
using ::testing::HasSubstr;

namespace {

Vorn::Testing::ProcessResult Fixture(const TempDir& dir, const std::string& name, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--game", "tamsek", "--hidden", "--frames", "3", "--window-size", "320x180",
                                  "--ui-screen", name, "--save-file", (dir / "c.ini").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunVorn(args);
}

// Distinct colours of a binary PPM, or -1 when it is not one of the given size.
int Colours(const std::string& path, int width, int height) {
    const std::string ppm = ReadBytes(path);
    std::istringstream header(ppm);
    std::string magic;
    int w = 0, h = 0, max = 0;
    header >> magic >> w >> h >> max;
    if (magic != "P6" || w != width || h != height) return -1;
    const std::string pixels = ppm.substr(size_t(header.tellg()) + 1);
    if (pixels.size() != size_t(w) * size_t(h) * 3) return -1;
    std::set<int> colours;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
        const auto* c = reinterpret_cast<const unsigned char*>(pixels.data()) + i;
        colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
    }
    return int(colours.size());
}

}  // namespace

TEST(TamsekFixtures, UnknownAndUnsafeNamesEndTheRun) {
    TempDir dir("tamsek-fixtures");
    for (const std::string name : {"bogus", "film-../x"}) {
        const auto run = Fixture(dir, name);
        EXPECT_EQ(run.exitCode, 2) << name << run.out;
        EXPECT_THAT(run.err, HasSubstr("Unknown --ui-screen " + name +
                                       " (title, settings[-tab], lobby, arrange, chef, help, upgrades[-N], credits, "))
            << name;
    }
}

TEST(TamsekFixtures, ArrangeRemembersTheEditorWasShown) {
    TempDir dir("tamsek-fixtures");
    const auto run = Fixture(dir, "arrange");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(ReadBytes(dir / "c.ini"), HasSubstr("arrange_introduced=1\n"));
}

TEST(TamsekFixtures, PlayFixturesOpenAndAreCaptured) {
    TempDir dir("tamsek-fixtures");
    for (const std::string name : {"hands-salad", "hands-salad-cut9", "orders-held", "crew8-hands", "keyart", "results"}) {
        const std::string shot = (dir / (name + ".ppm")).string();
        const auto run = Fixture(dir, name, {"--level", "shifts/lab.lua", "--screenshot", shot});
        ASSERT_EQ(run.exitCode, 0) << name << "\n" << run.out << run.err;
        EXPECT_GT(Colours(shot, 320, 180), 20) << name;
    }
}
