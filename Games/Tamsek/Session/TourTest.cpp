// The scripted tours on a real session and kitchen: the routes chosen at the start and while the
// shift runs, the driver's presses, holds and side-steps, the grid path, every verdict from a
// staged end state, the run report and the layout JSON.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gmock/gmock.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "Games/Tamsek/Session/SessionTestSupport.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using Tamsek::Session;
using Tamsek::TourAct;
using Tamsek::TourRoute;

// A tiny JSON reader for the layout line: keys in order, nested values kept as text.
struct Json {
    // Held as a copy, so a reader built from a temporary string stays valid after that statement.
    std::string t;
    // The one cursor that all the reading methods share and move forward.
    size_t i = 0;
    // Once false it stays false. The methods go on returning normally, so loops test it before
    // they ask for another element.
    bool ok = true;
    std::vector<std::string> keys;  // top-level keys in order
    // Holds each top-level value exactly as written, so a string keeps its quotes: the shift reads
    // back as "b01" with the quote marks included.
    std::map<std::string, std::string> raw;

    explicit Json(const std::string& text) : t(text) {}
    void Ws() {
        while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    }
    // Skips blanks, then moves past c only on a match. After a mismatch the cursor stands on the
    // other character, so the caller can try a different one.
    bool Eat(char c) {
        Ws();
        if (i < t.size() && t[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // Returns the text without quotes and with its escapes undone. On malformed input it clears ok
    // and returns what it has read so far.
    std::string String() {
        std::string out;
        if (!Eat('"')) return ok = false, out;
        while (i < t.size() && t[i] != '"') {
            const unsigned char c = static_cast<unsigned char>(t[i]);
            // JSON forbids raw control bytes inside a string. Refusing them here is what lets the
            // parse fail when a newline or tab was written without an escape.
            if (c < 0x20) return ok = false, out;
            if (c == '\\') {
                ++i;
                if (i >= t.size()) return ok = false, out;
                if (t[i] == 'u') {
                    out += char(std::stoi(t.substr(i + 1, 4), nullptr, 16));
                    i += 4;
                } else {
                    // Takes the escaped character as it stands, which is right for \" and \\.
                    out += t[i];
                }
            } else {
                out += char(c);
            }
            ++i;
        }
        // The loop also stops at the end of the text, where Eat finds no quote and the unclosed
        // string is marked bad.
        if (!Eat('"')) ok = false;
        return out;
    }
    // Moves the cursor over one value of any kind, calling itself for nested ones. Nothing is
    // stored; ParseTop cuts the text out between the cursor's two positions.
    void Value() {
        Ws();
        if (i >= t.size()) return void(ok = false);
        const char c = t[i];
        if (c == '"') {
            String();
        } else if (c == '{') {
            ++i;
            // The empty object is taken first because the loop below demands at least one key.
            if (Eat('}')) return;
            // A comma commits to another member, so a trailing comma fails: String finds the
            // closing brace where it needs a quote.
            do {
                String();
                if (!Eat(':')) return void(ok = false);
                Value();
            } while (ok && Eat(','));
            if (!Eat('}')) ok = false;
        } else if (c == '[') {
            ++i;
            if (Eat(']')) return;
            do Value();
            while (ok && Eat(','));
            if (!Eat(']')) ok = false;
        } else if (t.compare(i, 4, "true") == 0) {
            i += 4;
        } else if (t.compare(i, 5, "false") == 0) {
            i += 5;
        } else {
            // Accepts a run of number characters without checking their order. An empty run means
            // that no known value starts here, which also turns down null.
            const size_t start = i;
            while (i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '-' || t[i] == '.' ||
                                    t[i] == 'e' || t[i] == 'E' || t[i] == '+'))
                ++i;
            if (i == start) ok = false;
        }
    }
    // Succeeds for one object with nothing but blanks after it. keys and raw are filled as it
    // goes, so after a failure they hold the part read so far.
    bool ParseTop() {
        if (!Eat('{')) return false;
        do {
            const std::string key = String();
            if (!Eat(':')) return false;
            Ws();
            // Taken after the blanks are skipped, and the slice is cut before the next Eat, so raw
            // has no blanks around the value.
            const size_t start = i;
            Value();
            keys.push_back(key);
            raw[key] = t.substr(start, i - start);
        } while (ok && Eat(','));
        // The comma expression skips closing blanks first and then tests for the end of the text.
        return ok && Eat('}') && (Ws(), i == t.size());
    }
};

// Measures how far each "pos" lies from the "anchor" that follows it. The distance is in first and
// second is always 0: pos (1,2) with anchor (1,2.86) gives 0.86.
std::vector<std::pair<float, float>> Points(const std::string& text) {
    std::vector<std::pair<float, float>> out;
    for (size_t at = text.find("\"pos\":["); at != std::string::npos; at = text.find("\"pos\":[", at + 1)) {
        float x = 0, y = 0, ax = 0, ay = 0;
        // The search starts at the position just found, so it relies on pos being written ahead of
        // anchor within the same object.
        const size_t anchor = text.find("\"anchor\":[", at);
        if (anchor == std::string::npos) break;
        // Both numbers must be read; a partial match ends the scan instead of adding a distance
        // made from zeros.
        if (std::sscanf(text.c_str() + at, "\"pos\":[%f,%f]", &x, &y) != 2) break;
        if (std::sscanf(text.c_str() + anchor, "\"anchor\":[%f,%f]", &ax, &ay) != 2) break;
        out.push_back({std::hypot(ax - x, ay - y), 0});
    }
    return out;
}

class Tours : public TamsekTest::SessionTest {
protected:
    // The level goes into the fixture's spec before Make builds the session.
    std::unique_ptr<Session> At(const std::string& shift) {
        spec.level = shift;
        return Make();
    }
    // A tour shift of a given crew, started the way the tour input starts one.
    std::unique_ptr<Session> Started(const std::string& shift, int crew) {
        // The order of the next steps counts. PlanTour looks up stations in the running sim, so
        // StartShift has to come before it, and the crew size has to be set before routes are
        // shared out.
        auto s = At(shift);
        s->tours.kind = 2;
        s->localCrew = crew;
        s->StartShift();
        s->PlanTour();
        return s;
    }
    // Stops early, as the shell's loop does, when the tour closes the window on a settled verdict.
    static void Run(Session& s, int frames, int kind = 2) {
        // Without a current context this is null and the loop simply runs all its frames.
        GLFWwindow* window = glfwGetCurrentContext();
        for (int f = 0; f < frames; ++f) {
            // The input for a frame is drawn from the session before the update that uses it, with
            // a fixed step of a sixtieth of a second, so 6000 frames are 100 seconds of play.
            const Vorn::Input::PlayerInput in = s.ScriptedInput(kind, f);
            s.Update(1.0f / 60.0f, in, true);
            if (window && glfwWindowShouldClose(window)) {
                // The window outlives the session, so the flag is cleared here; left set, it would
                // stop the next run after one frame.
                glfwSetWindowShouldClose(window, GLFW_FALSE);
                break;
            }
        }
    }
    // Turns the throw into its message so that a test can compare it; "passed" stands for a normal
    // return.
    static std::string Verdict(Session& s, int kind = 2) {
        try {
            s.TourVerdict(kind, 0, 0, 0);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "passed";
    }
    // Puts a one-line order straight into the sim. The admitted count is not touched, so tests
    // that depend on it set it themselves.
    static void Customer(Session& s, const std::string& recipe, int64_t deadline, int32_t mods = 0) {
        Tamsek::Customer c;
        // Numbers start at 100 and grow with the list: two calls on an empty list give 100 and
        // 101.
        c.id = int32_t(s.sim->customers.size()) + 100;
        c.state = 1;
        c.patienceDeadline = deadline;
        Tamsek::OrderLine l;
        l.recipe = Tamsek::IndexOf(s.data.recipeIndex, recipe);
        l.mods = mods;
        c.lines = {l};
        s.sim->customers.push_back(c);
    }
};

TEST_F(Tours, StartRoutesFollowTheShift) {
    {
        auto s = Started("shifts/b01.lua", 1);
        ASSERT_EQ(s->data.shift.goalServes, 3);
        EXPECT_EQ(s->tours.drivers[0].route.size(), 16u);
        EXPECT_EQ(s->tours.drivers[0].route.back().station, "window");
    }
    {
        auto s = Started("shifts/k01.lua", 1);
        // The length is asserted first because the next two lines index step 18.
        ASSERT_EQ(s->tours.drivers[0].route.size(), 26u);
        EXPECT_EQ(s->tours.drivers[0].route[18].station, "@bowl");
        EXPECT_EQ(s->tours.drivers[0].route[18].act, int32_t(TourAct::TakeBowl));
        EXPECT_TRUE(s->tours.drivers[1].route.empty());
    }
    {
        // Without a kettle the drinks chef only hands out cans.
        auto s = Started("shifts/k01.lua", 2);
        EXPECT_EQ(s->tours.drivers[1].route.size(), 10u);
        const int32_t kettle = s->StationByName("kettle");
        ASSERT_GE(kettle, 0);
        // Changing def leaves the station at its index but no longer findable as a kettle, so the
        // second PlanTour must build a different route in place of the ten steps.
        s->sim->stations[size_t(kettle)].def = Tamsek::IndexOf(s->data.stationIndex, "counter_a");
        s->PlanTour();
        ASSERT_EQ(s->tours.drivers[1].route.size(), 2u);
        EXPECT_EQ(s->tours.drivers[1].route[0].station, "rack_cans");
        EXPECT_EQ(s->tours.drivers[1].route[1].act, int32_t(TourAct::Serve));
    }
    {
        // A crew of six with koshary on the menu (no route of its own) falls back to the koshary route.
        auto s = Started("shifts/k01.lua", 6);
        EXPECT_EQ(s->tours.drivers[0].route.size(), 26u);
        // The fallback fills the first drivers only, so the third chef has nothing planned even in
        // a crew of six.
        EXPECT_TRUE(s->tours.drivers[2].route.empty());
    }
    {
        auto s = Started("shifts/b02.lua", 6);
        // Here all six chefs get a route that starts by planning, and the driver after the crew
        // gets none.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(s->tours.drivers[size_t(i)].route[0].station, "@plan") << i;
        EXPECT_TRUE(s->tours.drivers[6].route.empty());
    }
    {
        auto s = Started("shifts/g02.lua", 2);
        EXPECT_EQ(s->tours.drivers[0].route[0].station, "@plan");
        EXPECT_EQ(s->tours.drivers[1].route[0].station, "@respond");
    }
    {
        auto s = Started("shifts/test_spill.lua", 1);
        // The spill route goes to the whole driver array, although the crew is one. The value
        // differs by driver, and the fourth one has 4.
        for (const auto& d : s->tours.drivers) EXPECT_EQ(d.route[0].station, "@spill");
        EXPECT_FLOAT_EQ(s->tours.drivers[3].route[0].value, 4.0f);
    }
    {
        auto s = Started("shifts/tutorial.lua", 1);
        EXPECT_EQ(s->tours.drivers[0].route.size(), 9u);
        EXPECT_EQ(s->tours.drivers[0].route[0].station, "counter_a");
    }
}

TEST_F(Tours, RecipeRoutesAndReplanning) {
    auto s = Started("shifts/q02.lua", 2);
    // A modifier is stored as a bit number, so the order's mask is 1 shifted left by it.
    const int32_t noSalad = 1 << s->data.modifiers[size_t(Tamsek::IndexOf(s->data.modifierIndex, "no_salad"))].bit;
    // Leaving out the salad takes six steps off the route, from 16 to 10.
    EXPECT_EQ(s->RecipePlan("ful_sandwich", noSalad).size(), 10u);
    EXPECT_EQ(s->RecipePlan("ful_sandwich", 0).size(), 16u);
    s->tours.stats.refused = 1;  // the scoop check has run
    // The scoop check costs one step with or without salad, so 10 becomes 9 and 16 becomes 15.
    EXPECT_EQ(s->RecipePlan("ful_sandwich", noSalad).size(), 9u);
    EXPECT_EQ(s->RecipePlan("ful_sandwich", 0).size(), 15u);
    EXPECT_EQ(s->RecipePlan("tea", 0).size(), 9u);
    EXPECT_EQ(s->RecipePlan("hawawshi", 0).size(), 12u);
    // An empty plan is how a dish without a route is told apart; the replanning checks further
    // down depend on koshary being one.
    EXPECT_TRUE(s->RecipePlan("koshary", 0).empty());

    // Small crew: the order due first, else the first routed dish on the menu.
    std::string recipe;
    // recipe is an out parameter, and for a crew of two it must stay empty: claims belong to big
    // crews.
    TourRoute r = s->ReplanRoute(0, recipe);
    EXPECT_EQ(r.front().station, "pot_ful");  // the menu's first dish
    EXPECT_EQ(r.back().station, "@plan");
    EXPECT_TRUE(recipe.empty());
    Customer(*s, "ful_sandwich", 9000);
    // The tea is added second but is due at 5000 against 9000, so the deadline and not the list
    // order must decide.
    Customer(*s, "tea", 5000);
    r = s->ReplanRoute(0, recipe);
    EXPECT_EQ(r.front().station, "kettle");

    // With no routed dish on the menu a small crew only re-plans; a big one waits a second
    // (and does not divide by a count of none).
    s->sim->customers.clear();
    s->data.shift.recipes = {Tamsek::IndexOf(s->data.recipeIndex, "koshary")};
    r = s->ReplanRoute(0, recipe);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].station, "@plan");
    // Five is the smallest crew that takes the big-crew path, as the crew of two above did not.
    s->localCrew = 5;
    r = s->ReplanRoute(0, recipe);
    // A length of two is needed before the wait step is read.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].act, int32_t(TourAct::Wait));
    EXPECT_FLOAT_EQ(r[0].value, 1.0f);
    EXPECT_TRUE(recipe.empty());
}

TEST_F(Tours, BigCrewClaimsSpreadTheOrders) {
    auto s = Started("shifts/lab.lua", 5);
    // Driver 1 already claims tea, which covers the single tea order. Driver 0 must therefore take
    // the pickles, even though the tea is due at 3000 and the pickles at 6000.
    s->tours.drivers[1].recipe = "tea";
    Customer(*s, "tea", 3000);
    Customer(*s, "pickles", 6000);
    std::string recipe;
    TourRoute r = s->ReplanRoute(0, recipe);
    EXPECT_EQ(recipe, "pickles");
    EXPECT_EQ(r.front().station, "jar_pickles");
    // No orders: the dish with the fewest claims under the even share.
    s->sim->customers.clear();
    recipe.clear();
    s->ReplanRoute(0, recipe);
    EXPECT_EQ(recipe, "ful_sandwich");  // lab's first routed dish after the claimed tea
    // Holding a finished dish nobody ordered: to the bin.
    Tamsek::Dish& d = s->sim->CreateDish(-1, 0);
    // The dish is made into a finished tea by hand, while the customer list is still empty, so no
    // order can match it.
    d.recipe = Tamsek::IndexOf(s->data.recipeIndex, "tea");
    d.finished = 1;
    s->sim->MoveDish(d.id, {Tamsek::ItemPlace::Chef, 0, 0});
    // The holding is written on both sides, the dish's place and the chef's hand.
    s->sim->chefs[0].hands[0] = d.id;
    recipe.clear();
    r = s->ReplanRoute(0, recipe);
    EXPECT_EQ(recipe, "tea");
    EXPECT_EQ(r.front().station, "trash");
}

TEST_F(Tours, StationByNameTakesTheFirstPlaced) {
    auto s = Started("shifts/b01.lua", 1);
    EXPECT_EQ(s->StationByName("no_such_station"), -1);
    const int32_t kettle = s->StationByName("kettle");
    ASSERT_GE(kettle, 0);
    // A copy by value lets the new station take its own id while the kettle already placed keeps
    // its.
    Tamsek::Station copy = s->sim->stations[size_t(kettle)];
    copy.id = int32_t(s->sim->stations.size());
    s->sim->stations.push_back(copy);
    // The copy sits at the end of the list, so a search that kept the last match would return the
    // new index here.
    EXPECT_EQ(s->StationByName("kettle"), kettle);
    EXPECT_EQ(Session::LessonShifts().size(), 7u);
    EXPECT_EQ(Session::LessonShifts()[4], "shifts/test_spill.lua");
}

TEST_F(Tours, PressesTenTimesAtAMissingStation) {
    auto s = Started("shifts/b01.lua", 1);
    auto& d = s->tours.drivers[0];
    // A fresh driver drops the route, timers and counts that Started planned for the shift.
    d = Tamsek::TourDriver{};
    d.route = {{"no_such_station", int32_t(TourAct::Press), 0}, {"no_such_station", int32_t(TourAct::AwaitCooked), 0}};
    std::vector<int> pressFrames;
    // Ten presses 36 frames apart span about 324 frames, so the cap of 1000 is reached only if the
    // step never ends.
    for (int f = 0; f < 1000 && d.stepIndex == 0; ++f) {
        // Cleared before each step, so a press seen afterwards was made in that very frame.
        s->seats.frames[0].interact = 0;
        d.Step(*s, 0);
        if (s->seats.frames[0].interact) pressFrames.push_back(f);
    }
    ASSERT_EQ(pressFrames.size(), 10u);
    // Gaps are compared in seconds: 36 frames over 60 is 0.6. The tolerance of 0.02 is a little
    // over one frame, which is 0.0167.
    for (size_t i = 1; i < pressFrames.size(); ++i) EXPECT_NEAR((pressFrames[i] - pressFrames[i - 1]) / 60.0, 0.6, 0.02);
    EXPECT_EQ(d.stepIndex, 1);
    // The ten presses count as one action, because an action is a completed step and not a single
    // press.
    EXPECT_EQ(d.actions, 1);
    d.Step(*s, 0);  // no station to wait for: done, with no action counted
    EXPECT_EQ(d.stepIndex, 2);
    EXPECT_EQ(d.actions, 1);
}

TEST_F(Tours, AStoppedStationHoldsTheChef) {
    auto s = Started("shifts/g02.lua", 1);
    const int32_t oven = s->StationByName("oven");
    ASSERT_GE(oven, 0);
    // The power cut can stop the oven only if it is electric; without this the checks below would
    // prove nothing.
    ASSERT_TRUE(s->data.stations[size_t(s->sim->stations[size_t(oven)].def)].electric);
    s->sim->powerCut = 1;
    Tamsek::Chef& c = s->sim->chefs[0];
    // The chef already stands at the oven and targets it, so neither walking nor aiming can
    // explain why no press comes.
    c.position = Tamsek::Sim::StationFrontPoint(s->sim->stations[size_t(oven)]);
    c.target = oven;
    auto& d = s->tours.drivers[0];
    d = Tamsek::TourDriver{};
    d.route = {{"oven", int32_t(TourAct::Press), 0}};
    // These 45 seconds are longer than the 40 after which a serve step gives up, yet the timeout
    // must still read 0: time at a stopped station is not counted.
    for (int f = 0; f < 60 * 45; ++f) d.Step(*s, 0);
    EXPECT_EQ(d.stepIndex, 0);
    EXPECT_FLOAT_EQ(d.timeout, 0);
    EXPECT_EQ(s->seats.frames[0].interact, 0);
}

TEST_F(Tours, AStuckChefSideStepsThenSearchesAgain) {
    auto s = Started("shifts/b01.lua", 1);
    const int32_t window = s->StationByName("window");
    auto& d = s->tours.drivers[0];
    d = Tamsek::TourDriver{};
    d.route = {{"window", int32_t(TourAct::Press), 0}};
    // With no target the driver cannot count as having arrived, so it keeps trying to walk.
    s->sim->chefs[0].target = -1;
    int sideFrame = -1;
    for (int f = 0; f < 200 && sideFrame < 0; ++f) {
        d.Step(*s, 0);  // the kitchen never ticks, so the chef stands still
        if (d.sidestepTime > 0) sideFrame = f;
    }
    // Frames 44 to 47 are about three quarters of a second without progress.
    ASSERT_GE(sideFrame, 44);
    EXPECT_LE(sideFrame, 47);
    EXPECT_FLOAT_EQ(d.sidestepSign, -1.0f);
    const Tamsek::Point pos = s->sim->chefs[0].position;
    // The way is the next point of the path, or the spot in front of the station once the path is
    // used up.
    const Tamsek::Point way = d.pathIndex < d.path.size() ? d.path[d.pathIndex]
                                                           : Tamsek::Sim::StationFrontPoint(s->sim->stations[size_t(window)]);
    // A dot product of zero means a right angle: with the way along (0,1), a move of (-1,0) gives
    // 0.
    const float dot = s->seats.frames[0].moveX * (way.x - pos.x) + s->seats.frames[0].moveZ * (way.y - pos.y);
    EXPECT_NEAR(dot, 0.0f, 1e-3f) << "a quarter turn off the way";
    // At sixty steps a second, 31 steps are just over half a second, enough for the side-step to
    // run out.
    for (int f = 0; f < 31; ++f) d.Step(*s, 0);
    EXPECT_LE(d.sidestepTime, 0.0f);
    EXPECT_EQ(d.pathKey, 0) << "a fresh path for the same step";
}

TEST_F(Tours, ServingWithoutAWindowWaitsUntilTheTimeOut) {
    auto s = Started("shifts/b01.lua", 1);
    const int32_t window = s->StationByName("window");
    ASSERT_GE(window, 0);
    // The window becomes a plain counter: the kitchen has no "window" any more.
    s->sim->stations[size_t(window)].def = Tamsek::IndexOf(s->data.stationIndex, "counter_a");
    // The deadline is far beyond the test's length, so the tea order stays open and the held tea
    // matches it.
    Customer(*s, "tea", 1 << 30);
    Tamsek::Dish& dish = s->sim->CreateDish(Tamsek::IndexOf(s->data.containerIndex, "cup"), 0);
    dish.recipe = Tamsek::IndexOf(s->data.recipeIndex, "tea");
    dish.finished = 1;
    s->sim->MoveDish(dish.id, {Tamsek::ItemPlace::Chef, 0, 0});
    s->sim->chefs[0].hands[0] = dish.id;
    // Kept equal to the driver's lastAdmitted below, so no new admission shows up during the wait.
    s->sim->admitted = 0;
    auto& d = s->tours.drivers[0];
    d = Tamsek::TourDriver{};
    d.lastAdmitted = 0;
    d.route = {{"@serve", int32_t(TourAct::Serve), 0}};
    int f = 0;
    // The cap of 45 seconds lies past the expected 40, so a step that never timed out would fail
    // the next check.
    for (; f < 60 * 45 && d.stepIndex == 0; ++f) d.Step(*s, 0);
    EXPECT_EQ(d.stepIndex, 1);
    // A time-out at 40 seconds is about 2400 steps. It moves the route on but earns no action.
    EXPECT_NEAR(f / 60.0f, 40.0f, 0.1f);
    EXPECT_EQ(d.actions, 0);
}

TEST_F(Tours, GridPaths) {
    auto s = Started("shifts/b01.lua", 1);
    const Tamsek::TourGrid grid = Tamsek::NavGrid::Build(*s);
    EXPECT_FLOAT_EQ(grid.cell, 0.25f);  // no patio
    const Tamsek::Point spawn = s->sim->Layout().spawns[0];
    // Only a centimetre or two from the spawn, so start and goal share a cell and the path is the
    // exact goal alone, not the cell's centre.
    const Tamsek::Point near{spawn.x + 0.01f, spawn.y + 0.02f};
    const std::vector<Tamsek::Point> same = Tamsek::NavGrid::TourPath(grid, spawn, near);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_FLOAT_EQ(same[0].x, near.x);
    EXPECT_FLOAT_EQ(same[0].y, near.y);

    // A goal inside a station's square: the path ends at the nearest free cell, then the goal.
    const Tamsek::Point kettle = s->sim->stations[size_t(s->StationByName("kettle"))].position;
    const std::vector<Tamsek::Point> walled = Tamsek::NavGrid::TourPath(grid, spawn, kettle);
    ASSERT_GE(walled.size(), 2u);
    EXPECT_FLOAT_EQ(walled.back().x, kettle.x);
    EXPECT_FLOAT_EQ(walled.back().y, kettle.y);
    // The point before the goal is where the grid part of the path ends, and it must leave room
    // for the chef's radius plus a small margin.
    const Tamsek::Point last = walled[walled.size() - 2];
    EXPECT_FALSE(s->sim->IsBlocked(last, s->data.chefRadius + 0.02f));
    const int32_t nearest = Tamsek::NavGrid::NearestFreeCell(grid, kettle);
    EXPECT_FLOAT_EQ(grid.PointOf(nearest).x, last.x);
    EXPECT_FLOAT_EQ(grid.PointOf(nearest).y, last.y);
    // The two axis distances add up to one cell of 0.25, so each move goes straight along one
    // axis. A diagonal would give 0.5. The last leg, from the grid to the goal, is left out.
    for (size_t i = 1; i + 1 < walled.size(); ++i)
        EXPECT_NEAR(std::fabs(walled[i].x - walled[i - 1].x) + std::fabs(walled[i].y - walled[i - 1].y), 0.25f, 1e-4f);

    auto patio = Started("shifts/q02.lua", 1);
    EXPECT_FLOAT_EQ(Tamsek::NavGrid::Build(*patio).cell, 0.125f);
}

TEST_F(Tours, VerdictsFromStagedEndStates) {
    struct Case {
        const char* shift;
        int crew;
        std::function<void(Session&)> stage;
        std::string expect;
    };
    // Meets the checks shared by level tours: more than 1000 ticks, a customer admitted and 8
    // actions. A case built on it fails at a check of its own shift unless it undoes one of these.
    auto played = [](Session& s) {
        s.sim->tick = 5000;
        s.sim->admitted = 3;
        s.tours.drivers[0].actions = 8;
    };
    // Within a shift each case meets one requirement more than the case before it, so the expected
    // message shows that the checks run in that order.
    const std::vector<Case> cases = {
        {"shifts/b01.lua", 1, [](Session& s) { s.sim.reset(); }, "Tamsek tour: no sim ran"},
        {"shifts/b01.lua", 1, [](Session& s) { s.sim->tick = 999; }, "Tamsek tour: sim barely ran (999 ticks)"},
        {"shifts/b01.lua", 1, [&](Session& s) { played(s); s.sim->admitted = 0; },
         "Tamsek level tour: no customers were admitted"},
        {"shifts/b01.lua", 1,
         [&](Session& s) {
             // The second driver's actions are added in: 3 and 2 make the 5 in the message.
             played(s);
             s.tours.drivers[0].actions = 3;
             s.tours.drivers[1].actions = 2;
         },
         "Tamsek level tour: driver completed only 5 actions"},
        {"shifts/b01.lua", 1, [&](Session& s) { played(s); s.sim->served = 3; },
         "Tamsek first-day tour: welcome goal was not completed"},
        {"shifts/b01.lua", 1,
         [&](Session& s) {
             played(s);
             s.sim->served = 3;
             s.sim->finished = 1;
             s.sim->result.passed = 1;
         },
         "passed"},
        {"shifts/tutorial.lua", 1, [&](Session& s) { played(s); s.sim->finished = 1; s.sim->served = 1; },
         "Tamsek tutorial tour: lesson was not completed through player actions"},
        {"shifts/g02.lua", 2, [&](Session& s) { played(s); },
         "Tamsek grill tour: no hawawshi was baked in the oven and served"},
        {"shifts/g02.lua", 2, [&](Session& s) { played(s); s.tours.stats.servedByRecipe["hawawshi"] = 1; },
         "Tamsek grill tour: no fire broke out during service"},
        {"shifts/g02.lua", 2,
         [&](Session& s) {
             played(s);
             s.tours.stats.servedByRecipe["hawawshi"] = 1;
             s.sim->incidentCount = 1;
             // The fire counts as fixed but toolUsed stays false, so this is the half of the
             // condition that fails.
             s.tours.stats.fixed[3] = 1;
         },
         "Tamsek grill tour: the fire was not put out with the extinguisher"},
        {"shifts/q02.lua", 2, [&](Session& s) { played(s); }, "Tamsek patio tour: no dish was served at a patio table"},
        {"shifts/q02.lua", 2, [&](Session& s) { played(s); s.tours.stats.tableServes = 1; },
         "Tamsek patio tour: no dirty table was cleared"},
        {"shifts/q02.lua", 2,
         [&](Session& s) {
             played(s);
             s.tours.stats.tableServes = s.tours.stats.tablesCleared = 1;
         },
         "Tamsek patio tour: a sandwich with its ful did not refuse a second scoop"},
        {"shifts/q02.lua", 2,
         [&](Session& s) {
             played(s);
             s.tours.stats.tableServes = s.tours.stats.tablesCleared = s.tours.stats.refused = 1;
             // An incident has happened, yet all the fixed counts are 0, which is the only thing
             // left to fail.
             s.sim->incidentCount = 1;
         },
         "Tamsek patio tour: the day's incident was not fixed by a chef"},
        {"shifts/k01.lua", 1, [&](Session& s) { played(s); }, "Tamsek level tour: production ran but nothing was served"},
        {"shifts/k01.lua", 1, [&](Session& s) { played(s); s.sim->chefs[0].serves = 1; }, "passed"},
        {"shifts/test_spill.lua", 1, [&](Session& s) { played(s); },
         "Tamsek test-kitchen tour: the practice task was not completed through player actions"},
        {"shifts/test_spill.lua", 1, [&](Session& s) { played(s); s.sim->incidentDone = 1; }, "passed"},
        {"shifts/b02.lua", 6,
         [&](Session& s) {
             played(s);
             for (int i = 0; i < 6; ++i) s.tours.drivers[size_t(i)].actions = 2;
             // The crew still has 10 actions in total, above the 8 needed, so the failure comes
             // from the idle chef alone.
             s.tours.drivers[4].actions = 0;
         },
         "Tamsek crew tour: chef 5 never acted"},
        {"shifts/b02.lua", 6,
         [&](Session& s) {
             played(s);
             for (int i = 0; i < 6; ++i) s.tours.drivers[size_t(i)].actions = 2;
             // One short of the 4 guests, while the 2 hearts would pass.
             s.sim->served = 3;
             s.sim->hearts = 2;
         },
         "Tamsek crew tour: the crew served 3 guests and has 2 hearts left"},
    };
    for (const Case& c : cases) {
        // Each case gets a new session because staging overwrites the sim, or removes it.
        auto s = Started(c.shift, c.crew);
        c.stage(*s);
        EXPECT_EQ(Verdict(*s), c.expect) << c.shift;
    }
    // Demo, movement and course tours pass once a shift ran long enough.
    auto s = Started("shifts/b01.lua", 1);
    // Exactly the lowest tick count that passes. Nothing else is staged, so these kinds cannot
    // depend on actions or customers.
    s->sim->tick = 1000;
    for (int kind : {1, 3, 4}) EXPECT_EQ(Verdict(*s, kind), "passed") << kind;
    auto crew = Started("shifts/b02.lua", 6);
    played(*crew);
    // The seat count is checked before the single chefs, so the five drivers with no actions do
    // not change the message.
    crew->sim->crewSize = 5;
    EXPECT_EQ(Verdict(*crew), "Tamsek crew tour: the kitchen seated 5 of 6 chefs");
}

TEST_F(Tours, ReportLinesWithAndWithoutATour) {
    auto s = At("shifts/b01.lua");
    // No tour kind is set and no route is planned here, so the first report must come without
    // driver lines.
    s->flow.quickStart = true;
    s->StartShift();
    testing::internal::CaptureStdout();
    s->RunReport();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("Tamsek: tick=0 phase=0 orders=0 admitted=0 served=0 walkouts=0 revenue=0 hearts="));
    EXPECT_THAT(out, HasSubstr(" tourSteps=0 incident=0 lessonDone=0\n"));
    EXPECT_THAT(out, HasSubstr("  chef0 ("));
    EXPECT_THAT(out, Not(HasSubstr("driver0")));

