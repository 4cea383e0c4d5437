// World events: event graphs with their actions and context table, and the incidents (power
// cut, football kid, fire, spill) with the fallen machine and the extinguisher.
#include <algorithm>
#include <cmath>

#include "Engine/Scripting/Sandbox.h"
#include "Games/Tamsek/Simulation/NavGrid.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

namespace {
constexpr uint8_t K(StationKind k) { return static_cast<uint8_t>(k); }
constexpr float kPi = 3.14159265f;
using LeasePtr = std::shared_ptr<Vorn::Scripts::Lease>;

float Dist(Point a, Point b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }

// The stations the football kid and the fire can pick. Spills and fill_stations use their own
// shorter list, which leaves out the oven.
bool IsCooking(uint8_t kind) {
    return kind == K(StationKind::Pot) || kind == K(StationKind::Fryer) || kind == K(StationKind::Oven) ||
           kind == K(StationKind::Drinks);
}

// The graph runner's view of the kitchen.
struct GraphHost : EventGraphHost {
    Sim& sim;
    explicit GraphHost(Sim& s) : sim(s) {}
    // Graphs draw from the same sequence that picks incidents and their stations, so an extra draw
    // here changes every later pick.
    uint64_t NextIncidentRandom() override { return NextRandom(sim.incidentRng); }
    bool RunEventAction(const std::string& a, const std::string& v, double n) override { return sim.RunEventAction(a, v, n); }
    bool TestCondition(const std::string& name) override { return sim.TestCondition(name); }
};
}  // namespace

// Without data or a rule set the game runs on the fallback passed at each call, so those fallbacks
// are real defaults and must stay playable.
double Sim::Setting(const char* name, double fallback) const {
    return data && data->ruleSet ? data->ruleSet->Number(name, fallback) : fallback;
}

// ---------------------------------------------------------------------------------------------
// Event graphs

void Sim::TickEventGraphs() {
    // An exception that leaves Step is stored in scriptError below and ends the loop. From then on
    // no graph steps for as long as scriptError stays set.
    if (!scriptError.empty() || !data) return;
    const bool inService = !clockHeld && phase == 1;
    GraphHost host(*this);
    // A graph and its runner are paired by index, so only the part both lists share is stepped.
    const size_t n = std::min(data->eventGraphs.size(), graphRunners.size());
    for (size_t i = 0; i < n; ++i) {
        try {
            EventGraph::Step(data->eventGraphs[i], graphRunners[i], tick, inService, host);
        } catch (const std::exception& e) {
            scriptError = e.what();
            return;
        }
    }
}

// An unknown name throws instead of returning false, so a misspelt condition is not mistaken for
// one that simply does not hold.
bool Sim::TestCondition(const std::string& name) const {
    if (name == "quiet")
        return incident == 0 && !powerCut && (finished || phase != 1 || !GoalWindowOpen());
    if (name == "has_orders") return WaitingCount() > 0;
    if (name == "solo") return crewSize == 1;
    throw std::runtime_error("Unknown graph condition: " + name);
}

