// The tour pilots in process: every course's pilot passes its checks, a short tour fails with
// each missed case, shots stay inside the shots folder and a bad tour script stops the tour.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "Games/Corvane/Session/SessionFixture.h"
#include "Games/Corvane/Session/Tours.h"

using CorvaneTest::GameCopy;
using CorvaneTest::SessionTest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Runs a course tour for a number of frames the way the shell does, without drawing, and gives
// the file names of the shots it asked for, in order.
// Nothing of the kite reaches into the mech as it is drawn: the kite's body, 1.8 m tall with its
// arms' 0.75 m reach, stays outside the mech model's box, turned and scaled as the boss is drawn.
bool HeroClearOfBoss(const Corvane::Session& s, std::string& where) {
    const Corvane::Boss& b = s.world.boss;
    // A boss that is inactive, already beaten or without a loaded model passes at once: there is
    // no standing mech, or no model box, to measure against.
    if (!b.active || !b.alive || !s.loaded[Corvane::kBossSentinel]) return true;
    const Vorn::Models::SkinnedModel& m = s.models[Corvane::kBossSentinel];
    // glm multiplies on the right, so a model point is scaled first, then turned by yaw plus 90
    // degrees, then moved to the boss. The inverse below takes world points back to model space,
    // where the box is aligned to the axes and plain range tests are enough.
    glm::mat4 place = glm::rotate(glm::translate(glm::mat4(1.0f), b.pos), glm::radians(b.yaw + 90.0f), glm::vec3(0, 0, 1));
    const glm::mat4 toModel = glm::inverse(glm::scale(place, glm::vec3(3.35f)));
    // The arms' reach has to be in model units too, because the inverse shrinks distances by 3.35:
    // 0.75 m becomes about 0.224.
    const float reach = 0.75f / 3.35f;
    // The body is sampled at feet, middle and head. The samples lie 0.9 m apart and each is tested
    // with 0.75 m of reach both up and down, so no height between them goes untested.
    for (float up : {0.0f, 0.9f, 1.8f}) {
        const glm::vec3 q(toModel * glm::vec4(s.world.player.pos + glm::vec3(0, 0, up), 1.0f));
        // Growing the box by the reach on each side stands in for the kite's width. All six tests
        // must hold for an overlap, and they are strict, so a point exactly on the grown face
        // still counts as clear.
        if (q.x > m.boundsMin.x - reach && q.x < m.boundsMax.x + reach && q.y > m.boundsMin.y - reach &&
            q.y < m.boundsMax.y + reach && q.z > m.boundsMin.z - reach && q.z < m.boundsMax.z + reach) {
            where = std::to_string(q.x) + ", " + std::to_string(q.y) + ", " + std::to_string(q.z);
            return false;
        }
    }
    return true;
}

// With a path, also the kite's position after every frame; every frame, the kite keeps out of
// the mech.
std::vector<std::string> Drive(Corvane::Session& s, int frames, std::vector<glm::vec3>* path = nullptr) {
    std::vector<std::string> shots;
    // Only the first frame of contact is reported; without this flag a long overlap would add one
    // failure for each of its frames.
    bool bossSaid = false;
    for (int f = 0; f < frames; ++f) {
        // The pilot's input has to be set before the update that uses it. The player input passed
        // in is empty, and the fixed step makes the frame number the clock: 2400 frames are 40
        // simulated seconds.
        s.TourInput(4, f);
        s.Update(1.0f / 60.0f, Vorn::Input::PlayerInput{}, true);
        // Stored after the update, so path[f] is where the kite stands at the end of frame f, and
        // the scenery check can report the index as the frame.
        if (path) path->push_back(s.world.player.pos);
        std::string where;
        if (!bossSaid && !HeroClearOfBoss(s, where)) {
            ADD_FAILURE() << "the kite reaches into the mech at frame " << f << " (model space " << where << ")";
            bossSaid = true;
        }
        // Taking the path also clears it. It must happen every frame, because a course pilot's
        // shot asked for while another is pending is dropped.
        const std::string shot = s.TakeScreenshotPath();
        // Only the file name is kept, so the expected lists do not depend on where the game copy's
        // folder lies.
        if (!shot.empty()) shots.push_back(std::filesystem::path(shot).filename().string());
        // Setting CORVANE_TRACE prints state, position, gauge and velocity for each frame. The
        // lines go to standard output, so tests that capture it will have them in their text as
        // well.
        if (std::getenv("CORVANE_TRACE")) {
            const auto& p = s.world.player;
            std::printf("%d %s %.2f %.2f %.2f g%.2f v%.1f %.1f %.1f\n", f, Corvane::PlayerStateName(p.state), p.pos.x,
                        p.pos.y, p.pos.z, p.gauge, p.vel.x, p.vel.y, p.vel.z);
        }
    }
    // Prints the stats line that the repeat-run test compares, and throws if a pacemaker ghost
    // could not be written.
    s.ReportRun();
    return shots;
}

