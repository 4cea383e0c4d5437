// How fast the rescue games run headless. One process, one core: the bath round of the
// shipped level with the most drops, its water all in play, stepped at 1/60 s (against 60 steps a
// second of play; aim at least 100x), and Round::Reset of the longest shipped run level with a
// twist, which plays TryRun four times (aim under 5 ms). Each figure is timed several times;
// min, median and max are printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Rounds.h"

namespace {

using Timer = std::chrono::steady_clock;
using namespace Nivo::BonusRounds;

void Print(const char* what, std::vector<double> v, const char* unit) {
    std::sort(v.begin(), v.end());
    std::printf("%s: min %.2f, median %.2f, max %.2f %s\n", what, v.front(), v[v.size() / 2], v.back(), unit);
}

}  // namespace

int main() {
    Nivo::Lua::ScriptsFolder = std::filesystem::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Nivo::Lua::EnsureScripts();
    const Nivo::RescueRules& rules = Nivo::NewestScripts().rescues;

    size_t largest = 0, most = 0;
    for (size_t l = 0; l < rules.baths.size(); ++l) {
        Plan plan;
        plan.kind = kBath;
        plan.level = static_cast<int32_t>(l);
        const size_t drops = Round::Reset(plan).bath.drops.size();
        if (drops > most) {
            most = drops;
            largest = l;
        }
    }
    std::vector<double> bath;
    long steps = 0;
    for (int rep = 0; rep < 5; ++rep) {
        Plan plan;
        plan.kind = kBath;
        plan.level = static_cast<int32_t>(largest);
        // Undug, the whole pool of water stays in play (and the round live) for every step.
        Round r = Round::Reset(plan);
        int n = 0;
        const auto t0 = Timer::now();
        for (; n < 60 * 10 && !r.ended; ++n) r.StepBath(1.0 / 60);
        const double s = std::chrono::duration<double>(Timer::now() - t0).count();
        bath.push_back(n / s / 60);
        steps = n;
    }
    std::printf("bath level %zu, %zu drops, %ld steps a run\n", largest, most, steps);
    Print("bath round (x real time, aim 100)", bath, "x");

    size_t longest = 0;
    for (size_t l = 0; l < rules.runs.size(); ++l)
        if (rules.runs[l].length > rules.runs[longest].length) longest = l;
    std::vector<double> reset;
    for (int rep = 0; rep < 9; ++rep) {
        Plan plan;
        plan.kind = kRun;
        plan.level = static_cast<int32_t>(longest);
        plan.twist = 2 * rep + 1;
        plan.hardness = 0.5;
        const auto t0 = Timer::now();
        const Round r = Round::Reset(plan);
        reset.push_back(std::chrono::duration<double, std::milli>(Timer::now() - t0).count());
        (void)r;
    }
    std::printf("run level %zu, length %.0f\n", longest, rules.runs[longest].length);
    Print("Round::Reset of the run (ms, aim under 5)", reset, "ms");
    return 0;
}
