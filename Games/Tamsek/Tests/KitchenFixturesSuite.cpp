// The small exact kitchen rules every shift relies on: targeting, the clearances and
// reachability of every authored layout, two-handed and quick-handed chefs and the finishing
// board; then the input journal, guests and tutorial (KitchenJournalSuite.cpp).
#include <cmath>
#include <memory>
#include <string>

#include "Games/Tamsek/Session/Seats.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/Tour.h"
#include "Games/Tamsek/Tests/KitchenStaging.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

// Steps through StepClearing, whereas Raw hands the same frames unchanged to each tick.
void KitchenStep::Run(int ticks) { StepClearing(sim, ticks, frames); }

// Clears the frames of all seats first, so nothing from an earlier press carries over and the
// other chefs stay idle. The button is a pointer to member, so one helper serves interact,
// otherInteract and drop. Work is written after the button, so passing work itself with holdWork
// off would send no hold.
void KitchenStep::Press(int seat, uint8_t InputFrame::*button, bool holdWork, int ticks) {
    InputFrames::Clear(frames);
    frames[static_cast<size_t>(seat)].*button = 1;
    frames[static_cast<size_t>(seat)].work = holdWork ? 1 : 0;
    Run(ticks);
}

// Serves as the release between two presses: the finishing board scenarios need it before a new
// hold can start the next job.
void KitchenStep::Empty(int ticks) {
    InputFrames::Clear(frames);
    Run(ticks);
}

// Leaves the frames as the caller set them, so a movement value stays held for the whole run.
void KitchenStep::Raw(int ticks) {
    for (int i = 0; i < ticks; ++i) sim.Tick(frames);
}