// Turns VerifyTour's throw into text, so a test can compare the whole failure message. Call it
// after Drive, since the verdict is read from the counters the run left behind. It also prints the
// checks line, which some tests capture.
std::string Verdict(Corvane::Session& s, int frames) {
    try {
        s.VerifyTour(4, frames, 0, 0);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "passed";
}

// Scenery is drawn only, so nothing stops the kite running through it: no model's box (as
// drawn) may hold the kite's body (0.45 m round, 1.8 m tall) at any frame of a pilot's path.
void ExpectPathClearOfScenery(Corvane::Session& s, const std::vector<glm::vec3>& path) {
    for (const Corvane::SceneryItem& item : s.world.level.scenery) {
        const Vorn::Models::SkinnedModel* model = s.SceneryModelOf(item);
        // Scenery without a model has no box to test and is skipped.
        if (!model) continue;
        const glm::mat4 m = s.SceneryMatrix(item, 0.0f, 0.0f);
        // The bounds start inside out, so the first corner replaces both of them.
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (int k = 0; k < 8; ++k) {
            // The three low bits of k choose the minimum or maximum on each axis: k = 5 is binary
            // 101 and takes the largest x, the smallest y and the largest z.
            const glm::vec3 corner(k & 1 ? model->boundsMax.x : model->boundsMin.x,
                                   k & 2 ? model->boundsMax.y : model->boundsMin.y,
                                   k & 4 ? model->boundsMax.z : model->boundsMin.z);
            // The corners are placed in the world first and bounded afterwards. For a turned item
            // the resulting box can be larger than the model, so the check may report a near miss
            // but does not overlook the model's own box.
            const glm::vec3 w(m * glm::vec4(corner, 1.0f));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        for (size_t f = 0; f < path.size(); ++f) {
            const glm::vec3 p = path[f];
            // Sideways the box grows by the body's 0.45 m radius. In height the span from p.z to
            // p.z + 1.8 must overlap the box, strictly: a kite at z = 3 on a box whose top is 3 is
            // standing on it, not in it.
            if (p.x > lo.x - 0.45f && p.x < hi.x + 0.45f && p.y > lo.y - 0.45f && p.y < hi.y + 0.45f &&
                p.z < hi.z && p.z + 1.8f > lo.z) {
                ADD_FAILURE() << (item.model.empty() ? item.kind : item.model) << " at " << item.pos.x << ", "
                              << item.pos.y << ", " << item.pos.z << " stands on the pilot's path at frame " << f
                              << " (" << p.x << ", " << p.y << ", " << p.z << ")";
                // One failure per item is enough, however many frames cross it. The lamp test
                // depends on this, as EXPECT_NONFATAL_FAILURE accepts exactly one failure.
                break;
            }
        }
    }
}

std::vector<std::string> Shots(std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    // The extension is added here because Drive returns file names as they would be written, while
    // tour scripts give bare shot names.
    for (const char* n : names) out.push_back(std::string(n) + ".ppm");
    return out;
}

}  // namespace

TEST(CorvaneTours, ShotNamesArePlainFileNames) {
    // Separators, dots, spaces and colons are all refused, so a name can neither leave the folder
    // nor bring its own extension.
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"01_hero_courtyard_plenx", true}, {"tf-06", true}, {"", false}, {"../x", false},
                 {"../../x", false}, {"a/b", false}, {"a.b", false}, {"a b", false}, {"C:x", false}};
    for (const Case& c : cases) EXPECT_EQ(Corvane::IsShotName(c.name), c.ok) << c.name;
    // 64 characters is the longest name accepted; one more is refused.
    EXPECT_TRUE(Corvane::IsShotName(std::string(64, 'a')));
    EXPECT_FALSE(Corvane::IsShotName(std::string(65, 'a')));
}

