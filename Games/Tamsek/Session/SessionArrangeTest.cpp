// The layout editor on real kitchens: drops, blocked spots, kept overrides and the live kitchen.
#include <cmath>

#include "Games/Tamsek/Data/KitchenGeometry.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

using namespace Tamsek;

namespace {

// Exercises the layout editor without any pointer input: a test finds a placement, marks it as
// dragged, feeds drop points to ApplyLayoutPreview and closes the editor with EndArrange. Results
// are read from three places: the edited kitchen, the preview simulation in arrangeSim and the
// live simulation, which takes the layout once it is kept. Station indices are shared by all
// three, so one index found in the edited kitchen serves throughout a test. Stored overrides are
// checked in the profile and, where saving matters, in the campaign file.
class Arrange : public TamsekTest::SessionTest {
protected:
    // Occurrence counts from 0 and drops only on an id match, because the && chain stops earlier
    // otherwise. Asking for occurrence 1 of two kettles skips the first (1 becomes 0) and returns
    // the second. No match gives -1, which must be ruled out before Grab casts it to size_t.
    static int32_t Placement(const Session& s, const std::string& id, int occurrence = 0) {
        for (size_t i = 0; i < s.layoutEditor.editedKitchen.stations.size(); ++i) {
            const int32_t def = s.layoutEditor.editedKitchen.stations[i].def;
            if (def >= 0 && s.data.stations[size_t(def)].id == id && occurrence-- == 0) return int32_t(i);
        }
        return -1;
    }
    // Sets by hand the state of a drag in progress. The copy in grabbed records where the drag
    // began, so it has to be taken before the first preview moves the station.
    static void Grab(Session& s, int32_t index) {
        s.layoutEditor.selectedIndex = s.layoutEditor.dragIndex = index;
        s.layoutEditor.grabbed = s.layoutEditor.editedKitchen.stations[size_t(index)];
    }
    // An open quarter-tile spot for the placement, scanning from the kitchen's middle.
    static bool OpenSpot(const Session& s, int32_t index, float& x, float& z) {
        const Kitchen& k = s.layoutEditor.editedKitchen;
        // Rounds the midpoint to a quarter tile: for x0 = 0 and x1 = 7.3 the middle is 3.65, and
        // round(14.6) / 4 gives 3.75. Starting on the grid means the editor's snapping leaves a
        // found spot unchanged.
        const float cx = std::round(2 * (k.x0 + k.x1)) / 4, cz = std::round(2 * (k.y0 + k.y1)) / 4;
        // The square grows by a quarter tile a side, so spots near the middle win; the reach ends
        // at 15 * 0.25 = 3.75 in each direction. On failure x and z hold the last candidate tried,
        // so callers assert the result first.
        for (int r = 0; r < 16; ++r)
            for (int dx = -r; dx <= r; ++dx)
                for (int dz = -r; dz <= r; ++dz) {
                    x = cx + 0.25f * float(dx);
                    z = cz + 0.25f * float(dz);
                    // Tests the placement geometry alone. A spot accepted here can still be
                    // blocked in the editor by an item on the floor or by a patio that is cut off.
                    if (CanPlaceStation(k, k.stations, size_t(index), x, z, k.stations[size_t(index)].facing))
                        return true;
                }
        return false;
    }
};

}  // namespace