    s->tours.kind = 2;
    s->PlanTour();
    s->tours.stats.servedByRecipe["tea"] = 2;
    // Slot 3 prints as the third of the four fixed numbers, giving 0,0,1,0.
    s->tours.stats.fixed[3] = 1;
    testing::internal::CaptureStdout();
    s->RunReport();
    out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("  driver0 step=0/16 done=0\n  driver1 step=0/0 done=0\n"));
    EXPECT_THAT(out, HasSubstr("  tour served: tea=2 tableServes=0 tablesCleared=0 incidents=0 "
                               "fixed(power,kid,fire,spill)=0,0,1,0 tool=0 refused=0 overfilled=0\n"));

    // Comparing the whole output shows that neither the summary nor the tour lines are printed
    // once the sim is gone.
    s->sim.reset();
    testing::internal::CaptureStdout();
    s->RunReport();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Tamsek: no sim.\n");
}

TEST_F(Tours, LayoutJsonIsOneParsableLine) {
    const std::vector<std::string> order = {"shift",   "name",       "chefs", "kitchen",  "exterior", "min",
                                            "max",     "playMax",    "chefRadius", "new", "stations", "windows",
                                            "guests",  "spawns",     "tables"};
    {
        auto s = Started("shifts/b01.lua", 1);
        const std::string text = LayoutJsonText(*s);
        ASSERT_EQ(text.back(), '\n');
        // The closing newline is cut off, and the next check makes sure that it was the only one.
        const std::string line = text.substr(0, text.size() - 1);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        Json j(line);
        ASSERT_TRUE(j.ParseTop()) << line;
        // Comparing the full list in order also catches an added, missing or moved key.
        EXPECT_EQ(j.keys, order);
        EXPECT_EQ(j.raw["exterior"], "false");
        // Without an outdoor part the play area ends where the kitchen does, so the two texts must
        // be equal; the patio shift below must differ.
        EXPECT_EQ(j.raw["playMax"], j.raw["max"]);
        EXPECT_EQ(j.raw["shift"], "\"b01\"");
        for (const auto& [d, _] : Points(j.raw["stations"])) EXPECT_NEAR(d, 0.86f, 0.011f);
        EXPECT_THAT(j.raw["windows"], HasSubstr("\"reachable\":true"));
    }
    {
        auto s = Started("shifts/q02.lua", 1);
        Json j(LayoutJsonText(*s).substr(0, LayoutJsonText(*s).size() - 1));
        ASSERT_TRUE(j.ParseTop());
        std::vector<std::string> patio = order;
        // The outdoor keys follow the common ones, so the same order list is extended and not
        // rewritten.
        for (const char* k : {"door", "gate", "breaker", "tool"}) patio.push_back(k);
        EXPECT_EQ(j.keys, patio);
        EXPECT_EQ(j.raw["exterior"], "true");
        EXPECT_NE(j.raw["playMax"], j.raw["max"]);
        EXPECT_NE(j.raw["tables"], "[]");
    }
    {
        // Quotes, backslashes and control bytes in any text keep the line one valid line.
        auto s = Started("shifts/b01.lua", 1);
        s->data.shift.name = "Tea \"&\" \\ toast\n";
        s->data.shift.id = "b\t01";
        s->sim->layout->id = "brk\"fast";
        const std::string text = LayoutJsonText(*s);
        Json j(text.substr(0, text.size() - 1));
        ASSERT_TRUE(j.ParseTop()) << text;
        EXPECT_THAT(text, HasSubstr("\"name\":\"Tea \\\"&\\\" \\\\ toast\\u000a\""));
        EXPECT_THAT(text, HasSubstr("\"shift\":\"b\\u000901\""));
        EXPECT_EQ(Tamsek::JsonEscape("plain text"), "plain text");
    }
}

