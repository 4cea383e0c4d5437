// The world built from fixture courses: run reset, objectives, targets, rays and course hand-over.
#include "Games/Corvane/Play/World.h"

#include <gtest/gtest.h>

#include <limits>

#include "Engine/Testing/TestSupport.h"

using namespace Corvane;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::SourceDir;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

namespace {

// The shipped tuning, style and dispatch scripts with levels of the test's own.
struct Courses {
    // Declared before spec because the constructor builds spec.dir from it, and members are
    // initialised in declaration order.
    TempDir dir{"corvane-world"};
    Vorn::Games::GameSpec spec;
    Courses() {
        // Points spec into the temp directory, so LoadCourse finds the copied scripts next to the
        // level that Load writes, and the source tree stays untouched.
        spec.dir = dir / "Corvane";
        for (const char* name : {"tuning.lua", "style.lua", "dispatch.lua", "dressing.lua"})
            WriteBytes(spec.dir / "Scripts" / name, ReadBytes(SourceDir() / "Games/Corvane/Scripts" / name));
    }
    // A level of the given extra fields over a spawn, a floor and two boxes.
    CourseConfig Load(const std::string& extra) {
        // Every call overwrites the same t.lua, so a level exists on disk only until the next
        // Load. The extra text lands inside the level table after the blocks' trailing comma, so
        // it must be table fields; Lua accepts that comma when extra is empty. The ray tests see
        // block ids counted from 1 in this order: the floor is 1 with its top at z = -0.5 + 0.5 =
        // 0, the climbable box is 2, the box with climb = false is 3, and 4 is not solid.
        WriteBytes(spec.dir / "Scripts/levels/t.lua", R"(
level = {
  spawn = { 0, 0, 0 }, spawn_yaw = 90, shore = { 0, 0, 0, 0 },
  blocks = {
    { x = 0, y = 0, z = -0.5, sx = 40, sy = 40, sz = 1, mat = 1, color = "cobble" },
    { x = 10, y = 0, z = 2, sx = 2, sy = 2, sz = 4, mat = 1, color = "stucco" },
    { x = 14, y = 0, z = 2, sx = 2, sy = 2, sz = 4, mat = 1, color = "stucco", climb = false },
    { x = 0, y = 10, z = 5, sx = 2, sy = 2, sz = 2, mat = 1, color = "trim", solid = false },
  },
)" + extra + "\n}\n");
        return LoadCourse(spec, "t.lua");
    }
};

TEST(PlayerQueries, StateNamesAndMotion) {
    EXPECT_STREQ(PlayerStateName(PlayerState::Ground), "Ground");
    EXPECT_STREQ(PlayerStateName(PlayerState::WallSprintVJet), "WallSprintVJet");
    EXPECT_STREQ(PlayerStateName(PlayerState::RoofSideVault), "RoofSideVault");
    EXPECT_STREQ(PlayerStateName(PlayerState::Tagging), "Tagging");
    // The states run from 0 to 16, so 17 is the first value past the end.
    EXPECT_STREQ(PlayerStateName(static_cast<PlayerState>(17)), "?");
    EXPECT_STREQ(PlayerStateName(static_cast<PlayerState>(static_cast<uint32_t>(-1))), "?");

    Player p;
    for (uint32_t s = 0; s <= 16; ++s) {
        p.state = static_cast<PlayerState>(s);
        // The wall states must stay contiguous at 4 to 8; inserting or reordering a state shifts
        // this range and fails here.
        EXPECT_EQ(p.IsOnWall(), s >= 4 && s <= 8) << s;
    }
    p.vel = Vec3(3, 4, -20);
    // Vertical speed is left out: sqrt(3*3 + 4*4) = 5 whatever z holds.
    EXPECT_FLOAT_EQ(p.HorizontalSpeed(), 5.0f);
    EXPECT_FLOAT_EQ(WrapDegrees(190.0f), -170.0f);
    // The lower bound is excluded, so -180 comes back as +180 and a heading has a single
    // representation.
    EXPECT_FLOAT_EQ(WrapDegrees(-180.0f), 180.0f);
    EXPECT_FLOAT_EQ(WrapDegrees(540.0f), 180.0f);
}

TEST(PlayerQueries, TargetPoints) {
    Boss boss;
    boss.pos = Vec3(10, 0, 2);
    // Yaw 90 faces +y. The cosine of 90 degrees is not exactly zero in float, hence the tolerances
    // on the results below.
    boss.yaw = 90;
    boss.rearDepth = 1.5f;
    boss.rearHeight = 1.2f;
    EXPECT_NEAR(boss.Facing().x, 0.0f, 1e-6f);
    EXPECT_NEAR(boss.Facing().y, 1.0f, 1e-6f);
    EXPECT_EQ(boss.CorePoint(), Vec3(10, 0, 3.72f));
    EXPECT_NEAR(boss.BackCorePoint().x, 10.0f, 1e-5f);
    // The back core lies opposite the facing: y = 0 - 1.5 * 1 = -1.5, and its height is 2 + 1.2 =
    // 3.2.
    EXPECT_NEAR(boss.BackCorePoint().y, -1.5f, 1e-5f);
    EXPECT_NEAR(boss.BackCorePoint().z, 3.2f, 1e-5f);
    Enemy turret, scout;
    turret.turret = true;
    turret.pos = scout.pos = Vec3(1, 2, 3);
    // A turret is aimed at 0.68 above its position, while any other enemy is aimed at its position
    // itself.
    EXPECT_EQ(turret.TargetPoint(), Vec3(1, 2, 3.68f));
    EXPECT_EQ(scout.TargetPoint(), Vec3(1, 2, 3));
    Relay relay;
    relay.pos = Vec3(1, 2, 3);
    EXPECT_EQ(relay.TargetPoint(), Vec3(1, 2, 4.45f));
}

TEST(WorldReset, BuildsTheRunFromTheLevel) {
    Courses c;
    World w;
    // This level mixes exact and near-miss turret kinds, one enemy with a heat requirement, and
    // relays with and without their own hp and name, so defaults and overrides are both checked.
    w.ApplyCourse(c.Load(R"(
  enemies = { { kind = "turret", x = 1, y = 1, z = 1, hp = 5 }, { kind = "Turret", x = 2, y = 2, z = 2, hp = 3, heat = 2 },
              { kind = "turrets", x = 3, y = 3, z = 3, hp = 3 } },
  beacons = { { x = 5, y = 5, z = 0 }, { x = 6, y = 5, z = 0, hp = 9, name = "Dock Relay" } },
  props = { { x = 1, y = 0, z = 0, r = 0.4, color = { 1, 0, 0 }, kind = "crate" } },
  boss = { bounds = { -5, 5, -5, 5 }, x = 0, y = 3, z = 0, yaw = 45 },
  graffiti = { { pos = { 0, 0, 0 }, normal = { 0, -1, 0 } } },
  spray_cans = { { 0, 1, 0 }, { 0, 2, 0 } },
  boost_rings = { { x = 0, y = 0, z = 1 } })"),
                  false);
    EXPECT_EQ(w.player.pos, Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(w.player.yaw, 90.0f);
    EXPECT_FLOAT_EQ(w.player.hp, w.tuning.player_max_hp);
    // The first aim point is 14 ahead of the spawn along yaw 90 and 1.15 up.
    EXPECT_NEAR(w.player.aimPoint.y, 14.0f, 1e-5f);
    EXPECT_NEAR(w.player.aimPoint.z, 1.15f, 1e-5f);
    ASSERT_EQ(w.enemies.size(), 3u);
    EXPECT_TRUE(w.enemies[0].turret);
    EXPECT_FALSE(w.enemies[1].turret);  // only "turret" exactly
    EXPECT_FALSE(w.enemies[2].turret);
    EXPECT_FLOAT_EQ(w.enemies[0].radius, 0.85f);
    // This enemy asks for heat 2 and a fresh run has heat 0, so it starts asleep.
    EXPECT_FALSE(w.enemies[1].active);
    // Enemy ids are the list index plus one, which leaves 0 free to mean no enemy.
    EXPECT_EQ(w.enemies[2].id, 3);
    EXPECT_FLOAT_EQ(w.enemies[2].attackTimer, 1.8f);
    ASSERT_EQ(w.relays.size(), 2u);
    EXPECT_EQ(w.relays[0].id, 1001);
    // The first beacon gives no hp, so the tuning value fills in.
    EXPECT_FLOAT_EQ(w.relays[0].hp, w.tuning.beacon_hp);
    EXPECT_EQ(w.relays[1].name, "Dock Relay");
    EXPECT_FLOAT_EQ(w.props[0].toughness, 2.0f);
    // Tags, cans and rings each get one run-state entry per level object, matched by index.
    EXPECT_EQ(w.tagStates.size(), 1u);
    EXPECT_EQ(w.sprayCans.size(), 2u);
    EXPECT_EQ(w.ringTimers.size(), 1u);
    EXPECT_EQ(w.boss.pos, Vec3(0, 3, 0));
    EXPECT_FLOAT_EQ(w.boss.rearDepth, w.travel.rear_depth);
    // Relays stand between the kite and the boss.
    EXPECT_EQ(w.missionState, 0);
    EXPECT_FALSE(w.boss.active);
    EXPECT_EQ(w.message, w.Text("raid"));
    EXPECT_FLOAT_EQ(w.messageTimer, 4.2f);
    EXPECT_TRUE(w.HasObjectives());

    TargetInfo info;
    // Relay ids start at kFirstRelayId, so 1002 is the second relay.
    ASSERT_TRUE(w.DescribeTarget(1002, info));
    EXPECT_EQ(info.name, "Dock Relay");
    EXPECT_TRUE(info.relay);
    ASSERT_TRUE(w.DescribeTarget(1, info));
    EXPECT_EQ(info.name, "PULSE TURRET");
    EXPECT_NEAR(info.point.z, 1.68f, 1e-6f);
    EXPECT_FALSE(w.DescribeTarget(2, info));  // asleep until heat 2
    EXPECT_FALSE(w.DescribeTarget(0, info));
    // The boss exists in the level but is not active while the relays stand, so its id describes
    // nothing yet.
    EXPECT_FALSE(w.DescribeTarget(2000, info));
}

TEST(WorldReset, APureBossCourseStartsWithTheFight) {
    Courses c;
    World w;
    // With no enemies and no relays there is nothing to clear first, so the reset itself starts
    // the fight.
    w.ApplyCourse(c.Load("boss = { bounds = { -5, 5, -5, 5 }, x = 0, y = 3, z = 0 }, checkpoints = { { x = 0, y = 0, z = 0 } }"),
                  false);
    EXPECT_EQ(w.missionState, 1);
    EXPECT_TRUE(w.boss.active && w.boss.alive);
    EXPECT_EQ(w.message, w.Text("pass"));
    TargetInfo info;
    ASSERT_TRUE(w.DescribeTarget(2000, info));
    EXPECT_EQ(info.name, "IRON AEGIS");
    EXPECT_TRUE(info.boss);
    EXPECT_EQ(info.point, w.boss.CorePoint());
    w.boss.alive = false;  // down
    // The boss is still marked active here; being dead alone is enough to stop it being a target.
    EXPECT_FALSE(w.DescribeTarget(2000, info));
    EXPECT_TRUE(w.HasObjectives());  // no enemies or relays: the level's boss counts

    World plain;
    plain.ApplyCourse(c.Load(""), false);
    EXPECT_FALSE(plain.HasObjectives());
}

TEST(WorldReset, TurfObjectivesFollowTheHeat) {
    Courses c;
    World w;
    w.ApplyCourse(c.Load("title = 'Plaza', turf = { district = 'Funk Row' }, enemies = { { x = 0, y = 0, z = 0, hp = 1 } },"
                         "boss = { bounds = { -5, 5, -5, 5 }, x = 0, y = 3, z = 0 }"),
                  false);
    // On a turf course the boss waits, and the enemy alone does not count as an objective at heat
    // 0.
    EXPECT_EQ(w.missionState, 0);
    EXPECT_EQ(w.message, "Funk Row  /  TAG THE TURF!");
    EXPECT_FALSE(w.HasObjectives());
    w.heat = 1;
    EXPECT_TRUE(w.HasObjectives());
    // Heat goes back to 0 so that the active boss is the only thing that can make the next check
    // pass.
    w.heat = 0;
    w.boss.active = true;
    EXPECT_TRUE(w.HasObjectives());
}

TEST(WorldReset, ARouteCourseHasNoOpeningMessage) {
    Courses c;
    World w;
    // The same boss-only setup as a pure boss course, but the delivery route keeps the fight from
    // starting at reset.
    w.ApplyCourse(c.Load("delivery = { key = 'dock', travel = 1, period = 1, recovery_hint = 1, roof_pitch = 1,"
                         " stops = { { at = { 0, 5, 0 }, half = { 1, 1, 1 }, action = 'finish' } } },"
                         " boss = { bounds = { -5, 5, -5, 5 }, x = 0, y = 3, z = 0 }"),
                  false);
    EXPECT_EQ(w.missionState, 0);
    EXPECT_TRUE(w.message.empty());
    EXPECT_EQ(w.messageTimer, 0.0f);
}

TEST(WorldRays, HitsTheNearestSolidBlockFromOutside) {
    Courses c;
    World w;
    w.ApplyCourse(c.Load(""), false);
    const float far = 100.0f;

    // The ray runs at z = 0.5, clear of the floor. Block 2 is centred at x = 10 and 2 wide, so its
    // near face is at 9, and the normal points back toward the origin.
    RayHit hit = w.CastRay(Vec3(0, 0, 0.5f), Vec3(1, 0, 0), far, false, -1);
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.blockId, 2);
    EXPECT_FLOAT_EQ(hit.distance, 9.0f);
    EXPECT_EQ(hit.normal, Vec3(-1, 0, 0));
    EXPECT_TRUE(hit.climbable);
    EXPECT_EQ(hit.point, Vec3(9, 0, 0.5f));

    EXPECT_EQ(w.CastRay(Vec3(0, 0, 0.5f), Vec3(1, 0, 0), far, false, 2).blockId, 3);
    // The origin sits in the gap between block 2, which ends at x = 11, and block 3, which begins
    // at 13.
    EXPECT_FALSE(w.CastRay(Vec3(12, 0, 0.5f), Vec3(1, 0, 0), far, true, 2).hit);  // 3 is not climbable
    // The face at 9 is beyond the limit of 8.
    EXPECT_FALSE(w.CastRay(Vec3(0, 0, 0.5f), Vec3(1, 0, 0), 8.0f, false, -1).hit);

    // Starting inside a block never hits it; the next block along still counts.
    hit = w.CastRay(Vec3(10, 0, 1), Vec3(1, 0, 0), far, false, -1);
    // The origin at x = 10 is within block 2's span of 9 to 11.
    EXPECT_EQ(hit.blockId, 3);
    // Parallel to an axis and outside the block's slab on it: no hit.
    EXPECT_FALSE(w.CastRay(Vec3(0, 5, 1), Vec3(1, 0, 0), far, false, 1).hit);
    // Non-solid blocks are air.
    EXPECT_FALSE(w.CastRay(Vec3(0, 10, 9), Vec3(0, 0, -1), 6.0f, false, 1).hit);

    hit = w.CastRay(Vec3(10, 0, 9), Vec3(0, 0, -1), far, false, -1);
    EXPECT_EQ(hit.normal, Vec3(0, 0, 1));  // entered through the top
    // Block 2 is centred at z = 2 and 4 tall, so its top is at 4, one below the point.
    EXPECT_FLOAT_EQ(w.GroundBelow(Vec3(10, 0, 5), 10.0f), 4.0f);
    // A point exactly on the surface still finds it as ground.
    EXPECT_FLOAT_EQ(w.GroundBelow(Vec3(3, 3, 0), 1.0f), 0.0f);
    // The floor is 5 below, further than the allowed drop of 1, so the result is the -100
    // sentinel.
    EXPECT_FLOAT_EQ(w.GroundBelow(Vec3(3, 3, 5), 1.0f), -100.0f);
    // The floor is 40 wide about the origin and ends at x = 20.
    EXPECT_FLOAT_EQ(w.GroundBelow(Vec3(100, 0, 0), 50.0f), -100.0f);
}

TEST(WorldCourse, ApplyCourseKeepsTheRunWhenAsked) {
    Courses c;
    World w;
    w.ApplyCourse(c.Load("graffiti = { { pos = { 0, 0, 0 }, normal = { 0, -1, 0 } } }, turf = {}"), false);
    w.score = 1234;
    w.chainPoints = 55;
    w.tagStates[0].tagged = true;
    w.tagsDone = 1;
    w.player.pos = Vec3(3, 4, 5);
    w.player.yaw = 12;
    // Cleared so the check after the reload shows that the boss's rear offsets are refreshed from
    // the new course even when the run is kept.
    w.boss.rearDepth = 0;

    w.ApplyCourse(c.Load("title = 'reloaded', graffiti = { { pos = { 0, 0, 0 }, normal = { 0, -1, 0 } } }, turf = {}"), true);
    EXPECT_EQ(w.level.title, "reloaded");
    EXPECT_EQ(w.score, 1234);
    EXPECT_EQ(w.chainPoints, 55);
    EXPECT_TRUE(w.tagStates[0].tagged);
    EXPECT_EQ(w.player.pos, Vec3(3, 4, 5));
    EXPECT_FLOAT_EQ(w.player.yaw, 12.0f);
    EXPECT_FLOAT_EQ(w.boss.rearDepth, w.travel.rear_depth);

    // An edited level with another tag spot keeps the first one's progress.
    w.ApplyCourse(c.Load("graffiti = { { pos = { 0, 0, 0 }, normal = { 0, -1, 0 } }, { pos = { 1, 0, 0 }, normal = { 0, -1, 0 } } },"
                         " turf = {}"),
                  true);
    // The tag list grows to match the new level, and the added entry starts untagged.
    ASSERT_EQ(w.tagStates.size(), 2u);
    EXPECT_TRUE(w.tagStates[0].tagged);
    EXPECT_FALSE(w.tagStates[1].tagged);

    // Without keepPlayer the score and position are reset too, and a level with no graffiti leaves
    // no tag states behind.
    w.ApplyCourse(c.Load(""), false);
    EXPECT_EQ(w.score, 0);
    EXPECT_EQ(w.player.pos, Vec3(0, 0, 0));
    EXPECT_TRUE(w.tagStates.empty());
}

}  // namespace
