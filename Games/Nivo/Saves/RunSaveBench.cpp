// Saving and loading a large endless run against the yardstick of one plain atomic write and
// read of the same bytes: the same file, the same thread, both warm, interleaved round by round.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"
#include <unistd.h>
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Saves/RunSave.h"

using namespace Nivo;
using Clock = Vorn::Testing::ThreadCpuClock;

namespace {

// Every index stays in range, because LoadRun refuses a run whose indices point nowhere: survivor
// i works tree i, below the 3000 trees, and the pads wrap at kPadCount.
Sim BigRun() {
    Sim s;
    s.config.endless = true;
    s.config.chapter = 9;
    for (int i = 0; i < 3000; ++i) {
        Tree t;
        t.id = i;
        t.x = i * 1.5;
        s.trees.push_back(t);
    }
    for (int i = 0; i < 200; ++i) {
        Survivor v;
        v.number = i;
        v.state = SurvivorState::worker;
        v.tree = i;
        s.survivors.push_back(v);
    }
    for (int i = 0; i < 400; ++i) {
        Outline o;
        o.pad = i % kPadCount;
        o.cost = i;
        s.outlines.push_back(o);
    }
    return s;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the vector by value, so sorting here leaves the caller's list in round order. The list
// must not be empty, since front() and back() are read unchecked.
void Report(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-28s min %8.3f  median %8.3f  max %8.3f\n", what, v.front(), v[v.size() / 2], v.back());
}

}  // namespace

int main() {
    // The folder is set before EnsureScripts runs, and both come before the first load, which
    // rebuilds text slots from the script set.
    Lua::ScriptsFolder = std::filesystem::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    Lua::EnsureScripts();
    // The process id in the name keeps two benches running at once out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("nivo-run-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path ours = dir / "endless-run.bin", plain = dir / "plain.bin";
    const Sim run = BigRun();
    const RunCarry carry;
    // The plain side writes these finished bytes, so building and checking a run is timed only on
    // the SaveRun and LoadRun side.
    const std::string bytes = RunSave::Image(run, carry);
    std::printf("run save of %zu bytes (3000 trees, 200 survivors, 400 outlines)\n", bytes.size());

    std::vector<double> save, load, write, read, ratio;
    Sim into;
    RunCarry carryOut;
    std::string back;
    for (int round = 0; round < 42; ++round) {
        const auto t0 = Clock::now();
        const bool saved = SaveRun(run, carry, ours);
        const auto t1 = Clock::now();
        const bool loaded = LoadRun(into, carryOut, ours, true);
        const auto t2 = Clock::now();
        const bool written = Vorn::Util::WriteFileAtomic(plain, bytes);
        const auto t3 = Clock::now();
        const bool wasRead = Vorn::Util::ReadWholeFile(plain, back);
        const auto t4 = Clock::now();
        // Any failure ends the bench, as a failed call may return early and its time would flatter
        // the result.
        if (!saved || !loaded || !written || !wasRead || back != bytes) {
            std::printf("a round failed\n");
            std::filesystem::remove_all(dir);
            return 1;
        }
        // Of 42 rounds 40 are kept, so the median below is element 20, the upper of the two middle
        // values.
        if (round < 2) continue;  // warm both sides first
        save.push_back(Ms(t1 - t0));
        load.push_back(Ms(t2 - t1));
        write.push_back(Ms(t3 - t2));
        read.push_back(Ms(t4 - t3));
        // Taken within one round, so a slow spell of the machine weighs on both sides: 4 ms for
        // save and load over 2 ms plain gives 2.
        ratio.push_back(Ms(t2 - t0) / Ms(t4 - t2));
    }
    Report("SaveRun (ms)", save);
    Report("LoadRun (ms)", load);
    Report("plain atomic write (ms)", write);
    Report("plain read (ms)", read);
    Report("ratio save+load / plain", ratio);
    // Report sorted only its own copies, so the medians need these lists sorted here too.
    std::sort(ratio.begin(), ratio.end());
    std::sort(save.begin(), save.end());
    std::sort(load.begin(), load.end());
    const bool fine = ratio[ratio.size() / 2] <= 3.0 && save[save.size() / 2] < 10.0 && load[load.size() / 2] < 10.0;
    std::filesystem::remove_all(dir);
    std::printf("%s\n", fine ? "within bounds (median ratio <= 3, each under 10 ms)" : "OUT OF BOUNDS");
    return fine ? 0 : 1;
}