// Built-in action names are tried first, then "graph:" names, and whatever is left goes to the
// rule set's OnEvent hook. A hook therefore never sees an action whose name is handled here. The
// result tells whether the action was accepted.
bool Sim::RunEventAction(const std::string& action, const std::string& value, double number) {
    if (action == "power") return StartIncident(1, true);
    if (action == "kid") return StartIncident(2, true);
    if (action == "fire") return StartIncident(3, true);
    if (action == "spill") return StartIncident(4, true);
    if (action == "goal") {
        // A goal window is not opened on top of an incident or a power cut, and StartIncident is
        // not the one to enforce this.
        if (incident != 0 || powerCut) return false;
        phase = 1;
        // Leaves at least 7200 ticks in the phase. A deadline that is already later is kept.
        phaseDeadline = std::max(phaseDeadline, tick + 7200);
        goalStart = std::max<int64_t>(1, tick);
        // Limited before the conversion to ticks: 90 becomes 60 seconds, 0 becomes 1, and NaN or
        // infinity becomes 1 as well.
        const double seconds = std::isfinite(number) ? std::clamp(number, 1.0, 60.0) : 1.0;
        goalWindowEnd = goalStart + SecondsToTicks(static_cast<float>(seconds));
        ++goalCount;
        Emit(EvGoalWindow, PackPoint(Layout().service), 0, 0);
        return true;
    }
    if (action == "admit") {
        const int32_t kind = IndexOf(data->customerIndex, value.empty() ? std::string("regular") : value);
        if (kind < 0) return false;
        // With maxOrders already waiting nobody is admitted, yet the action still counts as
        // accepted. Only an unknown customer type is refused.
        if (WaitingCount() < profile.maxOrders) AdmitCustomer(kind);
        return true;
    }
    RuleSet* rules = data->ruleSet.get();
    if (action == "patience") {
        if (!rules) return false;
        // The context's functions are wrapped with this lease, so the scope opens before they are
        // built and stays open until the call has returned.
        Vorn::Scripts::LeaseScope scope(rules->lease);
        sol::state_view lua(rules->lua.lua_state());
        sol::table ctx = EventContext(*rules, lua, rules->lease);
        sol::protected_function f = ctx["patience"];
        sol::protected_function_result r = f(number);
        return r.valid();
    }
    if (action == "fill_stations") {
        for (Station& s : stations)
            if (s.kind == K(StationKind::Pot) || s.kind == K(StationKind::Fryer) || s.kind == K(StationKind::Drinks)) {
                s.state = 3;
                s.portions = s.maxPortions;
                s.deadline = 0;
            }
        return true;
    }
    // The length test keeps a bare "graph:" with no name out of this branch. It goes on to the
    // OnEvent hook like any other unknown action.
    if (action.size() > 6 && action.compare(0, 6, "graph:") == 0) {
        // Graphs are named by their id, as the Studio's triggers write them; a shown name is
        // only a fallback (and defaults to the id anyway).
        const std::string name = action.substr(6);
        const size_t n = std::min(data->eventGraphs.size(), graphRunners.size());
        // All ids are tried before any shown name, so a graph whose name equals another graph's id
        // cannot be started in its place.
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < n; ++i) {
                const EventGraph& g = data->eventGraphs[i];
                if ((pass == 0 ? g.id : g.name) == name) {
                    g.Start(graphRunners[i], tick);
                    return true;
                }
            }
        return false;
    }
    if (!rules || !rules->Has(Hook::OnEvent)) return false;
    bool ok = false;
    HookResult r = rules->CallHook(
        Hook::OnEvent, true,
        [&](lua_State* L, const LeasePtr& lease) {
            sol::state_view lua(L);
            sol::table ctx = EventContext(*rules, lua, lease);
            ctx.push();
            sol::stack::push(L, action);
            sol::stack::push(L, value);
            sol::stack::push(L, number);
            // Must equal the number of values pushed above: the context, the action, the value and
            // the number.
            return 4;
        },
        [&](const sol::object& v) { ok = v.get_type() == sol::type::boolean && v.as<bool>(); });
    // A failing hook sets scriptError, which also stops the event graphs and keeps the football
    // kid from starting.
    if (r.called && !r.ok) {
        scriptError = r.error;
        return false;
    }
    return r.called && ok;
}

// Adds patience, admit and incident to the rule context. The lambdas hold a raw pointer to this
// Sim, and each one is wrapped with the lease that was passed in.
sol::table Sim::EventContext(RuleSet&, sol::state_view lua, const LeasePtr& lease) {
    sol::table ctx = MakeRuleCtx(*this, lua, lease);
    Sim* s = this;
    ctx.set_function("patience", Vorn::Scripts::Guarded<std::function<void(double)>>::Wrap(
                                     lease, std::function<void(double)>([s](double seconds) {
                                         if (!std::isfinite(seconds)) return;
                                         // A script can only lengthen patience, by at most 120
                                         // seconds a call: -5 adds nothing and 500 adds 120.
                                         const float c = static_cast<float>(std::clamp(seconds, 0.0, 120.0));
                                         const int64_t add = SecondsToTicks(c);
                                         for (Customer& cu : s->customers)
                                             if (cu.state == 1 || cu.state == 2) cu.patienceDeadline += add;
                                     })));
    ctx.set_function("admit", Vorn::Scripts::Guarded<std::function<void(std::string)>>::Wrap(
                                  lease, std::function<void(std::string)>([s](std::string id) {
                                      const int32_t kind = IndexOf(s->data->customerIndex, id);
                                      if (kind >= 0 && s->WaitingCount() < s->profile.maxOrders) s->AdmitCustomer(kind);
                                  })));
    ctx.set_function("incident", Vorn::Scripts::Guarded<std::function<bool(int32_t)>>::Wrap(
                                     lease, std::function<bool(int32_t)>([s](int32_t kind) {
                                         // The range is checked before the cast because uint8_t
                                         // would wrap: 257 would otherwise turn into kind 1.
                                         if (kind < 1 || kind > 4) return false;
                                         return s->StartIncident(static_cast<uint8_t>(kind), true);
                                     })));
    return ctx;
}