// Every tour shift reaches its verdict in a few thousand frames of driving.
TEST_F(Tours, LevelToursReachTheirVerdicts) {
    struct Case {
        const char* shift;
        int crew;
        int frames;
    };
    // Each shift has its own frame limit, which Run may cut short: 12000 frames are 200 seconds
    // and 2400 are 40.
    for (const Case& c : std::vector<Case>{{"shifts/b01.lua", 2, 9000},
                                           {"shifts/tutorial.lua", 1, 6000},
                                           {"shifts/k01.lua", 2, 6000},
                                           {"shifts/lab.lua", 2, 6000},
                                           {"shifts/test_spill.lua", 1, 2400},
                                           {"shifts/g02.lua", 2, 12000},
                                           {"shifts/q02.lua", 2, 9000},
                                           {"shifts/b02.lua", 6, 6000}}) {
        auto s = Started(c.shift, c.crew);
        Run(*s, c.frames);
        // The report is captured so that it appears only in the message of a shift that failed.
        testing::internal::CaptureStdout();
        s->RunReport();
        const std::string report = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Verdict(*s), "passed") << c.shift << "\n" << report;
    }
}

}  // namespace

// A shift that has finished with a passing verdict ends the run, unless the run was asked for its
// last frame or a profile: then every frame it was given still runs.
TEST_F(Tours, ASettledLevelTourEndsUnlessItsWholeRunIsWanted) {
    // The end of the run is signalled through the window's close flag, so without a window there
    // is nothing to observe.
    GLFWwindow* window = glfwGetCurrentContext();
    if (!window) GTEST_SKIP() << "no window";
    for (const bool whole : {false, true}) {
        auto s = Started("shifts/tutorial.lua", 1);
        s->spec.wholeRun = whole;
        bool closed = false;
        // A settled tour leaves the loop at the close flag; with wholeRun set the flag must stay
        // clear for all 6000 frames.
        for (int f = 0; f < 6000 && !closed; ++f) {
            const Vorn::Input::PlayerInput in = s->ScriptedInput(2, f);
            s->Update(1.0f / 60.0f, in, true);
            closed = glfwWindowShouldClose(window);
        }
        // Cleared before the assertions, because a failed ASSERT returns from the test and would
        // leave the shared window closing.
        glfwSetWindowShouldClose(window, GLFW_FALSE);
        ASSERT_TRUE(s->sim && s->sim->finished) << whole;
        EXPECT_EQ(Verdict(*s), "passed") << whole;
        EXPECT_EQ(closed, !whole) << (whole ? "asked for its whole run" : "settled");
    }
}