TEST_F(Arrange, DropsSnapToQuarterTilesAndBlockedDropsGoBack) {
    auto s = Playing();
    s->EnterArrange();
    ASSERT_EQ(s->screen, Screen::Arrange);
    ASSERT_TRUE(s->layoutEditor.arrangeSim);
    EXPECT_TRUE(s->profile.arrange_introduced);
    const int32_t trash = Placement(*s, "trash");
    ASSERT_GE(trash, 0);
    float x = 0, z = 0;
    ASSERT_TRUE(OpenSpot(*s, trash, x, z));

    Grab(*s, trash);
    s->ApplyLayoutPreview(x + 0.1f, z - 0.12f);  // snaps back onto the quarter tile
    EXPECT_FLOAT_EQ(s->layoutEditor.editedKitchen.stations[size_t(trash)].x, x);
    EXPECT_FLOAT_EQ(s->layoutEditor.editedKitchen.stations[size_t(trash)].y, z);
    EXPECT_FALSE(s->layoutEditor.arrangeBlocked);
    EXPECT_FLOAT_EQ(s->layoutEditor.arrangeSim->stations[size_t(trash)].position.x, x) << "the preview shows the drop";
    // 0.13 is just past half a quarter step (0.125), so this drop rounds up to the next quarter,
    // while the offsets of 0.1 and 0.12 above round back.
    s->ApplyLayoutPreview(x + 0.13f, z);
    EXPECT_FLOAT_EQ(s->layoutEditor.editedKitchen.stations[size_t(trash)].x, x + 0.25f);

    // Onto another station: blocked, and keeping puts it back where the drag began.
    const StationPlacement other = s->layoutEditor.editedKitchen.stations[size_t(Placement(*s, "assembly"))];
    s->ApplyLayoutPreview(other.x, other.y);
    EXPECT_TRUE(s->layoutEditor.arrangeBlocked);
    const Point before = s->sim->stations[size_t(trash)].position;
    // The drag is still active here, as dragIndex was not cleared, so keeping has to settle a
    // blocked drop. The station returns to its authored place, which is why no override is stored
    // for the kitchen.
    s->EndArrange(true);
    EXPECT_EQ(s->screen, Screen::Play);
    EXPECT_TRUE(s->paused);
    EXPECT_FALSE(s->layoutEditor.arrangeSim);
    EXPECT_FLOAT_EQ(s->sim->stations[size_t(trash)].position.x, before.x);
    EXPECT_FLOAT_EQ(s->sim->stations[size_t(trash)].position.y, before.y);
    EXPECT_EQ(s->profile.layout.count(s->sim->Layout().id), 0u);
}

TEST_F(Arrange, ItemsOnTheFloorAndTheServingWindow) {
    auto s = Playing();
    s->EnterArrange();
    const int32_t trash = Placement(*s, "trash");
    float x = 0, z = 0;
    ASSERT_TRUE(OpenSpot(*s, trash, x, z));
    Dish& d = s->sim->CreateDish(0, 0);
    // floorSpots and floorItems run in parallel: the entry at one index gives the position, the
    // other the dish id, with -1 for an empty spot. Both go into the live simulation, which the
    // editor consults although it edits a copy.
    s->sim->floorSpots.push_back({x + 0.5f, z - 0.5f});
    s->sim->floorItems.push_back(d.id);
    Grab(*s, trash);
    s->ApplyLayoutPreview(x, z);
    EXPECT_TRUE(s->layoutEditor.arrangeBlocked) << "an item lies within 0.7 m on both axes";
    s->sim->floorItems.back() = -1;  // picked up: the spot is free again
    s->ApplyLayoutPreview(x, z);
    EXPECT_FALSE(s->layoutEditor.arrangeBlocked);

    const int32_t window = Placement(*s, "window");
    ASSERT_GE(window, 0);
    const StationPlacement kept = s->layoutEditor.editedKitchen.stations[size_t(window)];
    Grab(*s, window);
    s->ApplyLayoutPreview(x, z);
    // Compared exactly rather than within a tolerance, since the serving window must not move at
    // all.
    EXPECT_EQ(s->layoutEditor.editedKitchen.stations[size_t(window)].x, kept.x);
    EXPECT_EQ(s->layoutEditor.editedKitchen.stations[size_t(window)].y, kept.y);
    s->EndArrange(false);
}

TEST_F(Arrange, CuttingOffThePatioIsBlocked) {
    auto s = Playing("shifts/q01.lua");
    s->EnterArrange();
    Kitchen& k = s->layoutEditor.editedKitchen;
    ASSERT_TRUE(k.exterior) << k.id;
    // A partition 3 m from the patio side with one 1 m gap: a station in the gap shuts the patio.
    const float wx = k.x1 - 3.1f;
    // The two pieces leave y0 + 1.5 to y0 + 2.5 open. They are added to the edited kitchen
    // directly, so the preview simulation knows of them only after PushLayoutToSim.
    k.walls.push_back({wx, k.y0, wx + 0.1f, k.y0 + 1.5f});
    k.walls.push_back({wx, k.y0 + 2.5f, wx + 0.1f, k.y1});
    s->PushLayoutToSim();
    ASSERT_TRUE(s->layoutEditor.arrangeSim->IsPatioReachable());
    const int32_t trash = Placement(*s, "trash");
    // The centre lies at x1 - 3.75, in line with the middle of the gap and 0.65 short of the
    // partition. With a half width of 0.5 the station stops 0.15 before the wall, too little for a
    // chef to slip through.
    const float x = wx - 0.75f + 0.1f, z = k.y0 + 2.0f;
    // Shows that the geometry allows this spot, so the block expected below comes from the patio
    // check.
    ASSERT_TRUE(CanPlaceStation(k, k.stations, size_t(trash), x, z, k.stations[size_t(trash)].facing));
    Grab(*s, trash);
    s->ApplyLayoutPreview(x, z);
    EXPECT_FALSE(s->layoutEditor.arrangeSim->IsPatioReachable());
    EXPECT_TRUE(s->layoutEditor.arrangeBlocked);
    float ox = 0, oz = 0;
    ASSERT_TRUE(OpenSpot(*s, trash, ox, oz));
    s->ApplyLayoutPreview(ox, oz);  // away from the gap
    EXPECT_TRUE(s->layoutEditor.arrangeSim->IsPatioReachable());
    EXPECT_FALSE(s->layoutEditor.arrangeBlocked);
    s->EndArrange(false);
}

