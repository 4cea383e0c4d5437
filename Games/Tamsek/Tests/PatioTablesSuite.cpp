// The patio audit's table service (at the end of every crew pass) and what follows the passes:
// the six chapter days, the campaign incident scheduler, the bought extra table and the first
// patio lesson played through a real session.
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

#include "Games/Tamsek/Session/Seats.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/Tour.h"
#include "Games/Tamsek/Tests/PatioStaging.h"

namespace Tamsek::Tests {

namespace {

bool Waiting(const Customer& c) { return c.state == 1 || c.state == 2; }

// A party without order lines counts as served, which ends the serving loop.
bool AllServed(const Customer& c) {
    for (const OrderLine& line : c.lines)
        if (!line.served) return false;
    return true;
}

}  // namespace

// Replaces the guests, walkers and tables with an empty room of two tables, so the result does not
// depend on the crew size or on the incidents before. It then follows table 0 through one whole
// visit: seated, served, eating, asking for an extra, leaving and being cleared.
void PatioTableService(PatioPass& p) {
    Sim& sim = *p.sim;
    Chef& chef = sim.chefs[0];
    sim.customers.clear();
    sim.walkers.clear();
    sim.nextCustomerId = 1;
    sim.tables.assign(2, Table{});
    const int32_t kind = p.data.shift.customerTypes.empty() ? 0 : p.data.shift.customerTypes[0];
    sim.AdmitCustomer(kind);
    // Keeps the id and not a reference, because the customer list may change while ticks run.
    const int32_t guest = sim.customers.empty() ? -1 : sim.customers.back().id;
    p.check(guest >= 0 && sim.customers.back().table == 0 && sim.tables[0].state == 1,
            "admission seats a party at a free table");

    // Serve every line straight to the table, never through the window's choice.
    for (;;) {
        // Looked up afresh each round, since the last serving may have moved or removed the guest.
        Customer* c = sim.CustomerById(guest);
        if (!c || !Waiting(*c) || AllServed(*c)) break;
        // Always found: AllServed has just said that at least one line is open.
        const OrderLine* line = nullptr;
        for (const OrderLine& l : c->lines)
            if (!l.served) {
                line = &l;
                break;
            }
        const RecipeDef& recipe = p.data.recipes[static_cast<size_t>(line->recipe)];
        // The large container needs both a size above 0 and a recipe that has one. A size 1 order
        // for a recipe with containerLarge -1 goes into the ordinary container.
        const int32_t container = line->size > 0 && recipe.containerLarge >= 0 ? recipe.containerLarge : recipe.container;
        Dish& dish = sim.CreateDish(container, line->size);
        dish.recipe = line->recipe;
        dish.mods = static_cast<uint32_t>(line->mods);
        dish.boxed = line->packaged;
        dish.finished = 1;
        // Copied before the move, so everything after it finds the dish by id and not through the
        // reference.
        const int32_t id = dish.id;
        sim.MoveDish(id, ItemPlace{ItemPlace::Chef, 0, 0});
        // A negative result means that the window claims the dish for nobody, leaving it to be
        // carried to the table.
        p.check(sim.ServeTarget(*sim.Item(id)) < 0, "window never consumes a seated table's dish");
        p.Place(0, p.ServiceEdge(0), 0);
        p.Grab();
        // A dish still in hand was refused. Without the break the same line would stay open and
        // the loop would never end.
        if (chef.hands[0] == id) {
            p.check(false, "direct table serving succeeds");
            break;
        }
    }
    const Customer* c = sim.CustomerById(guest);
    p.check(sim.tables[0].state == 2 && c && c->completed, "completed meal pays once and stays to eat");

    // Taken after the base meal is paid, so any later difference could come only from the extra
    // request.
    const int32_t hearts = sim.hearts, served = sim.served, revenue = sim.revenue;
    p.Empty(1452);
    p.check(sim.tables[0].state == 3 && !sim.customers.empty() && sim.customers.back().tableExtra,
            "one optional mid-meal request appears from the current menu");
    p.SnapshotCheck("table meal and optional order survive snapshots");
    // Makes the extra run out on the next tick instead of waiting for the guest's patience to end.
    if (!sim.customers.empty()) sim.customers.back().patienceDeadline = sim.tick + 1;
    p.Empty(1);
    p.check(sim.hearts == hearts && sim.served == served && sim.revenue == revenue,
            "missing an extra keeps hearts, base payment and completion statistics");
    p.Empty(396);
    p.check(sim.tables[0].state == 5, "guests leave before the table becomes dirty");
    p.Place(0, p.ServiceEdge(0), 0);
    // Holds the work button beside the table until the dirty state 5 returns to the free state 0.
    p.Hold(0, 156);
    p.check(sim.tables[0].state == 0, "held clearing makes the place available again");
    p.ClearFrames();
}

namespace {

void ChapterDays(const Vorn::Games::GameSpec& spec, Check check) {
    for (int day = 1; day <= 6; ++day) {
        for (const int crew : {1, 2, 4, 8}) {
            DataSet data;
            DataSet::Load(data, spec, "shifts/q0" + std::to_string(day) + ".lua");
            auto sim = Tamsek::MakeSim();
            sim->StartShift(data, crew, {}, 11, nullptr);
            sim->clockHeld = 1;
            // One tick has to be enough for a practice day to start its incident or seat its first
            // guest.
            RunIdleTicks(*sim, 1);
            check(static_cast<int32_t>(sim->tables.size()) == data.shift.tables && sim->Layout().exterior,
                  "all six chapter days load with authored patio content");
            if (data.shift.incidentLesson != 0)
                check(sim->incident != 0 && !sim->IsLessonDone(),
                      "practice starts the taught incident before allowing service");
            if (data.shift.tableLesson)
                check(!sim->customers.empty() && sim->customers[0].table == 0 && !sim->IsLessonDone(),
                      "first table practice admits a safe tea lesson");
        }
    }
}

// Makes an incident due at once in a shift emptied of other arrivals, then makes a second one due
// to show that the budget is spent.
void Scheduler(const Vorn::Games::GameSpec& spec, Check check) {
    DataSet data;
    DataSet::Load(data, spec, "shifts/q06.lua");
    auto sim = Tamsek::MakeSim();
    sim->StartShift(data, 8, {}, 4, nullptr);
    // The shift starts for eight and drops to two, so the extra patience can come only from the
    // connected crew and not from the starting size.
    sim->SetCrewSize(2);
    sim->phase = 1;
    sim->phaseDeadline = 36000;
    sim->footballNextTick = 0;
    sim->waveRunners.clear();
    sim->graphRunners.clear();
    // Due on the first tick, so a single idle tick below is enough to trigger it.
    sim->nextIncidentTick = 1;
    sim->AdmitCustomer(data.shift.customerTypes.empty() ? 0 : data.shift.customerTypes[0]);
    const bool admitted = !sim->customers.empty();
    const int64_t d0 = admitted ? sim->customers[0].patienceDeadline : 0;
    // The random state must be unchanged after the incident is chosen; otherwise an incident would
    // alter which customers come later.
    const uint64_t r0 = sim->customerRng;
    RunIdleTicks(*sim, 1);
    check(admitted && sim->incident != 0 && sim->naturalIncidents == 1 && sim->customers[0].patienceDeadline > d0,
          "scheduler budgets one incident and grants duo relief based on connected crew");
    check(sim->customerRng == r0, "neighborhood random selection is independent of customer RNG");
    // The first incident is ended before the next is due, so a refusal comes from the count of one
    // already used and not from an overlap.
    sim->EndIncident();
    sim->nextIncidentTick = sim->tick + 1;
    RunIdleTicks(*sim, 1);
    check(sim->incident == 0 && sim->naturalIncidents == 1, "campaign scheduler cannot stack a second disruptive incident");

    auto extra = Tamsek::MakeSim();
    const int32_t table = IndexOf(data.upgradeIndex, "patio_table");
    // Without the upgrade in the data the shift starts with none, and the check then fails on the
    // index.
    extra->StartShift(data, 2, table >= 0 ? std::vector<int32_t>{table} : std::vector<int32_t>{}, 5, nullptr);
    check(table >= 0 && extra->tables.size() == sim->tables.size() + 1, "purchased extra table materializes");
}

// The first patio lesson through a session: walking on the tour grid, cooking, serving the table.
class Lesson {
public:
    Lesson(const Vorn::Games::GameSpec& spec, const std::filesystem::path& save) : session(false, spec, save.string()) {}

