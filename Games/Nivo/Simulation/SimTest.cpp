/*
 * Pins the values a default-built Sim, Survivor and ThrownLog hold before Sim::Start has run, and
 * the places of chosen entries in the name tables, which are indexed by enumeration value. Neither
 * test steps the simulation, so a failure points at a changed default or a reordered enumeration.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/References.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {
namespace {

TEST(SimRecords, DefaultsOfAFreshRun) {
    Lua::ScriptsFolder = std::filesystem::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    // The scripts folder has to be set before this line, because building a Sim already fills its
    // config from the live tuning.
    Sim sim;
    // A run's settings start from the live tuning.
    EXPECT_EQ(sim.config.tree_logs, LiveTuning().camp_tree_logs);
    EXPECT_EQ(sim.config.ice_safe, LiveTuning().lake_ice_holds);
    EXPECT_EQ(sim.day, 1);
    EXPECT_EQ(sim.furnace_level, 1);
    EXPECT_DOUBLE_EQ(sim.fuel, 16.0);
    EXPECT_DOUBLE_EQ(sim.fire_r_eased, 230.0);
    EXPECT_EQ(sim.av_lane, -1);
    EXPECT_DOUBLE_EQ(sim.eruption_timer, 1e9);
    EXPECT_EQ(sim.pending_pick, -1);
    EXPECT_EQ(sim.goal_result, -1);
    EXPECT_EQ(sim.boon_offer[2], -1);
    for (uint8_t open : sim.lanes_open) EXPECT_EQ(open, 1);
    EXPECT_EQ(sim.player.cap2, 8);
    EXPECT_DOUBLE_EQ(sim.player.warmth, 100);
    EXPECT_STREQ(sim.params.gusts.name, "blizzard");
    EXPECT_EQ(sim.params.survivors, 12);
    EXPECT_TRUE(sim.params.cold_stops);
    // The rules pointer stays null until Start takes it from the config.
    EXPECT_EQ(sim.rules, nullptr);
    Survivor s;
    EXPECT_TRUE(s.found);
    EXPECT_FALSE(s.ready);
    EXPECT_EQ(s.task_target, -1);
    ThrownLog log;
    EXPECT_DOUBLE_EQ(log.duration, 0.34);
}

TEST(SimRecords, NameTables) {
    EXPECT_STREQ(EvNames[Ev::chop], "chop");
    EXPECT_STREQ(EvNames[Ev::lava], "lava");
    EXPECT_EQ(Ev::lava + 1, kEvEmittable);
    EXPECT_STREQ(EvNames[Ev::wolf_pass], "wolf_pass");
    EXPECT_STREQ(BuildKindName(BuildKind::hearth), "hearth");
    EXPECT_STREQ(BuildKindName(BuildKind::shed), "shed");
    // A kind outside the table is expected to give the shed's name.
    EXPECT_STREQ(BuildKindName(99), "shed");
    EXPECT_STREQ(GoalKindNames[10], "stock");
    EXPECT_STREQ(SurvivorStateNames[SurvivorState::worker], "worker");
    // The pad enumeration follows the outline names camp.lua uses.
    EXPECT_STREQ(Lua::PadNames[PadId::lighthouse], "lighthouse");
    EXPECT_STREQ(Lua::PadNames[PadId::torch10], "torch10");
}

}  // namespace
}  // namespace Nivo
