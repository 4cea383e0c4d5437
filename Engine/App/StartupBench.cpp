// What a player waits for and what a game holds: each game started hidden at 1280 x 720 as
// `vorn --game G --hidden --frames 1` against the same run to 61 frames, interleaved round by
// round. The processor time of each child (user and system, all its threads: getrusage by wait4)
// gives the start-up, the first run's time less one frame's share of the difference between the
// two; the peak resident memory is the first run's ru_maxrss. Mesa keeps compiled shaders in a
// disk cache, so a player's first start compiles them all and a second one reads them back: both
// are timed, the warm start from the bench's own cache (filled by a first unmeasured start of
// each game) and the cold one from an empty cache each round, less the same frame's share. Then
// the kitchen's frame under its settings that weigh on a software rasteriser (soft lighting, and
// 4x MSAA as a visible window has it), the processor time a frame from the same pair of runs.
// A hitch right after a game appears is what a player sees first: the long run writes the main
// thread's processor time a frame (VORN_BENCH_FRAME_CPU), and a second long run from an empty
// cache does the same for a first start; each gives its longest frame of the first second (frames
// 2 to 61, the first being start-up) against its own median frame. Prints min, median and max.
//
//   vorn_app_StartupBench [rounds] [vorn]   (under a display; vorn defaults to the build's own)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Engine/Testing/FrameCpuFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Usage {
    bool ok = false;
    int status = -1;  // as wait4 gave it
    double cpu = 0;      // seconds, user and system, all threads
    double peakMiB = 0;  // ru_maxrss
};

