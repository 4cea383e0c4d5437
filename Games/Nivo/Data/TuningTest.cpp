// The shipped tuning.lua, and each of its checks failing on a copy changed in one place: a
// wrapper tuning.lua requires the shipped file and changes one value before returning it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/References.h"
#include "Games/Nivo/Data/Tables.h"

namespace fs = std::filesystem;
using namespace Nivo;
using namespace Nivo::Lua;

namespace {

// Feeds tuning tables through LoadModule and ReadTuning and compares the parsed values, or the
// exact text of the error, with what is expected. The fixture points the global ScriptsFolder at a
// temporary folder holding a copy of the shipped file, and Read writes a wrapper beside it that
// edits the copy's table. Fails turns a refused change into its message, which the table-driven
// test compares case by case. ScriptsFolder outlives a test, so it has to be put back afterwards.
const fs::path kShipped = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";

struct TuningFile : ::testing::Test {
    Vorn::Testing::TempDir dir{"nivo-tuning"};
    fs::path savedFolder;

    void SetUp() override {
        // Saved before the folder is redirected, because TearDown restores from it. That also
        // covers the test that points ScriptsFolder at the shipped scripts itself.
        savedFolder = ScriptsFolder;
        // The copy is called shipped.lua because the wrapper takes the name tuning.lua, the one
        // LoadModule is asked for. Both sit in one folder so that require('shipped') finds the
        // copy.
        Vorn::Testing::WriteBytes(dir / "shipped.lua", Vorn::Testing::ReadBytes(kShipped / "tuning.lua"));
        ScriptsFolder = dir.Path();
    }
    void TearDown() override { ScriptsFolder = savedFolder; }