// The frame count must be long enough for the pilot to finish. For the courtyard it also decides
// what is judged: from 1200 frames on, the mission case counts too.
struct TourCase {
    const char* course;
    int frames;
    std::vector<std::string> shots;  // every shot once, in the order taken
};

// The parameter interface is added beside the session fixture, so TEST_P gets the same setup as
// the TEST_F tests and a TourCase as well.
class CorvaneToursRun : public SessionTest, public ::testing::WithParamInterface<TourCase> {};

TEST_P(CorvaneToursRun, PilotPassesItsCourseAndTakesEachShotOnce) {
    GameCopy game;
    game.spec.levelGiven = true;
    auto s = game.Make(GetParam().course);
    // Set before the run, so the tour has somewhere to put its shots. While it is set, TourSettled
    // stays false whatever the counters say.
    s->shotsFolder = (game.dir / "shots").string();
    EXPECT_FALSE(s->TourSettled());
    std::vector<glm::vec3> path;
    const std::vector<std::string> shots = Drive(*s, GetParam().frames, &path);
    EXPECT_EQ(Verdict(*s, GetParam().frames), "passed");
    // The vectors are compared whole, so a missing, repeated or reordered shot fails.
    EXPECT_EQ(shots, GetParam().shots);
    ExpectPathClearOfScenery(*s, path);
    EXPECT_FALSE(s->TourSettled()) << "a tour that takes shots runs to its end";
    // Clearing the folder removes the reason to run on, and TourSettled then judges the finished
    // run's counters itself.
    s->shotsFolder.clear();
    EXPECT_TRUE(s->TourSettled()) << "a passed tour ends there";
}

INSTANTIATE_TEST_SUITE_P(
    Courses, CorvaneToursRun,
    ::testing::Values(
        TourCase{"courtyard.lua", 2400,
                 Shots({"01_hero_courtyard_plenx", "02_wall_plant_crouch", "03_wall_vjet_climb", "04_roof_sideways_vault",
                        "05_extended_lateral_wallrun", "06_extended_wall_kick", "07_empty_gauge_popoff",
                        "08_dash_athletic_v4", "09_combat_buster_lockon", "10_veder_plaza_world", "11_quillon_divekick",
                        "12_boss_iron_aegis", "13_mission_clear", "14_harbor_coast_boats", "15_bell_overlook_belfry",
                        "16_harbor_clock_crown"})},
        TourCase{"parkour_course.lua", 700,
                 Shots({"pk01_start_shadows", "pk02_boost_ring_surge", "pk03_tachyon_lateral_vfx",
                        "pk04_skyway_rail_grind", "pk05_launch_vent_soar", "pk06_crown_finish"})},
        TourCase{"harbor_blitz.lua", 900,
                 Shots({"bz01_porto_gauntlet_hero", "bz02_porto_divekick_combat", "bz03_porto_rail_action",
                        "bz04_porto_iron_aegis", "bz05_porto_boss_flank", "bz06_porto_blitz_clear"})},
        TourCase{"veder_funk.lua", 600,
                 Shots({"tf01_veder_funk_plaza", "tf02_curved_rail_tricks", "tf03_jet_manual_chain",
                        "tf04_slap_tag_mural", "tf05_xl_mural_stencil", "tf06_heat3_riot_mech"})}),
    [](const ::testing::TestParamInfo<TourCase>& info) {
        // A test name may hold only letters, digits and underscores, so the extension is cut off:
        // "courtyard.lua" becomes "courtyard".
        const std::string course = info.param.course;
        return course.substr(0, course.find('.'));
    });

