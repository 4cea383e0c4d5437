// The game's own data: every shift loads, and the campaign facts that need no simulation hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Games/Tamsek/Data/DataSet.h"

namespace Tamsek {
namespace {

namespace fs = std::filesystem;

// The shifts are loaded once for the whole suite and shared by the tests through two static
// pointers. A test must treat them as read-only, because a change made in one would show up in the
// next.
class ShippedData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
        spec_ = new Vorn::Games::GameSpec();
        spec_->id = "tamsek";
        spec_->dir = "Games/Tamsek";
        // Only id and dir are filled in by hand. The level that the first test expects has to come
        // from this call.
        Vorn::Games::ReadGameConfig(*spec_);
        shifts_ = new std::map<std::string, DataSet>();
        for (const auto& entry : fs::directory_iterator(fs::path(VORN_SOURCE_DIR) / "Games/Tamsek/Scripts/shifts")) {
            // Anything that is not a Lua script is skipped. The stem serves as the map key and
            // also builds the script path: b01.lua gives the key b01 and the path shifts/b01.lua.
            if (entry.path().extension() != ".lua") continue;
            const std::string id = entry.path().stem().string();
            // Built outside the map and moved in only after Load returns, so a script that throws
            // leaves no half-filled entry behind.
            DataSet data;
            try {
                DataSet::Load(data, *spec_, "shifts/" + id + ".lua");
            } catch (const std::exception& e) {
                // The failure is recorded without stopping the loop, so one run reports each
                // script that fails to load. A failed shift is simply absent from the map, and Day
                // then throws for it.
                ADD_FAILURE() << e.what();
                continue;
            }
            (*shifts_)[id] = std::move(data);
        }
    }
    static void TearDownTestSuite() {
        delete shifts_;
        delete spec_;
    }
    // Looks the shift up with find because operator[] would quietly insert an empty DataSet for an
    // unknown id. The reference points into the shared map and stays valid until the suite is torn
    // down.
    static const DataSet& Day(const std::string& id) {
        auto it = shifts_->find(id);
        if (it == shifts_->end()) throw std::runtime_error("no shift " + id);
        return it->second;
    }
    // A shift holds its recipes as indexes into the data set's own recipe list. They are turned
    // back into ids here, in the shift's order, so that tests can compare readable names.
    static std::vector<std::string> RecipeIds(const DataSet& d) {
        std::vector<std::string> ids;
        for (int32_t r : d.shift.recipes) ids.push_back(d.recipes[r].id);
        return ids;
    }

    static Vorn::Games::GameSpec* spec_;
    static std::map<std::string, DataSet>* shifts_;
};
Vorn::Games::GameSpec* ShippedData::spec_ = nullptr;
std::map<std::string, DataSet>* ShippedData::shifts_ = nullptr;

TEST_F(ShippedData, EveryShiftLoadsWithTheGameSpec) {
    EXPECT_EQ(spec_->level, "shifts/b01.lua");
    const std::vector<std::string> expected = {"tutorial", "lab", "b01", "b02", "b03", "b04", "b05", "k01", "g01",
                                               "g02", "g06", "q01", "q02", "q03", "q04", "q05", "q06", "endless",
                                               "test_patio", "test_power", "test_football", "test_fire", "test_spill",
                                               "test_goal", "test_service"};
    // This is a lower bound: a further script in the folder is accepted here, but a missing one is
    // named in the failure.
    for (const std::string& id : expected) EXPECT_TRUE(shifts_->count(id)) << id;
    // Runs over whatever was loaded, listed above or not, so a script copied to a new file name
    // without changing its id fails.
    for (const auto& [id, data] : *shifts_) EXPECT_EQ(data.shift.id, id);
    DataSet byDefault;
    DataSet::Load(byDefault, *spec_, "");
    EXPECT_EQ(byDefault.shift.id, "b01");
}