TEST_F(Tours, AGrillTourTooShortForItsFireFails) {
    auto s = Started("shifts/g02.lua", 2);
    // Forty seconds of play, too few for the shift's fire to break out.
    Run(*s, 2400);
    EXPECT_EQ(s->sim->incidentCount, 0);
    // Just the prefix is compared, since whether a hawawshi was served by then decides which grill
    // check fails first.
    EXPECT_THAT(Verdict(*s), ::testing::StartsWith("Tamsek grill tour: "));
}

TEST_F(Tours, TouchTourInjectionAndVerdict) {
    auto s = Started("shifts/tutorial.lua", 1);
    s->spec.touchTour = true;
    Tamsek::TouchTour& t = s->tours.touch;
    // Step and frame are set by hand so that the logged lines can be compared word for word.
    t.step = 3;
    t.frame = 7;
    testing::internal::CaptureStdout();
    // Positions are printed cut towards zero, so 10.7 shows as 10 and -3.5 as -3. The second
    // argument decides between a tap at 4 and a press at 42.
    t.Inject({10.7f, 20.2f}, 4);
    t.Inject({-3.5f, 5.0f}, 42);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "touch tour: tap at (10,20) px, step 3, frame 7\ntouch tour: press at (-3,5) px, step 3, frame 7\n");
    EXPECT_EQ(t.failure, "touch injection unavailable (needs the SDL3 backend)");
    testing::internal::CaptureStdout();
    // A recorded failure is reported ahead of the checks that the untouched session would also
    // fail.
    EXPECT_EQ(Verdict(*s, 0), "Tamsek touch tour: touch injection unavailable (needs the SDL3 backend)");
    EXPECT_THAT(testing::internal::GetCapturedStdout(), ::testing::EndsWith(" compact=0 step=3/12\n"));

    // With nothing recorded the first missing check names the failure.
    t.failure.clear();
    // Captures and drops the printed lines, so the steps below compare the verdict alone. Each of
    // them meets one more check and must uncover the next.
    const auto verdict = [&] {
        testing::internal::CaptureStdout();
        const std::string v = Verdict(*s, 0);
        testing::internal::GetCapturedStdout();
        return v;
    };
    EXPECT_EQ(verdict(), "Tamsek touch tour: tutorial not finished by touch");
    s->sim->tutorialStep = 9;
    s->sim->served = 1;
    EXPECT_EQ(verdict(), "Tamsek touch tour: a touch check did not run");
    t.longPressCancel = t.pauseTap = t.resumeTap = true;
    // Marked as tried but not answered, which is the combination that fails.
    t.filmSkipTried = true;
    EXPECT_EQ(verdict(), "Tamsek touch tour: the film's skip button did not answer a tap");
    t.filmSkipAnswered = true;
    EXPECT_EQ(verdict(), "Tamsek touch tour: prompts did not switch to touch");
    t.touchPrompts = t.creditsSwipe = true;
    EXPECT_EQ(verdict(), "Tamsek touch tour: background/foreground cycle failed");
    t.lifecycle = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Verdict(*s, 0), "passed");
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("Tamsek touch tour passed.\n"));
    // Without the touch tour a run of no tour kind has nothing to check.
    s->spec.touchTour = false;
    // Even with no sim the verdict passes, as kind 0 returns before the sim is needed.
    s->sim.reset();
    EXPECT_EQ(Verdict(*s, 0), "passed");
}