TEST_F(Arrange, OnlyMovedStationsAreStored) {
    auto s = Playing();
    s->EnterArrange();
    const std::string kitchen = s->layoutEditor.arrangeKitchen;
    const int32_t trash = Placement(*s, "trash");
    const StationPlacement home = s->layoutEditor.editedKitchen.stations[size_t(trash)];
    float x = 0, z = 0;
    ASSERT_TRUE(OpenSpot(*s, trash, x, z));
    Grab(*s, trash);
    s->ApplyLayoutPreview(x, z);
    s->ApplyLayoutPreview(home.x, home.y);  // and back
    // Written straight into the placement because a preview would snap the small offset away.
    s->layoutEditor.editedKitchen.stations[size_t(trash)].x += 0.005f;  // within 0.01 of home
    s->SaveLayout();
    EXPECT_EQ(s->profile.layout.count(kitchen), 0u);

    Grab(*s, trash);
    s->ApplyLayoutPreview(x, z);
    // Ends the drag by hand, so that EndArrange keeps the placement as dropped.
    s->layoutEditor.dragIndex = -1;
    s->EndArrange(true);
    ASSERT_EQ(s->profile.layout.count(kitchen), 1u);
    const LayoutOverrides& o = s->profile.layout[kitchen];
    ASSERT_EQ(o.size(), 1u);
    // The key is the station id, a colon and the occurrence counted from 0.
    EXPECT_EQ(o.begin()->first, "trash:0");
    EXPECT_FLOAT_EQ(o.begin()->second.x, x);
    EXPECT_FLOAT_EQ(o.begin()->second.y, z);
    EXPECT_EQ(CampaignProfile::Load(dir / "campaign.ini").layout.count(kitchen), 1u);
    EXPECT_FLOAT_EQ(s->sim->stations[size_t(trash)].position.x, x) << "the live kitchen took the layout";

    // The next shift in the same kitchen starts from it; keeping it unchanged stores it again.
    s->EnterArrange();
    EXPECT_FLOAT_EQ(s->layoutEditor.editedKitchen.stations[size_t(trash)].x, x);
    s->EndArrange(true);
    // Overrides are measured against the authored kitchen, not against the layout the editor
    // opened with; otherwise keeping an unchanged layout would drop the entry.
    EXPECT_EQ(s->profile.layout[kitchen].size(), 1u);

    // Back to the authored spot: the kitchen's entry goes.
    s->EnterArrange();
    Grab(*s, trash);
    s->ApplyLayoutPreview(home.x, home.y);
    s->layoutEditor.dragIndex = -1;
    s->EndArrange(true);
    EXPECT_EQ(s->profile.layout.count(kitchen), 0u);
}

TEST_F(Arrange, TwoOfAKindAreKeyedByOccurrence) {
    auto s = Make();
    const int32_t kettle = IndexOf(s->data.stationIndex, "kettle");
    ASSERT_GE(kettle, 0);
    s->layoutEditor.arrangeKitchen = "twin";
    // Only the editor's own fields are filled, as SaveLayout needs no running shift here. The
    // first kettle matches its authored place and the second differs, so just "kettle:1" may
    // remain.
    s->layoutEditor.authoredKitchen.stations = {{kettle, 1, 1, 0}, {kettle, 3, 1, 0}};
    s->layoutEditor.editedKitchen.stations = {{kettle, 1, 1, 0}, {kettle, 3.5f, 2, 1.5708f}};
    s->profile.layout["twin"]["kettle:0"] = {9, 9, 0};  // stale: the first kettle is home again
    s->SaveLayout();
    ASSERT_EQ(s->profile.layout["twin"].size(), 1u);
    const StationOverride& o = s->profile.layout["twin"].at("kettle:1");
    EXPECT_FLOAT_EQ(o.x, 3.5f);
    EXPECT_FLOAT_EQ(o.y, 2);
    EXPECT_FLOAT_EQ(o.facing, 1.5708f);
}