// ---------------------------------------------------------------------------------------------
// Incidents

Point Sim::KidGate() const {
    const Kitchen& k = Layout();
    return {k.x1 + k.fenceOffset + 0.5f, k.y0 + k.gateOffset};
}

Point Sim::BreakerPoint() const {
    const Kitchen& k = Layout();
    return {k.x1 + k.breaker.x, k.y1 + k.breaker.y};
}

void Sim::PlanPath(std::vector<Point>& path, Point from, Point to, float radius) const {
    const Kitchen& k = Layout();
    // With an exterior the search area grows by the patio width beyond x1 and by 0.45 beyond y1.
    // Without one, paths stay inside the kitchen walls. An empty path is read by
    // FindMachineDropSpot as unreachable.
    const Point hi{k.exterior ? k.x1 + k.patioWidth : k.x1, k.exterior ? k.y1 + 0.45f : k.y1};
    NavGrid(path, {k.x0, k.y0}, hi, from, to, 0.125f, [&](Point p) { return IsBlocked(p, radius); });
}

float Sim::MopSeconds() const { return static_cast<float>(std::clamp(Setting("spill_mop", 2.5), 0.5, 10.0)); }

// Walks a thrown curve from the given point to the station and fails at the first obstacle. The
// target station itself is exempt, and the two end points are not sampled.
bool Sim::IsArcClear(const Station& station, Point from) const {
    const Kitchen& k = Layout();
    const std::vector<WallRect> obstacles = Obstacles(k);
    for (int i = 1; i <= 99; ++i) {
        const float t = static_cast<float>(i) / 100.0f;
        const Point p{from.x + (station.position.x - from.x) * t, from.y + (station.position.y - from.y) * t};
        // A sine hump of 0.9 on top of a straight line from 0.16 at the start to 0.8 at the
        // station. Halfway, at t = 0.5, this gives 0.9 + 0.08 + 0.4 = 1.38.
        const float h = 0.9f * std::sin(kPi * t) + 0.16f * (1 - t) + 0.8f * t;
        // Only props are compared with the height of the curve, so it may pass over a low one.
        // Walls and other stations block it at any height.
        for (const SceneProp& prop : k.props) {
            if (!prop.solid) continue;
            if (std::fabs(p.x - prop.position[0]) <= prop.size[0] / 2 + 0.08f &&
                std::fabs(p.y - prop.position[1]) <= prop.size[1] / 2 + 0.08f &&
                std::fabs(h - prop.position[2]) <= prop.size[2] / 2 + 0.08f)
                return false;
        }
        for (const WallRect& w : obstacles)
            if (p.x >= w.x0 - 0.08f && p.x <= w.x1 + 0.08f && p.y >= w.y0 - 0.08f && p.y <= w.y1 + 0.08f) return false;
        for (const Station& o : stations)
            if (o.id != station.id && std::fabs(p.x - o.position.x) < 0.55f && std::fabs(p.y - o.position.y) < 0.55f)
                return false;
    }
    return true;
}

bool Sim::FindMachineDropSpot(const Station& s, Point& out) const {
    // Tried in order: in front of the station, its two sides, then behind it. The first spot that
    // fits wins.
    const float dirs[4] = {s.facing, s.facing + kPi / 2, s.facing - kPi / 2, s.facing + kPi};
    std::vector<Point> path;
    for (float a : dirs) {
        const Point c{s.position.x + 1.15f * std::cos(a), s.position.y + 1.15f * std::sin(a)};
        if (IsBlocked(c, 0.42f)) continue;
        for (int32_t i = 0; i < chefCount && i < kSeats; ++i) {
            const Chef& chef = chefs[i];
            if (!chef.active || !chef.present) continue;
            // A free spot is not enough. At least one present chef must be able to walk there, or
            // the fallen machine could not be picked up again.
            PlanPath(path, chef.position, c, data->chefRadius);
            if (!path.empty()) {
                out = c;
                return true;
            }
        }
    }
    return false;
}

