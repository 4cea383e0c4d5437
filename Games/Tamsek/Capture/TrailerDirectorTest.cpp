// The beat director on real kitchens: pauses, presses, holds, shared stations, grid paths and the
// end-of-clip checks.
#include <cmath>
#include <stdexcept>
#include <string>

#include "Games/Tamsek/Capture/TrailerCapture.h"
#include "Games/Tamsek/Capture/TrailerDirector.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

using namespace Tamsek;
using K = TrailerBeatKind;

namespace {

// The usual order in a test is Start, beats into Lane(i), Begin, then Run. Director and simulation
// are the real ones, so a test changes lanes and chefs directly and then looks at where they end
// up.
class Director : public TamsekTest::SessionTest {
protected:
    // A shift with chefs placed by the clip set-up and no guests arriving on their own.
    void Start(const std::string& shift, int chefs, bool fill = true) {
        session = Make();
        session->tours.kind = 2;
        capture = std::make_unique<TrailerCapture>(*session, Window(), dir.Path().string());
        capture->StartClipShift(shift, chefs, fill);
    }
    // One director step of every chef, as the clip recorder runs it; the time in seconds.
    float Run(float seconds) {
        Sim& sim = *session->sim;
        // Rounds to whole director steps: 2.75 s is 165 steps, 0.1 s is 6, and 1/60 s is exactly
        // one.
        const int steps = int(seconds * 60 + 0.5f);
        for (int k = 0; k < steps; ++k) {
            std::array<InputFrame, kSeats> frames{};
            // Frames for all the chefs are gathered before the simulation moves, so no chef
            // decides on a kitchen that another has already changed in this step.
            for (int i = 0; i < sim.chefCount; ++i) frames[size_t(i)] = capture->director.Step(i);
            sim.Tick(frames);
            // One director step covers two simulation ticks. The buttons go out with the first
            // tick alone, so a single press is not delivered twice.
            for (InputFrame& f : frames) f.ClearButtons();
            sim.Tick(frames);
        }
        return float(steps) / 60.0f;
    }
    TrailerLane& Lane(int i) { return capture->director.lanes[size_t(i)]; }
    // Records where each chef stands as the place a Return beat walks back to, so it has to come
    // after the chefs are placed.
    void Begin() {
        for (int i = 0; i < kSeats; ++i) Lane(i).start = session->sim->chefs[size_t(i)].position;
    }

