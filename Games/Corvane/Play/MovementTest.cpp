// The kite's step: jumps, the dash latch, the strike combo, the dive kick, the roll, hit-stop,
// falling out, the wall states, the vault and the mover.
#include <cmath>

#include "Games/Corvane/Play/StepFixture.h"

using namespace Corvane;
using namespace Corvane::Testing;

namespace {

constexpr float kDt = 1.0f / 120.0f;

// Repeats the same input on each of the n steps. A press flag in it would be pressed again every
// step, so single presses go through StepPlayer directly.
void Steps(World& w, int n, const KiteInput& in = KiteInput{}) {
    for (int i = 0; i < n; ++i) w.StepPlayer(in);
}

TEST(KiteMovement, CoyoteTimeAndJumpBuffer) {
    struct Case {
        const char* name;
        float delay;  // seconds after leaving the ledge (coyote) or before landing (buffer)
        bool coyote;
        bool jumps;
    };
    const Case cases[] = {{"coyote 0.1 s", 0.1f, true, true},
                          {"coyote expired", 0.2f, true, false},
                          {"buffered 0.1 s before landing", 0.1f, false, true},
                          {"pressed too early", 0.3f, false, false}};
    for (const Case& c : cases) {
        auto w = LoadWorld();
        w->level.blocks.clear();
        MakeBlock(*w, Vec3(0, 0, -0.5f), Vec3(20, 20, 1));  // top at 0
        MakeBlock(*w, Vec3(0, 30, -0.5f), Vec3(20, 20, 1));
        MakeBlock(*w, Vec3(0, 0, 1), Vec3(4, 4, 2));  // ledge, top at 2
        // The 0.1 s rows only make sense if both windows last about one step longer than that. A
        // smaller tuning value stops the test here instead of failing later as a missing jump.
        ASSERT_GE(w->tuning.coyote_time, 0.11f);
        ASSERT_GE(w->tuning.jump_buffer, 0.11f);
        if (c.coyote) {
            // The ledge ends at y = 2, so running along +y from 1.5 leaves it soon. The guard of
            // 600 steps, 5 s, turns a kite that never leaves into a failure instead of an endless
            // loop.
            Place(*w, Vec3(0, 1.5f, 2));
            KiteInput run = Toward(90);
            int guard = 0;
            while (w->player.grounded && ++guard < 600) w->StepPlayer(run);
            ASSERT_FALSE(w->player.grounded) << c.name;
            // The press takes a step of its own, hence the minus one: 0.1 s is 12 steps, 11 of
            // running and the jump on the twelfth. Rounding matters because the float quotient may
            // fall just under 12, and a plain cast would lose a step.
            Steps(*w, static_cast<int>(std::lround(c.delay / kDt)) - 1, run);
            KiteInput jump = run;
            jump.jumpPressed = true;
            w->StepPlayer(jump);
            EXPECT_EQ(w->player.vel.z > 5.0f, c.jumps) << c.name;
        } else {
            // At y = -8 the kite is clear of the ledge, which spans -2 to 2, and falls 1 unit to
            // the floor at 0. The loop below projects the landing from the present speed alone;
            // gravity still adds to it, so the real landing may come slightly sooner than the
            // delay.
            Place(*w, Vec3(0, -8, 1.0f), 90, false);
            // Fall until the landing is `delay` away, then press jump once.
            int guard = 0;
            while (w->player.pos.z + w->player.vel.z * c.delay > 0.0f && ++guard < 600) w->StepPlayer(KiteInput{});
            KiteInput jump;
            jump.jumpPressed = true;
            w->StepPlayer(jump);
            guard = 0;
            while (!w->player.grounded && ++guard < 600) w->StepPlayer(KiteInput{});
            // The loop ends on the landing step, so one more step lets a press still held in the
            // buffer become a jump before the speed is read.
            w->StepPlayer(KiteInput{});
            EXPECT_EQ(w->player.vel.z > 5.0f, c.jumps) << c.name;
        }
    }
}

TEST(KiteMovement, ExhaustedDashWaitsForRelease) {
    auto w = LoadWorld();
    // Nearly empty, so the dash drains the gauge within the guard, yet the next step shows that it
    // is still enough to start dashing.
    w->player.gauge = 0.1f;
    KiteInput dash = Toward(90, true);
    w->StepPlayer(dash);
    EXPECT_EQ(w->player.state, PlayerState::GroundDash);
    int guard = 0;
    while (!w->player.exhausted && ++guard < 2000) w->StepPlayer(dash);
    ASSERT_TRUE(w->player.exhausted);
    EXPECT_EQ(w->player.state, PlayerState::Ground);
    // Held on: the gauge refills past the engage level, but no dash starts.
    Steps(*w, 120, dash);
    EXPECT_GT(w->player.gauge, w->tuning.gauge_min_engage);
    EXPECT_EQ(w->player.state, PlayerState::Ground);
    EXPECT_TRUE(w->player.exhausted);
    // One step without dash clears the latch, and the same dash input then starts again. Together
    // with the held second above, this shows that the release matters and not the gauge level.
    w->StepPlayer(Toward(90, false));
    EXPECT_FALSE(w->player.exhausted);
    w->StepPlayer(dash);
    EXPECT_EQ(w->player.state, PlayerState::GroundDash);
}

TEST(KiteMovement, StrikeComboAndNewCombos) {
    auto w = LoadWorld();
    KiteInput kick;
    kick.kickPressed = true;
    struct Press {
        int wait;  // steps before the press
        int combo;
    };
    // The shortest wait that is at least 0.2 s and also outlasts the cooldown, rounded up with one
    // step to spare. A cooldown under 0.2 s gives about 25 steps.
    const int gapOk = static_cast<int>(std::ceil(std::max(0.2f, w->tuning.kick_cooldown) / kDt)) + 1;
    // The wait must also fit inside the combo window, or the second and third presses would start
    // again at 1 and the table below would be wrong.
    ASSERT_LT(gapOk * kDt, w->tuning.melee_combo_window);
    // The fourth press comes in time but still expects 1, because the combo wraps after its third
    // strike.
    const Press presses[] = {{0, 1}, {gapOk, 2}, {gapOk, 3}, {gapOk, 1}};
    for (const Press& p : presses) {
        Steps(*w, p.wait);
        w->StepPlayer(kick);
        EXPECT_EQ(w->player.comboCount, p.combo);
        EXPECT_EQ(CountEvents(*w, 25), 1);
        // The third strike is the heavy one: its timer comes from travel.heavy where the others
        // use travel.light, and its cooldown is checked right after the press.
        if (p.combo == 3) {
            EXPECT_NEAR(w->player.strikeCooldown, w->tuning.kick_cooldown, 1e-5f);
            EXPECT_NEAR(w->player.strikeTimer, w->travel.heavy, 1e-5f);
        } else {
            EXPECT_NEAR(w->player.strikeTimer, w->travel.light, 1e-5f);
        }
        // Emptied after each press, so the count of event 25 above covers one strike and not the
        // whole combo.
        w->events.clear();
    }
    // A press after the window has closed starts again at 1.
    w->StepPlayer(kick);
    // The cast drops a fraction of a step, so the two extra steps make sure that the window has
    // closed. A combo still running would give 2 or 3 here, not 1.
    Steps(*w, static_cast<int>(w->tuning.melee_combo_window / kDt) + 2);
    w->StepPlayer(kick);
    EXPECT_EQ(w->player.comboCount, 1);
}

TEST(KiteMovement, DiveKickAimsAndRebounds) {
    auto w = LoadWorld();
    EnemySpawn e;
    e.pos = Vec3(0, 6, 1);
    e.hp = 10;
    w->level.enemies.push_back(e);
    // The spawn was only added to the level; the reset makes the live enemy that is read below as
    // enemies[0]. Place follows it so that the dive starts from this pose and not from the one the
    // reset leaves.
    w->ResetRun();
    Place(*w, Vec3(0, 0, 5), 90, false);
    KiteInput kick;
    kick.kickPressed = true;
    w->StepPlayer(kick);
    ASSERT_EQ(w->player.state, PlayerState::DiveKick);
    const Vec3 d = w->player.diveDir;
    EXPECT_GT(d.y, 0.5f);
    // The dive must slope down, but neither too flat nor too steep. The straight line from the
    // kite to the spawn is (0, 6, -4) with length 7.21, so its z is about -0.55, well inside the
    // band.
    EXPECT_LE(d.z, -0.2f);
    EXPECT_GE(d.z, -0.83f);
    int guard = 0;
    while (w->player.state == PlayerState::DiveKick && ++guard < 200) w->StepPlayer(KiteInput{});
    // A hit ends the dive in DashJump with the bounce speed upward. If the kick missed, the loop
    // would end on another state or on its guard and this would fail.
    EXPECT_EQ(w->player.state, PlayerState::DashJump);
    EXPECT_NEAR(w->player.vel.z, w->tuning.divekick_bounce_z, 1e-4f);
    EXPECT_LT(w->player.vel.y, 0.0f);  // recoil backward without stick input
    EXPECT_LT(w->enemies[0].hp, 10.0f);
    EXPECT_EQ(w->stats.diveKicks, 1);

    // Without a target the dive goes ahead and down.
    auto empty = LoadWorld();
    Place(*empty, Vec3(0, 0, 5), 0, false);
    empty->StepPlayer(kick);
    const Vec3 free = empty->player.diveDir;
    // The free dive direction is (0.76, -0.65) scaled to unit length. Yaw 0 faces +x, so the
    // forward part appears in x.
    const float l = std::sqrt(0.76f * 0.76f + 0.65f * 0.65f);
    EXPECT_NEAR(free.x, 0.76f / l, 1e-4f);
    EXPECT_NEAR(free.z, -0.65f / l, 1e-4f);
}

TEST(KiteMovement, DodgeRoll) {
    auto w = LoadWorld();
    KiteInput roll = Toward(0);
    roll.rollPressed = true;
    w->StepPlayer(roll);
    EXPECT_EQ(w->player.state, PlayerState::DodgeRoll);
    // The protection has to last at least as long as the roll, or its final steps would leave the
    // kite open to hits.
    EXPECT_GE(w->player.invulnTimer, w->tuning.roll_duration);
    EXPECT_GT(w->player.vel.x, w->tuning.roll_speed);
    EXPECT_EQ(w->stats.rolls, 1);
    // Two steps beyond the duration cover the fraction lost in the cast and the step that changes
    // the state.
    Steps(*w, static_cast<int>(w->tuning.roll_duration / kDt) + 2);
    EXPECT_EQ(w->player.state, PlayerState::Ground);
    // The cooldown keeps a second roll from starting at once.
    w->StepPlayer(roll);
    EXPECT_NE(w->player.state, PlayerState::DodgeRoll);
}

TEST(KiteMovement, HitStopFreezesGravityToo) {
    auto w = LoadWorld();
    Place(*w, Vec3(0, 0, 4), 90, false);
    w->player.vel = Vec3(1, 2, 3);
    // Longer than two steps, so one step cannot use it up. Position and velocity must then be
    // exactly unchanged, even with the stick pushed, while the timer itself loses one step.
    w->hitStop = 0.02f;
    w->StepPlayer(Toward(0));
    EXPECT_EQ(w->player.pos, Vec3(0, 0, 4));
    EXPECT_EQ(w->player.vel, Vec3(1, 2, 3));
    EXPECT_NEAR(w->hitStop, 0.02f - kDt, 1e-6f);
}

TEST(KiteMovement, FallingOutOfTheWorld) {
    // A free course starts over.
    auto free = LoadWorld();
    free->runClock = 5;
    // Far from the course and just above the fall limit. At 30 down, a single step moves 0.25,
    // from -2.9 to about -3.15, so the respawn has to come within that one step.
    Place(*free, Vec3(100, 100, -2.9f), 90, false);
    free->player.vel.z = -30;
    free->StepPlayer(KiteInput{});
    EXPECT_EQ(free->player.pos, free->level.spawn);
    EXPECT_EQ(free->runClock, 0.0f);

    // A route respawns at the last stop passed and counts the fall.
    auto route = LoadWorld("", R"(delivery = { key = "t", travel = 0, period = 4, recovery_hint = 2.5, roof_pitch = 0,
      stops = { { action = "pick", at = { 5, 5, 0 }, half = { 1, 1, 2 }, yaw = 45 },
                { action = "finish", at = { 30, 30, 0 }, half = { 1, 1, 2 } } } },)");
    // Set by hand, as if the first stop had been passed: the respawn then uses stops[0], at (5, 5,
    // 0) with yaw 45.
    route->stopIndex = 1;
    // A nonzero best flow tells this respawn from a full restart, since it has to survive the
    // fall.
    route->player.bestFlow = 7;
    Place(*route, Vec3(100, 100, -2.9f), 90, false);
    route->player.vel.z = -30;
    route->StepPlayer(KiteInput{});
    EXPECT_EQ(route->player.pos, Vec3(5, 5, 0));
    EXPECT_FLOAT_EQ(route->player.yaw, 45.0f);
    EXPECT_EQ(route->falls, 1);
    EXPECT_EQ(route->player.bestFlow, 7);
    EXPECT_FLOAT_EQ(route->recoveryTimer, 2.5f);