    Sim& S() { return *session.sim; }

    // Steers chef 0 along the tour path with movement input alone, so walls and counters apply as
    // they do to a player. It fails when there is no path or when a waypoint is not reached in 239
    // ticks.
    bool WalkTo(Point to, float facing) {
        Chef& chef = S().chefs[0];
        const std::vector<Point> path = NavGrid::TourPath(session, chef.position, to);
        if (path.empty()) return false;
        for (const Point w : path) {
            for (int i = 0;; ++i) {
                const float dx = w.x - chef.position.x, dy = w.y - chef.position.y;
                const float d = std::hypot(dx, dy);
                // Leaving the loop here also keeps d above zero for the divisions below.
                if (d <= 0.08f) break;
                if (i >= 239) return false;
                Frames frames{};
                InputFrames::Clear(frames);
                // Full push until 0.25 m from the waypoint, then weaker in proportion: at 0.1 m it
                // is 0.4, which keeps the chef from overshooting.
                const float length = std::min(4 * d, 1.0f);
                frames[0].moveX = dx / d * length;
                frames[0].moveZ = dy / d * length;
                S().Tick(frames);
            }
        }
        // Lets the chef come to rest before the facing is set by hand.
        RunIdleTicks(S(), 30);
        chef.facing = facing;
        return true;
    }