TEST_F(SessionTest, AModelOnThePilotsPathIsFound) {
    GameCopy game;
    game.spec.levelGiven = true;
    // A street lamp just north of the spawn, where the first stage runs for the wall.
    std::string level = Vorn::Testing::ReadBytes(game.Game("Scripts/levels/courtyard.lua"));
    const std::string anchor = "  scenery = {\n";
    // This has to stop the test. If the anchor were missing, find would give npos, and adding the
    // anchor's 14 characters would wrap round to offset 13, putting the lamp in the middle of
    // unrelated text.
    ASSERT_NE(level.find(anchor), std::string::npos);
    level.insert(level.find(anchor) + anchor.size(), "    { kind = \"lamp\", x = -12, y = 12, z = 0 },\n");
    // The changed level goes into the test's own game copy, and must be written before Make loads
    // the course.
    game.WriteLevel("courtyard.lua", level);
    auto s = game.Make("courtyard.lua");
    std::vector<glm::vec3> path;
    // 90 frames, a second and a half, are enough for the pilot to reach the lamp.
    Drive(*s, 90, &path);
    // The lamp entry names no model, so the message falls back to its kind. The macro passes only
    // if the check reports exactly one failure holding this text.
    EXPECT_NONFATAL_FAILURE(ExpectPathClearOfScenery(*s, path), "lamp at -12, 12, 0 stands on the pilot's path");
}

// The courtyard tour's harbour shots, rendered at the frame the tour asks for them: with the boat
// and clock-crown models and again without, the pixels that change are the models on screen.
TEST_F(SessionTest, CourtyardHarbourShotsShowTheBoatsAndTheClockCrown) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    constexpr int kW = 320, kH = 240;
    GameCopy game;
    game.spec.levelGiven = true;
    auto s = game.Make("courtyard.lua");
    s->shotsFolder = (game.dir / "shots").string();
    auto frame = [&] {
        CorvaneTest::Target t(kW, kH);
        s->RenderWorld(kW, kH);
        return t.Pixels();
    };
    auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        size_t n = 0;
        // Pixels are four bytes each and the fourth is left out. The three channel differences are
        // summed and must exceed 30: a change of 10 in each is ignored, 11 in each counts. The
        // bytes widen to int, so the subtraction cannot wrap.
        for (size_t i = 0; i + 3 < a.size(); i += 4)
            if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 30) ++n;
        return n;
    };
    const struct {
        const char* shot;
        int slot;
    } cases[] = {{"14_harbor_coast_boats.ppm", Corvane::kPropBoat}, {"16_harbor_clock_crown.ppm", Corvane::kClockCrown}};
    int seen = 0;
    // The loop ends as soon as both shots have been seen, without playing the rest of the course.
    for (int f = 0; f < 2400 && seen < 2; ++f) {
        s->TourInput(4, f);
        s->Update(1.0f / 60.0f, Vorn::Input::PlayerInput{}, true);
        const std::string shot = std::filesystem::path(s->TakeScreenshotPath()).filename().string();
        for (const auto& c : cases) {
            if (shot != c.shot) continue;
            ++seen;
            ASSERT_TRUE(s->loaded[c.slot]) << c.shot;
            // Still frames: no animation moves on between the renders compared; the fallen boss
            // has played out its fall in the frames the shell would have drawn.
            s->frameTime = 0.0f;
            if (!s->world.boss.alive) s->boss.defeatedFor = 10.0f;
            // This render is thrown away, so every picture compared below follows another render
            // of the same still state.
            frame();
            const std::vector<uint8_t> with = frame();
            // Clearing the loaded flag hides just this model. It is set again before the last
            // render and stays set for the rest of the tour.
            s->loaded[c.slot] = false;
            const std::vector<uint8_t> without = frame();
            s->loaded[c.slot] = true;
            const std::vector<uint8_t> again = frame();
            // "with" and "again" both show the model and lie on either side of the render without
            // it, so what differs between them is change the model did not cause.
            const size_t model = differing(without, again), drift = differing(with, again);
            // One hundredth of 320 by 240 is 768 pixels.
            EXPECT_GT(model, size_t(kW * kH / 100)) << c.shot << ": the model covers too little of the shot";
            // The model's pixels must stand well above the drift: with 200 drifting pixels, more
            // than 1050 must change.
            EXPECT_GT(model, 5 * drift + 50) << c.shot << ": " << drift << " pixels drift between two frames";
            // The normal step is put back because the same session plays on to the next shot.
            s->frameTime = 1.0f / 60.0f;
        }
    }
    EXPECT_EQ(seen, 2) << "the tour took both harbour shots";
}

