// The game's own frame hook on the route screen (the courier riding by itself, so every call
// steers and searches its path) called 100,000 times with and without the per-call instruction
// budget. Both sides run the same calls on the same state, interleaved in blocks of 10,000.
// Yardstick: the same hook calls with no budget; aim: at most 1.10x.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Online/Crash.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Ferrant/Session/Session.h"

int main() {
    Vorn::Testing::GLTestContext gl;
    Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
    Vorn::Crash::UploadEnabled = false;
    Vorn::Games::GameSpec spec;
    spec.id = "ferrant";
    spec.dir = "Games/Ferrant";
    spec.gameArgs = {{"ferrant.start", "route"}, {"ferrant.autoplay", "1"}};
    Ferrant::Session session(false, spec, "/tmp/ferrant-bench-save.txt");

    constexpr int kBlock = 10000, kRounds = 10;
    auto run = [&](bool budget) {
        session.hookBudget = budget ? Ferrant::kHookBudget : 0;
        const auto t0 = Vorn::Testing::ThreadCpuClock::now();
        for (int i = 0; i < kBlock; ++i) session.CallFrame(0.0);  // a still clock keeps it on the route
        return std::chrono::duration<double, std::nano>(Vorn::Testing::ThreadCpuClock::now() - t0).count() / kBlock;
    };
    run(true);
    run(false);  // both warm
    std::vector<double> with, without, ratio;
    for (int round = 0; round < kRounds; ++round) {
        const bool budgetFirst = round % 2 == 0;
        const double a = run(budgetFirst), b = run(!budgetFirst);
        with.push_back(budgetFirst ? a : b);
        without.push_back(budgetFirst ? b : a);
        ratio.push_back(with.back() / without.back());
    }
    if (!session.scriptError.empty()) {
        std::printf("the hook failed: %s\n", session.scriptError.c_str());
        return 1;
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    std::printf("frame hook, %d calls each: with budget %.0f ns per call, without %.0f ns per call (medians)\n",
                kBlock * kRounds, median(with), median(without));
    std::printf("ratio with/without: min %.3f  median %.3f  max %.3f (aim: at most 1.10)\n",
                *std::min_element(ratio.begin(), ratio.end()), median(ratio), *std::max_element(ratio.begin(), ratio.end()));
    return 0;
}