    // A turf run bails its chain and goes back to the safe spot.
    auto turf = LoadWorld("", "turf = { district = \"Quay\" },");
    Place(*turf, Vec3(3, 4, 0), 30);
    // One step on the ground lets the kite record this spot as the one to return to. The return is
    // checked at 0.15 above it.
    turf->StepPlayer(KiteInput{});
    // Gives the chain some points, so that the zero after the fall proves that it was bailed.
    turf->AwardTrick("X", 100, 1, false);
    Place(*turf, Vec3(100, 100, -2.9f), 90, false);
    turf->player.vel.z = -30;
    turf->events.clear();
    turf->StepPlayer(KiteInput{});
    EXPECT_NEAR(turf->player.pos.x, 3.0f, 1e-4f);
    EXPECT_NEAR(turf->player.pos.z, 0.15f, 1e-4f);
    EXPECT_EQ(turf->chainPoints, 0);
    EXPECT_EQ(CountEvents(*turf, 42), 1);
}

// A climbable wall whose face is at x = -1 (normal -x), the kite beside it.
struct WallFixture {
    std::unique_ptr<World> w = LoadWorld();
    Block wall;
    WallFixture(float top = 10.0f) {
        wall = MakeBlock(*w, Vec3(1, 0, top * 0.5f), Vec3(4, 20, top));
        // The kite stands on the floor 0.1 short of touching the face and looks at it, well within
        // the reach of 1 that Hit() probes.
        Place(*w, Vec3(-1.0f - w->tuning.radius - 0.1f, 0, 0), 0);
    }
    RayHit Hit() const { return w->ProbeWall(Vec3(1, 0, 0), 1.0f, -1); }
};