TEST_F(Arrange, ChefsInsideAMovedStationArePushedOutWithTheirItems) {
    auto s = Playing();
    s->EnterArrange();
    const int32_t trash = Placement(*s, "trash");
    float x = 0, z = 0;
    ASSERT_TRUE(OpenSpot(*s, trash, x, z));
    Chef& chef = s->sim->chefs[0];
    // Both positions are set, so the chef stands still at the very spot where the station will
    // land.
    chef.position = chef.previousPosition = {x, z};
    Dish& d = s->sim->CreateDish(0, 0);
    s->sim->MoveDish(d.id, ItemPlace{ItemPlace::Chef, 0, 0});
    Grab(*s, trash);
    s->ApplyLayoutPreview(x, z);
    s->layoutEditor.dragIndex = -1;
    s->EndArrange(true);
    // Half the station's width plus the chef's radius, less a millimetre for rounding. Being clear
    // on one axis is enough to stand outside a square, hence the || below.
    const float clear = 0.5f + s->data.chefRadius - 1e-3f;
    EXPECT_TRUE(std::fabs(chef.position.x - x) >= clear || std::fabs(chef.position.y - z) >= clear)
        << "still inside the moved station: " << chef.position.x << "," << chef.position.y;
    // The previous position moves along with the current one, so the push is a jump and not a step
    // the chef walked.
    EXPECT_EQ(chef.position.x, chef.previousPosition.x);
    // The hand and the dish's place refer to each other, and both ends of that link must survive
    // the push.
    EXPECT_EQ(chef.hands[0], d.id);
    EXPECT_EQ(s->sim->Item(d.id)->place.kind, ItemPlace::Chef);
    EXPECT_EQ(chef.target, -1);
}

TEST_F(Arrange, DayPlannerOpensAnEmptyKitchen) {
    auto s = Make();
    // EndArrange goes back to the screen the editor was opened from, so the lobby has to be set
    // before the shift is loaded.
    s->screen = Screen::Lobby;
    s->LoadShift("shifts/lab.lua");
    EXPECT_EQ(s->screen, Screen::Arrange);
    EXPECT_EQ(s->shiftPath, "shifts/lab.lua");
    for (const Chef& c : s->sim->chefs) EXPECT_FALSE(c.active);
    s->EndArrange(false);
    EXPECT_EQ(s->screen, Screen::Lobby);
}

// A campaign file that cannot be written (a folder stands in its place): entering and keeping
// each say so on standard error and on screen, and the kept layout still applies to the kitchen.
TEST_F(Arrange, AKeptLayoutThatCannotBeSavedIsSaidAndStillApplies) {
    auto s = Playing();
    s->savePath = dir / "blocked";
    // The child folder makes "blocked" non-empty, so a file can neither replace it by renaming nor
    // follow a plain remove.
    std::filesystem::create_directories(dir / "blocked" / "x");
    testing::internal::CaptureStderr();
    s->EnterArrange();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Tamsek: campaign not saved: ", 0), 0u) << err;
    ASSERT_FALSE(s->toasts.empty());
    EXPECT_EQ(s->toasts.back().text.rfind("Campaign not saved: ", 0), 0u);

    const int32_t trash = Placement(*s, "trash");
    ASSERT_GE(trash, 0);
    float x = 0, z = 0;
    ASSERT_TRUE(OpenSpot(*s, trash, x, z));
    Grab(*s, trash);
    s->ApplyLayoutPreview(x, z);
    ASSERT_FALSE(s->layoutEditor.arrangeBlocked);
    // Cleared so that the last toast checked below can only come from EndArrange.
    s->toasts.clear();
    testing::internal::CaptureStderr();
    s->EndArrange(true);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Tamsek: campaign not saved: ", 0), 0u) << err;
    ASSERT_FALSE(s->toasts.empty());
    EXPECT_EQ(s->toasts.back().text.rfind("Campaign not saved: ", 0), 0u);
    EXPECT_FLOAT_EQ(s->sim->stations[size_t(trash)].position.x, x);
    EXPECT_FLOAT_EQ(s->sim->stations[size_t(trash)].position.y, z);
    EXPECT_EQ(s->profile.layout.count(s->sim->Layout().id), 1u) << "kept in memory for the next save";
}