// Runs vorn with args in a home of its own (so nothing reaches the user's folders), its output
// dropped, Mesa's shader cache in shaderCache; extraEnv holds "NAME=value" entries.
Usage Run(const std::string& vorn, const std::vector<std::string>& args, const fs::path& home,
          const fs::path& shaderCache, std::vector<std::string> extraEnv) {
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        // Mesa finds its cache from the password entry's home, not HOME: name it outright.
        setenv("MESA_SHADER_CACHE_DIR", shaderCache.c_str(), 1);
        for (std::string& entry : extraEnv) putenv(entry.data());
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(vorn.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(vorn.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return {};
    Usage u;
    u.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    u.status = status;
    u.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    u.peakMiB = double(usage.ru_maxrss) / 1024.0;
    return u;
}

struct Case {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    bool cold = false;  // also timed from an empty shader cache
    std::vector<double> startup, coldStartup, frame, peak;
    // The longest frame of the first second over the run's median frame, and that frame in ms.
    std::vector<double> hitch, hitchMs, coldHitch, coldHitchMs;
    int failed = 0;
    std::string firstFailure;  // how the first failed run ended
};

// The longest row of a frame file over its median row, and the longest in ms; false when the
// run wrote no rows.
bool Hitch(const fs::path& file, double& ratio, double& longestMs) {
    const std::vector<double> ms = Vorn::Testing::ReadFrameCpu(file).cpuMs;
    if (ms.empty()) return false;
    longestMs = *std::max_element(ms.begin(), ms.end());
    ratio = Vorn::Testing::LongestOverMedian(ms);
    return true;
}

// The first three fields of /proc/loadavg: the figures follow the machine's load.
std::string Load() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void Print(const char* what, std::vector<double> v, double scale, const char* unit) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    std::printf("  %-22s min %8.3f  median %8.3f  max %8.3f %s\n", what, v.front() * scale, v[v.size() / 2] * scale,
                v.back() * scale, unit);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string vorn =
        argc > 2 ? std::string(argv[2]) : (fs::canonical("/proc/self/exe").parent_path().parent_path() / "vorn").string();
    constexpr int kFrames = 61;
    const fs::path home = fs::temp_directory_path() / ("vorn-startup-bench-" + std::to_string(getpid()));
    fs::create_directories(home);

    // The kitchen's settings a player tries first on a slow frame, as a settings file.
    const auto settings = [&](const char* file, bool soft, int msaa) {
        const fs::path path = home / file;
        std::ofstream(path) << "soft_lighting=" << (soft ? 1 : 0) << "\nmsaa_samples=" << msaa << "\n";
        return path.string();
    };
    std::vector<Case> cases;
    for (const char* game : {"launcher", "tamsek", "nivo", "corvane", "ferrant", "veyl", "ossel"}) {
        Case c;
        c.name = game;
        c.args = {"--game", game, "--window-size", "1280x720"};
        c.cold = true;
        cases.push_back(c);
    }
    const struct {
        const char* name;
        bool soft;
        int msaa;
    } looks[] = {{"kitchen, soft lighting off", false, 0},
                 {"kitchen, 4x MSAA", true, 4},
                 {"kitchen, 4x MSAA, soft off", false, 4}};
    for (const auto& l : looks) {
        const std::string file = settings((std::string(l.name).substr(9) + ".ini").c_str(), l.soft, l.msaa);
        Case c;
        c.name = l.name;
        c.args = {"--game", "tamsek", "--window-size", "1280x720", "--settings-file", file};
        c.env = {"VORN_HIDDEN_MSAA=1"};
        cases.push_back(c);
    }

    const fs::path warmCache = home / "shader-cache", coldCache = home / "shader-cache-cold";
    const auto withFrames = [](std::vector<std::string> args, int frames) {
        args.insert(args.end(), {"--hidden", "--frames", std::to_string(frames)});
        return args;
    };
    const std::string loadBefore = Load();
    // The warm cache as a player's second start finds it: a whole first second drawn once.
    for (const Case& c : cases) Run(vorn, withFrames(c.args, kFrames), home, warmCache, c.env);
    const fs::path frames = home / "frames.csv";
    const auto withFrameFile = [&](std::vector<std::string> env) {
        std::error_code ignored;
        fs::remove(frames, ignored);
        env.push_back("VORN_BENCH_FRAME_CPU=" + frames.string());
        return env;
    };
    for (int round = 0; round < rounds; ++round) {
        for (Case& c : cases) {
            const std::vector<std::string> one = withFrames(c.args, 1), many = withFrames(c.args, kFrames);
            std::error_code ignored;
            Usage cold, coldMany;
            double coldRatio = 0, coldMs = 0;
            bool coldFrames = true;
            if (c.cold) {
                fs::remove_all(coldCache, ignored);
                cold = Run(vorn, one, home, coldCache, c.env);
                fs::remove_all(coldCache, ignored);
                coldMany = Run(vorn, many, home, coldCache, withFrameFile(c.env));
                coldFrames = Hitch(frames, coldRatio, coldMs);
            }
            const Usage a = Run(vorn, one, home, warmCache, c.env);
            const Usage b = Run(vorn, many, home, warmCache, withFrameFile(c.env));
            double ratio = 0, longestMs = 0;
            const bool warmFrames = Hitch(frames, ratio, longestMs);
            if (!a.ok || !b.ok || (c.cold && (!cold.ok || !coldMany.ok)) || !warmFrames || !coldFrames) {
                if (!c.failed) {
                    const bool wroteNone = a.ok && b.ok && (!c.cold || (cold.ok && coldMany.ok));
                    const Usage& bad = !a.ok ? a : !b.ok ? b : !cold.ok ? cold : coldMany;
                    const std::string which = wroteNone ? "no frame file"
                                              : !a.ok   ? "--frames 1"
                                              : !b.ok   ? "--frames " + std::to_string(kFrames)
                                              : !cold.ok ? "cold"
                                                         : "cold, --frames " + std::to_string(kFrames);
                    c.firstFailure = wroteNone ? which : which + (bad.status < 0 ? ", not run"
                                              : WIFSIGNALED(bad.status) ? ", signal " + std::to_string(WTERMSIG(bad.status))
                                                                        : ", exit " + std::to_string(WEXITSTATUS(bad.status)));
                }
                ++c.failed;
                continue;
            }
            const double frame = (b.cpu - a.cpu) / double(kFrames - 1);
            c.frame.push_back(frame);
            c.startup.push_back(a.cpu - frame);
            if (c.cold) c.coldStartup.push_back(cold.cpu - frame);
            c.peak.push_back(a.peakMiB);
            c.hitch.push_back(ratio);
            c.hitchMs.push_back(longestMs);
            if (c.cold) {
                c.coldHitch.push_back(coldRatio);
                c.coldHitchMs.push_back(coldMs);
            }
        }
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);

    std::printf("%s, hidden, 1280x720: --frames 1 against --frames %d, %d rounds interleaved; processor time of "
                "the whole child; load %s before, %s after\n",
                vorn.c_str(), kFrames, rounds, loadBefore.c_str(), Load().c_str());
    for (const Case& c : cases) {
        std::printf("%s%s\n", c.name.c_str(),
                    c.failed ? (" (" + std::to_string(c.failed) + " runs failed, the first " + c.firstFailure + ")").c_str() : "");
        Print(c.cold ? "start-up, warm cache" : "start-up", c.startup, 1.0, "s");
        Print("start-up, cold cache", c.coldStartup, 1.0, "s");
        Print("a frame", c.frame, 1e3, "ms");
        Print("peak resident", c.peak, 1.0, "MiB");
        Print(c.cold ? "longest / median, warm" : "longest / median", c.hitch, 1.0, "x");
        Print(c.cold ? "longest frame, warm" : "longest frame", c.hitchMs, 1.0, "ms");
        Print("longest / median, cold", c.coldHitch, 1.0, "x");
        Print("longest frame, cold", c.coldHitchMs, 1.0, "ms");
    }
    std::printf("warm cache: Mesa's shader cache as a second start finds it; cold: emptied before the run\n");
    std::printf("a frame: the whole process's processor time; longest frame: of frames 2 to %d, the main thread's "
                "processor time against the same run's median frame\n", kFrames);
    std::printf("aims: start-up at most 0.3 s warm and 1.0 s cold, the kitchen's peak under 250 MiB, no frame of "
                "the first second above 3x the median\n");
    return 0;
}
