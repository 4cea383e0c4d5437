// How fast a run steps headless, against real time (60 steps a second of play). One process,
// one core: the bot plays Pine Hollow to its end, then an endless run to night 20 (its valley
// grown as the bot walks). Each is timed whole, steps and input included.
#include <chrono>
#include <cstdio>

#include "Engine/Testing/CpuClock.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace {

using Clock = Vorn::Testing::ThreadCpuClock;

void Run(const char* what, Nivo::RunConfig config, int32_t seed, int32_t untilNight, double aim) {
    Nivo::Sim sim;
    sim.Start(seed, config);
    Nivo::AutoPlan plan;
    long steps = 0;
    const auto t0 = Clock::now();
    while (sim.result == 0 && (untilNight == 0 || sim.night < untilNight) && steps < 60L * 60 * 120) {
        sim.Step(1.0 / 60, sim.AutoInput(plan));
        sim.events.clear();
        ++steps;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const double perSecond = steps / seconds;
    std::printf("%s: %ld steps (night %d, result %u, %zu trees) in %.3f s: %.0f steps/s = %.0fx real time (aim %.0fx)\n",
                what, steps, sim.night, sim.result, sim.trees.size(), seconds, perSecond, perSecond / 60, aim);
}

}  // namespace

int main() {
    Nivo::Lua::ScriptsFolder = std::filesystem::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Nivo::Lua::EnsureScripts();
    Nivo::RunConfig hollow;
    hollow.chapter = 0;
    Run("Pine Hollow, the bot's winter", hollow, 1, 0, 1000);
    Nivo::RunConfig endless;
    endless.endless = true;
    Run("endless to night 20", endless, 4, 20, 300);
    return 0;
}