// Every refusal comes before incident is set, so after a false result the caller can go on and try
// another kind, as TickIncidents does.
bool Sim::StartIncident(uint8_t kind, bool scripted) {
    if (!data || kind == 0 || kind > 4) return false;
    const Kitchen& k = Layout();
    if (!k.exterior && kind != 4) return false;
    // One incident at a time. A machine still off its place counts too, even after the kid's own
    // incident has ended.
    if (incident != 0 || machineStation >= 0 || powerCut) return false;
    // Once scolded, the kid does not come back by chance, but a scripted start still works.
    if (kind == 2 && !scripted && kidScolded) return false;
    // Only the kid's script moves and ends the kid: without one the kid would never leave.
    if (kind == 2 && (!data->ruleSet || !data->ruleSet->Has(Hook::TickIncident) || !scriptError.empty())) return false;
    kickPoint = {k.x1 + 1, k.y1 + k.patioDoorOffset};
    std::vector<int32_t> candidates;
    std::vector<Point> spots;
    for (const Station& s : stations) {
        if (s.state == 5) continue;
        Point spot;
        switch (kind) {
        case 1:
            if (DefOf(s).electric) candidates.push_back(s.id);
            break;
        case 2:
            // The kid is only sent when the ball can reach the station and the machine has
            // somewhere to land. DropMachine searches for the spot again, since chefs may have
            // moved by then.
            if (IsCooking(s.kind) && IsArcClear(s, kickPoint) && FindMachineDropSpot(s, spot)) candidates.push_back(s.id);
            break;
        case 3:
            // By chance a fire starts only at a station in state 2 or 4. A scripted fire may take
            // any cooking station that is not in state 5.
            if (IsCooking(s.kind) && (scripted || s.state == 2 || s.state == 4)) candidates.push_back(s.id);
            break;
        case 4:
            if ((s.kind == K(StationKind::Pot) || s.kind == K(StationKind::Fryer) || s.kind == K(StationKind::Drinks)) &&
                FreeSpotBeside(s.id, spot)) {
                candidates.push_back(s.id);
                // For spills, spots runs parallel to candidates, and the same pick later reads
                // both. The two lists must be filled and filtered together.
                spots.push_back(spot);
            }
            break;
        }
    }
    // A scripted spill prefers the drinks stations and falls back to the full list when none of
    // them has a free spot beside it.
    if (kind == 4 && scripted) {
        std::vector<int32_t> drinks;
        std::vector<Point> drinkSpots;
        for (size_t i = 0; i < candidates.size(); ++i)
            if (stations[candidates[i]].kind == K(StationKind::Drinks)) {
                drinks.push_back(candidates[i]);
                drinkSpots.push_back(spots[i]);
            }
        if (!drinks.empty()) {
            candidates = drinks;
            spots = drinkSpots;
        }
    }
    if (candidates.empty()) return false;
    incident = kind;
    // Drawn only once a candidate is certain. A draw of 17 with 5 candidates picks index 2.
    const size_t pick = static_cast<size_t>(NextRandom(incidentRng) % candidates.size());
    // Candidates hold station ids, and these are used as indices into stations throughout, so an
    // id must equal its position in that list.
    incidentStation = candidates[pick];
    incidentStart = tick;
    // For a fire this is the end of the warning, when TickIncidents moves it to stage 1. For the
    // kid it is the limit used when the script can no longer run. Power cuts and spills replace it
    // below.
    incidentDeadline = tick + (kind == 2 ? 2400 : SecondsToTicks(static_cast<float>(Setting("fire_warning", 3))));
    incidentStage = 0;
    incidentUser = -1;
    incidentUserTick = -1;
    incidentProgress = 0;
    breakerResets = 0;
    ballKicked = ballImpacted = kidWalking = 0;
    kidFacing = kPi;
    ballPoint = kickPoint;
    ballHeight = 0.16f;
    incidentPoint = kickPoint;
    kidPath.clear();
    kidPathStep = 0;
    ++incidentCount;
    if (kind == 2) {
        // The kid starts at the gate in stage 4, while kickPoint keeps the place on the patio from
        // which the arc was tested.
        incidentStage = 4;
        incidentPoint = ballPoint = KidGate();
        ballHeight = 0.16f;
    } else if (kind == 4) {
        incidentPoint = kickPoint = ballPoint = spots[pick];
        ballHeight = 0;
        incidentDeadline = tick;
    }
    if (!scripted) {
        ++naturalIncidents;
        // Crews of one or two get 1200 extra ticks of patience for guests in state 1 or 2, but
        // only when the incident came by chance.
        if (crewSize <= 2)
            for (Customer& c : customers)
                if (c.state == 1 || c.state == 2) c.patienceDeadline += 1200;
    }
    if (kind == 1) {
        powerCut = 1;
        powerCutEnd = 0;
        // Already reached, so the first well-timed press at the breaker counts without a wait.
        incidentDeadline = tick;
        Emit(EvPowerCut, PackPoint(BreakerPoint()), 0, 0);
    } else {
        const Point at = kind == 2 ? kickPoint : kind == 4 ? incidentPoint : stations[incidentStation].position;
        Emit(EvIncident, PackPoint(at), kind, 0);
    }
    return true;
}

