// Grind rails, vents, rings, gates, route stops and move points.
#include <cmath>

#include "Games/Corvane/Play/StepFixture.h"

using namespace Corvane;
using namespace Corvane::Testing;

namespace {

// Checks the course objects in small worlds built in code. The rail tests look at the geometry
// alone first, then at catching, riding and leaving through TryCatchRail and StepPlayer. The
// object tests place the kite and call CollectPickups or AwardMovePoints directly, so no step runs
// between calls and a timer moves just when the test sets it. Pads, rings, gates and rails pushed
// into the level are followed by ResetRun before the test acts.
constexpr float kDt = 1.0f / 120.0f;

float glm_len(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// With an empty pts, Build makes the path from a and b; callers that give points leave both at
// zero. The points are moved in first because Build works from them.
GrindRail Rail(std::vector<Vec3> pts, bool loop = false, Vec3 a = Vec3(0), Vec3 b = Vec3(0)) {
    GrindRail r;
    r.points = std::move(pts);
    r.loop = loop;
    r.a = a;
    r.b = b;
    r.Build();
    return r;
}

TEST(GrindRailShape, BuildSampleAndCorners) {
    const GrindRail two = Rail({}, false, Vec3(0, 0, 1), Vec3(0, 10, 1));
    EXPECT_EQ(two.points.size(), 2u);
    EXPECT_FLOAT_EQ(two.total, 10.0f);
    // The points span just 2 mm, yet total is 0.5, so a degenerate rail still has a usable length
    // that is not near zero.
    const GrindRail tiny = Rail({Vec3(0), Vec3(0.001f, 0, 0), Vec3(0.002f, 0, 0)});
    EXPECT_FLOAT_EQ(tiny.total, 0.5f);

    const GrindRail open = Rail({Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(10, 10, 0)});
    // Closing the loop appends a point back at the start: 3 become 4.
    EXPECT_EQ(Rail({Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(10, 10, 0)}, true).points.size(), 4u);
    // Here the last point is already 2 cm from the first, which counts as closed, so 4 stay 4.
    EXPECT_EQ(Rail({Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(10, 10, 0), Vec3(0.02f, 0, 0)}, true).points.size(), 4u);

    struct Case {
        float distance;
        Vec3 pos;
        Vec3 dir;
        int32_t segment;
    };
    // The rail is an L of two 10 m legs, 20 m in all. Distance 10 lies exactly on the bend and
    // still belongs to segment 0; 25 and -3 are held to the two ends.
    const Case cases[] = {{5, Vec3(5, 0, 0), Vec3(1, 0, 0), 0},
                          {10, Vec3(10, 0, 0), Vec3(1, 0, 0), 0},
                          {15, Vec3(10, 5, 0), Vec3(0, 1, 0), 1},
                          {25, Vec3(10, 10, 0), Vec3(0, 1, 0), 1},
                          {-3, Vec3(0, 0, 0), Vec3(1, 0, 0), 0}};
    for (const Case& c : cases) {
        Vec3 pos, dir;
        int32_t seg = -1;
        open.Sample(c.distance, pos, dir, seg);
        EXPECT_NEAR(glm_len(pos - c.pos), 0.0f, 1e-4f) << c.distance;
        EXPECT_NEAR(glm_len(dir - c.dir), 0.0f, 1e-4f) << c.distance;
        EXPECT_EQ(seg, c.segment) << c.distance;
    }
    // A loop wraps its distance.
    const GrindRail loop = Rail({Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(10, 10, 0)}, true);
    Vec3 pos, dir;
    int32_t seg = 0;
    // The total is 10 + 10 + 14.14 = 34.14, so 39.14 wraps to 5 m along the first leg.
    loop.Sample(loop.total + 5.0f, pos, dir, seg);
    EXPECT_NEAR(pos.x, 5.0f, 1e-3f);

    float dist = 0, arc = 0;
    // The foot of the point on the first leg is (4, 0, 0), 2 m away, while the second leg is 6 m
    // away.
    open.Nearest(Vec3(4, 2, 0), dist, arc, dir, seg);
    EXPECT_NEAR(dist, 2.0f, 1e-5f);
    EXPECT_NEAR(arc, 4.0f, 1e-5f);

    // Corners: just below a horizontal dot of 0.945 is one, just above is not.
    auto bend = [](float degrees) {
        const float r = degrees * 0.017453292f;
        // The last point rises 3 m to show that height is left out of the dot. With it, the
        // gentler bend would give about 0.946 * 10 / 10.44 = 0.906 and pass for a corner.
        return Rail({Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(10 + 10 * std::cos(r), 10 * std::sin(r), 3)});
    };
    const float at = std::acos(0.945f) * 57.29578f;
    EXPECT_TRUE(bend(at + 0.2f).IsCorner(0, 1));
    EXPECT_FALSE(bend(at - 0.2f).IsCorner(0, 1));
    // Two legs mean segments 0 and 1. The same segment twice, a segment past the end and a
    // negative one are no corners.
    EXPECT_FALSE(open.IsCorner(1, 1));
    EXPECT_FALSE(open.IsCorner(0, 2));
    EXPECT_FALSE(open.IsCorner(-1, 0));
}

// A straight rail 1 m up along +y from y = 0 to y = 20.
std::unique_ptr<World> RailWorld() {
    auto w = LoadWorld();
    w->level.grind_rails.push_back(Rail({Vec3(0, 0, 1), Vec3(0, 20, 1)}));
    w->ResetRun();
    return w;
}

TEST(GrindRailRide, CatchWindowEndKickAndNoRecatch) {
    struct Case {
        float y;
        bool catches;
    };
    // On this 20 m rail a catch 0.5 m from an end works, and one 0.3 m from an end does not.
    const Case cases[] = {{0.3f, false}, {0.5f, true}, {10, true}, {19.5f, true}, {19.7f, false}};
    for (const Case& c : cases) {
        // A successful catch changes the player's state, so each case gets a fresh world.
        auto w = RailWorld();
        Place(*w, Vec3(0, c.y, 1.5f), 90, false);
        w->player.vel = Vec3(0, 4, -1);
        EXPECT_EQ(w->TryCatchRail(), c.catches) << c.y;
    }
    auto w = RailWorld();
    Place(*w, Vec3(0, 15, 1.5f), 90, false);
    w->player.vel = Vec3(0, 4, -1);
    ASSERT_TRUE(w->TryCatchRail());
    EXPECT_EQ(w->player.state, PlayerState::RailGrind);
    EXPECT_EQ(w->stats.rails, 1);
    // The guard ends the loop after 600 steps, 5 s at kDt, so a ride that never finishes fails the
    // state check below instead of hanging.
    int guard = 0;
    while (w->player.state == PlayerState::RailGrind && ++guard < 600) w->StepPlayer(KiteInput{});
    EXPECT_EQ(w->player.state, PlayerState::DashJump);
    EXPECT_GT(w->player.vel.z, 4.0f);
    // One fall step takes 29 / 120 = 0.24 off the kick, leaving about 4.36.
    EXPECT_NEAR(w->player.vel.z, 4.6f - 29.0f * kDt, 0.5f);  // the kick, then one fall step at most
    EXPECT_NEAR(w->player.railCooldown, 0.25f, kDt * 2);
    // Put it back on the rail at once: the cooldown keeps it off.
    Place(*w, Vec3(0, 10, 1.2f), 90, false);
    // Place does not touch the cooldown, so it is set here and does not depend on how long the
    // ride took.
    w->player.railCooldown = 0.2f;
    EXPECT_FALSE(w->TryCatchRail());
}

TEST(GrindRailRide, CornerBoostAndJumpOff) {
    auto w = LoadWorld();
    w->level.grind_rails.push_back(Rail({Vec3(0, 0, 1), Vec3(0, 10, 1), Vec3(10, 10, 1)}));
    w->ResetRun();
    Place(*w, Vec3(0, 8, 1.3f), 90, false);
    // The kite starts 2 m before the bend and moves towards it.
    w->player.vel = Vec3(0, 5, 0);
    ASSERT_TRUE(w->TryCatchRail());
    int guard = 0;
    while (w->stats.corners == 0 && ++guard < 200) w->StepPlayer(KiteInput{});
    ASSERT_EQ(w->stats.corners, 1);
    EXPECT_EQ(CountEvents(*w, 39), 1);
    EXPECT_EQ(w->player.railSegment, 1);
    const float speed = w->player.railSpeed;
    EXPECT_GT(speed, w->level.grind_rails[0].speed + 1.5f);
    KiteInput jump;
    jump.jumpPressed = true;
    w->StepPlayer(jump);
    EXPECT_EQ(w->player.state, PlayerState::DashJump);
    // An index of -1 means the kite is on no rail.
    EXPECT_EQ(w->player.railIndex, -1);
    EXPECT_GE(w->player.vel.z, w->tuning.dash_jump_vel - 1.0f);
}

TEST(CourseObjects, VentsWaitAndSkipRailsAndVaults) {
    auto w = LoadWorld();
    JumpPad vent;
    vent.pos = Vec3(0, 0, 0);
    w->level.jump_pads.push_back(vent);
    w->ResetRun();
    // The kite stands at the spawn, right on the vent, so this first call fires it without a step.
    w->CollectPickups();
    EXPECT_EQ(w->stats.vents, 1);
    EXPECT_FLOAT_EQ(w->player.vel.z, vent.impulse_z);
    EXPECT_EQ(w->player.state, PlayerState::DashJump);
    for (int i = 0; i < 30; ++i) {  // 0.25 s of the 0.28 s wait
        w->ventCooldown = std::max(0.0f, w->ventCooldown - kDt);
        w->CollectPickups();
    }
    EXPECT_EQ(w->stats.vents, 1);
    for (PlayerState s : {PlayerState::RailGrind, PlayerState::RoofSideVault}) {
        // With the cooldown cleared, just the player's state can hold the vent back.
        w->ventCooldown = 0;
        w->player.state = s;
        w->CollectPickups();
        EXPECT_EQ(w->stats.vents, 1);
    }
    w->player.state = PlayerState::Air;
    w->CollectPickups();
    EXPECT_EQ(w->stats.vents, 2);
}

TEST(CourseObjects, OnlyTheFirstRingInReachFires) {
    auto w = LoadWorld();
    BoostRing a, b;
    a.pos = Vec3(0, 0, 1.2f);
    // The rings push along different axes, so the velocity shows which one fired.
    a.dir = Vec3(1, 0, 0);
    b.pos = Vec3(0, 0.5f, 1.0f);
    b.dir = Vec3(0, 1, 0);
    w->level.boost_rings = {a, b};
    w->ResetRun();
    w->CollectPickups();
    EXPECT_EQ(w->stats.rings, 1);
    EXPECT_FLOAT_EQ(w->ringTimers[0], 0.55f);
    EXPECT_FLOAT_EQ(w->ringTimers[1], 0.0f);
    EXPECT_FLOAT_EQ(w->player.vel.x, a.speed);
    // The first is cooling down, so the second fires next.
    w->CollectPickups();
    EXPECT_EQ(w->stats.rings, 2);
    EXPECT_FLOAT_EQ(w->player.vel.y, b.speed);
}

TEST(CourseObjects, GatesInOrderClockFromTheFirst) {
    auto w = LoadWorld();
    for (int i = 0; i < 3; ++i) {
        Checkpoint c;
        c.pos = Vec3(10.0f * i, 20, 1);
        c.name = "G" + std::to_string(i + 1);
        w->level.checkpoints.push_back(c);
    }
    w->ResetRun();
    // A leftover clock value, so that the zero read after the first gate proves a restart.
    w->courseClock = 9;
    auto at = [&](int gate) {
        // The player's position is at the feet; lowering it by 0.95 brings the body to the gate's
        // centre.
        Place(*w, w->level.checkpoints[gate].pos - Vec3(0, 0, 0.95f), 90, false);
        w->CollectPickups();
    };
    at(1);
    EXPECT_EQ(w->nextGate, 0);
    EXPECT_FALSE(w->passStarted);
    at(0);
    EXPECT_EQ(w->nextGate, 1);
    EXPECT_TRUE(w->passStarted);
    EXPECT_EQ(w->courseClock, 0.0f);
    EXPECT_NE(w->message.find("GATE 1/3"), std::string::npos);
    w->courseClock = 4;
    // Gate 3 is out of turn while gate 2 is next, so touching it changes nothing.
    at(2);
    EXPECT_EQ(w->nextGate, 1);
    at(1);
    at(2);
    EXPECT_EQ(w->missionState, 2);
    // Nothing advanced the clock after it was set to 4, so the pass time is exactly that.
    EXPECT_FLOAT_EQ(w->passTime, 4.0f);
    EXPECT_EQ(w->message, "PARKOUR PASS COMPLETE!  G3");
    // CompleteTag pushes this same event kind, also with mission state 2, when a turf is secured.
    EXPECT_EQ(CountEvents(*w, 33), 1);
}

TEST(CourseObjects, MovePointsOncePerChainAndGroundStops) {
    // The extra text goes inside the level table that LoadWorld writes. The second stop is far off
    // at (30, 30), so it cannot be passed by accident.
    auto w = LoadWorld("", R"(delivery = { key = "t", travel = 0, period = 4, recovery_hint = 2, roof_pitch = 0,
      stops = { { action = "pick", at = { 0, 0, 2 }, half = { 1, 1, 3 }, ground = true },
                { action = "finish", at = { 30, 30, 0 }, half = { 1, 1, 2 } } } },)");
    const int32_t vent = w->points.at("vent");
    Place(*w, Vec3(-20, -20, 0));
    w->Push(34, Vec3(0));
    w->Push(34, Vec3(0));
    w->AwardMovePoints(PlayerState::Air);
    // Two vent events in one batch pay once.
    EXPECT_EQ(w->player.flowCount, vent);
    // AwardMovePoints reads the event list, so the old events are dropped before the next batch.
    w->events.clear();
    w->Push(35, Vec3(0));
    w->Push(34, Vec3(0));
    w->AwardMovePoints(PlayerState::Air);
    EXPECT_EQ(w->player.flowCount, 2 * vent + w->points.at("ring"));
    w->events.clear();
    // After the flow timer runs out the same move counts again.
    w->player.flowTimer = 0;
    w->Push(34, Vec3(0));
    w->AwardMovePoints(PlayerState::Air);
    EXPECT_EQ(w->player.flowCount, 3 * vent + w->points.at("ring"));
    w->events.clear();

    // Inside the ground stop's box but in the air: not passed; standing: passed.
    Place(*w, Vec3(0, 0, 1.5f), 90, false);
    w->AwardMovePoints(PlayerState::Air);
    EXPECT_EQ(w->stopIndex, 0);
    // The kite has not moved: z 1.5 lies within the box, which spans 2 - 3 to 2 + 3. It passes now
    // that it is grounded.
    w->player.grounded = true;
    w->AwardMovePoints(PlayerState::Ground);
    EXPECT_EQ(w->stopIndex, 1);
    EXPECT_EQ(w->splits.size(), 1u);
    EXPECT_EQ(CountEvents(*w, 37), 1);
}

}  // namespace
