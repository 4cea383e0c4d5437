// Developer tools: the test kitchen's entry, lesson choice and host hand-over, the lesson line,
// the lent table upgrades and each row of the cheats window.
#include <algorithm>
#include <string>
#include <vector>

#include "Games/Tamsek/Menus/ScreensTestSupport.h"
#include "Games/Tamsek/Session/CheatsDraw.h"
#include "Games/Tamsek/Session/RoomTestProbe.h"

namespace {

using Tamsek::RoomProbe;
using Tamsek::Screen;

// Drives the developer features of one session through the paths a player would use: opening the
// test kitchen, clicking named controls in a drawn frame, pressing F8, or passing a row's name to
// the cheats panel. Most tests set the session's fields first, then read the screen, shift path or
// simulation afterwards. Lessons are ordinary shift scripts, so StartShift must run before a test
// touches the simulation. Room roles decide who may start a lesson: 0 plays alone, 1 hosts and 2
// is a client.
class DevTools : public TamsekTest::ScreenSession {};

TEST_F(DevTools, TheTestKitchenNeedsDeveloperKeysAndIsNotAClients) {
    s_->spec.dev = false;
    s_->screen = Screen::Title;
    s_->OpenTestKitchen();
    EXPECT_EQ(s_->screen, Screen::Title);
    s_->spec.dev = true;
    // Developer keys are on now, so the role alone has to stop both calls; the screen staying on
    // the title proves it.
    s_->room.SetRole(2);
    s_->OpenTestKitchen();
    s_->StartLesson();
    EXPECT_EQ(s_->screen, Screen::Title);
    s_->room.SetRole(0);

    // Coming back from a running lesson selects it; an index off the list starts its nearest end.
    s_->shiftPath = "shifts/test_fire.lua";
    s_->paused = true;
    s_->OpenTestKitchen();
    EXPECT_EQ(s_->screen, Screen::TestKitchen);
    // The running lesson's path is looked up in the lesson list, where test_fire has index 3.
    EXPECT_EQ(s_->selectedLesson, 3);
    EXPECT_FALSE(s_->paused);
    // The index is clamped when the lesson starts: 9 becomes the last lesson, test_service, and -2
    // becomes the first, test_patio.
    for (const auto& [index, path] : std::vector<std::pair<int, std::string>>{{9, "shifts/test_service.lua"},
                                                                               {-2, "shifts/test_patio.lua"}}) {
        s_->selectedLesson = index;
        s_->StartLesson();
        EXPECT_EQ(s_->shiftPath, path);
        EXPECT_EQ(s_->screen, Screen::Play);
    }
}

TEST_F(DevTools, AHostChoosesTheLessonForTheCrewInTheReadyRoom) {
    s_->spec.dev = true;
    s_->room.SetRole(1);
    RoomProbe::Host(s_->room).ready.fill(1);
    s_->OpenTestKitchen();
    ASSERT_EQ(s_->screen, Screen::TestKitchen);
    // Filled again after the screen has opened, so the zeros checked at the end must come from
    // choosing or starting a lesson and not from opening the kitchen.
    RoomProbe::Host(s_->room).ready.fill(1);
    ASSERT_TRUE(Click("testSelect2", [this] { s_->DrawTestKitchen(); }));
    EXPECT_EQ(s_->selectedLesson, 2);
    ASSERT_TRUE(Click("startTest", [this] { s_->DrawTestKitchen(); }));
    EXPECT_EQ(s_->screen, Screen::ReadyRoom);
    EXPECT_EQ(s_->shiftPath, "shifts/test_football.lua");
    // A new lesson asks the whole crew to ready up again, so no old ready mark may carry over.
    for (const uint8_t r : RoomProbe::Host(s_->room).ready) EXPECT_EQ(r, 0);
    s_->room.SetRole(0);
}

TEST_F(DevTools, TheTestKitchenDrawsOnPaper) {
    s_->spec.dev = true;
    s_->OpenTestKitchen();
    Frame([this] { s_->DrawTestKitchen(); });
    EXPECT_EQ(At(4, 446), 0xFAF5E6u);
    ASSERT_TRUE(Click("testBack", [this] { s_->DrawTestKitchen(); }));
    EXPECT_EQ(s_->screen, Screen::Title);
}

TEST_F(DevTools, TheLessonLineFollowsItsRules) {
    struct Case {
        // The lesson's script path picks the set of hints; the state written by set picks the line
        // within it.
        std::string shift;
        std::function<void(Tamsek::Sim&)> set;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"shifts/test_goal.lua", [](Tamsek::Sim&) {}, "The neighborhood match is on. Wait for the goal cheer."},
        {"shifts/test_goal.lua",
         [](Tamsek::Sim& k) {
             // StartShift has run and tick is 10 here, so the cheer lasts from tick 10 to tick 110
             // and the current tick lies inside it.
             k.phase = 1;
             k.goalStart = k.tick;
             k.goalWindowEnd = k.tick + 100;
         },
         "GOAL! Watch the cheer and patience pause. Keep cooking."},
        {"shifts/test_service.lua", [](Tamsek::Sim&) {},
         "Make tea: cup, ready kettle, finish at the board, then serve at the window."},
        {"shifts/test_patio.lua",
         [](Tamsek::Sim& k) {
             // A lesson may begin with no tables, so room for table 0 is made without dropping
             // tables that exist.
             k.tables.resize(std::max<size_t>(1, k.tables.size()));
             k.tables[0].state = 3;
         },
         "One more tea! The kettle is ready; finish it at the board."},
        {"shifts/test_fire.lua",
         [](Tamsek::Sim& k) {
             k.incidentDone = 1;
             k.handsOnStation = -1;
         },
         "Test complete. Esc / Start: restart or choose another test."},
        {"shifts/test_power.lua", [](Tamsek::Sim&) {}, "Find the outside breaker. Tap in the marked zone or hold E / A."},
        {"shifts/test_football.lua",
         [](Tamsek::Sim& k) {
             // Station 0 is a valid index, so 0 means a machine has fallen there. The lock runs
             // until tick 60, and at tick 10 the hint still says to wait.
             k.machineStation = 0;
             k.machineLock = k.tick + 50;
         },
         "The machine fell! Wait for the amber ring to clear."},
        {"shifts/test_football.lua",
         [](Tamsek::Sim& k) {
             k.machineStation = 0;
             k.machineLock = 0;
         },
         "Empty your hands. E / A lifts the fallen machine."},
        {"shifts/test_football.lua",
         [](Tamsek::Sim& k) {
             k.machineStation = 0;
             // The carrier is a chef's index, so 0 means the first chef holds the machine, not
             // that nobody does.
             k.machineCarrier = 0;
         },
         "Carry the machine to its marked counter. E / A puts it back."},
        {"shifts/test_football.lua",
         [](Tamsek::Sim& k) {
             k.machineStation = 0;
             // Tick 11 is a set start time, which is enough for the line about putting the machine
             // back.
             k.machineReturnStart = k.tick + 1;
         },
         "Putting it back..."},
    };
    s_->spec.dev = true;
    for (const Case& c : cases) {
        s_->shiftPath = c.shift;
        s_->StartShift();
        ASSERT_TRUE(s_->sim) << c.shift;
        // Set before the row's own changes, because several of them count from the current tick.
        s_->sim->tick = 10;
        c.set(*s_->sim);
        EXPECT_EQ(s_->LessonText(), c.line) << c.shift;
    }
}

