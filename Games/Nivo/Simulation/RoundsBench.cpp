// How fast the rescue games run headless. One process, one core: the bath round of the
// shipped level with the most drops, its water all in play, stepped at 1/60 s (against 60 steps a
// second of play; aim at least 100x), and Round::Reset of the longest shipped run level with a
// twist, which plays TryRun four times (aim under 5 ms). Each figure is timed several times;
// min, median and max are printed, by the thread's processor time.
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Rounds.h"

namespace {

using Timer = Vorn::Testing::ThreadCpuClock;
using namespace Nivo::BonusRounds;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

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
    std::vector<double> bathCpu;
    long steps = 0;
    for (int rep = 0; rep < 9; ++rep) {
        Plan plan;
        plan.kind = kBath;
        plan.level = static_cast<int32_t>(largest);
        // Undug, the whole pool of water stays in play (and the round live) for every step.
        Round r = Round::Reset(plan);
        int n = 0;
        const double c0 = ThreadSeconds();
        for (; n < 60 * 10 && !r.ended; ++n) r.StepBath(1.0 / 60);
        bathCpu.push_back(n / (ThreadSeconds() - c0) / 60);
        steps = n;
    }
    std::printf("bath level %zu, %zu drops, %ld steps a run\n", largest, most, steps);
    // What the water did, as one digest over every level played undug and dug through: a faster
    // FlowWater must leave it as it was.
    uint64_t digest = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) digest = (digest ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    for (size_t l = 0; l < rules.baths.size(); ++l)
        for (int dug = 0; dug < 2; ++dug) {
            Plan plan;
            plan.kind = kBath;
            plan.level = static_cast<int32_t>(l);
            Round r = Round::Reset(plan);
            for (int n = 0; n < 60 * 20 && !r.ended; ++n) {
                if (dug && n % 30 == 0) r.DigStroke(60 + n % 200, 200 + n / 4 % 300, 260 - n % 180, 250 + n / 3 % 280);
                r.StepBath(1.0 / 60);
            }
            for (const Drop& d : r.bath.drops) {
                mix(&d.x, sizeof d.x);
                mix(&d.y, sizeof d.y);
                mix(&d.vx, sizeof d.vx);
                mix(&d.vy, sizeof d.vy);
                mix(&d.gone, 1);
            }
            mix(&r.delivered, sizeof r.delivered);
            mix(&r.ended, 1);
            mix(&r.t, sizeof r.t);
        }
    std::printf("water digest over %zu levels, undug and dug: %016llx\n", rules.baths.size(),
                static_cast<unsigned long long>(digest));
    Print("bath round by the thread's CPU time (x real time, aim 100)", bathCpu, "x");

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