TEST_F(SessionTest, DeliveryTourPassesAndKeepsItsRecordAndGhost) {
    GameCopy game;
    game.spec.levelGiven = true;
    auto s = game.Make("harbor_run.lua");
    ::testing::internal::CaptureStdout();
    Drive(*s, 3600);
    // The verdict is taken while output is still captured, because VerifyTour prints the Delivery
    // line looked for below.
    std::string verdict = Verdict(*s, 3600);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(verdict, "passed");
    EXPECT_THAT(out, HasSubstr("run 0 stage 0 Ground xyz "));
    EXPECT_THAT(out, HasSubstr("\nDelivery harbor_run 3/3 splits "));
    EXPECT_THAT(Vorn::Testing::ReadBytes(game.dir / "records.txt"), HasSubstr("harbor_run"));
    const std::string ghost = Vorn::Testing::ReadBytes(game.dir / "ghost_harbor_run.txt");
    // A reverse search from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(ghost.rfind("CORVANE_GHOST 1 harbor_run ", 0), 0u);
    // Only the header line is searched; the mark further down the file would not count.
    EXPECT_THAT(ghost.substr(0, ghost.find('\n')), HasSubstr(" PB"));
}

// The route splits after the second wall: the low line drops to the quay through its rings, the
// cable route takes the high line over the roofs and down the cable rail; both turn the corner on
// the waterfront to the finish.
TEST_F(SessionTest, DeliveryTourTakesEitherLineRoundTheCornerToTheFinish) {
    // Each line runs in a fresh game copy, so records and ghosts written by the first run cannot
    // reach the second.
    for (const bool cable : {false, true}) {
        GameCopy game;
        game.spec.levelGiven = true;
        auto s = game.Make("harbor_run.lua");
        // Set before the first frame, since the pilot chooses its line from this flag.
        s->cableRoute = cable;
        ::testing::internal::CaptureStdout();
        std::vector<glm::vec3> path;
        Drive(*s, 3600, &path);
        const std::string verdict = Verdict(*s, 3600);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(verdict, "passed") << cable;
        ExpectPathClearOfScenery(*s, path);
        EXPECT_THAT(out, HasSubstr("\nDelivery harbor_run 3/3 splits ")) << cable;
        const Corvane::RunStats& r = s->world.stats;
        EXPECT_EQ(s->world.falls, 0) << cable;
        EXPECT_GT(s->world.player.pos.x, 15.0f) << "the finish lies east of the quay line";
        if (cable) {
            // The course's own verdict asks for only two rails and passes on either line. The
            // height and rail limits here tell the two apart: at least 10 m and three rails
            // against under 9 m and exactly two.
            EXPECT_GE(r.highest, 10.0f) << "the high line climbs onto the rope works";
            EXPECT_GE(r.rails, 3) << "the cable rail and both quay rails";
        } else {
            EXPECT_LT(r.highest, 9.0f) << "the low line never leaves the second wall's height";
            EXPECT_EQ(r.rails, 2);
        }
    }
}

namespace {

// A copy of the delivery course whose tour script is the given text.
std::unique_ptr<Corvane::Session> RouteWithPilot(GameCopy& game, const std::string& script) {
    // Written before the session is made, over the copy's own tour script, so the level stays the
    // real one and only its pilot changes.
    Vorn::Testing::WriteBytes(game.Game("Scripts/tours/harbor_run.lua"), script);
    game.spec.levelGiven = true;
    auto s = game.Make("harbor_run.lua");
    s->shotsFolder = (game.dir / "shots").string();
    return s;
}

// One frame of Drive without its checks. A shot the frame asks for is left pending, so the caller
// decides when to take it.
void Step(Corvane::Session& s, int frame) {
    s.TourInput(4, frame);
    s.Update(1.0f / 60.0f, Vorn::Input::PlayerInput{}, true);
}

}  // namespace