TEST_F(DevTools, ATableLessonBorrowsTheTableUpgrades) {
    s_->shiftPath = "shifts/test_patio.lua";
    s_->StartShift();
    const std::vector<int32_t> lent = s_->PatioProps();
    std::vector<std::string> ids;
    // PatioProps gives indices into data.upgrades; they are turned into ids so that the check does
    // not depend on where an upgrade stands in the table.
    for (const int32_t i : lent) ids.push_back(s_->data.upgrades[size_t(i)].id);
    EXPECT_EQ(ids, (std::vector<std::string>{"patio_table", "patio_shade", "table_caddy"}));
    // Lending must not change ownership: the props show for the lesson, but the simulation's list
    // of owned upgrades stays without them.
    for (const int32_t i : lent)
        EXPECT_NE(std::find(s_->sim->ownedUpgrades.begin(), s_->sim->ownedUpgrades.end(), i), s_->sim->ownedUpgrades.end());
    s_->shiftPath = "shifts/test_fire.lua";
    s_->StartShift();
    EXPECT_TRUE(s_->PatioProps().empty());
}

TEST_F(DevTools, F8OpensTheCheatsOnlyWithDeveloperKeys) {
    // A new session for either value, so a panel opened in one pass cannot count in the other.
    for (const bool dev : {false, true}) {
        auto s = Playing();
        s->spec.dev = dev;
        Press(GLFW_KEY_F8);
        s->HandleKeys(Window());
        // Released after HandleKeys has seen the press, so that the next pass begins with the key
        // up.
        Release(GLFW_KEY_F8);
        EXPECT_EQ(s->cheatsPanel.open, dev);
    }
}