    // Reads the shipped file changed by the Lua statements in change (t is its table).
    void Read(Tables& set, const std::string& change) {
        // The change is pasted between the require and the return, so it can hold several Lua
        // statements separated by spaces or newlines, as long as they act on t.
        Vorn::Testing::WriteBytes(dir / "tuning.lua", "local t = require('shipped')\n" + change + "\nreturn t");
        Vorn::Scripts::InstructionBudget budget(set.lua, 20000000);
        ReadTuning(LoadModule(set, "tuning"), set);
    }
    std::string Fails(const std::string& change) {
        // Each call builds its own Tables, so what an earlier case loaded or half filled cannot
        // reach this one.
        Tables set;
        try {
            Read(set, change);
        } catch (const Error& e) {
            return e.what();
        }
        // Expected messages start with "tuning.lua: ", so this text matches none of them and a
        // change that is wrongly accepted fails the comparison.
        return "(no error)";
    }
};

TEST_F(TuningFile, ShippedFileReadsWhole) {
    // Read is bypassed here: with no wrapper in between, the count of files read at the end is
    // about tuning.lua alone.
    ScriptsFolder = kShipped;
    Tables set;
    Vorn::Scripts::InstructionBudget budget(set.lua, 20000000);
    ReadTuning(LoadModule(set, "tuning"), set);
    const Tuning& t = set.tuning;
    EXPECT_EQ(t.world_radius, 1250);
    // Agrees with the rule that 25 cells span the valley: 2 * 1250 / 25 = 100.
    EXPECT_EQ(t.lake_ice_cell, 100);
    EXPECT_EQ(t.lake_bridges[0].first, 17);  // road1
    EXPECT_EQ(t.lake_bridges[1].first, 29);  // road4
    // A fence is written as a name in Lua and kept as an index into PadNames, so the index is
    // turned back into text: lane 0 must give "fence1" and lane 4 "fence5".
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(PadNames[t.avalanche_lanes[i].fence], ("fence" + std::to_string(i + 1)).c_str());
    EXPECT_EQ(t.volcano_lava_logs, 2);
    EXPECT_FALSE(t.volcano_vents.empty());
    EXPECT_LE(t.volcano_hit, 80);
    ASSERT_FALSE(t.gusts.empty());
    bool blizzard = false;
    for (const GustPreset& g : t.gusts) blizzard = blizzard || std::string(g.name) == "blizzard";
    EXPECT_TRUE(blizzard);
    EXPECT_STREQ(t.fog_blocked[0], "beacon_all_lit");
    EXPECT_EQ(set.filesRead.size(), 1u);
}

TEST_F(TuningFile, EachFaultGivesItsExactMessage) {
    // The order matters, since the unknown-field message prints the accepted names in exactly this
    // sequence. A new section has to be added here at the same place.
    const std::string sections =
        "world, start, player, perks, clock, temperature, cold, camp, trees, workers, furnace, fires, gusts, wolves, "
        "lake, fog, mine, avalanche, volcano, harbour, long_night, bot";
    // A case is a Lua edit and the message after the "tuning.lua: " prefix. Cases with two faults
    // fix the order of the checks: a bad radius wins over a bad start section, an unknown
    // top-level key over a missing world, and a wrong entry count in furnace.burn over a bad value
    // in furnace.cap[1].
    struct Case {
        std::string change, message;
    } cases[] = {
        {"t.world = nil", "world: expected a table, got nil"},
        {"t.world.radius = 50", "world.radius: expected a number from 100 to 100000, got 50"},
        {"t.world.radius = 50 t.start = 3", "world.radius: expected a number from 100 to 100000, got 50"},
        {"t.zzz = 1 t.world = nil", "zzz: unknown field (this table takes " + sections + ")"},
        {"t.clock.dawn = 1",
         "clock.dawn: unknown field (this table takes first_day, day, night, night_grows, dusk_warning)"},
        {"t.temperature.night = {1, 2, 3}", "temperature.night: expected 2 entries, got 3"},
        {"t.temperature.day[2] = '1'", "temperature.day[2]: expected a number, got \"1\""},
        {"t.workers.carry = 0", "workers.carry: expected a whole number from 1 to 1000, got 0"},
        {"t.player.respawn.warmth = 101", "player.respawn.warmth: expected a number from 0 to 100, got 101"},
        // fires and gusts
        {"t.fires.torch.light = 1", "fires.torch.light: unknown field (this table takes cap, reach, burn)"},
        {"t.fires.beacon.gust_burn = nil", "fires.beacon.gust_burn: expected a number, got nil"},
        {"t.fires.lighthouse.gust_burn = 1",
         "fires.lighthouse.gust_burn: unknown field (this table takes cap, reach, light, warm, burn)"},
        {"t.fires.hearth.burn = 12", "fires.hearth.burn: expected a number from 0 to 10, got 12"},
        {"t.gusts.blizzard.by_day_from = 0",
         "gusts.blizzard.by_day_from: expected a whole number from 1 to 100000, got 0"},
        {"t.gusts = { { from_night = 1 } }", "gusts: expected names as keys, got [1]"},
        {"t.gusts = {}", "gusts: expected at least one preset (blizzard...)"},
        // camp and furnace
        {"t.furnace.cap = { 30, 40 } t.furnace.reach = 'x'", "furnace.cap: expected 3 entries, got 2"},
        {"t.furnace.cap[1] = 0 t.furnace.burn = { 1 }", "furnace.burn: expected 3 entries, got 1"},
        {"t.furnace.cap[1] = 0", "furnace.cap[1]: expected a whole number from 1 to 100000, got 0"},
        {"t.camp.pack_carry[1] = 0", "camp.pack_carry[1]: expected a whole number from 1 to 1000, got 0"},
        // chapter hazards
        {"t.lake.ice_cell = 101", "lake.ice_cell: must split the valley into 25 cells (2 * world.radius / 25)"},
        {"t.lake.bridges[2].first = 'torch10'", "lake.bridges[2].first: a bridge is this outline and the two after it"},
        {"t.lake.bridges[1].width = 3", "lake.bridges[1].width: unknown field (this table takes angle, first)"},
        {"for i = 1, 33 do t.volcano.vents[i] = { 0, 0 } end", "volcano.vents: expected 0 to 32 entries, got 33"},
        {"t.volcano.warn = 0.05", "volcano.warn: expected a number from 0.1 to 60, got 0.05"},
        {"t.wolves.pack_most = nil", "wolves.pack_most: expected a number, got nil"},
        {"t.avalanche.lanes[5] = nil", "avalanche.lanes: expected 5 entries, got 4"},
        {"t.avalanche.lanes[3].fence = 'fence9'",
         "avalanche.lanes[3].fence: no outline is called \"fence9\" (camp.lua's pads)"},
        {"t.long_night.avalanche_hour = 2.5", "long_night.avalanche_hour: expected a whole number, got 2.5"},
        {"t.volcano.stones.at_camp = 2", "volcano.stones.at_camp: expected a number from 0 to 1, got 2"},
        {"t.harbour.no_trees.sea = nil", "harbour.no_trees.sea: expected a number, got nil"},
        {"t.bot.search_rings = { 1, 2, 3 }", "bot.search_rings: expected 4 entries, got 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(Fails(c.change), "tuning.lua: " + c.message) << c.change;
}

TEST_F(TuningFile, DefaultsOrderAndAllowedEdges) {
    Tables set;
    // Radius and ice cell change together, because 2 * 500 / 25 = 40 and either one alone would
    // break the 25-cell rule. The bridge starts at torch8, while the fault cases show torch10
    // refused. An empty vents list is allowed, unlike an empty gusts table.
    Read(set,
         "t.world.radius = 500 t.lake.ice_cell = 40\n"
         "t.lake.bridges[1].first = 'torch8'\n"
         "t.volcano.vents = {}\n"
         "t.gusts = { storm = { from_night = 2, first = 1, length = 2, gap = 3, gap_rand = 4, mul = 2 },\n"
         "            blizzard = { from_night = 5, by_day_from = 2, first = 1, length = 2, gap = 3, gap_rand = 4,\n"
         "                         mul = 1.5, soft = 7, day_burn = 2, day_cold = 3 } }");
    const Tuning& t = set.tuning;
    EXPECT_EQ(t.lake_bridges[0].first, 37);
    EXPECT_TRUE(t.volcano_vents.empty());
    // An assertion that ends the test, as the lines below index entries 0 and 1.
    ASSERT_EQ(t.gusts.size(), 2u);
    // The blizzard is written second in the Lua table but kept first, so the order of writing does
    // not carry over.
    EXPECT_STREQ(t.gusts[0].name, "blizzard");
    EXPECT_EQ(t.gusts[0].by_day_from, 2);
    EXPECT_EQ(t.gusts[0].soft, 7);
    const GustPreset& storm = t.gusts[1];
    EXPECT_STREQ(storm.name, "storm");
    EXPECT_EQ(storm.from_night, 2);
    // The storm leaves out soft, day_burn, day_cold and by_day_from. Their defaults are 0, 1, 1
    // and 0; a file cannot write by_day_from = 0 itself, since its range starts at 1.
    EXPECT_EQ(storm.soft, 0);
    EXPECT_EQ(storm.day_burn, 1);
    EXPECT_EQ(storm.day_cold, 1);
    EXPECT_EQ(storm.by_day_from, 0);
    EXPECT_EQ(storm.mul, 2);
    // The torch section takes no light or gust_burn field, so those values are defaults: 0 for
    // light and 1 for the gust factor.
    EXPECT_EQ(t.fires_torch.light, 0);
    EXPECT_EQ(t.fires_torch.warm, 0);
    EXPECT_EQ(t.fires_torch.gust_burn, 1);
    EXPECT_EQ(t.fires_lighthouse.gust_burn, 1);
    EXPECT_EQ(t.fires_hearth.gust_burn, 1);
    EXPECT_EQ(t.wolves_guarded[0], 1);  // guarded {2, 5} is kept less one
    EXPECT_EQ(t.wolves_guarded[1], 4);
}

}  // namespace
