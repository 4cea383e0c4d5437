// What reading a course costs on top of running its scripts. Yardstick: the same four scripts
// (and the data check) run in a bare sandboxed state, reading the same files; LoadCourse does that
// plus every table read. Both run interleaved in one process, warm, on the largest shipped course.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Corvane/Course/CourseConfig.h"

namespace fs = std::filesystem;
using Clock = Vorn::Testing::ThreadCpuClock;

int main() {
    Vorn::Games::GameSpec spec;
    spec.id = "corvane";
    spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Corvane";
    fs::path largest;
    for (const auto& e : fs::directory_iterator(spec.dir / "Scripts/levels"))
        if (largest.empty() || fs::file_size(e.path()) > fs::file_size(largest)) largest = e.path();
    const std::string course = largest.filename().string();

    auto scriptsAlone = [&] {
        sol::state lua;
        Vorn::Scripts::OpenSandbox(lua);
        for (const char* name : {"tuning.lua", "style.lua", "dispatch.lua", "dressing.lua"})
            Corvane::RunScriptFile(lua, spec.dir / "Scripts" / name);
        Corvane::RunScriptFile(lua, largest);
        Vorn::Scripts::InstructionBudget budget(lua, Corvane::kLoadBudget);
        if (!lua.safe_script("dispatch.check()").valid()) std::abort();
    };
    auto load = [&] { (void)Corvane::LoadCourse(spec, course); };
    auto time = [](auto&& fn, int reps) {
        const auto start = Clock::now();
        for (int i = 0; i < reps; ++i) fn();
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / reps;
    };

    for (int i = 0; i < 20; ++i) {
        scriptsAlone();
        load();
    }
    std::vector<double> ratios, alone, loaded;
    for (int round = 0; round < 41; ++round) {
        const double a = time(scriptsAlone, 20);
        const double b = time(load, 20);
        alone.push_back(a);
        loaded.push_back(b);
        ratios.push_back(b / a);
    }
    auto report = [](const char* what, std::vector<double> v, const char* unit) {
        std::sort(v.begin(), v.end());
        std::printf("%-26s min %8.3f  median %8.3f  max %8.3f %s\n", what, v.front(), v[v.size() / 2], v.back(), unit);
    };
    std::printf("course %s\n", course.c_str());
    report("scripts alone", alone, "us");
    report("LoadCourse", loaded, "us");
    report("LoadCourse / scripts", ratios, "(at most 1.5 wanted)");
    return 0;
}
