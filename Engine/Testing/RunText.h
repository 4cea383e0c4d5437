#pragma once
// A run's printed text without the lines that follow the machine rather than the run, and the
// same run three ways: at two window sizes and beside a CPU hog.
#include <array>
#include <initializer_list>
#include <string>

#include "Engine/Testing/CpuHog.h"
#include "Engine/Testing/TestSupport.h"

namespace Vorn::Testing {

// `text` without its lines that start with one of `starts` (the frame-0 display line, a profile's
// wall time, a crash report's id, say).
inline std::string WithoutLines(const std::string& text, std::initializer_list<const char*> starts) {
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        bool drop = false;
        for (const char* start : starts) drop = drop || text.compare(at, std::char_traits<char>::length(start), start) == 0;
        if (!drop) kept.append(text, at, end - at);
        at = end;
    }
    return kept;
}

// What a run ends with: its exit code, its printed text and whatever else it wrote.
struct RunOutcome {
    int exitCode = -1;
    std::string out, err, written;
};

// No sound device, a data folder of the run's own under `dir` (settings, records, crash
// reports) and a time-out far past a run on a busy machine.
inline ProcessOptions SameRunOptions(const TempDir& dir) {
    ProcessOptions options;
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "data").string();
    options.timeoutMs = 150000;
    return options;
}

// The display line names the window size and a crash report's id differs per run.
inline RunOutcome OutcomeOf(const ProcessResult& r) {
    return {r.exitCode, WithoutLines(r.out, {"Display: "}), WithoutLines(r.err, {"[CRASH "}), ""};
}

// `run` (window size to outcome) at `first`, at `second`, then at `first` beside a CpuHog: only the
// load differs from the first run, and the slowest run draws the smaller window.
template <class Run>
std::array<RunOutcome, 3> SameRunThreeWays(const Run& run, const std::string& first, const std::string& second) {
    std::array<RunOutcome, 3> o{run(first), run(second), {}};
    const CpuHog hog;
    o[2] = run(first);
    return o;
}

}  // namespace Vorn::Testing