namespace {

// Reduces the kitchen to a single assembly station in the open, so that reach depends only on the
// chef's position, facing and any wall added here.
void AssemblyTargeting(const DataSet& data, Check check) {
    auto sim = MakeSim(data, 1);
    const int assembly = FindStation(*sim, data, "assembly");
    check(assembly >= 0, "assembly fixture exists");
    if (assembly < 0) return;
    Station only = sim->stations[static_cast<size_t>(assembly)];
    // The station becomes the only entry in the list, so its id must match index 0, the value
    // StationInReach is expected to return.
    only.id = 0;
    only.position = {4, 4};
    sim->stations = {only};
    sim->kitchen.walls.clear();
    // Walls can sit in the base kitchen and in an optional separate layout, so both are emptied.
    if (sim->layout) sim->layout->walls.clear();
    Chef& chef = sim->chefs[0];
    for (const Point d : {Point{1, 0}, Point{-1, 0}, Point{0, 1}, Point{0, -1}}) {
        // The chef stands 0.95 from the centre and looks back at it. For d = (1, 0) that is
        // position (4.95, 4), facing the negative x direction.
        chef.position = {4 + 0.95f * d.x, 4 + 0.95f * d.y};
        chef.facing = std::atan2(-d.y, -d.x);
        // Clearing the target keeps a match from the previous side from influencing this one.
        chef.target = -1;
        check(sim->StationInReach(chef) == 0, "assembly can be targeted from each exposed side");
    }
    Kitchen& k = sim->layout ? *sim->layout : sim->kitchen;
    // This thin wall spans x 4.95 to 5.05, between the station at x = 4 and the chef at x = 5.25,
    // who faces the station squarely.
    k.walls.push_back(WallRect{4.95f, 3, 5.05f, 5});
    chef.position = {5.25f, 4};
    chef.facing = 3.14159f;
    chef.target = -1;
    check(sim->StationInReach(chef) < 0, "assembly targeting still respects intervening walls");
}

// Tries each kitchen as the layout of shift 1, using three simulations: a plain one for
// clearances, one inside the session for the path search, and one with the spare counter added.
void LayoutAudit(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check) {
    auto session = std::make_unique<Session>(false, spec, UnsavedSessionPath());
    session->localCrew = 1;
    session->StartShift();
    const float radius = data.chefRadius;
    const int32_t spare = IndexOf(data.upgradeIndex, "spare_counter");
    for (const auto& [id, kitchen] : data.kitchens) {
        DataSet copy(data);
        // The layout is swapped in a copy, so the shared data set stays as it was for the next
        // kitchen and the later suites.
        copy.shift.profiles[1].layout = id;
        auto t = Tamsek::MakeSim();
        t->StartShift(copy, 1, {}, 1, nullptr);
        for (size_t i = 0; i < kitchen.spawns.size(); ++i)
            check(!t->IsBlocked(kitchen.spawns[i], radius), id + " spawn " + std::to_string(i) + " is clear");
        session->data = copy;
        session->sim = Tamsek::MakeSim();
        // The session's simulation starts from the session's own data, which outlasts the copy
        // local to this loop.
        session->sim->StartShift(session->data, 1, {}, 1, nullptr);
        // A kitchen without spawns gets the origin here only to keep the index valid. The
        // reachability check tests for spawns first and then fails without searching for a path.
        const Point spawn = kitchen.spawns.empty() ? Point{} : kitchen.spawns[0];
        for (const Station& s : t->stations) {
            const Point front = Sim::StationFrontPoint(s);
            const std::string name = t->DefOf(s).name;
            check(!t->IsBlocked(front, radius), id + " / " + name + " has a clear working side");
            check(!kitchen.spawns.empty() && !NavGrid::TourPath(*session, spawn, front).empty(),
                  id + " / " + name + " reachable from spawn");
        }
        auto u = Tamsek::MakeSim();
        // If the upgrade is unknown, the shift starts without it and the next check reports the
        // failure, so -1 is never passed on as an upgrade.
        u->StartShift(copy, 1, spare >= 0 ? std::vector<int32_t>{spare} : std::vector<int32_t>{}, 2, nullptr);
        check(spare >= 0 && u->stations.size() == t->stations.size() + 1, id + " has room for the spare counter");
        check(u->Layout().stations.size() == u->stations.size(), "upgraded layout renders every colliding station");
        // Folded into one result per kitchen, unlike the plain layout above, which reports each
        // station by name.
        bool clear = true;
        for (const Station& s : u->stations) clear = clear && !u->IsBlocked(Sim::StationFrontPoint(s), radius);
        for (const Point p : kitchen.spawns) clear = clear && !u->IsBlocked(p, radius);
        check(clear, id + " spare counter preserves station and spawn clearances");
    }
    session.reset();
}

float Speed(const Chef& c) { return std::hypot(c.velocity.x, c.velocity.y); }

// Hands[0] is the right or only hand and hands[1] the left. The first two scenarios cover taking
// and setting down, the last compares the speed of two chefs in otherwise equal simulations.
void Hands(const DataSet& data, Check check) {
    {
        auto sim = MakeSim(data, 1);
        KitchenStep k(*sim);
        Chef& chef = sim->chefs[0];
        chef.twoHands = 1;
        const int rack = FindStation(*sim, data, "rack_cups");
        if (rack >= 0) PlaceChefAtStation(*sim, 0, rack);
        InputFrames::Clear(k.frames);
        k.Raw(1);
        k.Press(0, &InputFrame::interact);
        k.Empty(1);
        k.Press(0, &InputFrame::otherInteract);
        // Different ids show that two cups were taken, not one cup linked to both hands. A missing
        // rack fails here through the first condition.
        check(rack >= 0 && chef.hands[0] >= 0 && chef.hands[1] >= 0 && chef.hands[0] != chef.hands[1] &&
                  sim->CheckItemLinks(),
              "a two-handed chef takes a cup in each hand");
        const int32_t left = chef.hands[1];
        k.Press(0, &InputFrame::otherInteract);
        check(chef.hands[1] == left, "a full left hand cannot take another");
        k.Press(0, &InputFrame::drop);
        check(chef.hands[0] < 0 && chef.hands[1] == left && sim->CheckItemLinks(), "setting down empties the right hand first");
        k.Empty(1);
        k.Press(0, &InputFrame::drop);
        check(chef.HandsEmpty() && sim->CheckItemLinks(), "then the left");
    }
    {
        auto sim = MakeSim(data, 1);
        KitchenStep k(*sim);
        Chef& chef = sim->chefs[0];
        chef.twoHands = 0;
        const int rack = FindStation(*sim, data, "rack_cups");
        if (rack >= 0) PlaceChefAtStation(*sim, 0, rack);
        InputFrames::Clear(k.frames);
        k.Raw(1);
        // The same button is pressed twice. The cup must land in hands[0], and the second press
        // must neither fill hands[1] nor empty hands[0].
        k.Press(0, &InputFrame::otherInteract);
        k.Empty(1);
        k.Press(0, &InputFrame::otherInteract);
        check(chef.hands[0] >= 0 && chef.hands[1] < 0 && sim->CheckItemLinks(),
              "a quick-handed chef uses either hand button for the one hand");
    }
    auto slow = MakeSim(data, 1), quick = MakeSim(data, 1);
    slow->chefs[0].twoHands = 1;
    quick->chefs[0].twoHands = 0;
    KitchenStep a(*slow), b(*quick);
    a.frames[0].moveX = b.frames[0].moveX = 1;
    a.Raw(6);
    b.Raw(6);
    // Measured after 6 ticks for acceleration and again after 126 for the later speed. The 0.001
    // floor avoids dividing by zero if the slower chef has not moved yet.
    const bool early = Speed(quick->chefs[0]) / std::max(Speed(slow->chefs[0]), 0.001f) > 1;
    a.Raw(120);
    b.Raw(120);
    const bool late = Speed(quick->chefs[0]) / std::max(Speed(slow->chefs[0]), 0.001f) > 1;
    check(early && late, "quick hands accelerate faster and move quicker");
    const int assembly = FindStation(*slow, data, "assembly");
    // Both chefs get the same work value, so the comparison turns on their hands alone. It is set
    // back to zero afterwards.
    slow->chefs[0].work = quick->chefs[0].work = 5;
    check(assembly >= 0 && quick->WorkSeconds(quick->chefs[0], quick->stations[static_cast<size_t>(assembly)]) <
                               slow->WorkSeconds(slow->chefs[0], slow->stations[static_cast<size_t>(assembly)]),
          "quick hands finish dishes faster");
    slow->chefs[0].work = quick->chefs[0].work = 0;
}

// Contents are compared position by position, so the same components in another order count as
// different. The id and the finished and boxed flags are left out, and the caller checks those
// separately.
bool SameDish(const Dish& a, const Dish& b) {
    if (a.recipe != b.recipe || a.container != b.container || a.size != b.size || a.mods != b.mods ||
        a.cooked != b.cooked || a.contents.size() != b.contents.size())
        return false;
    for (size_t i = 0; i < a.contents.size(); ++i)
        if (a.contents[i].component != b.contents[i].component || a.contents[i].count != b.contents[i].count)
            return false;
    return true;
}

void FinishingBoard(const DataSet& data, Check check) {
    auto sim = MakeSim(data, 1);
    KitchenStep k(*sim);
    Chef& chef = sim->chefs[0];
    const int assembly = FindStation(*sim, data, "assembly");
    if (assembly < 0) {
        // Reports under the name of the first check below, so a missing station shows up as a
        // failure instead of a bad index.
        check(false, "finishing progress includes the sharp knife upgrade");
        return;
    }
    const Station& board = sim->stations[static_cast<size_t>(assembly)];
    PlaceChefAtStation(*sim, 0, assembly);
    chef.facing = board.facing + 3.14159265f;
    chef.target = assembly;
    chef.work = 5;
    const float plain = sim->WorkSeconds(chef, board);
    sim->ownedUpgrades.push_back(IndexOf(data.upgradeIndex, "sharp_knife"));
    // The index is tested first, so an unknown upgrade fails the check before WorkSeconds runs
    // with -1 in the list.
    check(sim->ownedUpgrades.back() >= 0 && sim->WorkSeconds(chef, board) < plain,
          "finishing progress includes the sharp knife upgrade");
    chef.work = 0;
    // The upgrade must go again, or the holds below would run at the sharp knife's pace.
    sim->ownedUpgrades.clear();

    Dish& cup = sim->CreateDish(IndexOf(data.containerIndex, "cup"), 0);
    cup.AddCount(IndexOf(data.componentIndex, "tea"), 1);
    // The id is kept instead of the reference, and the lambda below looks the dish up afresh each
    // time, giving null if it is gone.
    const int32_t id = cup.id;
    sim->MoveDish(id, ItemPlace{ItemPlace::Chef, 0, 0});
    auto dish = [&]() -> const Dish* { return sim->Item(id); };
    // The hold runs for 360 ticks, three times the 120 that package the cup below, so a hold that
    // flowed on from finishing into packaging would show here.
    k.Press(0, &InputFrame::interact, true, 360);
    check(dish() && dish()->finished && !dish()->boxed, "holding E finishes once without auto-packaging");
    k.Empty(1);
    k.Press(0, &InputFrame::interact, true, 120);
    check(dish() && dish()->boxed, "a separate hold intentionally packages a finished dish");
    // A copy by value, so later changes to the live dish can't alter what it is compared with.
    const Dish kept = dish() ? *dish() : Dish{};
    k.Empty(1);
    // Twenty ticks are too few to unbox. Progress is dropped on release, so the next hold has to
    // start from zero.
    k.Press(0, &InputFrame::interact, true, 20);
    check(dish() && dish()->boxed, "incomplete unboxing leaves the box intact");
    k.Empty(1);
    check(dish() && dish()->boxed && chef.work == 0, "releasing early cancels unboxing safely");
    k.Press(0, &InputFrame::interact, true, 360);
    check(dish() && !dish()->boxed && dish()->finished && SameDish(*dish(), kept) && chef.hands[0] == id &&
              sim->CheckItemLinks(),
          "another hold unboxes once and preserves the complete dish and ownership");
    k.Empty(1);
    k.Press(0, &InputFrame::interact, true, 120);
    check(dish() && dish()->boxed && sim->revenue == 0, "reboxing works without generating money");
    const uint32_t mods = dish() ? dish()->mods : 0;
    sim->CycleTicketFocus(chef, 1);
    check(dish() && dish()->mods == mods, "browsing orders at the board cannot add invisible condiments");
}

}  // namespace

void KitchenFixtures(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check) {
    AssemblyTargeting(data, check);
    LayoutAudit(spec, data, check);
    Hands(data, check);
    FinishingBoard(data, check);
    KitchenJournal(spec, data, check);
    KitchenRaces(spec, data, check);
}

}  // namespace Tamsek::Tests