    // Walks to the named station, presses interact once and, with hold, keeps working for 120
    // ticks. It succeeds only if the walk arrived and the chef ended up targeting that very
    // station, so a press on a neighbouring counter counts as a failure.
    bool WorkAt(const char* name, bool hold) {
        const int station = FindStation(S(), session.data, name);
        if (station < 0) return false;
        const Station& s = S().stations[static_cast<size_t>(station)];
        const bool walked = WalkTo(Sim::StationFrontPoint(s), s.facing + 3.1415927f);
        Frames frames{};
        InputFrames::Clear(frames);
        frames[0].interact = 1;
        frames[0].work = hold ? 1 : 0;
        StepClearing(S(), hold ? 120 : 1, frames);
        RunIdleTicks(S(), 2);
        return walked && S().chefs[0].target == station;
    }

    Session session;
};

void FirstLesson(const Vorn::Games::GameSpec& spec, Check check) {
    // A save path of the run's own, never written, so nobody's campaign is read or touched.
    const std::filesystem::path save = TempFolder() / "tamsek_lesson_save.ini";
    auto lesson = std::make_unique<Lesson>(spec, save);
    Session& s = lesson->session;
    // Set before StartShift, so the lesson begins with one chef on the first day's shift.
    s.profile.MarkIntroSeen("hands_on");
    s.localCrew = 1;
    s.shiftPath = "shifts/q01.lua";
    s.StartShift();
    Sim& sim = lesson->S();
    sim.clockHeld = 1;

    // The chain stops at the first step that fails, and the final check then reports the lesson as
    // failed.
    const bool tea = lesson->WorkAt("pantry_tea", false) && lesson->WorkAt("kettle", false) &&
                     lesson->WorkAt("kettle", true);
    // Gives the kettle time to finish before the tea is poured into a cup.
    RunIdleTicks(sim, 1200);
    const bool serving = lesson->WorkAt("rack_cups", false) && lesson->WorkAt("kettle", false) &&
                         lesson->WorkAt("assembly", true);
    const Dish* held = sim.Item(sim.chefs[0].hands[0]);
    const bool dish = held && held->finished;
    const Kitchen& k = sim.Layout();
    // Falls back to the same spot as PatioPass::TableAt(0) when the layout lists no tables, and
    // the chef then stands 1 m west of it.
    const Point table = !k.tables.empty() ? k.tables[0] : Point{k.x1 + 3.15f, k.y0 + 2};
    bool walk = lesson->WalkTo({table.x - 1, table.y}, 0);
    Frames frames{};
    InputFrames::Clear(frames);
    frames[0].interact = 1;
    StepClearing(sim, 1, frames);
    // Long enough for the guest to drink up and leave, so the held work after it clears the dirty
    // table.
    RunIdleTicks(sim, 1920);
    InputFrames::Clear(frames);
    frames[0].work = 1;
    StepClearing(sim, 156, frames);
    check(tea && serving && dish && walk && sim.tableLessonDone && sim.IsLessonDone() && !sim.tables.empty() &&
              sim.tables[0].state == 0 && sim.CheckItemLinks(),
          "first patio lesson completes through real cooking, walking and table commands");
    check(sim.revenue == 0 && sim.served == 0 && sim.admitted == 0, "practice cannot farm campaign money or completion credit");
    // The references into the session end here, so all checks come before it. The session is also
    // gone before its file is removed.
    lesson.reset();
    std::error_code ec;
    // With the error code, a file that was never written is no failure.
    std::filesystem::remove(save, ec);
}

}  // namespace

void PatioDays(const Vorn::Games::GameSpec& spec, Check check) {
    ChapterDays(spec, check);
    Scheduler(spec, check);
    FirstLesson(spec, check);
}

}  // namespace Tamsek::Tests