TEST(KiteWalls, HeadOnDotPlantsOrRunsLaterally) {
    struct Case {
        float vertDot;
        Vec3 wish;
        bool fromAir;
        PlayerState want;
    };
    // The wish is compared with the direction into the wall. A dot of 1 meets the limit of 1 and
    // counts as head-on, giving a plant from the ground or a catch from the air; 0.99 against 1,
    // or 0.6 against 0.7, runs sideways.
    const Case cases[] = {{1.0f, Vec3(1, 0, 0), false, PlayerState::WallPlant},
                          {1.0f, Vec3(1, 0, 0), true, PlayerState::WallCatch},
                          {1.0f, Vec3(0.99f, 0.141f, 0), false, PlayerState::WallLateral},
                          {0.7f, Vec3(0.6f, 0.8f, 0), true, PlayerState::WallLateral}};
    for (const Case& c : cases) {
        WallFixture f;
        f.w->tuning.wall_vert_dot = c.vertDot;
        const RayHit hit = f.Hit();
        ASSERT_TRUE(hit.hit);
        f.w->AttachWall(hit, c.wish, c.fromAir);
        EXPECT_EQ(f.w->player.state, c.want) << c.vertDot << " " << c.wish.y;
        EXPECT_NEAR(f.w->player.pos.x, -1.0f - f.w->tuning.radius - 0.03f, 1e-5f);
        if (c.want == PlayerState::WallLateral) {
            // Both sideways rows wish toward +y, so the run must pick that side of the wall.
            EXPECT_GT(f.w->player.latDir.y, 0.0f);
            EXPECT_NEAR(f.w->player.vel.z, f.w->tuning.lat_up_initial, 1e-5f);
        }
    }
}