// The touch tour's background check passes only when a suspension ran no frame and no tick and
// the kitchen came back paused; it is taken through the engine's suspend and resume slots.
TEST_F(Tours, TouchTourLifecycleNeedsAStillPausedResume) {
    auto s = Started("shifts/tutorial.lua", 1);
    s->spec.touchTour = true;
    Tamsek::TouchTour& t = s->tours.touch;
    struct Case {
        const char* what;
        bool paused;
        int frames, ticks;  // run between the suspension and the resumption
        bool passes;
    };
    // The first case passes and each of the others breaks one condition, so each condition is
    // shown to matter by itself.
    for (const Case c : {Case{"still and paused", true, 0, 0, true}, Case{"not paused", false, 0, 0, false},
                         Case{"a frame ran", true, 1, 0, false}, Case{"a tick ran", true, 0, 1, false}}) {
        // Cleared for each case, or the pass of the first one would carry over.
        t.lifecycle = false;
        s->paused = c.paused;
        testing::internal::CaptureStdout();
        s->slots.OnSuspend();
        // Frames and ticks are added between the two slots, because the check compares the counts
        // at suspension with those at resumption.
        for (int i = 0; i < c.frames; ++i) s->slots.OnFrameTime(16.0f);
        s->sim->tick += c.ticks;
        s->slots.OnResume();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(t.lifecycle, c.passes) << c.what;
        EXPECT_THAT(out, HasSubstr("Tamsek touch tour: framesWhileSuspended=" + std::to_string(c.frames) +
                                   " ticksWhileSuspended=" + std::to_string(c.ticks) +
                                   " resumedPaused=" + std::to_string(c.paused ? 1 : 0) + "\n"))
            << c.what;
    }
    // Outside the touch tour the slots leave the check alone.
    s->spec.touchTour = false;
    // t refers to the session's own touch tour, so this resets the state that the slots would
    // change.
    t = Tamsek::TouchTour{};
    testing::internal::CaptureStdout();
    s->slots.OnSuspend();
    s->slots.OnResume();
    EXPECT_THAT(testing::internal::GetCapturedStdout(), Not(HasSubstr("touch tour")));
    EXPECT_FALSE(t.suspendSeen);
    EXPECT_FALSE(t.lifecycle);
}

// The phone layout's list has the stick and hand-button steps; asking for one first must not
// fix the other.
TEST(TouchTourSteps, EachLayoutKeepsItsOwnList) {
    EXPECT_EQ(Tamsek::TouchTour::Steps(true).size(), 14u);
    EXPECT_EQ(Tamsek::TouchTour::Steps(false).size(), 12u);
    // Asked for again after the other layout, so a single list shared by both would show up as a
    // wrong count.
    EXPECT_EQ(Tamsek::TouchTour::Steps(true).size(), 14u);
}
