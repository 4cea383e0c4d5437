// Point-and-click play on one real session in the lab kitchen: a click on the assembly finishes,
// boxes and unboxes a tea at 120, 60 and 30 frames a second, the right button works with the
// left-hand item, the kettle and an offered cooking minigame, smoothed routes, blocked and
// unreachable clicks, and manual input taking over.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "Games/Tamsek/Menus/Pointer.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace {

// Offset from a station's centre to each of its four goals in StationTarget. A station at (3, 2)
// gets goals at (3.86, 2), (2.14, 2), (3, 2.86) and (3, 1.14).
constexpr float kApproach = 0.86f;

void ClearItems(Sim& sim) {
    sim.chefs[0].hands = {-1, -1};
    std::vector<int32_t> ids;
    for (const auto& [id, dish] : sim.items) ids.push_back(id);
    for (const int32_t id : ids) sim.DestroyDish(id);
}

// Builds a tea with every needed component already in it, so that the work at the assembly is the
// one step left, and puts it in hand 0 of chef 0. It hands back the id and not the reference,
// since callers look the dish up again after ticks that may have removed it.
int32_t GiveTea(Session& s) {
    const RecipeDef& tea = s.data.recipes[static_cast<size_t>(IndexOf(s.data.recipeIndex, "tea"))];
    Dish& dish = s.sim->CreateDish(tea.container, 0);
    for (const NeedEntry& n : tea.need) dish.AddCount(n.component, n.count);
    const int32_t id = dish.id;
    s.sim->MoveDish(id, ItemPlace{ItemPlace::Chef, 0, 0});
    return id;
}

// The previous position moves along with the current one, so the jump does not read as a step from
// the old place.
void StandAt(Chef& chef, Point p) {
    chef.position = chef.previousPosition = p;
    chef.velocity = {0, 0};
}

// A dish that no longer exists counts as not finished.
bool Finished(const Sim& sim, int32_t id) {
    const Dish* d = sim.Item(id);
    return d && d->finished;
}

bool Boxed(const Sim& sim, int32_t id) {
    const Dish* d = sim.Item(id);
    return d && d->boxed;
}

PointerTarget FloorTarget(Point p) {
    PointerTarget t;
    t.floor = t.anchor = p;
    return t;
}

}  // namespace

// Builds the target that a click on this station would give. Kinds 5 and 8 may be approached from
// four sides, so the walk can choose an exposed edge; the other kinds have the front point as
// their single goal.
PointerTarget StationTarget(const Sim& sim, int station) {
    const Station& st = sim.stations[static_cast<size_t>(station)];
    PointerTarget t;
    t.target = station;
    t.anchor = t.floor = st.position;
    if (st.kind == 5 || st.kind == 8) {
        const Point p = st.position;
        t.goals = {{p.x + kApproach, p.y}, {p.x - kApproach, p.y}, {p.x, p.y + kApproach}, {p.x, p.y - kApproach}};
    } else {
        t.goals = {Sim::StationFrontPoint(st)};
    }
    return t;
}

// G kitchen ticks a frame, stopping once the click walk is over: the devices give nothing, the
// walk writes the seat's frame, the kitchen takes a copy and the one-tick presses are cleared.
void RunPointerFrames(Session& s, int ticksPerFrame, int frameCount) {
    // frameCount is an upper limit: the loop ends as soon as the walk does, so callers can pass a
    // generous number and then check that the walk is inactive.
    for (int f = 0; f < frameCount && s.pointer.walk.active; ++f) {
        for (InputFrame& frame : s.seats.frames) frame = InputFrame{};
        // One tick is 1/120 s, so four ticks a frame make a step of about 0.033 s, as at 30 frames
        // a second.
        s.PointerMove(static_cast<float>(ticksPerFrame) / 120.0f);
        Frames input = s.seats.frames;
        for (InputFrame& frame : s.seats.frames) frame.ClearButtons();
        for (int t = 0; t < ticksPerFrame; ++t) {
            s.sim->Tick(input);
            // A press must last one tick, however many ticks the frame holds. Without this, one
            // click at four ticks a frame would press four times and could box and unbox the dish
            // again.
            for (InputFrame& frame : input) frame.ClearButtons();
        }
    }
}