TEST(KiteWalls, ReattachAfterKickAndPopOff) {
    for (bool kick : {true, false}) {
        WallFixture f;
        World& w = *f.w;
        w.AttachWall(f.Hit(), Vec3(1, 0, 0), true);
        if (kick) w.WallKick(Vec3(0));
        else w.PopOff();
        // Leaving by a kick uses the tuned delay, while a pop-off has a fixed 0.3 s.
        const float cd = kick ? w.tuning.wall_reattach_cd : 0.3f;
        EXPECT_FLOAT_EQ(w.player.reattachTimer, cd);
        EXPECT_EQ(w.player.lastWallId, f.wall.id);
        EXPECT_EQ(w.player.state, kick ? PlayerState::WallKick : PlayerState::MidWallPopOff);
        // Put the kite back beside the wall, in the air, dashing into it.
        auto tryAttach = [&] {
            Place(w, Vec3(-1.0f - w.tuning.radius - 0.1f, 0, 2), 0, false);
            w.player.state = PlayerState::Air;
            w.StepPlayer(Toward(0, true));
            return w.player.IsOnWall();
        };
        EXPECT_FALSE(tryAttach());
        // Only the timer differs between the two tries, which shows that it blocked the first one
        // and not the pose or the wall.
        w.player.reattachTimer = 0;
        EXPECT_TRUE(tryAttach());
    }
}

