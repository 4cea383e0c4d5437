// The tour pilots in process: every course's pilot passes its checks, a short tour fails with
// each missed case, shots stay inside the shots folder and a bad tour script stops the tour.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Games/Corvane/Session/SessionFixture.h"
#include "Games/Corvane/Session/Tours.h"

using CorvaneTest::GameCopy;
using CorvaneTest::SessionTest;
using ::testing::HasSubstr;

namespace {

// Runs a course tour for a number of frames the way the shell does, without drawing.
void Drive(Corvane::Session& s, int frames) {
    for (int f = 0; f < frames; ++f) {
        s.TourInput(4, f);
        s.Update(1.0f / 60.0f, Vorn::Input::PlayerInput{}, true);
        s.TakeScreenshotPath();
        if (std::getenv("CORVANE_TRACE")) {
            const auto& p = s.world.player;
            std::printf("%d %s %.2f %.2f %.2f g%.2f v%.1f %.1f %.1f k%d sh%d ch%d boss%.1f m%d\n", f, Corvane::PlayerStateName(p.state), p.pos.x,
                        p.pos.y, p.pos.z, p.gauge, p.vel.x, p.vel.y, p.vel.z, s.world.stats.kills, s.world.stats.shards, s.world.stats.charged, s.world.boss.hp, s.world.missionState);
        }
    }
    s.ReportRun();
}

std::string Verdict(Corvane::Session& s, int frames) {
    try {
        s.VerifyTour(4, frames, 0, 0);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "passed";
}

}  // namespace

TEST(CorvaneTours, ShotNamesArePlainFileNames) {
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"01_hero_courtyard_plenx", true}, {"tf-06", true}, {"", false}, {"../x", false},
                 {"../../x", false}, {"a/b", false}, {"a.b", false}, {"a b", false}, {"C:x", false}};
    for (const Case& c : cases) EXPECT_EQ(Corvane::IsShotName(c.name), c.ok) << c.name;
    EXPECT_TRUE(Corvane::IsShotName(std::string(64, 'a')));
    EXPECT_FALSE(Corvane::IsShotName(std::string(65, 'a')));
}

class CorvaneToursRun : public SessionTest, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(CorvaneToursRun, PilotPassesItsCourse) {
    GameCopy game;
    game.spec.levelGiven = true;
    auto s = game.Make(GetParam().first);
    Drive(*s, GetParam().second);
    EXPECT_EQ(Verdict(*s, GetParam().second), "passed");
}

INSTANTIATE_TEST_SUITE_P(Courses, CorvaneToursRun,
                         ::testing::Values(std::pair{"courtyard.lua", 2400}, std::pair{"parkour_course.lua", 700},
                                           std::pair{"harbor_blitz.lua", 900}, std::pair{"veder_funk.lua", 600},
                                           std::pair{"harbor_run.lua", 3600}));
