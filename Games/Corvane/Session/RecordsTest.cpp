// Best times on real files: reading the first valid line, the finish that decides a record, the
// rewrite that keeps other courses, tours and --new-game, and a records path that cannot be written.
#include "Games/Corvane/Session/Records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "Engine/Platform/Util.h"
#include "Engine/Testing/PlantedLinks.h"
#include "Games/Corvane/Session/SessionFixture.h"

using namespace Corvane;
using namespace CorvaneTest;
using ::testing::HasSubstr;

namespace {

// The read's own result is not looked at: a records file that is missing or unreadable shows up as
// a failed text comparison in the test that called this.
std::string ReadText(const std::filesystem::path& path) {
    std::string text;
    Vorn::Util::ReadWholeFile(path, text);
    return text;
}

// Finishes the current run at `time` with evenly spread splits.
void Finish(Session& s, float time) {
    // A finish needs a recorded run to keep as the ghost. One sample at time 0 is planted only
    // when the run has none, and the pacemaker test's count of 2 is this sample plus the one at
    // the finish.
    if (s.ghost.recorded.empty()) s.ghost.AddSample(0.0f, s.world.player.pos, s.world.player.yaw, int32_t(s.world.player.state), 0.0f, true);
    s.world.passTime = time;
    // Three splits for the three stops of harbor_run, the last equal to the time, so the line
    // written passes ReadRecord's rules when read again. A time of 40 gives 10, 20 and 40.
    s.world.splits = {time * 0.25f, time * 0.5f, time};
    s.world.missionState = 2;
    s.FinishCourse();
}

}  // namespace

TEST(CorvaneRecords, ReadsTheFirstValidLine) {
    struct Case {
        const char* text;
        bool found;
        float best;
    };
    // An invalid line is passed over and the search goes on, so the second case yields 70. The
    // last split need not equal the best: 71 with splits 1 2 3 is valid. Words after the third
    // split are ignored, and the key must match as a whole word, so harbor_runx is another course.
    const Case cases[] = {
        {"harbor_run 60 10 20 60\n", true, 60.0f},
        {"harbor_run 60 10 20\nharbor_run 70 10 20 70\n", true, 70.0f},       // too few splits
        {"harbor_run 60 10 61 60\nharbor_run 71 1 2 3\n", true, 71.0f},       // a split above the best
        {"harbor_run 60 30 20 60\n", false, 0.0f},                            // splits going down
        {"harbor_run 0 0 0 0\nharbor_run inf 1 2 3\nharbor_run nan 1 2 3\n", false, 0.0f},
        {"other 50 1 2 3\nharbor_runx 50 1 2 3\n", false, 0.0f},
        {"harbor_run 60 10 20 30 extra words\n", true, 60.0f},
        {"harbor_run 60 10 20 -1\n", false, 0.0f},
        {"", false, 0.0f},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        // The outputs start at 0 and empty for each case, so the checks below also prove that a
        // failed read left them alone.
        float best = 0.0f;
        std::vector<float> splits;
        EXPECT_EQ(ReadRecord(in, "harbor_run", 3, best, splits), c.found) << c.text;
        EXPECT_FLOAT_EQ(best, c.best) << c.text;
        EXPECT_EQ(splits.size(), c.found ? 3u : 0u) << c.text;
    }
}

TEST(CorvaneRecords, NamesALineOfTheCourseThatReadingSkips) {
    // Only the reason is returned here. The session puts it in parentheses into its longer
    // message, which ABadLineOfTheCourseKeepsTheDamagedCopy checks in full.
    const std::string bad = "the line of harbor_run is outside what the game allows";
    struct Case {
        const char* text;
        std::string damage;
    } cases[] = {
        {"harbor_run 60 10 20 60\nother 5 x\n", ""},
        {"harbor_run 60 10 20\n", bad},         // a split short of the stops
        {"harbor_run -4 1 2 3\n", bad},         // a best that cannot be
        {"harbor_run 60 10 20 60\nharbor_run 60 30 20 60\n", bad},
        {"harbor_runx 1\n\n", ""},
        {"", ""},
    };
    // The fourth case matters most: its first line is valid and would be read, yet the bad second
    // line still counts as damage. Lines of other courses and blank lines do not.
    for (const Case& c : cases) EXPECT_EQ(RecordLineDamage(c.text, "harbor_run", 3), c.damage) << c.text;
}

