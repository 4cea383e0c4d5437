// Start-up of the kitchen game: `vorn --game tamsek --hidden --frames 1`, the processor time of
// the child (all its threads) from the spawn to its ready line, split into the session's own loading steps ("tamsek sounds" ... "tamsek kitchen")
// and everything else the engine does before the line (process start, window, GL, interface).
// Both shares come from the same runs; the session's steps should stay within 1 s together. The
// steps are the times the loading screen logs for them (on the main thread, where they run); the
// engine's share is the rest of the child's processor time.
//
//   tamsek_session_SessionBench [rounds] [path to vorn]   (run under a display, e.g. xvfb-run)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Round {
    double totalMs = 0, sessionMs = 0;
    bool ok = false;
};

Round Run(const std::string& vorn, const fs::path& scratch) {
    Vorn::Testing::ProcessOptions options;
    options.workingDir = VORN_SOURCE_DIR;
    options.env["LOCALAPPDATA"] = (scratch / "data").string();
    Vorn::Testing::ChildProcess child({vorn, "--game", "tamsek", "--hidden", "--frames", "1", "--loading-screen",
                                       (scratch / "wall.ppm").string(), "--save-file",
                                       (scratch / "campaign.ini").string()},
                                      options);
    Round r;
    while (true) {
        const std::string line = child.ReadLine(60000);
        if (line.empty()) break;
        if (line.rfind("[loading] tamsek ", 0) == 0) {
            const size_t colon = line.find(": ");
            if (colon != std::string::npos) r.sessionMs += std::atof(line.c_str() + colon + 2);
        }
        if (line.find(" ready: ") != std::string::npos) {
            r.totalMs = Vorn::Testing::RunningProcessCpuSeconds(child.Pid()) * 1000.0;
            r.ok = true;
            break;
        }
    }
    child.Stop();
    return r;
}

void Print(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-34s min %8.2f  median %8.2f  max %8.2f\n", what, v.front(), v[v.size() / 2], v.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string vorn =
        argc > 2 ? argv[2] : (fs::canonical("/proc/self/exe").parent_path().parent_path() / "vorn").string();
    Vorn::Testing::TempDir scratch("tamsek-startup-bench");
    Run(vorn, scratch.Path());  // warm the caches of both shares
    std::vector<double> session, engine, ratio;
    for (int i = 0; i < rounds; ++i) {
        const Round r = Run(vorn, scratch.Path());
        if (!r.ok) {
            std::fprintf(stderr, "round %d: no ready line\n", i);
            return 1;
        }
        session.push_back(r.sessionMs);
        engine.push_back(r.totalMs - r.sessionMs);
        ratio.push_back(r.sessionMs / std::max(1.0, r.totalMs - r.sessionMs));
    }
    std::printf("kitchen start-up, %d rounds (ms of processor time from spawn to the ready line)\n", rounds);
    Print("session loading steps (ms)", session);
    Print("engine share before the line (ms)", engine);
    Print("session / engine", ratio);
    std::vector<double> sorted = session;
    std::sort(sorted.begin(), sorted.end());
    const bool within = sorted[sorted.size() / 2] <= 1000.0;
    std::printf("session steps within 1 s: %s\n", within ? "yes" : "no");
    return within ? 0 : 1;
}