TEST(KiteWalls, RefundOncePerWallAfterAKick) {
    WallFixture f;
    World& w = *f.w;
    Block other = MakeBlock(w, Vec3(-6, 0, 5), Vec3(2, 20, 10));
    auto attach = [&](const Block& b, Vec3 dir) {
        Place(w, b.id == f.wall.id ? Vec3(-1.0f - w.tuning.radius - 0.1f, 0, 2) : Vec3(-5.0f + w.tuning.radius + 0.1f, 0, 2),
              0, false);
        // Half full leaves room below the cap, so the gain returned is the whole refund.
        w.player.gauge = 0.5f;
        w.AttachWall(w.ProbeWall(dir, 1.0f, -1), dir, true);
        return w.player.gauge - 0.5f;
    };
    const float refund = w.tuning.gauge_kick_refund;
    EXPECT_FLOAT_EQ(attach(f.wall, Vec3(1, 0, 0)), 0.0f);  // no kick yet
    w.WallKick(Vec3(0));
    EXPECT_FLOAT_EQ(attach(other, Vec3(-1, 0, 0)), refund);
    w.WallKick(Vec3(0));
    // The first attach to this wall paid nothing because no kick came before it, and so did not
    // use up its refund. The wall can still pay here.
    EXPECT_FLOAT_EQ(attach(f.wall, Vec3(1, 0, 0)), refund);
    w.WallKick(Vec3(0));
    EXPECT_FLOAT_EQ(attach(other, Vec3(-1, 0, 0)), 0.0f);  // paid already this airtime
    EXPECT_EQ(w.stats.refunds, 2);
    EXPECT_EQ(CountEvents(w, 6), 2);
}