TEST_F(SessionTest, CoursePilotShotsStayInsideTheShotsFolder) {
    GameCopy game;
    auto s = RouteWithPilot(game, R"(
        local names = { "../x", "../../x", "a/b", "ok_1", "kept", "dropped" }
        function pilot(frame) return { y = 1, dash = true, shot = names[frame + 1] } end)");
    const std::string folder = s->shotsFolder;
    for (int f = 0; f < 3; ++f) {
        Step(*s, f);
        EXPECT_EQ(s->TakeScreenshotPath(), "") << "frame " << f;
    }
    Step(*s, 3);
    EXPECT_EQ(s->TakeScreenshotPath(), folder + "/ok_1.ppm");
    // A shot asked for while another is pending is dropped, not queued.
    Step(*s, 4);
    Step(*s, 5);
    EXPECT_EQ(s->TakeScreenshotPath(), folder + "/kept.ppm");
    EXPECT_EQ(s->TakeScreenshotPath(), "");
}

TEST_F(SessionTest, CoursePilotSteersFromTheTableAndPressesJumpOnce) {
    GameCopy game;
    auto s = RouteWithPilot(game, R"(
        seen = {}
        function pilot(frame, cable, x, y, z, grounded, gauge, stage, state, vx, vy, miss, falls, ride)
          seen[#seen + 1] = string.format("%d %s %s %d %s", frame, tostring(grounded), state, stage, tostring(miss))
          return { x = 0, y = 1, dash = true, jump = frame >= 1 }
        end)");
    s->camera.yaw = 90.0f;
    const float y0 = s->world.player.pos.y;
    // Counts frames spent in DashJump or Air, so a single jump adds many.
    int jumps = 0;
    for (int f = 0; f < 40; ++f) {
        Step(*s, f);
        if (s->world.player.state == Corvane::PlayerState::DashJump || s->world.player.state == Corvane::PlayerState::Air)
            ++jumps;
    }
    EXPECT_GT(s->world.player.pos.y, y0 + 1.0f);  // world +y is forward for a camera looking along +y
    EXPECT_GT(jumps, 0);
    sol::state& lua = *s->world.lua;
    // The pilot is called before the first update, so its first entry shows the spawn: frame 0,
    // grounded, state Ground, stage 0, no miss.
    EXPECT_EQ(lua["seen"][1].get<std::string>(), "0 true Ground 0 false");
}

TEST_F(SessionTest, ABadTourScriptStopsTheTourWithItsError) {
    // The budget has to stop an endless loop both inside the pilot and in the script's top level.
    // A syntax error must name the script.
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"function pilot() while true do end end", "instruction budget"},
        {"while true do end", "instruction budget"},
        {"x = 1", "no pilot"},
        {"function pilot() error('pilot lost') end", "pilot lost"},
        {"function pilot( end", "harbor_run.lua"},
    };
    for (const Case& c : cases) {
        GameCopy game;
        // Make stands outside the try block, so a broken script must let the session start and
        // raise its error on the first frame.
        auto s = RouteWithPilot(game, c.script);
        try {
            Step(*s, 0);
            ADD_FAILURE() << c.script << " ran";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.error)) << c.script;
        }
    }
}

TEST_F(SessionTest, TurfShotsWaitForAPendingShotAndAreTakenOnce) {
    GameCopy game;
    auto s = game.Make("veder_funk.lua");
    s->shotsFolder = (game.dir / "shots").string();
    // The caller owns this flag. TourShot sets it only once the shot is queued, so a tour can ask
    // again each frame until it gets its turn.
    bool taken = false;
    s->pendingScreenshot = "busy.ppm";
    Corvane::TourShot(*s, taken, "tf01_veder_funk_plaza");
    EXPECT_FALSE(taken);
    EXPECT_EQ(s->TakeScreenshotPath(), "busy.ppm");
    Corvane::TourShot(*s, taken, "tf01_veder_funk_plaza");
    EXPECT_TRUE(taken);
    EXPECT_EQ(s->TakeScreenshotPath(), s->shotsFolder + "/tf01_veder_funk_plaza.ppm");
    Corvane::TourShot(*s, taken, "tf01_veder_funk_plaza");
    EXPECT_EQ(s->TakeScreenshotPath(), "");
    // Without a shots folder nothing is queued and the shot stays untaken.
    bool other = false;
    s->shotsFolder.clear();
    Corvane::TourShot(*s, other, "tf02_curved_rail_tricks");
    EXPECT_FALSE(other);
    EXPECT_EQ(s->TakeScreenshotPath(), "");
}

