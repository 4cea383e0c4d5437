// The session's fast-forward (Session::SkipTo to 600 s: 36000 bot steps of a new run, as
// nivo.skip does) against the same steps driven by hand through Sim::AutoInput and Sim::Step.
// Same seed, same steps, one thread, interleaved; only the steps are timed on both sides (the
// session's construction and Sim::Start are not steps). Prints min, median and max of session
// time over plain time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestProbe.h"

namespace fs = std::filesystem;

int main() {
    Nivo::Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Nivo::Lua::EnsureScripts();
    const fs::path dir = fs::temp_directory_path() / "nivo-session-bench";
    fs::create_directories(dir);
    Vorn::Games::GameSpec spec;
    spec.id = "nivo";
    spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Nivo";
    spec.gameArgs = {{"nivo.start", "play"}, {"nivo.seed", "4242"}, {"nivo.report", (dir / "r.json").string()}};
    using Clock = Vorn::Testing::ThreadCpuClock;
    auto sessionRun = [&] {
        Nivo::Session s(false, spec, (dir / "save.ini").string());
        const auto t0 = Clock::now();
        s.SkipTo(600, false);
        const auto t1 = Clock::now();
        return std::make_pair(std::chrono::duration<double>(t1 - t0).count(), Probe(s).sim.t);
    };
    auto plainRun = [&](double until) {
        Nivo::Sim sim;
        Nivo::RunConfig config;
        sim.Start(4242, config);
        Nivo::AutoPlan plan;
        const auto t0 = Clock::now();
        while (sim.t < until && sim.result == 0 && !sim.boat_pending && !sim.boon_pending) {
            if (sim.pending_pick >= 0) sim.FreeSurvivor(sim.pending_pick);
            sim.Step(1.0 / 60, sim.AutoInput(plan));
            sim.events.clear();
        }
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    sessionRun();  // warm both sides
    plainRun(600);
    std::vector<double> ratios;
    for (int i = 0; i < 9; ++i) {
        const auto [withSession, reached] = sessionRun();
        const double plain = plainRun(reached);
        ratios.push_back(withSession / plain);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("session / plain steps: min %.3f median %.3f max %.3f\n", ratios.front(), ratios[ratios.size() / 2],
                ratios.back());
    fs::remove_all(dir);
}
