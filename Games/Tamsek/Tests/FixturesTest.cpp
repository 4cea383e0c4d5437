// The shared fixtures on the shipped lab shift.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Online/ByteCodec.h"
#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"
#include "Games/Tamsek/Tests/Fixtures.h"

namespace {

using namespace Tamsek;
using namespace Tamsek::Tests;

// Loaded on first use and kept until the process ends. AssetRoot must be set before MakeSpec,
// which resolves the game's folder through it.
const DataSet& Lab() {
    static const DataSet* data = [] {
        Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
        auto* d = new DataSet();
        DataSet::Load(*d, MakeSpec(), "shifts/lab.lua");
        return d;
    }();
    return *data;
}

// Serializes a sim so that two can be compared in one step; equality covers the state
// KitchenSnapshot writes.
std::vector<uint8_t> Bytes(const Sim& sim) {
    std::vector<uint8_t> bytes;
    Vorn::Net::ByteWriter w(bytes);
    KitchenSnapshot::Write(w, sim);
    return bytes;
}

TEST(Fixtures, TheTestSpecIsTheKitchenGameFromItsConfigStartingInTheLab) {
    Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
    const Vorn::Games::GameSpec spec = MakeSpec();
    EXPECT_EQ(spec.id, "Tamsek");
    EXPECT_EQ(spec.title, "Tamsek");
    EXPECT_TRUE(spec.dir.is_absolute());
    EXPECT_EQ(spec.dir, (std::filesystem::path(VORN_SOURCE_DIR) / "Games/Tamsek").lexically_normal());
    EXPECT_FALSE(spec.rules.empty()) << "game.cfg was read";
    EXPECT_EQ(spec.level, "shifts/lab.lua") << "set after game.cfg";
    EXPECT_EQ(spec.bridgePort, 7842);
}

TEST(Fixtures, FindStationGivesTheFirstExactMatchOrMinusOne) {
    auto sim = MakeSim(Lab(), 1);
    EXPECT_EQ(FindStation(*sim, Lab(), "no_such_station"), -1);
    // Expecting each station's own id back holds while the lab has one station per definition;
    // with a second one, the search would return the first one's id.
    for (const Station& s : sim->stations) {
        const std::string& id = Lab().stations[s.def].id;
        EXPECT_EQ(FindStation(*sim, Lab(), id), s.id) << id;
        // Only the whole id matches.
        if (FindStation(*sim, Lab(), id + "x") != -1) ADD_FAILURE() << id << "x";
    }
    // One letter short of rack_cups, so a prefix match would show here.
    EXPECT_EQ(FindStation(*sim, Lab(), "rack_cup"), -1);

    // A second station of the same kind, placed later in the list, is not the one found.
    const int rack = FindStation(*sim, Lab(), "rack_cups");
    ASSERT_GE(rack, 0);
    Station twin = sim->stations[rack];
    // FindStation returns the id, not the index, so the twin needs an id of its own for the last
    // check to tell the two apart.
    twin.id = static_cast<int32_t>(sim->stations.size());
    sim->stations.push_back(twin);
    EXPECT_EQ(FindStation(*sim, Lab(), "rack_cups"), rack);
}

TEST(Fixtures, PlaceChefAtStationStandsTheChefStillOnTheFrontPoint) {
    auto sim = MakeSim(Lab(), 2);
    const Station& s = sim->stations.back();
    Chef& chef = sim->chefs[1];
    // A moving chef with an unusual facing shows that the velocity is reset and the facing is
    // kept.
    chef.velocity = {3, 4};
    chef.facing = 1.25f;
    PlaceChefAtStation(*sim, 1, s.id);
    EXPECT_NEAR(chef.position.x, s.position.x + 0.86f * std::cos(s.facing), 1e-5);
    EXPECT_NEAR(chef.position.y, s.position.y + 0.86f * std::sin(s.facing), 1e-5);
    EXPECT_EQ(chef.previousPosition.x, chef.position.x);
    EXPECT_EQ(chef.previousPosition.y, chef.position.y);
    EXPECT_EQ(chef.velocity.x, 0);
    EXPECT_EQ(chef.velocity.y, 0);
    EXPECT_EQ(chef.facing, 1.25f);
}

TEST(Fixtures, StepClearingShowsAPressToTheFirstTickOnlyAndKeepsHolds) {
    auto sim = MakeSim(Lab(), 1);
    const int rack = FindStation(*sim, Lab(), "rack_cups");
    ASSERT_GE(rack, 0);
    PlaceChefAtStation(*sim, 0, rack);
    // The chef stands on the front point, so half a turn from the station's facing looks back at
    // the station.
    sim->chefs[0].facing = sim->stations[rack].facing + 3.14159265f;
    // Copied after staging and before the first tick, so both sims start from the same state.
    Sim reference(*sim);

    Frames frames{};
    frames[0].interact = 1;
    frames[0].workHeld = 1;
    frames[0].cueStep = 3;
    constexpr int kTicks = 3;
    StepClearing(*sim, kTicks, frames);
    EXPECT_NE(sim->chefs[0].hands[0], -1) << "the press was seen";
    EXPECT_EQ(frames[0].interact, 0);
    EXPECT_EQ(frames[0].workHeld, 1);
    EXPECT_EQ(frames[0].cueStep, 3);

    // The same by hand: the press in the first tick only.
    Frames byHand{};
    byHand[0].interact = 1;
    byHand[0].workHeld = 1;
    byHand[0].cueStep = 3;
    reference.Tick(byHand);
    // Clearing interact alone is enough to match, since workHeld and cueStep were just seen to
    // survive StepClearing.
    byHand[0].interact = 0;
    for (int i = 1; i < kTicks; ++i) reference.Tick(byHand);
    EXPECT_EQ(Bytes(*sim), Bytes(reference));

    const std::vector<uint8_t> before = Bytes(*sim);
    StepClearing(*sim, 0, frames);
    // A zero or negative count fails the loop condition at once, so neither the sim nor the frames
    // change.
    StepClearing(*sim, -2, frames);
    EXPECT_EQ(Bytes(*sim), before);
}

TEST(Fixtures, TwoSimsFromMakeSimTickIdentically) {
    auto a = MakeSim(Lab(), 2);
    auto b = MakeSim(Lab(), 2);
    EXPECT_EQ(a->runId, 1u);
    for (int tick = 0; tick < 600; ++tick) {
        RunIdleTicks(*a, 1);
        RunIdleTicks(*b, 1);
        // Comparing after every tick makes a failure name the first tick at which the two sims
        // part.
        ASSERT_EQ(Bytes(*a), Bytes(*b)) << "tick " << tick;
    }
    EXPECT_EQ(a->tick, b->tick);
    EXPECT_GE(a->tick, 600);
}

}  // namespace