    // Declared before capture so that it is destroyed after it: the director inside capture holds
    // a reference to this session.
    std::unique_ptr<Session> session;
    std::unique_ptr<TrailerCapture> capture;
};

// Gives the message of a std::exception, or an empty string when nothing was thrown; other
// exception types pass through and fail the test.
std::string Thrown(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace

TEST(TrailerGeometry, SegmentAgainstGrownBox) {
    struct Case {
        Point a, b;
        bool hits;
    } cases[] = {
        {{0, 0}, {4, 0}, true},      // straight through
        {{0, 1.2f}, {4, 1.2f}, false},  // passes above the grown box
        {{0, 1.05f}, {4, 1.05f}, true}, // inside the margin
        {{0, 0}, {0.5f, 0}, false},  // stops short
        {{2, 3}, {2, -3}, true},     // vertical through
        {{0.8f, 3}, {0.8f, -3}, false},  // vertical, beside it
    };
    // The margin of 0.1 grows the box to x 1.4 to 2.6 and y -1.1 to 1.1, so y = 1.05 hits and y =
    // 1.2 misses. The vertical cases have no x extent, where a slab test cannot divide by the
    // length and must decide by position.
    for (const Case& c : cases)
        EXPECT_EQ(SegmentHitsBox(c.a, c.b, 1.5f, -1, 2.5f, 1, 0.1f), c.hits) << c.a.x << "," << c.a.y << " " << c.b.x;
}

TEST(TrailerFolder, RefusesCommandCharactersAndGivesAnAbsoluteMp4) {
    for (const char* bad : {"out&x", "a|b", "a<b", "a>b", "50%", "a^b", "hey!", "q\"", "a\nb", "a\rb"})
        EXPECT_EQ(Thrown([&] { CheckTrailerFolder(bad); }), "Unsafe trailer output path") << bad;
    // Spaces, dollar signs, parentheses and backticks are accepted.
    EXPECT_EQ(Thrown([&] { CheckTrailerFolder("/tmp/clips $(x) `y`"); }), "");
    const auto args = EncoderArguments("-clip.mp4", 1920, 1080);
    ASSERT_GE(args.size(), 3u);
    EXPECT_EQ(args[1], "-hide_banner");
    EXPECT_EQ(args[args.size() - 2], "+faststart");
    // The output comes last as an absolute path, so a name starting with a dash cannot be read as
    // an option.
    EXPECT_EQ(args.back().front(), '/');
    EXPECT_NE(std::find(args.begin(), args.end(), "1920x1080"), args.end());
}

TEST_F(Director, PauseHoldsStillThenTheTeaIsMadeAndServed) {
    Start("b01", 1, false);
    capture->AddOrder("tea", 0, true);
    capture->PlaceChef(0, "kettle");
    Sim& sim = *session->sim;
    // The kettle starts loaded because no beat in the list loads it; the first station beat is
    // already the hold.
    sim.stations[size_t(session->StationByName("kettle"))].state = uint8_t(CookState::Loaded);
    Lane(0).beats = {Beat("", K::Pause, 2.8f),    Beat("kettle", K::Hold), Beat("rack_cups", K::Act),
                     Beat("kettle", K::WaitReady), Beat("kettle", K::Act), Beat("assembly", K::Hold),
                     Beat("window", K::Serve)};
    Begin();
    const Point at = sim.chefs[0].position;
    // The pause of 2.8 s is 168 steps. After 165 the lane is still on beat 0, and the 6 steps of
    // the next Run carry it past the end.
    Run(2.75f);
    EXPECT_EQ(Lane(0).index, 0u);
    EXPECT_FLOAT_EQ(sim.chefs[0].position.x, at.x);
    EXPECT_FLOAT_EQ(sim.chefs[0].position.y, at.y);
    Run(0.1f);
    EXPECT_EQ(Lane(0).index, 1u);
    Run(22);
    EXPECT_EQ(Lane(0).index, Lane(0).beats.size());
    EXPECT_EQ(sim.chefs[0].serves, 1);
    EXPECT_NO_THROW(capture->director.CheckClip("tea", 1));
    // Only one dish was served, so the same finished lane fails when two are planned.
    EXPECT_EQ(Thrown([&] { capture->director.CheckClip("tea", 2); }), "tea: failed serving/mistake checks");
}

TEST_F(Director, PressThatChangesNothingFailsAfterItsTimeOut) {
    Start("b01", 1, false);
    capture->PlaceChef(0, "assembly");
    Lane(0).beats = {Beat("assembly", K::Act)};
    Begin();
    float t = 0;
    const std::string message = Thrown([&] {
        // t grows only after Run returns, so when the step throws it holds the time of the steps
        // completed before.
        for (; t < 5; t += Run(1.0f / 60.0f)) {
        }
    });
    // rfind with position 0 matches at the start or not at all, which makes this a prefix test;
    // the rest of the message is left open.
    EXPECT_EQ(message.rfind("Trailer interaction failed: chef 0 at assembly: ", 0), 0u) << message;
    EXPECT_GT(t, 0.83f);  // counted up to the step before the throw
    EXPECT_LT(t, 1.6f);
    // The throw leaves the lane on its beat, so the end check still names beat 0 of 1 and its
    // station.
    EXPECT_EQ(Thrown([&] { capture->director.CheckClip("press", 0); }), "press: unfinished chef 0 at beat 0 / 1 (assembly)");
}

TEST_F(Director, ServeWithoutAnOrderAndAStuckChef) {
    Start("b01", 1, false);
    capture->PlaceChef(0, "window");
    // The chef holds a cup but no order was added, so the serving beat has nothing to match.
    capture->GiveItem(0, "cup");
    Lane(0).beats = {Beat("window", K::Serve)};
    Begin();
    EXPECT_EQ(Thrown([&] { Run(1); }), "Trailer serving beat has no matching dish/order");
    // A fresh lane drops the target and timers left by the beat that threw.
    Lane(0) = {};
    Lane(0).beats = {Beat("no_such_station", K::Act)};
    const std::string stuck = Thrown([&] { Run(26); });
    EXPECT_EQ(stuck.rfind("Trailer chef 0 stuck at no_such_station beat 0: ", 0), 0u) << stuck;
}

TEST_F(Director, TwoLanesNeverShareAStationAndReturnEndsOnArrival) {
    Start("g06", 4, true);
    capture->PlaceChef(0, "pot_ful");
    capture->PlaceChef(1, "oven");
    Lane(0).beats = {Beat("assembly", K::Hold), Beat("", K::Return)};
    Lane(1).beats = {Beat("assembly", K::Hold), Beat("", K::Return)};
    Begin();
    Run(1.0f / 60.0f);
    Run(1.0f / 60.0f);
    ASSERT_GE(Lane(0).target, 0);
    ASSERT_GE(Lane(1).target, 0);
    // Both beats ask for any assembly station (nth is -1), so the lanes must settle on different
    // ones.
    EXPECT_NE(Lane(0).target, Lane(1).target);
    // Nothing to hold: the chefs wait at their counters, then are sent home.
    Lane(0).index = Lane(1).index = 1;
    // The index was moved by hand, so the goal picked for the assembly beat is dropped too and the
    // Return beat chooses its own.
    Lane(0).goalChosen = Lane(1).goalChosen = false;
    Run(8);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Lane(i).index, 2u) << i;
        const Point p = session->sim->chefs[size_t(i)].position;
        EXPECT_LT(std::hypot(p.x - Lane(i).start.x, p.y - Lane(i).start.y), 0.09f) << i;
        EXPECT_EQ(session->sim->chefs[size_t(i)].serves, 0);
    }
}

