/*
 * Pins the screen texts, feel timing and recorder output of the kitchen feedback to expected
 * values. The prompt tests write straight into a small hand-made Sim and DataSet, set a chef's
 * target and compare the returned text. The feel tests move FeelSession's clock by hand and read
 * the started sounds and ticket exits from log lines on standard output, which needs
 * TAMSEK_FEEL_LOG set before FeelLogOn first looks it up. Steps within a test build on each other,
 * so moving one can change what later expectations see. The recorder tests check the bytes of a
 * written WAV file and the sample count mixed from short frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <vector>

#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Games/Tamsek/Data/LanguageCatalogue.h"
#include "Games/Tamsek/Data/Sound/SoundTestSupport.h"
#include "Games/Tamsek/Simulation/Feedback/KitchenFeedback.h"

namespace Tamsek {
namespace {

// The feel log is looked up once per process: set it before any test asks.
const bool kFeelLog = (setenv("TAMSEK_FEEL_LOG", "1", 1), true);

// A hand-made kitchen: every station kind once, and the ingredients the labels name.
struct KitchenFixture : ::testing::Test {
    DataSet data;
    Sim sim;

    // The tests use indices as bare numbers, and push order decides them: components tea 0, beans
    // 1, falafel 2; containers cup 0, plate 1; recipe 0 is the sandwich on a plate. Add new
    // entries at the end, or those numbers shift.
    void SetUp() override {
        for (const char* id : {"tea", "beans", "falafel"}) {
            ComponentDef c;
            c.id = id;
            c.name = std::string(id) == "tea" ? "Tea" : std::string(id) == "beans" ? "Beans" : "Falafel";
            data.componentIndex[id] = int32_t(data.components.size());
            data.components.push_back(c);
        }
        for (const char* id : {"cup", "plate"}) {
            ContainerDef c;
            c.id = id;
            c.name = std::string(id) == "cup" ? "Cup" : "Plate";
            data.containerIndex[id] = int32_t(data.containers.size());
            data.containers.push_back(c);
        }
        RecipeDef ful;
        ful.id = "ful_sandwich";
        ful.name = "Ful Sandwich";
        ful.price = 8;
        ful.container = 1;
        data.recipes.push_back(ful);
        // A row's position becomes the station's id, its definition index and the target number
        // passed to Prompt: 0 supply, 1 pot, 2 fryer, 3 oven, 4 prep, 5 assembly, 6 drinks, 7
        // service, 8 counter, 9 trash.
        const std::pair<StationKind, const char*> kinds[] = {
            {StationKind::Supply, "Bread Crate"}, {StationKind::Pot, "Ful Pot"},   {StationKind::Fryer, "Fryer"},
            {StationKind::Oven, "Oven"},          {StationKind::Prep, "Board"},    {StationKind::Assembly, "Board"},
            {StationKind::Drinks, "Kettle"},      {StationKind::Service, "Window"}, {StationKind::Counter, "Counter"},
            {StationKind::Trash, "Bin"}};
        for (auto [kind, name] : kinds) {
            StationDef d;
            d.id = name;
            d.name = name;
            d.kind = kind;
            // Only the pot is tied to a component (beans). That lets its prompt say "add Beans",
            // while the oven with -1 gives an empty prompt for the same state and a full hand.
            d.component = kind == StationKind::Pot ? 1 : -1;
            Station s;
            s.id = int32_t(sim.stations.size());
            s.def = int32_t(data.stations.size());
            s.kind = uint8_t(kind);
            data.stations.push_back(d);
            sim.stations.push_back(s);
        }
        // The sim keeps a pointer, not a copy, so tests can edit data.stations or data.shift later
        // and the prompts see the change.
        sim.data = &data;
    }
    // A hand holds an item id, not the dish, so tests change the held dish through sim.items. A
    // second call for the same seat overwrites the hand and leaves the earlier dish in sim.items.
    int32_t Give(int seat, Dish dish) {
        dish.id = sim.nextItemId++;
        sim.items[dish.id] = dish;
        sim.chefs[size_t(seat)].hands[0] = dish.id;
        return dish.id;
    }
    static Dish Finished(bool boxed) {
        Dish d;
        d.container = 1;
        d.recipe = 0;
        d.finished = 1;
        d.boxed = boxed;
        // Pairs are component and count: one portion of beans.
        d.contents = {{1, 1}};
        return d;
    }
    // The target stays on the chef after the call. Besides the stations 0 to 9, the tests use -1
    // for nothing in reach, 1000 for something to pick up, 2000 to 2003 for incidents and 2100
    // upward for tables.
    std::string Prompt(int32_t target, int seat = 0) {
        sim.chefs[size_t(seat)].target = target;
        return StationPrompt(sim, seat);
    }
};

// Without a container, an empty dish reads "supplies" and a filled one names its component. A
// plate with contents gets only a plus sign until it is finished; then the recipe's name replaces
// the container's.
TEST_F(KitchenFixture, CarriedLabels) {
    Dish loose;
    EXPECT_EQ(CarriedLabel(sim, loose, false), "supplies");
    loose.contents = {{2, 1}};
    EXPECT_EQ(CarriedLabel(sim, loose, false), "Falafel bag");
    Dish cup;
    cup.container = 0;
    EXPECT_EQ(CarriedLabel(sim, cup, false), "Cup");
    cup.contents = {{0, 1}};
    EXPECT_EQ(CarriedLabel(sim, cup, false), "Cup / 1 tea portion");
    cup.contents = {{0, 2}};
    EXPECT_EQ(CarriedLabel(sim, cup, false), "Cup / 2 tea portions");
    Dish plate;
    plate.container = 1;
    plate.contents = {{1, 1}};
    EXPECT_EQ(CarriedLabel(sim, plate, false), "Plate +");
    EXPECT_EQ(CarriedLabel(sim, Finished(false), false), "Ful Sandwich");
    EXPECT_EQ(CarriedLabel(sim, Finished(true), false), "Ful Sandwich (boxed)");

    // Each line holds the English text, a tab and its translation. The count is not part of the
    // key: "tea portions" is looked up and the 2 is put in front. The catalogue does not belong to
    // the fixture, so a loaded text would carry over into later tests unless replaced.
    LanguageCatalogue::LoadText("Cup\t\xD9\x83\xD9\x88\xD8\xA8\xD8\xA7\xD9\x8A\n"
                                "tea portions\t\xD8\xB4\xD8\xA7\xD9\x8A\n");
    EXPECT_EQ(CarriedLabel(sim, cup, true), "\xD9\x83\xD9\x88\xD8\xA8\xD8\xA7\xD9\x8A / 2 \xD8\xB4\xD8\xA7\xD9\x8A");
    EXPECT_EQ(CarriedLabel(sim, cup, false), "Cup / 2 tea portions");
    LanguageCatalogue::LoadText("");
}

// Walks one sim through machine, tool, table and held-work states. Fields set early stay set until
// changed, so the expectations also fix which prompt wins when several states apply at once.
TEST_F(KitchenFixture, IncidentAndTablePrompts) {
    Chef& chef = sim.chefs[0];
    // Seat 0 carries the machine of station 2. That station offers to take it back, and with no
    // target the carrier still gets directions instead of an empty prompt.
    sim.machineStation = 2;
    sim.machineCarrier = 0;
    EXPECT_EQ(Prompt(2), "E / A: place machine back");
    EXPECT_EQ(Prompt(-1), "Return to the marked counter / F / B: set down");
    sim.machineCarrier = -1;
    // The fall ends at tick 10. Before it the chef must wait; at exactly tick 10 the machine can
    // be lifted, so the end tick already counts as settled.
    sim.machineFallEnd = 10;
    EXPECT_EQ(Prompt(2003), "Wait for it to settle");
    sim.tick = 10;
    EXPECT_EQ(Prompt(2003), "E / A: lift machine");
    // Only the second hand is full here, and a few lines on only the tool is held: either one
    // alone refuses the lift.
    chef.hands[1] = 99;
    EXPECT_EQ(Prompt(2003), "Empty your hands to lift the machine");
    chef.hands[1] = -1;
    sim.toolHolder = 0;
    EXPECT_EQ(Prompt(2003), "Empty your hands to lift the machine");
    EXPECT_EQ(Prompt(2), "Lift the fallen machine and return it here");
    // The lock replaces the lift-and-return text at the machine's own station, while at the window
    // (7) the tool holder still gets the spray prompt.
    sim.machineLock = 1;
    EXPECT_EQ(Prompt(2), "Putting it back...");
    EXPECT_EQ(Prompt(7), "Face the fire / Hold E / A: spray / F / B: set down");
    sim.toolHolder = -1;
    sim.machineStation = -1;
    EXPECT_EQ(Prompt(2000), "Tap E / A in the marked interval, or hold to reset");
    EXPECT_EQ(Prompt(2001), "E / A: take extinguisher");
    EXPECT_EQ(Prompt(2002), "E / A: Oi! No football here!");
    sim.tables.resize(6);
    const std::pair<uint8_t, const char*> tables[] = {{5, "Empty hands / Hold E / A: clear table"},
                                                      {3, "E / A: serve optional extra"},
                                                      {1, "E / A: serve this table"},
                                                      {2, "Enjoy your meal!"},
                                                      {0, "Ready for neighbors"},
                                                      {4, "Ready for neighbors"}};
    for (size_t j = 0; j < 6; ++j) sim.tables[j].state = tables[j].first;
    for (size_t j = 0; j < 6; ++j) EXPECT_EQ(Prompt(int32_t(2100 + j)), tables[j].second) << j;
    Give(0, Finished(false));
    EXPECT_EQ(Prompt(2000), "Set your dish down to repair");
    EXPECT_EQ(Prompt(2001), "Set your dish down to take the extinguisher");
    // Stopped machines, status texts and held work come before the station's own prompt.
    sim.powerCut = 1;
    data.stations[2].electric = true;
    EXPECT_EQ(Prompt(2), "Machine stopped - check the incident");
    sim.powerCut = 0;
    chef.status = "Too full";
    // The tick is 10, so a status lasting until 11 is shown and one lasting until 10 is already
    // over.
    chef.statusUntil = 11;
    EXPECT_EQ(Prompt(2), "Too full");
    chef.statusUntil = 10;
    chef.work = uint8_t(WorkKind::Finish);
    EXPECT_EQ(Prompt(5), "Finishing... keep holding E / A");
    chef.work = uint8_t(WorkKind::Box);
    EXPECT_EQ(Prompt(5), "Boxing... keep holding E / A");
    // The work kind is still Box; the held dish being boxed already is what turns the text into
    // unboxing.
    sim.items[chef.hands[0]].boxed = 1;
    EXPECT_EQ(Prompt(5), "Unboxing... keep holding E / A");
    chef.work = 0;
    EXPECT_EQ(Prompt(-1), "F / B: set down");
    EXPECT_EQ(Prompt(1000), "E / A: pick up");
    chef.hands[0] = -1;
    EXPECT_EQ(Prompt(-1), "");
}

TEST_F(KitchenFixture, StationPrompts) {
    Chef& chef = sim.chefs[0];
    EXPECT_EQ(Prompt(0), "E / A: take Bread Crate");
    EXPECT_EQ(Prompt(4), "Hold E / A: prep");
    EXPECT_EQ(Prompt(5), "Serving Board / Bring a dish to finish");
    EXPECT_EQ(Prompt(7), "Bring a finished dish to the window");
    EXPECT_EQ(Prompt(8), "E / A: take");
    EXPECT_EQ(Prompt(9), "");
    // Cooking stations by state.
    struct Case { int32_t station; CookState state; bool holding; const char* prompt; };
    // Id 42 has no item record, so here it only says that the hand is full. A burning fryer (2)
    // asks for a rescue, while a burning oven (3) still reads as ready.
    const Case cases[] = {
        {1, CookState::Idle, false, "Ful Pot needs a refill"},
        {1, CookState::Idle, true, "E / A: load"},
        {1, CookState::Loaded, false, "Hold E / A: start Ful Pot"},
        {1, CookState::Cooking, false, "Ful Pot"},
        {1, CookState::Ready, false, "Ful Pot ready"},
        {1, CookState::Ready, true, "E / A: add Beans"},
        {1, CookState::Burning, true, "E / A: add Beans"},
        {3, CookState::Ready, true, ""},
        {2, CookState::Burning, false, "Hold E / A: rescue batch to tray"},
        {3, CookState::Burning, false, "Oven ready"},
        {6, CookState::Burnt, false, "Hold E / A: clean"},
    };
    for (const Case& c : cases) {
        sim.stations[size_t(c.station)].state = uint8_t(c.state);
        chef.hands[0] = c.holding ? 42 : -1;
        EXPECT_EQ(Prompt(c.station), c.prompt) << c.station << " " << int(c.state);
    }
    // The last row left the hand empty. With manual above 0, the loaded pot asks for chopping
    // instead of the start text seen in the table.
    data.stations[1].manual = 0.5f;
    sim.stations[1].state = uint8_t(CookState::Loaded);
    EXPECT_EQ(Prompt(1), "Hold E / A: keep chopping");

    Give(0, Finished(false));
    EXPECT_EQ(Prompt(8), "E / A: place");
    EXPECT_EQ(Prompt(5), "Take to window / Hold E / A only to box");
    // While the latch is set, the prompt asks for the key to be released. Once it is cleared, the
    // same boxed dish offers unboxing.
    chef.workLatch = 1;
    EXPECT_EQ(Prompt(5), "Ready! Release E / A, then take to the window");
    sim.items[chef.hands[0]].boxed = 1;
    EXPECT_EQ(Prompt(5), "Boxed! Release E / A before another action");
    chef.workLatch = 0;
    EXPECT_EQ(Prompt(5), "Boxed / Hold E / A again to unbox");
    sim.items[chef.hands[0]].finished = 0;
    EXPECT_EQ(Prompt(5), "Hold E / A: finish dish");
    sim.items[chef.hands[0]].finished = 1;
    sim.items[chef.hands[0]].boxed = 0;
    EXPECT_EQ(Prompt(7), "No matching order - keep your dish");
    // The window has just refused this dish. A guest in state 1 whose order line names recipe 0,
    // the recipe of the held dish, turns the refusal into a serve prompt with the guest's id.
    Customer guest;
    guest.id = 12;
    guest.state = 1;
    guest.patienceDeadline = 1000;
    guest.lines.push_back(OrderLine{0});
    sim.customers.push_back(guest);
    EXPECT_EQ(Prompt(7), "E / A: serve guest #12");
}

// The cost shown is the smaller of the dish's 4 (its price is 8) and the revenue: with 2 taken it
// is 2, with 10 it is 4. At 0 the cost part is left out instead of reading 0 EGP.
TEST_F(KitchenFixture, DiscardCostsWhatTheTakingsCanPay) {
    Give(0, Finished(false));  // worth 4 when thrown away
    sim.revenue = 2;
    EXPECT_EQ(Prompt(9), "Hold E / A: discard  /  costs 2 EGP");
    sim.revenue = 10;
    EXPECT_EQ(Prompt(9), "Hold E / A: discard  /  costs 4 EGP");
    sim.revenue = 0;
    EXPECT_EQ(Prompt(9), "Hold E / A: discard");
    sim.revenue = 10;
    // Revenue is back at 10, so a cost would appear if the flag did not remove it. Each flag is
    // cleared again, so the two are tested separately.
    for (bool* free : {&data.shift.tutorial, &data.shift.sandbox}) {
        *free = true;
        EXPECT_EQ(Prompt(9), "Hold E / A: discard");
        *free = false;
    }
    sim.clockHeld = 1;
    EXPECT_EQ(Prompt(9), "Hold E / A: discard");
    // Cleared first, because the held clock alone hides the cost and the empty cup would then
    // prove nothing.
    sim.clockHeld = 0;
    Dish empty;
    empty.container = 0;
    Give(0, empty);
    EXPECT_EQ(Prompt(9), "Hold E / A: discard");
}

// ---- feel ----

TEST(Feel, SoundIndexAndRuleChecks) {
    // The numbers are catalogue positions, so inserting a sound before one of them changes the
    // expected value. An unknown name gives -1.
    EXPECT_EQ(SoundIndex("ui_tick"), 60);
    EXPECT_EQ(SoundIndex("serve_bad"), 6);
    EXPECT_EQ(SoundIndex("nope"), -1);
    DataSet data;
    try {
        CheckFeelRules(data);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Tamsek rules [game.lua]: the `feel` table was not read");
    }
    Feel& feel = data.feel;
    feel.read = true;
    // Nine sounds get a known name and the third star an optional one, so the check passes here
    // and the two bad names set below are the only cause of the later error.
    for (FeelSound* s : {&feel.line, &feel.goal, &feel.allStars, &feel.failed, &feel.hover, &feel.press,
                         &feel.pressMain, &feel.stars[0], &feel.stars[1]})
        s->name = "ui_star";
    feel.stars[2].name = "?ui_star";
    EXPECT_NO_THROW(CheckFeelRules(data));
    feel.stars[2].name = "ui_stars";
    feel.press.name = "click";
    try {
        CheckFeelRules(data);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {  // press comes before the stars
        EXPECT_STREQ(e.what(),
                     "Tamsek rules [game.lua]: feel names the sound 'click', which is not in the game's sound list");
    }
}

// The feedback holds references to data and session, so both are declared before it and tests
// steer it by editing them. With a null device no sound is mixed; what was played shows only in
// the log.
struct FeelFixture : ::testing::Test {
    DataSet data;
    FeelSession session;
    KitchenFeedback feedback{session, data, nullptr};
};

TEST_F(FeelFixture, ResultsLanding) {
    data.feel.starLand = 0.5f;
    LandingFeel f = feedback.ResultsFeelAt(0);
    EXPECT_FALSE(f.active);
    EXPECT_EQ(f.scale, 1.0f);
    EXPECT_EQ(f.alpha, 1.0f);
    f = feedback.ResultsFeelAt(0.25f);
    EXPECT_TRUE(f.active);
    // At 0.25 of 0.5 s half the landing is left, and 0.5 cubed is 0.125. The star therefore
    // shrinks from about 2.5 times its size to 1 on a cubic curve.
    EXPECT_FLOAT_EQ(f.scale, 1 + 1.5f * 0.125f);
    EXPECT_FLOAT_EQ(f.offset, -0.275f);
    EXPECT_FLOAT_EQ(f.alpha, 1.0f);
    f = feedback.ResultsFeelAt(0.1f);
    EXPECT_FLOAT_EQ(f.alpha, 0.5f);
    EXPECT_FLOAT_EQ(f.settle, 0.0f);
    f = feedback.ResultsFeelAt(0.6f);
    EXPECT_FLOAT_EQ(f.settle, 0.1f);
    EXPECT_FLOAT_EQ(f.offset, 0.0f);
    // settle is the time since touchdown, 0.6 - 0.5 = 0.1 s. It drives a damped wobble with decay
    // 8 and frequency 24, giving exp(-0.8) and sin(2.4).
    EXPECT_NEAR(f.scale, 1 - 0.11f * std::exp(-0.8f) * std::sin(2.4f), 1e-6);
    // Without a landing time the stars are down at once and only wobble.
    data.feel.starLand = 0;
    f = feedback.ResultsFeelAt(0.01f);
    EXPECT_NEAR(f.scale, 1 - 0.11f * std::exp(-0.08f) * std::sin(0.24f), 1e-6);
    EXPECT_FLOAT_EQ(f.alpha, 1.0f);
    EXPECT_FLOAT_EQ(f.offset, 0.0f);
}

TEST_F(FeelFixture, TakingsCountUpAndNeverDown) {
    data.feel.kitchenCount = 1.0f;
    data.feel.bump = 0.2f;
    float bump = 0;
    // The first value of a run is shown at once, as there is no earlier value to count from.
    EXPECT_EQ(feedback.CountUpTakings(1, 10, &bump), 10);
    session.clock = 1;
    EXPECT_EQ(feedback.CountUpTakings(1, 20, &bump), 10);
    EXPECT_FLOAT_EQ(bump, 0.2f);
    EXPECT_EQ(feedback.gain, 10);
    session.clock = 1.5;
    EXPECT_EQ(feedback.CountUpTakings(1, 20, &bump), 18);  // 10 + 10 x 0.75 = 17.5, rounded away from zero
    EXPECT_EQ(bump, 0.0f);
    // A higher value mid-count starts from what is shown now.
    EXPECT_EQ(feedback.CountUpTakings(1, 30, &bump), 18);
    // The gain is measured from the old target, 30 - 20 = 10, although the count itself restarts
    // from the 18 on show.
    EXPECT_EQ(feedback.gain, 10);
    session.clock = 3;
    EXPECT_EQ(feedback.CountUpTakings(1, 30, &bump), 30);
    // Lower values are shown at once.
    EXPECT_EQ(feedback.CountUpTakings(1, 5, &bump), 5);
    EXPECT_EQ(feedback.gain, 0);
    // A new run, suppressed feel and a count time of 0 each show the value directly. The value
    // rises at each step, so a count starting by mistake would return the older number.
    EXPECT_EQ(feedback.CountUpTakings(2, 50, &bump), 50);  // a new run
    session.suppressed = true;
    EXPECT_EQ(feedback.CountUpTakings(2, 60, &bump), 60);
    session.suppressed = false;
    data.feel.kitchenCount = 0;
    EXPECT_EQ(feedback.CountUpTakings(2, 70, &bump), 70);
}

// Captures standard output around a call.
std::string Output(const std::function<void()>& body) {
    // Googletest allows one capture of standard output at a time, so these calls must not nest.
    // The whole text is returned, so an equality check also catches an extra log line.
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

// Cues fall due by timing.time, and what has played is remembered: a late call catches up on
// several cues and a repeated one is silent. session.clock stays at 1.25 and only stamps the log
// lines.
TEST_F(FeelFixture, ResultsSoundsAndTheFeelLog) {
    ASSERT_TRUE(FeelLogOn()) << "the test runs with TAMSEK_FEEL_LOG set";
    Feel& feel = data.feel;
    feel.stars = {FeelSound{"ui_star", 0.8f, 1, 0}, FeelSound{"ui_star", 0.85f, 1.1f, 1}, FeelSound{"ui_star", 0.9f, 1.2f, 2}};
    feel.allStars = {"results", 1, 1, -1};
    feel.failed = {"serve_bad", 1, 1, -1};
    feel.line = {"ui_tick", 1, 1, -1};
    feel.goal = {"street_applause", 1, 1, -1};
    // With these values the lines fall due at 0.5 and 0.7 s. Star n sounds at 1.0 + n x 0.4 + 0.8
    // x 0.5, so at 1.4, 1.8 and 2.2 s, shortly before it touches down.
    feel.starGap = 0.4f;
    feel.starLand = 0.5f;
    feel.lineGap = 0.2f;
    feel.goalGap = 0.3f;
    session.screen = 7;
    ResultsTiming timing;
    timing.stars = 3;
    timing.lines = 2;
    // Five goals are given, yet the run expects three goal sounds in total, even at 5.0 s.
    timing.goals = 5;
    timing.firstStar = 1.0f;
    timing.firstLine = 0.5f;
    timing.firstGoal = 3.0f;
    feedback.TrackResultsScreen(true, false, 9);
    session.clock = 1.25;
    timing.time = 0.5;
    EXPECT_EQ(Output([&] { feedback.PlayResultsFeel(timing, true, true, false); }),
              "feel serve_bad take=-1 at 1.25s on screen 7\nfeel ui_tick take=-1 at 1.25s on screen 7\n");
    timing.time = 1.45;  // star 0 sounds from 1.0 + 0.8 x 0.5, star 1 from 1.8
    std::string out = Output([&] { feedback.PlayResultsFeel(timing, true, true, false); });
    EXPECT_EQ(out, "feel ui_star take=0 at 1.25s on screen 7\nfeel ui_tick take=-1 at 1.25s on screen 7\n");
    timing.time = 5.0;
    out = Output([&] { feedback.PlayResultsFeel(timing, true, true, false); });
    EXPECT_EQ(out, "feel ui_star take=1 at 1.25s on screen 7\nfeel ui_star take=2 at 1.25s on screen 7\n"
                   "feel results take=-1 at 1.25s on screen 7\nfeel street_applause take=-1 at 1.25s on screen 7\n"
                   "feel street_applause take=-1 at 1.25s on screen 7\nfeel street_applause take=-1 at 1.25s on screen 7\n");
    EXPECT_EQ(Output([&] { feedback.PlayResultsFeel(timing, true, true, false); }), "");
    // The same run coming back from the shop replays nothing; a new run starts over.
    feedback.TrackResultsScreen(false, true, 9);
    feedback.TrackResultsScreen(true, false, 9);
    EXPECT_EQ(Output([&] { feedback.PlayResultsFeel(timing, false, false, true); }), "");
    feedback.TrackResultsScreen(true, false, 10);
    // The forced single star allows one star sound and no all-stars sound although timing.stars is
    // 3. The goals stay silent because goalShown is false.
    EXPECT_EQ(Output([&] { feedback.PlayResultsFeel(timing, false, false, true); }),
              "feel ui_star take=0 at 1.25s on screen 7\nfeel ui_tick take=-1 at 1.25s on screen 7\n"
              "feel ui_tick take=-1 at 1.25s on screen 7\n");
    feedback.TrackResultsScreen(false, false, 10);
    feedback.TrackResultsScreen(true, false, 10);
    // Three silent cases follow: a time held by a fixture, suppressed feel, and a time of 20000 s,
    // far beyond the 5.0 s at which a call still caught up on its cues.
    timing.fixed = true;
    EXPECT_EQ(Output([&] { feedback.PlayResultsFeel(timing, true, true, false); }), "");
    timing.fixed = false;
    session.suppressed = true;
    EXPECT_EQ(Output([&] { feedback.PlayResultsFeel(timing, true, true, false); }), "");
    session.suppressed = false;
    timing.time = 20000;
    EXPECT_EQ(Output([&] { feedback.PlayResultsFeel(timing, true, true, false); }), "");
    // A feel sound outside the catalogue is skipped silently.
    EXPECT_EQ(Output([&] { feedback.PlayFeel(FeelSound{"nope", 1, 1, 0}); }), "");
}

// An exit starts when a ticket drawn last frame is missing from the new list and its guest has
// left, with state 3 for served or 4 for walked out. The guests stay in sim.customers, where that
// state is read.
TEST_F(FeelFixture, TicketExits) {
    data.feel.ticketExit = 0.5f;
    Sim sim;
    sim.runId = 4;
    for (int32_t id : {1, 2, 3}) {
        Customer c;
        c.id = id;
        c.state = 1;
        sim.customers.push_back(c);
    }
    const std::vector<TicketRect> all = {{1, {0, 0}, {10, 10}}, {2, {20, 0}, {30, 10}}, {3, {40, 0}, {50, 10}}};
    feedback.TrackTicketFeel(sim, all);
    sim.customers[0].state = 3;
    sim.customers[1].state = 4;
    session.clock = 2;
    std::string out = Output([&] { feedback.TrackTicketFeel(sim, {all[2]}); });
    EXPECT_EQ(out, "feel ticket 1 served at 2.00s\nfeel ticket 2 walked out at 2.00s\n");
    ASSERT_EQ(feedback.exits.size(), 2u);
    EXPECT_TRUE(feedback.exits[0].served);
    // The exit keeps the rectangle where ticket 2 was last drawn, since the new list no longer has
    // it.
    EXPECT_EQ(feedback.exits[1].min.x, 20.0f);
    // A ticket gone while its guest still waits leaves no exit.
    out = Output([&] { feedback.TrackTicketFeel(sim, {}); });
    EXPECT_EQ(out, "");
    // Both exits began at 2.0 s and last 0.5 s, so by 2.6 s they are dropped and nothing is left
    // to draw on the null list.
    session.clock = 2.6;
    feedback.DrawTicketExits(nullptr, 0, 0, 0, 0);
    EXPECT_TRUE(feedback.exits.empty());
    // A new run forgets the tickets and exits of the last one.
    feedback.TrackTicketFeel(sim, all);
    sim.runId = 5;
    feedback.TrackTicketFeel(sim, {});
    EXPECT_TRUE(feedback.exits.empty());
    EXPECT_TRUE(feedback.tickets.empty());
    // Suppressed feel records no exit.
    feedback.TrackTicketFeel(sim, all);
    session.suppressed = true;
    EXPECT_EQ(Output([&] { feedback.TrackTicketFeel(sim, {}); }), "");
    EXPECT_TRUE(feedback.exits.empty());
}

TEST(AudioRecorder, WritesTheWaveHeaderFieldByField) {
    // The process id keeps test processes running at the same time from sharing a file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("tamsek-record-" + std::to_string(::getpid()) + ".wav");
    AudioRecorder recorder;
    recorder.channels = 2;
    EXPECT_FALSE(recorder.WriteWav());  // no path
    recorder.path = path.string();
    EXPECT_FALSE(recorder.WriteWav());  // nothing recorded
    // 88200 samples are one second of 44100 stereo frames. At two bytes each, plus a 44-byte
    // header, the file has 176444 bytes. The first and last samples are marked to catch a shift or
    // a lost end, and -2 checks the sign.
    recorder.samples.assign(88200, 0);
    recorder.samples[0] = -2;
    recorder.samples[88199] = 1234;
    ASSERT_TRUE(recorder.WriteWav());
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(path);
    ASSERT_EQ(bytes.size(), 176444u);
    // WAV numbers are little-endian. Each char goes through uint8_t first, because a signed char
    // of 0x80 or more would spread its sign bits over the higher bytes.
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    auto u16 = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 176444 - 8 = 36 + 176400.
    EXPECT_EQ(u32(4), 36u + 176400u);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1);
    EXPECT_EQ(u16(22), 2);
    EXPECT_EQ(u32(24), 44100u);
    // Byte rate is 44100 frames x 2 channels x 2 bytes = 176400. It equals the data size only
    // because the recording is exactly one second long.
    EXPECT_EQ(u32(28), 176400u);
    EXPECT_EQ(u16(32), 4);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(u32(40), 176400u);
    EXPECT_EQ(int16_t(u16(44)), -2);
    EXPECT_EQ(int16_t(u16(44 + 2 * 88199)), 1234);
    // The samples are still there and a path is set, so the missing directory alone makes this
    // write fail.
    recorder.path = (std::filesystem::temp_directory_path() / "no-such-dir" / "x.wav").string();
    EXPECT_FALSE(recorder.WriteWav());
}

}  // namespace
}  // namespace Tamsek

namespace Tamsek {
namespace {

// Runs the rule check on the game's own data instead of hand-made values, so a misspelled sound
// name in the shipped feel table fails here and not at session start. AssetRoot is global and
// stays changed for tests that run later in the process.
TEST(Feel, ShippedFeelNamesCatalogueSounds) {
    Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
    Vorn::Games::GameSpec spec;
    spec.id = "tamsek";
    spec.dir = "Games/Tamsek";
    Vorn::Games::ReadGameConfig(spec);
    DataSet data;
    DataSet::Load(data, spec, "");
    EXPECT_NO_THROW(CheckFeelRules(data));
}

TEST(AudioRecorder, RecordsPlayTimeThroughTheMixer) {
    auto device = Testing::OfflineDevice();
    AudioRecorder recorder;
    device->Trigger(0);
    // This half second must not count as owed time either, or the total below would be 22050
    // frames too high.
    recorder.Record(*device, 0.5);  // no path: not recording
    EXPECT_TRUE(recorder.samples.empty());
    recorder.path = "unused.wav";
    // Frames owed by short frames add up to 44100 a second.
    for (int i = 0; i < 60; ++i) recorder.Record(*device, 1.0 / 60.0);
    // Each step is worth 44100 / 60 = 735 frames, but rounding can leave a fraction that has to
    // carry over. The tolerance of 2 samples is one stereo frame; losing a frame at every step
    // would miss by 120 samples.
    EXPECT_NEAR(double(recorder.samples.size()), 2.0 * 44100.0, 2.0);
    EXPECT_EQ(recorder.channels, 2);
    int loud = 0;
    for (int16_t s : recorder.samples) loud += s != 0;
    EXPECT_GT(loud, 1000);  // the pickup sound was mixed in
}

}  // namespace
}  // namespace Tamsek
