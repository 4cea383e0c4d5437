#pragma once
// For benchmarks that run vorn as a child: the file VORN_BENCH_FRAME_CPU asks it to write, one
// row a frame from its second (frame,cpu_ms,gl_ms,gl_calls,ui_submit_ms,own_ms,minor_faults,
// process_ms,shown_s,peak_kib).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Vorn::Testing {

struct FrameCpu {
    std::vector<double> cpuMs, glMs, uiSubmitMs, ownMs, processMs, shownS;
    std::vector<long> minorFaults, peakKib;
    // What timing the calls added to each frame: the clock's readings, taken out of both sides.
    std::vector<double> ClockMs() const {
        std::vector<double> v;
        for (size_t i = 0; i < ownMs.size(); ++i) v.push_back(cpuMs[i] - glMs[i] - uiSubmitMs[i] - ownMs[i]);
        return v;
    }
    double OwnSeconds() const {
        double sum = 0;
        for (double ms : ownMs) sum += ms;
        return sum / 1000.0;
    }
};

inline FrameCpu ReadFrameCpu(const std::filesystem::path& path) {
    FrameCpu rows;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        int frame = 0;
        long calls = 0, faults = 0, peak = 0;
        double cpu = 0, gl = 0, submit = 0, own = 0, process = 0, shown = 0;
        if (std::sscanf(line.c_str(), "%d,%lf,%lf,%ld,%lf,%lf,%ld,%lf,%lf,%ld", &frame, &cpu, &gl, &calls, &submit, &own,
                        &faults, &process, &shown, &peak) < 7)
            continue;
        rows.cpuMs.push_back(cpu);
        rows.glMs.push_back(gl);
        rows.uiSubmitMs.push_back(submit);
        rows.ownMs.push_back(own);
        rows.minorFaults.push_back(faults);
        rows.processMs.push_back(process);
        rows.shownS.push_back(shown);
        rows.peakKib.push_back(peak);
    }
    return rows;
}

// The longest frame over the median frame of the rows given (1 for none): a first frame that
// builds what the rest reuse shows here, whatever the machine's speed.
inline double LongestOverMedian(std::vector<double> ms) {
    if (ms.empty()) return 1.0;
    std::sort(ms.begin(), ms.end());
    return ms.back() / std::max(ms[ms.size() / 2], 1e-6);
}

}  // namespace Vorn::Testing
