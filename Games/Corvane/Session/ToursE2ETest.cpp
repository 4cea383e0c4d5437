// Short hidden tours of the built vorn: a traversal tour cut short fails with its cases on
// standard error and writes its first shot, a cut-short delivery tour traces its pilot and fails
// with the route's text, and the filmstrip writes its 27 poses. Whole tours run in process (the
// tours test); these stay short and a small window keeps them quick.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ReadBytes;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

Vorn::Testing::ProcessResult Tour(const std::vector<std::string>& level, const std::string& frames,
                                  const std::vector<std::string>& more) {
    std::vector<std::string> args{"--game", "corvane", "--hidden", "--window-size", "320x180"};
    args.insert(args.end(), level.begin(), level.end());
    args.insert(args.end(), {"--course-tour", "--frames", frames});
    args.insert(args.end(), more.begin(), more.end());
    return RunVorn(args);
}

std::vector<std::string> Files(const fs::path& dir) {
    std::vector<std::string> names;
    if (fs::exists(dir))
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool IsPicture(const fs::path& file) { return ReadBytes(file).rfind("P6", 0) == 0; }

// How many distinct colours (to 5 bits a channel) a binary PPM holds.
size_t Colours(const std::string& ppm) {
    std::istringstream header(ppm);
    std::string magic;
    int w = 0, h = 0, max = 0;
    header >> magic >> w >> h >> max;
    const size_t start = static_cast<size_t>(header.tellg()) + 1;
    if (magic != "P6" || ppm.size() < start + size_t(w) * h * 3) return 0;
    std::set<int> colours;
    for (size_t i = start; i + 2 < ppm.size(); i += 3) {
        const auto* p = reinterpret_cast<const unsigned char*>(ppm.data()) + i;
        colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
    }
    return colours.size();
}

}  // namespace

TEST(CorvaneTours, ShortTraversalTourFailsWithItsCasesAndWritesItsFirstShots) {
    TempDir dir("corvane-tour");
    const auto run = Tour({}, "60", {"--game-arg", "corvane.shots=" + dir.Path().string()});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_THAT(run.out, HasSubstr("CORVANE E2E checks: C1_Roof1=0"));
    EXPECT_THAT(run.out, HasSubstr("CORVANE stats: plants="));
    EXPECT_THAT(run.err, HasSubstr("Corvane E2E tour failed:\n  - Case 1 failed: "));
    EXPECT_THAT(run.err, HasSubstr("\n  - Case 6 failed: "));
    const std::vector<std::string> shots{"01_hero_courtyard_plenx.ppm", "02_wall_plant_crouch.ppm"};
    ASSERT_EQ(Files(dir.Path()), shots);
    for (const auto& shot : shots) EXPECT_GT(Colours(ReadBytes(dir / shot)), 40u) << shot;  // not blank frames
}

TEST(CorvaneTours, ShortDeliveryTourTracesItsPilot) {
    const auto run = Tour({"--level", "harbor_run.lua"}, "41", {});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_THAT(run.out, HasSubstr("run 0 stage 0 Ground xyz "));
    EXPECT_THAT(run.out, HasSubstr("run 40 stage 0 GroundDash xyz "));
    EXPECT_THAT(run.out, HasSubstr("\nDelivery harbor_run 0/3 splits best "));
    EXPECT_THAT(run.err, HasSubstr("Delivery incomplete or unexpected rooftop route, wall transfer or recovery"));
}

TEST(CorvaneTours, FilmstripWritesTwentySevenPoses) {
    TempDir dir("corvane-sheet");
    const auto run = Tour({}, "162", {"--game-arg", "corvane.anim_sheet=" + dir.Path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("CORVANE Animation Filmstrip Tour captured 27 poses into " + dir.Path().string()));
    const auto poses = Files(dir.Path());
    ASSERT_EQ(poses.size(), 27u);
    EXPECT_EQ(poses.front(), "a01_idle_fidget.ppm");
    EXPECT_EQ(poses.back(), "d07_boss_defeat.ppm");
    for (const auto& p : poses) EXPECT_TRUE(IsPicture(dir / p)) << p;
    // Poses differ: the idle kite and the fallen boss are not the same picture.
    EXPECT_NE(ReadBytes(dir / poses.front()), ReadBytes(dir / poses.back()));
}

// The delivery tour's checks pass at the second split, but a run asked to keep its records and a
// pacemaker rides on to the finish and writes them, then ends.
TEST(CorvaneTours, DeliveryTourAskedForRecordsAndAPacemakerRidesToTheFinish) {
    TempDir dir("corvane-records");
    const fs::path records = dir / "records.txt", par = dir / "par.txt";
    const auto run = Tour({"--level", "harbor_run.lua"}, "12000",
                          {"--save-file", records.string(), "--game-arg", "corvane.record_par=" + par.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("\nDelivery harbor_run 3/3 splits "));
    EXPECT_THAT(run.out, HasSubstr("Corvane saved Express Pacemaker ghost to " + par.string()));
    EXPECT_EQ(ReadBytes(records).rfind("harbor_run ", 0), 0u);
    const std::string pb = ReadBytes(dir / "ghost_harbor_run.txt");
    EXPECT_EQ(pb.rfind("CORVANE_GHOST 1 harbor_run ", 0), 0u);
    EXPECT_THAT(pb.substr(0, pb.find('\n')), HasSubstr(" PB"));
    EXPECT_THAT(ReadBytes(par).substr(0, ReadBytes(par).find('\n')), HasSubstr(" EXPRESS"));
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("Completed 12000 frames"))) << "the finished run still ends early";
}

// A data folder with room for the record but not for its ghost (a real tmpfs one page short):
// the record stands, the lost ghost is said once, and the run ends as it would.
TEST(CorvaneTours, ARecordKeptWithoutRoomForItsGhostSaysSo) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    TempDir dir("corvane-ghost-full");
    const fs::path full = dir / "full";
    const long page = ::sysconf(_SC_PAGESIZE);
    const Vorn::Testing::TmpfsMount mount(full, uint64_t(16 * page));
    if (!mount.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    // One page left: the record's line fits, the ghost's samples do not.
    Vorn::Testing::WriteBytes(full / "filler", std::string(size_t(15 * page), 'x'));
    const fs::path records = full / "records.txt";
    const auto run = Tour({"--level", "harbor_run.lua"}, "12000", {"--save-file", records.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("\nDelivery harbor_run 3/3 splits "));
    EXPECT_EQ(ReadBytes(records).rfind("harbor_run ", 0), 0u);
    const std::string line = "Corvane: ghost not saved to \"" + (full / "ghost_harbor_run.txt").string() + "\": ";
    EXPECT_THAT(run.err, HasSubstr(line));
    EXPECT_EQ(run.err.find(line), run.err.rfind(line)) << "said once";
    EXPECT_FALSE(fs::exists(full / "ghost_harbor_run.txt"));
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("[CRASH ")));
}

// Settled at the second split all the same, a tour asked for a screenshot of its last frame runs
// every frame and writes it.
TEST(CorvaneTours, SettledTourAskedForItsLastFrameRunsEveryFrame) {
    TempDir dir("corvane-last");
    const auto run = Tour({"--level", "harbor_run.lua"}, "990", {"--screenshot", (dir / "last.ppm").string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("Completed 990 frames"));
    EXPECT_TRUE(IsPicture(dir / "last.ppm"));
}