TEST_F(Director, GridPathGoesRoundAChefInTheWay) {
    Start("b02", 2, false);
    Sim& sim = *session->sim;
    sim.chefs[0].position = sim.chefs[0].previousPosition = {2.0f, 3.5f};
    // The second chef stands exactly on the line from (2, 3.5) to (6, 3.5), which blocks the
    // straight walk.
    sim.chefs[1].position = sim.chefs[1].previousPosition = {4.0f, 3.5f};
    const Point goal{6.0f, 3.5f};
    EXPECT_FALSE(capture->director.SegmentClear(sim.chefs[0].position, goal, 0));
    const std::vector<Point> path = capture->director.PlanPath(0, goal);
    ASSERT_GT(path.size(), 2u);
    EXPECT_FLOAT_EQ(path.back().x, goal.x);
    EXPECT_FLOAT_EQ(path.back().y, goal.y);
    // The last two points are left out of the check, the exact goal among them; a path of five has
    // points 0 to 2 tested.
    for (size_t k = 0; k + 2 < path.size(); ++k) EXPECT_TRUE(capture->director.CellFree(path[k], 0)) << k;
    // The walk follows it and drops waypoints once the goal is in sight.
    Lane(0).beats = {Beat("", K::Return)};
    Begin();
    // Set after Begin, which would overwrite it; the Return beat now leads to the far side of the
    // other chef.
    Lane(0).start = goal;
    Run(8);
    EXPECT_EQ(Lane(0).index, 1u);
    EXPECT_LT(std::hypot(sim.chefs[0].position.x - goal.x, sim.chefs[0].position.y - goal.y), 0.09f);
    // A goal outside the kitchen gives an empty path rather than an exception.
    EXPECT_TRUE(capture->director.PlanPath(0, {-20, -20}).empty());
    EXPECT_FALSE(capture->director.CellFree({-20, -20}, 0));
}
