// Loading the kitchen game's data set, against the bare cost of running the same Lua files.
//
// For every shift of the game folder, interleaved rounds time (a) DataSet::Load and (b) running
// exactly the files that Load runs (each listed data file twice, the shift, the rules files and
// the event graphs) in fresh sandboxed states without reading their tables. The yardstick is
// (b): the ratio says what reading, checking and digesting add on top of running the scripts.
//
//   tamsek_data_DataSetBench [asset root] [rounds]
// Exits 1 when a shift does not load.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Tamsek/Data/DataSet.h"

namespace {
namespace fs = std::filesystem;
using Clock = Vorn::Testing::ThreadCpuClock;
using Vorn::Scripts::ScriptFolder;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void RunBare(const Vorn::Games::GameSpec& spec, const std::string& shift) {
    sol::state data;
    Vorn::Scripts::OpenSandbox(data);
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string& name : spec.rules) Vorn::Scripts::RunFile(data, ScriptFolder::Resolve(spec, name));
    Vorn::Scripts::RunFile(data, ScriptFolder::ResolveLevel(spec, shift));
    sol::state rules;
    Vorn::Scripts::OpenSandbox(rules);
    for (const auto& entry : ScriptFolder::List(spec, "rules")) Vorn::Scripts::RunFile(rules, entry.second);
    for (const auto& entry : ScriptFolder::List(spec, "events")) Vorn::Scripts::RunFile(data, entry.second);
}

struct Stats {
    double min, median, max;
};
Stats Summary(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}
}  // namespace

int main(int argc, char** argv) {
    Vorn::Package::AssetRoot = argc > 1 ? fs::path(argv[1]) : fs::path(VORN_SOURCE_DIR);
    const int rounds = argc > 2 ? std::max(3, std::atoi(argv[2])) : 15;
    Vorn::Games::GameSpec spec;
    spec.id = "tamsek";
    spec.dir = "Games/Tamsek";
    Vorn::Games::ReadGameConfig(spec);

    std::vector<std::string> shifts;
    for (const auto& entry : ScriptFolder::List(spec, "shifts")) shifts.push_back(entry.first);

    std::printf("%-24s %28s %28s %24s  %s\n", "shift", "load ms (min/med/max)", "bare ms (min/med/max)",
                "ratio (min/med/max)", "digest");
    int failures = 0;
    for (const std::string& shift : shifts) {
        std::vector<double> load, bare, ratio;
        uint64_t digest = 0;
        bool ok = true;
        // One warm-up of each side, then interleaved rounds.
        for (int round = -1; round < rounds && ok; ++round) {
            const auto t0 = Clock::now();
            try {
                Tamsek::DataSet data;
                Tamsek::DataSet::Load(data, spec, shift);
                digest = data.scriptDigest;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: %s\n", shift.c_str(), e.what());
                ok = false;
                break;
            }
            const auto t1 = Clock::now();
            RunBare(spec, shift);
            const auto t2 = Clock::now();
            if (round < 0) continue;
            load.push_back(Ms(t1 - t0));
            bare.push_back(Ms(t2 - t1));
            ratio.push_back(load.back() / std::max(bare.back(), 1e-6));
        }
        if (!ok) {
            ++failures;
            continue;
        }
        const Stats l = Summary(load), b = Summary(bare), r = Summary(ratio);
        std::printf("%-24s %8.2f %8.2f %8.2f     %8.2f %8.2f %8.2f     %6.2f %6.2f %6.2f   %016" PRIx64 "\n",
                    shift.c_str(), l.min, l.median, l.max, b.min, b.median, b.max, r.min, r.median, r.max, digest);
    }
    return failures == 0 ? 0 : 1;
}