TEST_F(SessionTest, ShortTraversalTourListsEveryMissedCase) {
    GameCopy game;
    game.spec.levelGiven = true;
    auto s = game.Make("courtyard.lua");
    Drive(*s, 60);
    const std::string verdict = Verdict(*s, 60);
    // Failures are listed in the order the checks run, so the first roof comes straight after the
    // title.
    EXPECT_THAT(verdict, HasSubstr("Corvane E2E tour failed:\n  - Case 1 failed: did not land on Tier 1 roof"));
    for (const char* c : {"  - Case 2 failed", "  - Case 3 failed", "  - Case 4 failed", "  - Case 5 failed",
                          "  - Case 6 failed"})
        EXPECT_THAT(verdict, HasSubstr(c));
    EXPECT_THAT(verdict, Not(HasSubstr("Case 7")));  // judged only on tours of 1200 frames or more
}

TEST_F(SessionTest, TwoTraversalToursReportTheSameRun) {
    std::string lines[2];
    for (std::string& line : lines) {
        // Each run starts from its own copy, so nothing saved by the first can change the second.
        // Any difference in the stats text means the run is not repeatable.
        GameCopy game;
        game.spec.levelGiven = true;
        auto s = game.Make("courtyard.lua");
        ::testing::internal::CaptureStdout();
        Drive(*s, 2400);
        line = ::testing::internal::GetCapturedStdout();
    }
    EXPECT_THAT(lines[0], HasSubstr("CORVANE stats: plants="));
    EXPECT_EQ(lines[0], lines[1]);
}

// The boss's poses show the boss: each capture frame drawn with and without it differs in a fair
// share of its pixels, the fallen boss of the last pose included.
TEST_F(SessionTest, FilmstripBossPosesShowTheBoss) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    constexpr int kW = 320, kH = 240;
    const CorvaneTest::Target target(kW, kH);
    auto frame = [&](Corvane::Session& s) {
        // The target is shared by all renders of the test, so each render binds its framebuffer
        // first.
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        s.RenderWorld(kW, kH);
        return target.Pixels();
    };
    for (const char* course : {"courtyard.lua", "harbor_blitz.lua"}) {
        GameCopy game;
        game.spec.levelGiven = true;
        auto s = game.Make(course);
        s->animSheetFolder = (game.dir / "sheet").string();
        for (int f = 0; f < 162; ++f) {
            Step(*s, f);
            const std::string shot = s->TakeScreenshotPath();
            // Names starting with d0 are the boss poses, such as d07_boss_defeat; the other poses
            // are passed over.
            if (shot.find("/d0") == std::string::npos) continue;
            SCOPED_TRACE(std::string(course) + " " + shot);
            const std::vector<uint8_t> with = frame(*s);
            s->world.boss.active = false;
            const std::vector<uint8_t> without = frame(*s);
            // Restored before the next Step, so hiding the boss for one render does not change the
            // tour.
            s->world.boss.active = true;
            int changed = 0;
            // The comparison binds more loosely than the sums, so each pixel adds 1 or 0: a total
            // difference of 24 is ignored and 25 counts.
            for (size_t i = 0; i < with.size(); i += 4)
                changed += std::abs(with[i] - without[i]) + std::abs(with[i + 1] - without[i + 1]) +
                                       std::abs(with[i + 2] - without[i + 2]) >
                                   24
                               ? 1
                               : 0;
            // A fiftieth of the frame, 1536 of its 76800 pixels.
            EXPECT_GT(changed, kW * kH / 50);
        }
    }
}

TEST_F(SessionTest, FilmstripTakesEachPoseOnce) {
    GameCopy game;
    game.spec.levelGiven = true;
    auto s = game.Make("courtyard.lua");
    s->animSheetFolder = (game.dir / "sheet").string();
    std::vector<std::string> shots;
    for (int f = 0; f < 200; ++f) {
        Step(*s, f);
        if (std::string p = s->TakeScreenshotPath(); !p.empty()) shots.push_back(p);
    }
    // Must stop the test on a wrong count, since front and back below are undefined on an empty
    // list.
    ASSERT_EQ(shots.size(), 27u);
    EXPECT_EQ(shots.front(), s->animSheetFolder + "/a01_idle_fidget.ppm");
    EXPECT_EQ(shots.back(), s->animSheetFolder + "/d07_boss_defeat.ppm");
    EXPECT_EQ(s->tour.poses, 27);
}
