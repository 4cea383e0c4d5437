// The hidden 2400-frame traversal tour of the courtyard at the default window size with
// --profile, against real time (the yardstick: 2400 frames of 1/60 s are 40 s, a frame 16.7 ms;
// a profile asks for every frame, so the tour runs all of them even when its verdict settles
// earlier).
// A first run warms the caches and shader compilers; each measured round prints its wall clock,
// its median frame time and the ratio of wall clock to real time.
//
//   build/bench/corvane_session_ToursBench [rounds]      (default 3; needs a display, e.g. xvfb-run)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 2400;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Round {
    double seconds = 0, medianFrameMs = 0;
    int frames = 0;
};

Round Run(const fs::path& scratch) {
    const fs::path profile = scratch / "profile.csv";
    const std::vector<std::string> argv{VORN_EXE,  "--game", "corvane", "--hidden", "--course-tour", "--frames",
                                        std::to_string(kFrames), "--asset-root", VORN_SOURCE_DIR, "--profile",
                                        profile.string()};
    Vorn::Testing::ProcessOptions options;
    options.env["LOCALAPPDATA"] = (scratch / "data").string();
    options.timeoutMs = 900000;  // a slow machine is reported, not cut off
    const auto start = std::chrono::steady_clock::now();
    const Vorn::Testing::ProcessResult r = Vorn::Testing::RunProcess(argv, options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    return {seconds, Median(frames), int(frames.size())};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    Vorn::Testing::TempDir scratch("corvane-tours-bench");
    Run(scratch.Path());  // warm-up
    std::vector<double> ratios, seconds, medians;
    for (int i = 0; i < rounds; ++i) {
        const Round r = Run(scratch.Path());
        std::printf("round %d: %.2f s wall clock for %d frames, median frame %.3f ms\n", i + 1, r.seconds, r.frames,
                    r.medianFrameMs);
        ratios.push_back(r.seconds / (std::max(1, r.frames) / 60.0));
        seconds.push_back(r.seconds);
        medians.push_back(r.medianFrameMs);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("wall clock / real time: min %.2f median %.2f max %.2f\n", ratios.front(), Median(ratios),
                ratios.back());
    const double wall = Median(seconds), frame = Median(medians);
    std::printf("median wall clock %.2f s (aim <= 40: %s), median frame %.3f ms (real time 16.7 ms: %s)\n", wall,
                wall <= 40.0 ? "met" : "missed", frame, frame <= 16.7 ? "met" : "missed");
    return 0;
}