TEST(CorvaneRecords, WritesNineDigitsAndKeepsOtherCourses) {
    EXPECT_EQ(FormatRecordFloat(61.25f), "61.25");
    // Nine significant digits are enough to bring any float back bit for bit, which the exact
    // comparison of splits at the end of the last test relies on.
    EXPECT_EQ(FormatRecordFloat(1.0f / 3.0f), "0.333333343");
    EXPECT_EQ(FormatRecordFloat(100.0f), "100");
    // The old line stood between the other two courses; the new one goes to the end, and the blank
    // line disappears with the old one.
    EXPECT_EQ(RewriteRecords("alpha 5 1\nharbor_run 9 1 2 3\n\nbeta 7 2\n", "harbor_run", 8.5f, {1, 2, 8.5f}),
              "alpha 5 1\nbeta 7 2\nharbor_run 8.5 1 2 8.5\n");
    EXPECT_EQ(QuotePath("C:\\a \"b\"/c"), "\"C:\\\\a \\\"b\\\"/c\"");
}

TEST_F(SessionTest, FirstFinishIsARecordAndAnEqualOneIsNot) {
    GameCopy game;
    // The course's own line is no valid record, so the session starts with best 0, which stands
    // for no record, and the first finish wins whatever its time.
    Vorn::Testing::WriteBytes(game.dir / "records.txt", "alpha 5 1\nharbor_run bad\nbeta 7 2\n");
    auto s = game.Make("harbor_run.lua");
    EXPECT_FLOAT_EQ(s->best, 0.0f);
    Finish(*s, 40.0f);
    EXPECT_TRUE(s->newRecord);
    EXPECT_FLOAT_EQ(s->best, 40.0f);
    EXPECT_EQ(ReadText(game.dir / "records.txt"), "alpha 5 1\nbeta 7 2\nharbor_run 40 10 20 40\n");
    EXPECT_TRUE(std::filesystem::exists(game.dir / "ghost_harbor_run.txt"));
    EXPECT_EQ(s->ghost.label, "PB");

    // The restart clears the record flag and the recorded samples, so the next Finish plants its
    // own sample again.
    s->RestartRun();
    EXPECT_FALSE(s->newRecord);
    Finish(*s, 40.0f);
    EXPECT_FALSE(s->newRecord);
    // No restart comes between these two finishes: the flag follows each finish by itself, false
    // for the equal 40 and true for 39.5, since only a strictly lower time is a record.
    Finish(*s, 39.5f);
    EXPECT_TRUE(s->newRecord);

    // The next start reads the best back and says so.
    testing::internal::CaptureStdout();
    auto again = game.Make("harbor_run.lua");
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("Corvane previous best 39.5\n"));
    EXPECT_FLOAT_EQ(again->best, 39.5f);
    EXPECT_EQ(again->bestSplits.size(), 3u);
}

// A records file past its cap is not read at start but kept aside, and a finish writes a sound
// one in its place.
TEST_F(SessionTest, RecordsPastTheCapAreKeptAsideAndNotRead) {
    GameCopy game;
    const auto records = game.dir / "records.txt";
    Vorn::Testing::WriteBytes(records, "harbor_run 30 10 20 30\n");
    // Growing the file fills it with zero bytes behind a first line that is valid by itself. A
    // best of 0 below therefore proves that the size alone kept the file from being read.
    std::filesystem::resize_file(records, 64ull << 20);
    testing::internal::CaptureStderr();
    auto s = game.Make("harbor_run.lua");
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("are larger than 4 MiB, not read; kept as"));
    EXPECT_FLOAT_EQ(s->best, 0.0f);
    // The copy has the full 64 MiB, so the file was kept whole and not cut at the cap.
    EXPECT_EQ(std::filesystem::file_size(records.string() + ".damaged"), 64ull << 20);
    Finish(*s, 50.0f);
    EXPECT_EQ(ReadText(records), "harbor_run 50 12.5 25 50\n");
}

