// Loading the shipped Veyl data against only running its eight scripts.
// Yardstick: each round opens a fresh sandboxed state, reads the eight script files and runs them
// under the same budget, without reading the tables they return; the load does that and reads and
// checks everything. Rounds alternate between the two, after a warm-up of both.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Games/Veyl/Data/GameData.h"

namespace {

using Clock = Vorn::Testing::ThreadCpuClock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

const char* const kAll[] = {"tuning.lua",     "rules.lua",      "scene_apartment.lua", "scene_street.lua",
                            "scene_minimart.lua", "scene_edge.lua", "scene_maint.lua",     "scene_tape01.lua"};

size_t BareRun(const Vorn::Scripts::ScriptFolder& folder) {
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    size_t tables = 0;
    for (const char* name : kAll) {
        Veyl::WithScript(lua, name, [&] { tables += Veyl::RunTableScript(lua, folder, name).valid(); });
    }
    return tables;
}

}  // namespace

int main() {
    Vorn::Games::GameSpec spec;
    spec.id = "veyl";
    spec.dir = std::filesystem::path(VORN_SOURCE_DIR) / "Games/Veyl";
    const Vorn::Scripts::ScriptFolder folder{spec.dir, spec.mod, spec.level};

    size_t sink = 0;
    for (int i = 0; i < 10; ++i) sink += Veyl::LoadTuningAndRules(spec).scenes[1].props.size() + BareRun(folder);

    const int rounds = 200;
    std::vector<double> load, bare, ratio;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = Clock::now();
        sink += Veyl::LoadTuningAndRules(spec).scenes[1].props.size();
        const auto t1 = Clock::now();
        sink += BareRun(folder);
        const auto t2 = Clock::now();
        load.push_back(Ms(t0, t1));
        bare.push_back(Ms(t1, t2));
        ratio.push_back(load.back() / bare.back());
    }
    double loadMean = 0, bareMean = 0;
    for (int i = 0; i < rounds; ++i) loadMean += load[static_cast<size_t>(i)] / rounds, bareMean += bare[static_cast<size_t>(i)] / rounds;
    std::sort(ratio.begin(), ratio.end());
    std::printf("load: %.3f ms, bare: %.3f ms, %.2fx\n", loadMean, bareMean, loadMean / bareMean);
    std::printf("ratio per round: min %.2fx, median %.2fx, max %.2fx (%zu)\n", ratio.front(), ratio[ratio.size() / 2],
                ratio.back(), sink % 2);
    return 0;
}
