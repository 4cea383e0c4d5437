// A busy shift, headless: the endless shift in its party kitchen at its top arrival rate, chefs
// driven by a deterministic input bot, for ten simulated minutes. Four set-ups, interleaved over
// several rounds: eight chefs with the shipped rules, one chef with the shipped rules, eight chefs
// without rules files, and a patio run: q06 in its party kitchen with eight chefs, its tables,
// football moments and a spill every 60 simulated seconds from an enabled event graph added to a
// copy of the data (the bot does not mop, so a spill is wiped after 10 s outside the timed step).
// The yardstick is real time (120 ticks a second); only Sim::Tick is timed, not the bot that makes
// the input frames.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Games/Tamsek/Simulation/SimTestSupport.h"

namespace {

using namespace Tamsek;

struct Run {
    double ticksPerSecond = 0;
    int32_t admitted = 0, served = 0, incidents = 0, goals = 0;
};

Run Play(const DataSet& data, int crew) {
    auto sim = MakeSim();
    sim->StartShift(data, crew, {}, 20261231, nullptr);
    // Straight into service at the top rate, and enough hearts to last the ten minutes.
    sim->hearts = 1 << 30;
    sim->phase = 1;
    sim->serviceStartTick = sim->tick - 4 * 10800;
    const int ticks = 10 * 60 * 120;
    // An endless service has no deadline; a campaign service is stretched over the whole run.
    sim->phaseDeadline = sim->tick + (data.shift.endless ? 1 : ticks + 120);
    for (WaveRunner& w : sim->waveRunners) w.nextTick = sim->tick + 1;
    if (!data.shift.endless) {
        for (EventGraphRun& g : sim->graphRunners) g.nextStart = sim->tick + 1;
        sim->ScheduleFootball(sim->tick + 120);
    }
    Testing::KitchenBot bot(*sim);
    std::array<InputFrame, kSeats> frames{};
    Vorn::Testing::ThreadCpuClock::duration spent{};
    for (int i = 0; i < ticks; ++i) {
        if (sim->incident == 4 && sim->tick - sim->incidentStart >= 1200) sim->EndIncident();
        bot.Frames(*sim, frames);
        const auto t0 = Vorn::Testing::ThreadCpuClock::now();
        sim->Tick(frames);
        spent += Vorn::Testing::ThreadCpuClock::now() - t0;
        sim->events.clear();
    }
    Run r;
    r.ticksPerSecond = ticks / std::chrono::duration<double>(spent).count();
    r.admitted = sim->admitted;
    r.served = sim->served;
    r.incidents = sim->incidentCount;
    r.goals = sim->goalCount;
    return r;
}

}  // namespace

int main() {
    const DataSet& shipped = Testing::Shipped("endless");
    DataSet bare = shipped;
    bare.ruleSet.reset();
    DataSet patio = Testing::Shipped("q06");
    patio.shift.worldEvents = true;
    patio.football.enabled = true;
    for (ShiftWave& w : patio.shift.waves) w.endSeconds = 1e6f;  // guests keep coming for the ten minutes
    {
        sol::state lua;
        lua.open_libraries(sol::lib::base);
        patio.eventGraphs.push_back(ReadEventGraph(lua.safe_script(R"(return { kind = "event_graph",
            name = "Spill a minute", enabled = true, first = 0, interval = 60, chance = 1, nodes = {
              { id = "start", op = "branch", condition = "quiet", next = "spill", otherwise = "done" },
              { id = "spill", action = "spill", next = "done" },
              { id = "done", op = "end" } } })").get<sol::object>(),
                                                   "events/bench_spill.lua"));
    }
    struct Setup {
        const char* name;
        const DataSet* data;
        int crew;
        std::vector<Run> runs;
    } setups[] = {{"8 chefs, shipped rules", &shipped, 8, {}},
                  {"1 chef, shipped rules", &shipped, 1, {}},
                  {"8 chefs, no rules files", &bare, 8, {}},
                  {"q06 patio, 8 chefs", &patio, 8, {}}};
    const int rounds = 5;
    for (int round = 0; round < rounds; ++round)
        for (Setup& s : setups) s.runs.push_back(Play(*s.data, s.crew));
    std::printf("endless, %s kitchen at 8 chefs (q06: %s), ten simulated minutes (72000 ticks), %d rounds\n",
                shipped.shift.profiles[8].layout.c_str(), patio.shift.profiles[8].layout.c_str(), rounds);
    for (Setup& s : setups) {
        std::vector<double> tps;
        for (const Run& r : s.runs) tps.push_back(r.ticksPerSecond);
        std::sort(tps.begin(), tps.end());
        const double median = tps[tps.size() / 2];
        std::printf("%-26s ticks/s min %.0f median %.0f max %.0f | %.0fx real time (min %.0fx, max %.0fx) | "
                    "admitted %d served %d incidents %d goals %d\n",
                    s.name, tps.front(), median, tps.back(), median / 120.0, tps.front() / 120.0, tps.back() / 120.0,
                    s.runs[0].admitted, s.runs[0].served, s.runs[0].incidents, s.runs[0].goals);
    }
    return 0;
}