// A line of the course that reading must skip keeps the file beside as damaged, said once, and the
// other courses' values stay.
TEST_F(SessionTest, ABadLineOfTheCourseKeepsTheDamagedCopy) {
    GameCopy game;
    const auto records = game.dir / "records.txt";
    // The second split, 40, is above the best of 30, so the line breaks ReadRecord's rules
    // although every field is a number.
    const std::string text = "alpha 5 1\nharbor_run 30 10 40 30\n";
    Vorn::Testing::WriteBytes(records, text);
    testing::internal::CaptureStderr();
    auto s = game.Make("harbor_run.lua");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string line = "Corvane: the records file " + records.string() +
                             " is damaged (the line of harbor_run is outside what the game allows); kept as " +
                             records.string() + ".damaged\n";
    EXPECT_NE(err.find(line), std::string::npos) << err;
    // The first and the last place of the line are the same only when it occurs exactly once.
    EXPECT_EQ(err.find(line), err.rfind(line)) << "said once";
    EXPECT_EQ(ReadText(records.string() + ".damaged"), text);
    EXPECT_EQ(s->message, "Your records file was damaged. A copy is kept as records.txt.damaged.");
    EXPECT_FLOAT_EQ(s->best, 0.0f);
    Finish(*s, 50.0f);
    EXPECT_EQ(ReadText(records), "alpha 5 1\nharbor_run 50 12.5 25 50\n");
}

TEST_F(SessionTest, PlantedLinksAtTheRecordsAreNeverWrittenThrough) {
    GameCopy game;
    // The links are in place before the session exists, so the read at start and the write at the
    // finish both meet them.
    Vorn::Testing::PlantedLinks links(game.dir / "records.txt");
    auto s = game.Make("harbor_run.lua");
    Finish(*s, 50.0f);
    EXPECT_TRUE(s->newRecord);
    EXPECT_EQ(links.Damage(), "");
}

TEST_F(SessionTest, NewGameReadsNothingButWrites) {
    GameCopy game;
    Vorn::Testing::WriteBytes(game.dir / "records.txt", "harbor_run 30 10 20 30\n");
    game.spec.newGame = true;
    auto s = game.Make("harbor_run.lua");
    EXPECT_FLOAT_EQ(s->best, 0.0f);
    // 50 is slower than the 30 on file but still a record, because the new game never took the 30
    // in. The rewrite then drops the old line of the course, so the 30 is gone afterwards.
    Finish(*s, 50.0f);
    EXPECT_TRUE(s->newRecord);
    EXPECT_EQ(ReadText(game.dir / "records.txt"), "harbor_run 50 12.5 25 50\n");
}

TEST_F(SessionTest, TourWithoutSaveFileWritesNothing) {
    GameCopy game;
    Vorn::Testing::TempDir data("corvane-user");
    // With an empty save file the session falls back to the user data folder. This points it into
    // a temporary folder, so the test cannot touch the player's own records.
    setenv("LOCALAPPDATA", data.Path().c_str(), 1);
    game.spec.level = "harbor_run.lua";
    Session s(false, game.spec, "");
    // Set by hand, as TourInput would do on a tour's first frame. The record still counts in
    // memory; only the files are left out.
    s.tourActive = true;
    Finish(s, 45.0f);
    EXPECT_TRUE(s.newRecord);
    EXPECT_FLOAT_EQ(s.best, 45.0f);
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "Corvane" / "records.txt"));
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "Corvane" / "ghost_harbor_run.txt"));
}