// The steps share one session and run in order. Each resets the chef state it depends on, so a new
// step should do the same and not rely on what the step before left behind.
void Pointer(const Vorn::Games::GameSpec& spec, Check check) {
    const std::filesystem::path save = TempFolder() / "tamsek_pointer_test.ini";
    auto s = std::make_unique<Session>(false, spec, save.string());
    s->profile.chef_style = 1;
    s->localCrew = 1;
    s->shiftPath = "shifts/lab.lua";
    s->StartShift();
    s->flow.introTip = -1;
    s->seats.keyboardSeat = 0;
    s->seats.forcedSeat = 0;
    Sim& sim = *s->sim;
    sim.clockHeld = 1;

    const int assembly = FindStation(sim, s->data, "assembly");
    const int kettle = FindStation(sim, s->data, "kettle");
    const int cups = FindStation(sim, s->data, "rack_cups");
    const int pot = FindStation(sim, s->data, "pot_ful");
    // The indices are used below without further tests, and a negative one cast to size_t would
    // read far outside the station list, so a kitchen lacking one of them ends the suite here.
    if (assembly < 0 || kettle < 0 || cups < 0 || pot < 0 || IndexOf(s->data.recipeIndex, "tea") < 0) {
        check(false, "the lab kitchen holds an assembly, a kettle, a cup rack, a ful pot and tea");
        return;
    }
    Chef& chef = sim.chefs[0];
    const Point cupsFront = Sim::StationFrontPoint(sim.stations[static_cast<size_t>(cups)]);

    // g is ticks per frame: 1, 2 and 4 stand for 120, 60 and 30 frames a second. Dividing the
    // frame limits by g keeps the simulated time equal: 1800 ticks are 15 s and 600 ticks are 5 s
    // at each rate.
    for (const int g : {1, 2, 4}) {
        chef.twoHands = 1;
        ClearItems(sim);
        chef.workLatch = 0;
        chef.work = 0;
        chef.workStation = -1;
        StandAt(chef, cupsFront);
        // StandAt moves the chef without a tick, so the station in reach is worked out here for
        // the new place.
        chef.target = sim.StationInReach(chef);
        const int32_t tea = GiveTea(*s);
        check(s->SetPointerTarget(StationTarget(sim, assembly), false), "mouse routes to an exposed assembly edge");
        RunPointerFrames(*s, g, 1800 / g);
        check(Finished(sim, tea) && !Boxed(sim, tea) && !s->pointer.walk.active,
              "released click finishes one dish without also boxing it, at 30/60/120 Hz");
        s->SetPointerTarget(StationTarget(sim, assembly), false);
        RunPointerFrames(*s, g, 600 / g);
        check(Boxed(sim, tea), "a second click deliberately boxes the finished dish");
        s->SetPointerTarget(StationTarget(sim, assembly), false);
        RunPointerFrames(*s, g, 600 / g);
        check(!Boxed(sim, tea), "a third click deliberately unboxes without repeated toggles");
    }

    ClearItems(sim);
    chef.workLatch = 0;
    chef.work = 0;
    const int32_t left = GiveTea(*s);
    // GiveTea fills hand 0, so the swap puts the tea in hand 1. The click then has to work with
    // that hand while the tea stays there.
    chef.SwapHands();
    s->SetPointerTarget(StationTarget(sim, assembly), true);
    RunPointerFrames(*s, 2, 600);
    check(Finished(sim, left) && chef.hands[1] == left && chef.hands[0] < 0 && sim.CheckItemLinks(),
          "right mouse completes work with the left-hand item without swapping ownership");

    ClearItems(sim);
    Station& k = sim.stations[static_cast<size_t>(kettle)];
    k.state = 1;
    chef.workLatch = 0;
    chef.status.clear();
    chef.statusUntil = 0;
    s->SetPointerTarget(StationTarget(sim, kettle), false);
    RunPointerFrames(*s, 2, 900);
    // A chef taking part in a minigame is noted as a station's cueChef. Scanning every station
    // also catches the case where the click engaged one other than the kettle.
    bool assisting = false;
    for (const Station& st : sim.stations) assisting = assisting || st.cueChef == 0;
    check(k.state == 2 && !assisting, "click starts a loaded kettle and stops before entering the optional minigame");

    sim.handsOnEnabled = 1;
    Station& ful = sim.stations[static_cast<size_t>(pot)];
    ful.state = 2;
    sim.HandsOnBatch(ful, 5400);
    s->SetPointerTarget(StationTarget(sim, pot), false);
    RunPointerFrames(*s, 2, 900);
    int first = -1;
    for (size_t i = 0; i < sim.stations.size() && first < 0; ++i)
        if (sim.stations[i].cueChef == 0) first = static_cast<int>(i);
    check(first == pot, "a separate click deliberately enters the offered cooking minigame");

    // Takes chef 0 out of the minigame begun above, so that the route and click checks start from
    // a free chef.
    ful.cueChef = -1;
    chef.workLatch = 0;
    StandAt(chef, Sim::StationFrontPoint(sim.stations[static_cast<size_t>(assembly)]));
    // The route does not have to include the start, so the first segment is tested from the chef's
    // position and each later one from the point before it. An empty route counts as a failure.
    const std::vector<Point> route = s->PointerRoute(chef.position, cupsFront);
    bool clear = !route.empty();
    Point at = chef.position;
    for (const Point p : route) {
        clear = clear && s->PointerPath(at, p);
        at = p;
    }
    check(clear && route.size() < 20, "pointer routes are smoothed and every segment clears kitchen solids");

    // The rack's own centre serves as a floor point inside a counter. Either outcome is accepted:
    // no walk at all, or a walk whose goal has room for the chef's radius.
    s->SetPointerTarget(FloorTarget(sim.stations[static_cast<size_t>(cups)].position), false);
    check(!s->pointer.walk.active || !sim.IsBlocked(s->pointer.walk.goal, s->data.chefRadius),
          "a blocked floor click never leaves a destination inside a counter");

    // A valid walk is started first, so that the failed click has an older destination to cancel.
    s->SetPointerTarget(StationTarget(sim, cups), false);
    const bool far = s->SetPointerTarget(FloorTarget({-100, -100}), false);
    check(!far && !s->pointer.walk.active, "an unreachable click cancels the older destination");

    s->SetPointerTarget(StationTarget(sim, cups), false);
    // PointerMove is called directly here, without the clearing in RunPointerFrames. Input left in
    // the frames could otherwise end the walk in place of the one field set below.
    for (InputFrame& frame : s->seats.frames) frame = InputFrame{};
    s->seats.frames[0].otherWork = 1;
    s->PointerMove(1.0f / 60.0f);
    check(!s->pointer.walk.active, "manual left-hand input takes over from click navigation");

    s->SetPointerTarget(StationTarget(sim, cups), false);
    for (InputFrame& frame : s->seats.frames) frame = InputFrame{};
    s->seats.frames[0].moveX = 1.0f;
    s->PointerMove(1.0f / 60.0f);
    check(!s->pointer.walk.active, "moving with the keys or stick cancels a click walk");

    std::error_code error;
    // A file that is already gone is not an error for remove, so the throw below is for a real
    // failure to delete.
    std::filesystem::remove(save, error);
    if (error) throw std::filesystem::filesystem_error("remove", save, error);
    s.reset();
}

}  // namespace Tamsek::Tests