TEST_F(ShippedData, CampaignOrderAndDayFacts) {
    const DataSet& b01 = Day("b01");
    const std::vector<std::string> campaign = {"b01", "b02", "b03", "b04", "b05", "k01", "g01", "g02",
                                               "g06", "q01", "q02", "q03", "q04", "q05", "q06"};
    // Vector equality checks the order as well as the contents, so adding, removing or moving a
    // campaign day means editing the list above.
    EXPECT_EQ(b01.campaign, campaign);
    for (const std::string& id : campaign) {
        const DataSet& d = Day(id);
        EXPECT_TRUE(d.shift.curated) << id;
        EXPECT_FALSE(d.shift.brief.empty()) << id;
        EXPECT_FALSE(d.shift.intro.empty()) << id;
        // customerTypes holds indexes into customers, and the first entry of each campaign day has
        // to lead to the regular customer.
        EXPECT_EQ(d.customers[d.shift.customerTypes[0]].id, "regular") << id;
        const ShiftProfile& p2 = d.shift.profiles[2];
        const ShiftProfile& p4 = d.shift.profiles[4];
        // Profile 4 may match profile 2 in orders and items but never fall below it, while its
        // arrival scale must be strictly larger.
        EXPECT_LE(p2.maxOrders, p4.maxOrders) << id;
        EXPECT_LE(p2.maxItems, p4.maxItems) << id;
        EXPECT_LT(p2.arrivalScale, p4.arrivalScale) << id;
        // The party layout is named after the restaurant: a shift set in "house" must use
        // "house_party". NamedIdsResolve checks that the kitchens with such names exist.
        EXPECT_EQ(d.shift.profiles[8].layout, d.shift.restaurant + "_party") << id;
        // Days starting with q need tables or at least one of the three lowest incident bits. With
        // no tables, incidents 4 passes because 4 & 7 is 4, while 8 alone would fail because 8 & 7
        // is 0.
        if (id[0] == 'q') EXPECT_TRUE(d.shift.tables > 0 || (d.shift.incidents & 7) != 0) << id;
    }
    EXPECT_EQ(campaign[5], "k01");
    EXPECT_EQ(b01.shift.goalServes, 3);
    // Compares the whole list, so a second recipe on this day fails just as a missing tea would.
    EXPECT_EQ(RecipeIds(b01), std::vector<std::string>{"tea"});
    EXPECT_GE(Day("b02").shift.intro.size(), 2u);
    EXPECT_LE(Day("lab").shift.closingSeconds, 30);
    EXPECT_FALSE(Day("lab").shift.curated);
    EXPECT_TRUE(Day("tutorial").shift.tutorial);
    EXPECT_TRUE(Day("endless").shift.endless);
    EXPECT_TRUE(Day("endless").shift.curated);
    // This and the next check pin the boundary: world events are on in b04 and still off in b03.
    EXPECT_TRUE(Day("b04").shift.worldEvents);
    EXPECT_FALSE(Day("b03").shift.worldEvents);
    EXPECT_EQ(Day("g02").shift.incidents, 4);
    EXPECT_TRUE(Day("q01").shift.tableLesson);
    EXPECT_EQ(Day("q01").shift.tables, 1);
    EXPECT_EQ(b01.hearts, 3);
    EXPECT_TRUE(b01.football.enabled);
    EXPECT_EQ(b01.football.firstDay, 4);
}