TEST_F(SessionTest, UnwritableRecordsShowTheSaveError) {
    GameCopy game;
    // A plain file stands where the path needs a folder, so the write fails whatever rights the
    // user running the test has.
    Vorn::Testing::WriteBytes(game.dir / "plain", "not a folder");
    game.spec.level = "harbor_run.lua";
    const std::string path = (game.dir / "plain" / "records.txt").string();
    Session s(false, game.spec, path);
    testing::internal::CaptureStderr();
    Finish(s, 45.0f);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.message, s.world.Text("save_error"));
    EXPECT_FLOAT_EQ(s.messageTimer, 6.0f);
    // The whole error output is compared, so a second report of the same failure would fail the
    // test too.
    EXPECT_EQ(err, s.world.Text("save_error") + " " + QuotePath(path) + "\n");
    EXPECT_TRUE(s.newRecord);
    EXPECT_FLOAT_EQ(s.best, 45.0f);
}

TEST_F(SessionTest, PacemakerGhostIsSavedOnEveryFinish) {
    GameCopy game;
    const std::string par = (game.dir / "par.txt").string();
    // The constructor copies the game arguments into its own fields, so this has to be set before
    // Make.
    game.spec.gameArgs["corvane.record_par"] = par;
    auto s = game.Make("harbor_run.lua");
    testing::internal::CaptureStdout();
    Finish(*s, 42.0f);
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                HasSubstr("Corvane saved Express Pacemaker ghost to " + par + " (2 samples, 42s)\n"));
    EXPECT_THAT(ReadText(par), HasSubstr("EXPRESS"));
}

TEST_F(SessionTest, ARealRunToTheFinishWritesTheRecordAndThePersonalBestGhost) {
    GameCopy game;
    // The kite starts at y = 0 facing along y. With a half size of 1.5 the pickup spans y 4.5 to
    // 7.5 and the finish 12.5 to 15.5, so walking straight on passes both in order. Two stops mean
    // two splits.
    game.WriteLevel("straight.lua", R"(
level = {
  title = "Straight", spawn = { 0, 0, 0.2 }, spawn_yaw = 90, shore = { 0, 0, 0, 0 },
  blocks = { { x = 0, y = 10, z = -0.5, sx = 20, sy = 40, sz = 1, mat = 1, color = "cobble" } },
  delivery = { key = "straight", travel = 0, period = 10, recovery_hint = 2, roof_pitch = 0, stops = {
    { action = "pickup", at = { 0, 6, 0.5 }, half = { 3, 1.5, 2 } },
    { action = "finish", at = { 0, 14, 0.5 }, half = { 3, 1.5, 2 }, ground = true },
  } },
}
)");
    auto s = game.Make("straight.lua");
    Vorn::Input::State().keyDown[GLFW_KEY_W] = true;
    int frames = 0;
    // 600 frames of 1/60 s give the kite ten seconds; the limit ends the loop when it gets stuck.
    while (s->world.missionState != 2 && frames < 600) {
        s->Update(1.0f / 60.0f, Vorn::Input::PlayerInput{}, true);
        ++frames;
    }
    // The input state is shared by the whole process, so a key left down would walk the kite in
    // later tests.
    Vorn::Input::State().keyDown[GLFW_KEY_W] = false;
    ASSERT_EQ(s->world.missionState, 2) << "the kite never reached the finish";
    EXPECT_TRUE(s->newRecord);
    const float time = s->world.passTime;
    EXPECT_GT(time, 1.0f);
    ASSERT_EQ(s->world.splits.size(), 2u);
    std::istringstream line(ReadText(game.dir / "records.txt"));
    std::string key;
    float best = 0.0f, first = 0.0f, second = 0.0f;
    line >> key >> best >> first >> second;
    EXPECT_EQ(key, "straight");
    EXPECT_FLOAT_EQ(best, time);
    EXPECT_LT(first, second);
    EXPECT_FLOAT_EQ(second, time);
    EXPECT_GT(s->ghost.samples.size(), 10u) << "the run raced next is the one just recorded";
    EXPECT_EQ(s->ghost.label, "PB");

    testing::internal::CaptureStdout();
    auto again = game.Make("straight.lua");
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("Corvane previous best "));
    EXPECT_FLOAT_EQ(again->best, time);
    // Exact equality, not a near match: the splits went through the file as text and must come
    // back unchanged.
    EXPECT_EQ(again->bestSplits, s->world.splits);
}