void Sim::EndIncident() {
    if (incident == 1) {
        powerCut = 0;
        powerCutEnd = 0;
        Emit(EvPowerBack, PackPoint(BreakerPoint()), 0, 0);
    } else if (machineStation < 0) {
        const bool atPoint = incident == 4 || incidentStation < 0 || static_cast<size_t>(incidentStation) >= stations.size();
        Emit(EvReady, PackPoint(atPoint ? incidentPoint : stations[incidentStation].position), 0, 0);
    }
    // For the same reason a lesson with a fallen machine is not done here but when the machine is
    // back in place.
    if (clockHeld && data->shift.incidentLesson > 0 && machineStation < 0) incidentDone = 1;
    incident = 0;
    incidentProgress = 0;
    incidentStation = -1;
    incidentUser = -1;
    // The next chance comes 21600 to 32399 ticks from now, and scripted incidents push it back
    // too.
    nextIncidentTick = tick + 21600 + static_cast<int64_t>(NextRandom(incidentRng) % 10800);
}

void Sim::DropMachine() {
    if (incident != 2 || incidentStation < 0 || ballImpacted || machineStation >= 0) return;
    const Station& s = stations[incidentStation];
    Point spot;
    // Leaves before ballImpacted is set, so a later call can try again once a spot has become
    // free.
    if (!FindMachineDropSpot(s, spot)) return;
    ballImpacted = 1;
    machineCarrier = -1;
    machineLock = 0;
    machineLiftTick = machineReturnStart = 0;
    machineStation = s.id;
    machinePoint = spot;
    machineFallFrom = s.position;
    machineFallHeight = 1.1f;
    machineFallStart = tick;
    machineFallEnd = tick + SecondsToTicks(static_cast<float>(std::clamp(Setting("machine_fall", 0.65), 0.15, 2.0)));
    // Lifting is allowed only after the fall and the lock time together: with the fallbacks 0.65 +
    // 3 = 3.65 seconds.
    machineSettle =
        machineFallEnd + SecondsToTicks(static_cast<float>(std::clamp(Setting("machine_lock", 3), 0.0, 30.0)));
    // Work is released on both sides, the station's worker and each chef who points at the
    // station, so neither keeps a link to a machine that is gone.
    stations[s.id].worker = -1;
    for (Chef& c : chefs)
        if (c.workStation == s.id) {
            c.workStation = -1;
            c.work = 0;
            c.workLatch = 0;
        }
    Emit(EvMachineFell, PackPoint(s.position), s.id, 0);
}

// Drops the carried machine at the chef's own position, also when TickIncidents finds that the
// carrier has left. machineStation stays set, so the station remains stopped until the machine is
// returned.
void Sim::SetMachineDown(Chef& chef) {
    machineCarrier = -1;
    machinePoint = chef.position;
    machineFallFrom = {chef.position.x + 0.48f * std::cos(chef.facing), chef.position.y + 0.48f * std::sin(chef.facing)};
    machineFallHeight = 0.93f;
    machineFallStart = tick;
    // Unlike after the ball's hit there is no extra lock: the machine can be lifted again as soon
    // as the 42 ticks of falling are over.
    machineFallEnd = machineSettle = tick + 42;
    machineLiftTick = 0;
    Emit(EvPutDown, PackPoint(chef.position), 0, 0);
}

bool Sim::IsStationStopped(const Station& s) const {
    if (powerCut && s.def >= 0 && data && DefOf(s).electric) return true;
    if (s.id == machineStation) return true;
    // A fire stops its station only from stage 1 on. During the warning in stage 0 the station
    // keeps working.
    return incident == 3 && incidentStage == 1 && s.id == incidentStation;
}