TEST(KiteWalls, VaultHeightWindow) {
    struct Case {
        float top;  // above the feet
        bool vaults;
    };
    auto t = LoadWorld();
    // The feet are at 0, so each top is also the height to climb. The rows bracket the window: 0.1
    // is too low, 0.5 up to the body height plus 0.6 vaults, and 3.5 is too high.
    const Case cases[] = {{0.1f, false}, {0.5f, true}, {1.6f, true}, {t->tuning.height + 0.6f, true}, {3.5f, false}};
    for (const Case& c : cases) {
        WallFixture f(c.top);
        EXPECT_EQ(f.w->TryRoofSideVault(Vec3(-1, 0, 0)), c.vaults) << c.top;
        if (!c.vaults) continue;
        World& w = *f.w;
        EXPECT_EQ(w.player.state, PlayerState::RoofSideVault);
        Steps(w, static_cast<int>(w.tuning.vault_duration / kDt) + 2);
        EXPECT_TRUE(w.player.grounded);
        EXPECT_NEAR(w.player.pos.z, c.top, 0.05f) << c.top;
        EXPECT_GT(w.player.pos.x, -1.0f);
        EXPECT_EQ(w.stats.sideVaults, 1);
    }
}

TEST(KiteWalls, MoverFlushAgainstFacesAndFloorSnap) {
    WallFixture f(1.0f);
    World& w = *f.w;
    const float r = w.tuning.radius;
    w.player.vel = Vec3(5, 0, 0);
    // The gap is only 0.1, so the move of 0.5 is cut short with the body exactly one radius from
    // the face, and the speed into the wall is removed.
    World::MoveResult m = w.MovePlayer(Vec3(0.5f, 0, 0));
    EXPECT_TRUE(m.hitWall);
    EXPECT_FLOAT_EQ(w.player.pos.x, -1.0f - r);
    EXPECT_EQ(m.wallNormal, Vec3(-1, 0, 0));
    EXPECT_EQ(m.blockId, f.wall.id);
    EXPECT_EQ(w.player.vel.x, 0.0f);
    // Standing flush, a sideways move slides along the face.
    m = w.MovePlayer(Vec3(0, 0.3f, 0));
    EXPECT_FALSE(m.hitWall);
    EXPECT_FLOAT_EQ(w.player.pos.y, 0.3f);

    // Walking off a small step snaps down onto it; off a tall one the kite falls.
    for (float drop : {0.1f, 0.5f}) {
        auto s = LoadWorld();
        MakeBlock(*s, Vec3(0, -5, 0.5f * drop), Vec3(10, 10, drop));  // top at drop, ending at y = 0
        Place(*s, Vec3(0, -0.1f - s->tuning.radius, drop));
        s->player.vel = Vec3(0, 0, 0);
        s->MovePlayer(Vec3(0, 0.8f, 0));
        // The limit of 0.16 only separates the two rows: from 0.1 the kite is put down on the
        // floor in the same move, from 0.5 it is left in the air.
        EXPECT_EQ(s->player.grounded, drop < 0.16f) << drop;
        if (s->player.grounded) EXPECT_NEAR(s->player.pos.z, 0.0f, 1e-5f);
    }
}

TEST(KiteCourtyard, RunsIntoTheFirstWallAndOntoTheRoof) {
    auto w = LoadWorld("courtyard.lua");
    // North from the spawn into the first roof's south face, dashing.
    KiteInput north = Toward(90, true);
    int plantedAt = -1;
    // Ends early once the kite has vaulted and landed; otherwise it gives up after 900 steps, 7.5
    // s, and the counts below fail.
    for (int i = 0; i < 900 && !(w->stats.vaults > 0 && w->player.grounded); ++i) {
        w->StepPlayer(north);
        if (plantedAt < 0 && w->player.IsOnWall()) plantedAt = i;
    }
    EXPECT_GE(plantedAt, 0);
    // Exact counts catch a climb that reaches the roof but slips and attaches again on the way.
    EXPECT_EQ(w->stats.plants, 1);
    EXPECT_EQ(w->stats.launches, 1);
    EXPECT_GT(w->stats.vjetSteps, 0);
    EXPECT_EQ(w->stats.sideVaults, 1);
    EXPECT_EQ(w->stats.vaults, 1);
    EXPECT_TRUE(w->player.grounded);
    EXPECT_NEAR(w->player.pos.z, 7.0f, 0.05f);
    EXPECT_GT(w->player.pos.y, 15.0f);
}

}  // namespace
