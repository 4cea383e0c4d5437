// The hidden 2400-frame traversal tour of the courtyard at the default window size with
// --profile, against real time (the yardstick: 2400 frames of 1/60 s are 40 s, a frame 16.7 ms;
// a profile asks for every frame, so the tour runs all of them even when its verdict settles
// earlier).
// A first run warms the caches and shader compilers; each measured round prints the processor time
// of the whole vorn process (every thread), its median frame time and that time over real time.
//
// On a software OpenGL driver most of a frame is the driver's, so each run also writes the main
// thread's processor time a frame (VORN_BENCH_FRAME_CPU) and the processor's part gets lines of
// its own: the frame built and submitted, less the time inside OpenGL calls and the ImGui back
// end's submission, against the same aims. Timing the calls adds its own cost to the whole frame
// (printed; a small share of a frame on llvmpipe).
//
//   build/bench/corvane_session_ToursBench [rounds] [frames]
//       (default 3 and 2400; needs a display, e.g. xvfb-run; fewer frames only for a quick check)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Testing/FrameCpuFile.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;

namespace {

int frameCount = 2400;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void Print(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%s: min %.3f median %.3f max %.3f\n", what, v.front(), Median(v), v.back());
}

struct Round {
    double seconds = 0, medianFrameMs = 0;
    int frames = 0;
    Vorn::Testing::FrameCpu cpu;
};

Round Run(const fs::path& scratch) {
    const fs::path profile = scratch / "profile.csv", cpu = scratch / "cpu.csv";
    const std::vector<std::string> argv{VORN_EXE,  "--game", "corvane", "--hidden", "--course-tour", "--frames",
                                        std::to_string(frameCount), "--asset-root", VORN_SOURCE_DIR, "--profile",
                                        profile.string()};
    Vorn::Testing::ProcessOptions options;
    options.env["LOCALAPPDATA"] = (scratch / "data").string();
    options.env["VORN_BENCH_FRAME_CPU"] = cpu.string();
    options.timeoutMs = 3600000;  // a slow machine is reported, not cut off
    const auto start = Vorn::Testing::ChildrenCpuClock::now();
    const Vorn::Testing::ProcessResult r = Vorn::Testing::RunProcess(argv, options);
    const double seconds = std::chrono::duration<double>(Vorn::Testing::ChildrenCpuClock::now() - start).count();
    if (r.exitCode != 0) {
        std::fprintf(stderr, "tour failed (%d): %s\n", r.exitCode, r.err.c_str());
        std::exit(1);
    }
    std::ifstream in(profile);
    std::string line;
    std::getline(in, line);  // frame,phase,airborne,shots,frame_ms,update_ms,render_ms,swap_ms
    std::vector<double> frames;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string c; std::getline(s, c, ',');) cells.push_back(c);
        if (cells.size() >= 5) frames.push_back(std::stod(cells[4]));
    }
    return {seconds, Median(frames), int(frames.size()), Vorn::Testing::ReadFrameCpu(cpu)};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (argc > 2) frameCount = std::max(60, std::atoi(argv[2]));
    const double realSeconds = frameCount / 60.0;
    Vorn::Testing::TempDir scratch("corvane-tours-bench");
    Run(scratch.Path());  // warm-up
    std::vector<double> ratios, seconds, medians, own, ownRatios, driver, submit;
    for (int i = 0; i < rounds; ++i) {
        const Round r = Run(scratch.Path());
        const double ownFrame = Median(r.cpu.ownMs);
        std::printf("round %d: %.2f s of processor time (all threads) for %d frames, median frame %.3f ms; processor's part %.3f ms a frame "
                    "(%.2f s in all), driver on the main thread %.3f ms, ImGui submission %.3f ms, the clock's cost %.3f ms\n",
                    i + 1, r.seconds, r.frames, r.medianFrameMs, ownFrame, r.cpu.OwnSeconds(), Median(r.cpu.glMs),
                    Median(r.cpu.uiSubmitMs), Median(r.cpu.ClockMs()));
        ratios.push_back(r.seconds / (std::max(1, r.frames) / 60.0));
        seconds.push_back(r.seconds);
        medians.push_back(r.medianFrameMs);
        own.push_back(ownFrame);
        ownRatios.push_back(r.cpu.OwnSeconds() / (std::max<size_t>(1, r.cpu.ownMs.size()) / 60.0));
        driver.push_back(Median(r.cpu.glMs));
        submit.push_back(Median(r.cpu.uiSubmitMs));
    }
    Print("processor time (all threads) / real time", ratios);
    Print("processor's part / real time", ownRatios);
    Print("processor's part, median ms a frame", own);
    Print("driver on the main thread, median ms a frame", driver);
    const double cpuSeconds = Median(seconds), frame = Median(medians), ownFrame = Median(own);
    std::printf("median processor time %.2f s (aim <= %.0f: %s), median frame %.3f ms (real time 16.7 ms: %s)\n", cpuSeconds,
                realSeconds, cpuSeconds <= realSeconds ? "met" : "missed", frame, frame <= 16.7 ? "met" : "missed");
    std::printf("processor's part: %.2f of real time (aim <= 1: %s), median %.3f ms a frame (aim <= 16.7: %s)\n",
                Median(ownRatios), Median(ownRatios) <= 1.0 ? "met" : "missed", ownFrame,
                ownFrame <= 16.7 ? "met" : "missed");
    return 0;
}