TEST_F(DevTools, TheCheatsWindowPressesItsRowsByName) {
    s_->shiftPath = "shifts/b05.lua";
    s_->flow.quickStart = true;
    s_->StartShift();
    ASSERT_TRUE(s_->sim);
    s_->sim->hearts = 1;
    ASSERT_TRUE(Click("heartp", [this] { s_->DrawCheats(); }));
    // One press adds a heart, 1 to 2, but the day data's heart limit caps it; with a limit of 1 it
    // would stay at 1.
    EXPECT_EQ(s_->sim->hearts, std::min(2, s_->data.hearts));
    ASSERT_TRUE(Click("spd3", [this] { s_->DrawCheats(); }));
    EXPECT_EQ(s_->flow.timeScale, 8.0f);
    // With no customer type to choose from there is nobody to admit. The click below still finds
    // its row, so the unchanged guest count is what shows that it does nothing.
    s_->data.shift.customerTypes.clear();
    Frame([this] { s_->DrawCheats(); });
    const size_t guests = s_->sim->customers.size();
    ASSERT_TRUE(Click("admitany", [this] { s_->DrawCheats(); }));
    EXPECT_EQ(s_->sim->customers.size(), guests) << "no customer types: both admit rows are off";
}

TEST_F(DevTools, EachCheatDoesItsRow) {
    s_->shiftPath = "shifts/b05.lua";
    s_->flow.quickStart = true;
    s_->StartShift();
    ASSERT_TRUE(s_->sim);
    Tamsek::Sim& k = *s_->sim;
    // Calls the panel by row id without drawing it. The view is built again for every call, so it
    // reflects changes the test has just made to the session.
    const auto act = [this](const char* id) { s_->cheatsPanel.Act(Tamsek::MakeCheatsView(*s_), id); };

    // A full order board admits no one more.
    for (int i = 0; i < 64; ++i) k.AdmitCustomer(s_->data.shift.customerTypes[0]);
    const size_t guests = k.customers.size();
    act("admit");
    EXPECT_EQ(k.customers.size(), guests);
    EXPECT_TRUE(HasToast(*s_, "Order board full"));

    // A burning fryer comes out ready and full.
    const auto fryer = std::find_if(k.stations.begin(), k.stations.end(), [](const Tamsek::Station& s) {
        return s.kind == uint8_t(Tamsek::StationKind::Fryer);
    });
    ASSERT_NE(fryer, k.stations.end());
    fryer->state = uint8_t(Tamsek::CookState::Burning);
    // Emptied as well as burning, so the cheat has to restore both the cooking state and the
    // portions.
    fryer->portions = 0;
    act("pots");
    EXPECT_EQ(fryer->state, uint8_t(Tamsek::CookState::Ready));
    EXPECT_EQ(fryer->portions, fryer->maxPortions);
    EXPECT_EQ(fryer->deadline, -1);

    // Hearts stop at both ends: taking one from 0 leaves 0, and adding one at the day's limit
    // leaves the limit.
    k.hearts = 0;
    act("heartm");
    EXPECT_EQ(k.hearts, 0);
    k.hearts = s_->data.hearts;
    act("heartp");
    EXPECT_EQ(k.hearts, s_->data.hearts);
    // Starts in debt, where a single press brings the revenue from -400 to exactly 0.
    k.revenue = -400;
    act("money");
    EXPECT_EQ(k.revenue, 0);

    // The day's one rush comes now, then there is none left.
    k.tick = 600;
    act("rush");
    ASSERT_FALSE(k.eventRunners.empty());
    EXPECT_EQ(k.eventRunners[0].warnTick, 600);
    // The rush is warned of at the current tick, 600, and begins 1200 ticks later, at 1800.
    EXPECT_EQ(k.eventRunners[0].startTick, 600 + 1200);
    EXPECT_FALSE(HasToast(*s_, "No rush left today"));
    // Marks the rush as over. No toast had appeared up to here, so the one checked next comes from
    // the second press.
    k.eventRunners[0].done = 1;
    act("rush");
    EXPECT_TRUE(HasToast(*s_, "No rush left today"));

    act("phase");
    // The phase is not switched directly: its deadline moves to the next tick and the simulation
    // ends it there.
    EXPECT_EQ(k.phaseDeadline, k.tick + 1);
    act("spd2");
    EXPECT_EQ(s_->flow.timeScale, 4.0f);
    // -1 stands before the first customer type, so one step forward lands on index 0.
    s_->cheatsPanel.customerPick = -1;
    act("cnext");
    EXPECT_EQ(s_->cheatsPanel.customerPick, 0);
}

}  // namespace