TEST_F(ShippedData, NamedIdsResolve) {
    const DataSet& d = Day("lab");
    for (const char* id : {"tea", "rice", "pasta", "lentils", "sauce", "onions", "ful", "salad", "falafel", "filling",
                           "pickles"})
        EXPECT_GE(IndexOf(d.componentIndex, id), 0) << id;
    for (const char* id : {"cup", "bowl_small", "roll", "bread_loaf", "side_plate", "can"})
        EXPECT_GE(IndexOf(d.containerIndex, id), 0) << id;
    for (const char* id : {"no_onions", "extra_sauce", "no_salad"}) EXPECT_GE(IndexOf(d.modifierIndex, id), 0) << id;
    EXPECT_EQ(d.modifiers[IndexOf(d.modifierIndex, "no_salad")].bit, 2);
    for (const char* id : {"tea", "koshary", "ful_sandwich", "taameya_sandwich", "hawawshi", "pickles", "canned_drink"})
        EXPECT_GE(IndexOf(d.recipeIndex, id), 0) << id;
    EXPECT_TRUE(d.recipes[IndexOf(d.recipeIndex, "hawawshi")].oven);
    EXPECT_TRUE(d.recipes[IndexOf(d.recipeIndex, "canned_drink")].pickupOnly);
    for (const char* id : {"regular", "rider", "office", "elder", "student", "scarf"})
        EXPECT_GE(IndexOf(d.customerIndex, id), 0) << id;
    EXPECT_FALSE(d.customers[IndexOf(d.customerIndex, "regular")].packaged);
    EXPECT_TRUE(d.customers[IndexOf(d.customerIndex, "rider")].packaged);
    for (const char* id : {"first_bite", "sharp_knife", "spare_counter", "fast_kettle", "heat_guard", "insulated_pots",
                           "larger_pots", "charcoal_tongs", "takeaway_boxes", "shade_awning", "second_chance",
                           "patio_table", "patio_shade", "table_caddy"})
        EXPECT_GE(IndexOf(d.upgradeIndex, id), 0) << id;
    EXPECT_TRUE(d.stations[IndexOf(d.stationIndex, "kettle")].electric);
    EXPECT_EQ(d.stations[IndexOf(d.stationIndex, "salad_board")].kind, StationKind::Pot);
    EXPECT_TRUE(std::any_of(d.achievements.begin(), d.achievements.end(), [](const AchievementDef& a) {
        return a.id == "first_cup";
    }));

    for (const char* id : {"house", "breakfast", "koshary", "grill", "qada"}) {
        // Stops the test before at() is reached below, which would throw for a missing kitchen
        // without saying which id was wanted.
        ASSERT_TRUE(d.kitchens.count(id)) << id;
        const std::string party = std::string(id) + "_party";
        ASSERT_TRUE(d.kitchens.count(party)) << party;
        EXPECT_EQ(d.kitchens.at(party).spawns.size(), 8u) << party;
        // The extent along y must be at least 5.6; the bound is checked on the normal layout, not
        // on the party one.
        EXPECT_GE(d.kitchens.at(id).y1 - d.kitchens.at(id).y0, 5.6f) << id;
    }
    // The loop above accounts for ten kitchens, five layouts and their five party versions, so
    // exactly one more must exist. Adding a layout means raising this count.
    EXPECT_EQ(d.kitchens.size(), 11u);
    // The house has every station kind but the spare counter.
    const Kitchen& house = d.kitchens.at("house");
    // A placement refers to a station by its index in d.stations, so each index is searched for in
    // the house. Comparing two booleans checks both directions: the other stations must be placed,
    // and spare_counter must not be.
    for (size_t i = 0; i < d.stations.size(); ++i) {
        const bool placed = std::any_of(house.stations.begin(), house.stations.end(),
                                        [&](const StationPlacement& p) { return p.def == int32_t(i); });
        EXPECT_EQ(placed, d.stations[i].id != "spare_counter") << d.stations[i].id;
    }
    EXPECT_TRUE(house.exterior);
    EXPECT_EQ(house.tables.size(), 2u);

    // The size is asserted first because the next lines read element 0.
    ASSERT_EQ(d.eventGraphs.size(), 1u);
    EXPECT_EQ(d.eventGraphs[0].id, "events/street_cheer.lua");
    EXPECT_FALSE(d.eventGraphs[0].enabled);
    ASSERT_TRUE(d.ruleSet);
    EXPECT_DOUBLE_EQ(d.ruleSet->Number("table_eating", 0), 12);
    EXPECT_DOUBLE_EQ(d.ruleSet->Number("breaker_hold", 0), 2.4);
    EXPECT_TRUE(d.ruleSet->Has(Hook::OnWalkout));
}

// Pairs upgrades with days on which they should or should not be offered. heat_guard,
// takeaway_boxes and charcoal_tongs each appear once with either answer, so a check that always
// gave the same result would fail.
TEST_F(ShippedData, UpgradesSuitTheirDays) {
    struct NeedCase {
        const char* upgrade;
        const char* day;
        bool suits;
    };
    const NeedCase cases[] = {
        {"fast_kettle", "b01", true},     {"shade_awning", "b01", true},  {"heat_guard", "b01", false},
        {"heat_guard", "k01", true},      {"takeaway_boxes", "g01", false}, {"takeaway_boxes", "g02", true},
        {"charcoal_tongs", "g01", true},  {"charcoal_tongs", "k01", false}, {"patio_table", "q01", true},
        {"table_caddy", "k01", false},
    };
    for (const NeedCase& c : cases) {
        const DataSet& d = Day(c.day);
        // The index is looked up in the data set of the day being tested, since each day carries
        // its own lists. The assert below keeps a negative index from reaching d.upgrades.
        const int32_t u = IndexOf(d.upgradeIndex, c.upgrade);
        ASSERT_GE(u, 0) << c.upgrade;
        EXPECT_EQ(DataSet::CheckUpgradeNeeds(d, d.upgrades[u], d.shift), c.suits) << c.upgrade << " on " << c.day;
    }
}

// A second load of the same shift must give the same digest. Two different shifts must share it
// too, so the digest may not depend on which shift was selected.
TEST_F(ShippedData, DigestIsStableAcrossLoads) {
    DataSet again;
    DataSet::Load(again, *spec_, "shifts/b01.lua");
    EXPECT_EQ(again.scriptDigest, Day("b01").scriptDigest);
    EXPECT_EQ(Day("q06").scriptDigest, Day("b01").scriptDigest);
}

}  // namespace
}  // namespace Tamsek