void Sim::TickIncidents() {
    const Shift& shift = data->shift;
    const Kitchen& k = Layout();
    // 1
    if (machineStation >= 0 && machineCarrier >= 0 &&
        (machineCarrier >= kSeats || !chefs[machineCarrier].active || !chefs[machineCarrier].present))
        SetMachineDown(chefs[std::clamp(machineCarrier, 0, kSeats - 1)]);
    // 2
    if (machineStation >= 0 && machineLock > 0 && tick >= machineLock) {
        // Read before machineStation is cleared on the next line, because it is the index.
        const Point at = stations[machineStation].position;
        machineStation = machineCarrier = -1;
        machineLock = 0;
        machineLiftTick = machineReturnStart = 0;
        Emit(EvPutDown, PackPoint(at), 0, 0);
        if (clockHeld && shift.incidentLesson == 2) incidentDone = 1;
    }
    // 3
    if (shift.goalLesson && goalCount == 0 && tick >= 240) RunEventAction("goal", "", 15);
    // 4
    const Point home{k.x1 + k.extinguisher.x, k.y1 + k.extinguisher.y};
    // When the holder has left, the extinguisher goes back to its home spot instead of leaving
    // with the chef.
    if (toolHolder >= 0 && (toolHolder >= kSeats || !chefs[toolHolder].active || !chefs[toolHolder].present)) {
        toolHolder = -1;
        sprayUntil = 0;
        toolSpot = home;
    }
    // UseIncident puts the tool down wherever the chef stands. If that spot is blocked, the tool
    // returns home so that it stays within reach.
    if (toolHolder < 0 && IsBlocked(toolSpot, 0.12f)) toolSpot = home;
    // 5
    if (incidentUser >= 0 && (incidentUser >= kSeats || !chefs[incidentUser].active || !chefs[incidentUser].present ||
                              incidentUserTick < tick - 1))
        incidentUser = -1;
    // 6
    if (clockHeld) {
        // Tried again each tick until the incident really starts, because a refusal leaves
        // lessonIncidentStarted unset.
        if (shift.incidentLesson > 0 && !lessonIncidentStarted &&
            StartIncident(static_cast<uint8_t>(shift.incidentLesson), true))
            lessonIncidentStarted = 1;
        if (shift.tableLesson && !tableLessonDone && !tables.empty() && customers.empty() && !shift.customerTypes.empty()) {
            // AdmitCustomer may add nobody, so the size is compared before back() is touched.
            const size_t before = customers.size();
            AdmitCustomer(shift.customerTypes[0]);
            const int32_t tea = IndexOf(data->recipeIndex, "tea");
            if (customers.size() > before) {
                // The lesson guest orders exactly one cup, so the one tea handed over completes it.
                if (tea >= 0) {
                    OrderLine line;
                    line.recipe = tea;
                    customers.back().lines = {line};
                }
                --admitted;
            }
        }
    } else if (phase == 1 && shift.incidents != 0 && incident == 0 && !powerCut && !GoalWindowOpen()) {
        // 7
        if (nextIncidentTick > 0 && tick >= nextIncidentTick && (shift.endless || naturalIncidents == 0)) {
            // Moved on before the attempt, so a refused one waits 1440 ticks instead of running
            // again every tick. After a successful start EndIncident sets a new time.
            nextIncidentTick = tick + 1440;
            // True when no match is planned, or when it is more than 7200 ticks away in either
            // direction.
            const bool football = footballNextTick == 0 || std::llabs(footballNextTick - tick) > 7200;
            if ((shift.endless || tick + 6000 < phaseDeadline) && IsEventWindowFree(tick, tick + 5400) && football) {
                std::vector<uint8_t> kinds;
                // Bit kind - 1 allows that kind: a mask of 10, binary 1010, allows kinds 2 and 4.
                for (uint8_t kind = 1; kind <= 4; ++kind)
                    if (shift.incidents & (1 << (kind - 1))) kinds.push_back(kind);
                if (!kinds.empty()) {
                    // Starts at a random kind and goes round the list until one starts. With kinds
                    // 1, 3, 4 and first = 1 the order is 3, 4, 1.
                    const size_t first = static_cast<size_t>(NextRandom(incidentRng) % kinds.size());
                    for (size_t i = 0; i < kinds.size(); ++i)
                        if (StartIncident(kinds[(first + i) % kinds.size()], false)) break;
                }
            }
        }
    }
    // 8
    if (incident == 2) {
        // The same conditions as in StartIncident, tested each tick because a script error can
        // arise while the kid is already there.
        const bool scriptRuns = data->ruleSet && data->ruleSet->Has(Hook::TickIncident) && scriptError.empty();
        if (scriptRuns) TickKidScript();
        else if (tick >= incidentDeadline) EndIncident();  // nobody left to send the kid home
    }
    // 9
    if (incident == 3 && incidentStage == 0 && tick >= incidentDeadline) {
        // Leaving stage 0 also ensures that the fire event is sent once per incident.
        incidentStage = 1;
        Emit(EvFire, PackPoint(stations[incidentStation].position), incidentStation, 0);
    }
    // 10
    for (Station& s : stations) s.powered = IsStationStopped(s) ? 0 : 1;
    // 11
    TickTables();
}

// Returns true when the input was taken here. The order matters: a carried machine comes first,
// then lifting one, then the extinguisher, and only then the target in front of the chef.
bool Sim::UseIncident(Chef& chef, const InputFrame& frame) {
    const bool interact = frame.interact != 0;
    const bool held = frame.work != 0 || frame.workHeld != 0;
    const bool putDown = frame.drop != 0;
    const Kitchen& k = Layout();
    auto status = [&](const std::string& text, int64_t ticks) {
        chef.status = text;
        chef.statusUntil = tick + ticks;
    };
    // 1
    if (CarriesMachine(chef)) {
        // While carrying, even an idle frame counts as taken, so the chef can do nothing else
        // until the machine is down or returned.
        if (!interact && !putDown) return true;
        if (chef.target == machineStation) {
            machineReturnFrom = {chef.position.x + 0.48f * std::cos(chef.facing),
                                 chef.position.y + 0.48f * std::sin(chef.facing)};
            machineReturnHeight = 0.93f;
            machineReturnStart = tick;
            // The station stays stopped until this tick, when TickIncidents clears machineStation.
            // A value above 0 also keeps anyone from lifting the machine during the return.
            machineLock =
                tick + SecondsToTicks(static_cast<float>(std::clamp(Setting("machine_return", 0.35), 0.1, 1.5)));
            machineCarrier = -1;
            chef.actionTime = 0.45f;
        } else if (putDown) {
            SetMachineDown(chef);
        }
        return true;
    }
    // 2
    if (chef.target == 2003 && interact && machineStation >= 0 && machineCarrier < 0 && machineLock == 0) {
        bool result = false;
        if (tick < machineSettle) {
            status("Wait for it to settle", 240);
        } else if (chef.HandsEmpty() && toolHolder != chef.seat) {
            machineCarrier = chef.seat;
            machineLiftTick = tick;
            chef.actionTime = 0.45f;
            Emit(EvPickup, PackPoint(machinePoint), 0, 0);
            result = true;
        } else {
            status("Empty your hands to lift the machine", 240);
        }
        // A chef with the extinguisher goes on to the next step, so the tool can still be used or
        // put down while facing the machine.
        if (!putDown && toolHolder != chef.seat) return true;
        (void)result;
    }
    // 3
    if (toolHolder == chef.seat) {
        if (putDown) {
            toolHolder = -1;
            toolSpot = chef.position;
            sprayUntil = 0;
            Emit(EvPutDown, PackPoint(chef.position), 0, 0);
        } else if (held) {
            // Only two ticks ahead, so the spray ends almost at once unless the button is held and
            // this is renewed.
            sprayUntil = tick + 2;
            chef.actionTime = 0.15f;
            if (incident == 3 && incidentStage == 1 && incidentStation >= 0) {
                const Station& s = stations[incidentStation];
                const Point d{s.position.x - chef.position.x, s.position.y - chef.position.y};
                const float len = std::sqrt(d.x * d.x + d.y * d.y);
                // Out of reach beyond 2.1. The lower limit avoids dividing by almost zero when the
                // chef stands on the station's centre.
                if (len >= 0.01f && len <= 2.1f) {
                    const float cosine = (std::cos(chef.facing) * d.x + std::sin(chef.facing) * d.y) / len;
                    // The cosine of the angle between the chef's facing and the fire: 0.72 allows
                    // about 44 degrees to either side.
                    if (cosine > 0.72f && IsArcClear(s, chef.position)) {
                        incidentProgress += kTickSeconds;
                        // Four seconds of well-aimed spray put the fire out. Progress is shared,
                        // so several chefs add up, and the small margin absorbs rounding from the
                        // many additions.
                        if (incidentProgress >= 4.0f - 1e-4f) EndIncident();
                    }
                }
            }
        }
        return true;
    }
    // 4
    if (putDown) return false;
    // 5
    const int32_t t = chef.target;
    if (t == 2001) {
        if (interact && chef.HandsEmpty() && toolHolder < 0) {
            toolHolder = chef.seat;
            Emit(EvPickup, PackPoint(chef.position), 0, 0);
        }
        return true;
    }
    if (t == 2002) {
        // Stage 3 is the reaction to the scolding. It is entered here once, and kidScolded then
        // also blocks further visits by chance.
        if (interact && incident == 2 && incidentStage != 3 && !kidScolded) {
            kidScolded = 1;
            incidentStage = 3;
            incidentDeadline = tick + SecondsToTicks(static_cast<float>(Setting("scold_reaction", 0.8)));
            // The old route is dropped because it belonged to the stage that was just cut short.
            kidPath.clear();
            kidPathStep = 0;
            status("Oi! No football in the kitchen!", incidentDeadline - tick);
            chef.actionTime = 0.5f;
        }
        return true;
    }
    if (t == 2004) {
        if (incident == 4 && chef.HandsEmpty() && held) {
            incidentUser = chef.seat;
            incidentUserTick = tick;
            chef.actionTime = 0.15f;
            const float before = incidentProgress;
            incidentProgress += kTickSeconds / (chef.twoHands ? 1.0f : 0.85f);
            // One work event for each 0.45 of progress: going from 0.44 to 0.46 changes the floor
            // from 0 to 1 and sends it.
            if (std::floor(incidentProgress / 0.45f) > std::floor(before / 0.45f))
                Emit(EvWorkStart, PackPoint(incidentPoint), chef.seat, 0);
            if (incidentProgress >= MopSeconds() - 1e-4f) {
                status("All dry!", 180);
                EndIncident();
            }
        }
        return true;
    }
    if (t == 2000) {
        // One chef at a time. TickIncidents frees the place once the user has skipped a tick, so
        // another can take over.
        if (incident == 1 && chef.hands[0] < 0 && (held || interact) && (incidentUser < 0 || incidentUser == chef.seat)) {
            incidentUser = chef.seat;
            incidentUserTick = tick;
            chef.actionTime = 0.15f;
            // Time runs in cycles of 240 ticks from the start of the incident. A press counts in
            // the middle half, from tick 60 to tick 180 of a cycle.
            const float phaseInWindow = static_cast<float>((tick - incidentStart) % 240) / 240.0f;
            bool success = interact && tick >= incidentDeadline && phaseInWindow >= 0.25f && phaseInWindow <= 0.75f;
            // Holding is the slower way for those who miss the timing. A timed press clears the
            // progress gathered so far.
            if (!success && held) {
                incidentProgress += kTickSeconds;
                success = incidentProgress >= static_cast<float>(Setting("breaker_hold", 2.4)) - 1e-4f;
            }
            if (success) {
                ++breakerResets;
                incidentProgress = 0;
                Emit(EvBreaker, PackPoint(BreakerPoint()), breakerResets, 0);
                // The start of the next cycle, so one cycle gives at most one timed reset. With
                // start 1000 and tick 1310: 1310 - 70 + 240 = 1480.
                incidentDeadline = tick - ((tick - incidentStart) % 240) + 240;
                // A lone chef needs two resets, a larger crew three.
                if (breakerResets >= (crewSize == 1 ? 2 : 3)) EndIncident();
            }
        }
        return true;
    }
    // Targets from 2100 up are tables, with the index added. The bound keeps a target past the
    // last table from reading outside the list.
    if (t >= 2100 && static_cast<size_t>(t - 2100) < tables.size()) {
        Table& table = tables[static_cast<size_t>(t - 2100)];
        if (table.state == 5 && chef.hands[0] < 0 && held) {
            // A table takes progress once per tick, so two chefs clearing it together are no
            // faster than one.
            if (table.lastClearTick != tick) {
                table.lastClearTick = tick;
                table.clearProgress += kTickSeconds;
                chef.actionTime = 0.15f;
                float need = static_cast<float>(Setting("table_clear", 1.2));
                // The upgrade halves the time, from the fallback 1.2 to 0.6 seconds.
                if (HasUpgrade("table_caddy")) need *= 0.5f;
                if (table.clearProgress >= need - 1e-4f) {
                    // A fresh Table also clears the customer, the progress and the state, so
                    // nothing of the last guest remains.
                    table = Table{};
                    if (clockHeld) tableLessonDone = 1;
                    Emit(EvPutDown, PackPoint(chef.position), 0, 0);
                }
            }
        } else if ((table.state == 1 || table.state == 3) && interact && chef.hands[0] >= 0) {
            Customer* c = CustomerById(table.customer);
            // Nothing is served once the guest's patience has run out, even if the guest is still
            // found at the table.
            if (c && c->patienceDeadline > tick) ServeTable(chef, *c);
        }
        return true;
    }
    (void)k;
    return false;
}

}  // namespace Tamsek
