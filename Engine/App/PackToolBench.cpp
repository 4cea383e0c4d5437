// Benchmarks of the package layer, each side by side with its yardstick in one run, rounds
// alternating between the two sides after a warm-up, ratios printed as min, median and max:
// - SHA-256 of one 256 MiB file (in the page cache) against `openssl dgst -sha256`, which uses
//   the same SHA instructions, and against `sha256sum`; both tools read the file themselves, as
//   the hash here reads it in 1 MiB pieces. One thread each.
// - Packing a folder of text files on one worker against the zstd command line doing the same
//   per-file work: one level-19 frame per file with checksum and content size, one thread
//   (--single-thread), each file read and its frame written out; and all workers against one.
// - Packing 40 files of 2-3 MB with a fresh `vorn --pack` on every core against one on one
//   worker, rounds alternating: time ratio, time, processor time per file and peak memory.
// - The same files on every core against `xargs -P <cores> zstd -19 -T1`, one file a process:
//   the same per-file work with the same parallelism (zstd's processes are not held to a memory
//   budget, ours are), and the package's size against zstd's frames.
// - The peak memory of a fresh `vorn --pack` of a generated 2 GB folder of 1,000 files.
// Peak memory is the child's own (wait4), the child started by the engine's process runner.
// - Reading a packed game folder through the package layer against reading its loose files.
// Every time is processor time, this process's and its children's, all threads (so a speed is per
// processor second, and a ratio of worker counts shows what sharing the work out costs, not how
// much sooner it ends: that would be the wall clock, which a loaded machine makes up).
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/App/PackTool.h"
#include "Engine/App/WorkPool.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/Package.h"
#include "Engine/Assets/Sha256.h"
#include "Engine/Platform/Process.h"

extern char** environ;

namespace fs = std::filesystem;
// Processor time here and in the programs run (vorn --pack, zstd, openssl), all their threads.
using Clock = Vorn::Testing::OwnAndChildrenCpuClock;

namespace {

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void FillRandom(std::string& bytes, uint64_t seed) {
    std::mt19937_64 rng(seed);
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        const uint64_t v = rng();
        std::memcpy(&bytes[i], &v, 8);
    }
}

std::string HashFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    Vorn::Util::Sha256 sha;
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) sha.Update(buffer.data(), in.gcount());
    return sha.FinishHex();
}

int RunQuiet(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Spread {
    double min, median, max;
};

Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

void Print(const char* what, const std::vector<double>& v, const char* unit) {
    const Spread s = SpreadOf(v);
    std::printf("%-52s min %8.3f  median %8.3f  max %8.3f%s\n", what, s.min, s.median, s.max, unit);
}

template <typename F>
double Time(F&& f) {
    const auto start = Clock::now();
    f();
    return Seconds(start);
}

// Packs in a child process and returns its peak resident memory in MB (negative on failure).
void QuietPack(const fs::path& folder, const fs::path& out, int threads) {
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    Vorn::Package::WriteArchive(folder, out, threads);
    std::fflush(stdout);
    dup2(saved, 1);
    close(null);
    close(saved);
}

// The built vorn, beside the bench folder.
fs::path VornExe() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "vorn";
}

// One `vorn --pack` in a fresh process.
struct PackRun {
    bool ok = false;
    double seconds = 0, cpuSeconds = 0, peakMb = 0;
};

// Runs `vorn --pack` on `threads` workers in a fresh process: its time, its processor time (user
// and system, all its threads) and its peak resident memory.
PackRun RunPack(const fs::path& folder, const fs::path& out, int threads) {
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    setenv("VORN_PACK_THREADS", std::to_string(threads).c_str(), 1);
    Vorn::Util::ChildUse use;
    const auto start = Clock::now();
    const int code = Vorn::Util::RunAndWait({VornExe().string(), "--pack", folder.string(), out.string()}, use);
    PackRun run{code == 0, Seconds(start), use.cpuSeconds, use.peakResidentKb / 1024.0};
    unsetenv("VORN_PACK_THREADS");
    dup2(saved, 1);
    close(null);
    close(saved);
    return run;
}

double PackPeakMb(const fs::path& folder, const fs::path& out, int threads) {
    const PackRun run = RunPack(folder, out, threads);
    return run.ok ? run.peakMb : -1;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one.empty() ? "unknown" : one;
}

// Lua-like words and numbers below `numbers`, at least `size` bytes of them.
std::string ScriptText(std::mt19937& rng, size_t size, unsigned numbers) {
    static const std::string words[] = {"local ", "function ", "return ", "end\n", "self.", "x = x + 1\n", "if ",
                                        "then ", "for i = 1, #t do\n", "  ", "table.insert(t, v)\n", "-- note\n"};
    std::string text;
    while (text.size() < size) text += words[rng() % std::size(words)] + std::to_string(rng() % numbers) + " ";
    return text;
}

// A game folder of Lua-like text, data tables and binary art.
std::vector<std::string> MakeGameFolder(const fs::path& folder) {
    std::vector<std::string> names;
    std::mt19937 rng(11);
    const std::string words[] = {"local ", "function ", "return ", "end\n", "self.", "x = x + 1\n", "if ", "then ",
                                 "for i = 1, #t do\n", "  ", "table.insert(t, v)\n", "\"name\"", "-- note\n"};
    for (int i = 0; i < 1200; ++i) {
        std::string text;
        const size_t size = 2000 + rng() % 30000;
        while (text.size() < size) text += words[rng() % std::size(words)];
        const std::string name = "Scripts/m" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".lua";
        std::ofstream(folder / name, std::ios::binary) << text;
        names.push_back(name);
    }
    for (int i = 0; i < 60; ++i) {
        std::string bytes(50000 + rng() % 150000, '\0');
        FillRandom(bytes, i);
        const std::string name = "Art/a" + std::to_string(i) + (i % 2 ? ".png" : ".bin");
        std::ofstream(folder / name, std::ios::binary) << bytes;
        names.push_back(name);
    }
    return names;
}

}  // namespace

int main() {
    const fs::path work = fs::temp_directory_path() / ("vorn-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    const int cores = Vorn::App::ToolThreads();

    // Peak memory first, while this process is still small: a child started by posix_spawn shares
    // its parent's pages until it runs vorn, and the kernel counts the parent's peak until then
    // in the child's, so this process's own peak so far is the floor of what can be measured.
    const auto ownPeakMb = [] {
        rusage self{};
        getrusage(RUSAGE_SELF, &self);
        return self.ru_maxrss / 1024.0;
    };
    // 40 files of 2-3 MB of text.
    const fs::path texts = work / "big-texts";
    uint64_t bigBytes = 0;
    std::string bigList;
    {
        fs::create_directories(texts);
        fs::create_directories(work / "big-zst");
        std::mt19937 rng(9);
        std::string& list = bigList;
        uint64_t& bytes = bigBytes;
        for (int i = 0; i < 40; ++i) {
            const std::string text = ScriptText(rng, 2000000 + rng() % 1000000, 100000);
            const fs::path file = texts / ("t" + std::to_string(i) + ".txt");
            std::ofstream(file, std::ios::binary) << text;
            list += file.string() + "\n";
            bytes += text.size();
        }
    }
    // All workers against one worker on those files, each a fresh `vorn --pack`, rounds
    // alternating after a warm-up of each. The processor time per file shows how the work
    // scales when the machine is busy with others' work: with idle cores the time ratio
    // approaches the number of compressions the budget lets run at once.
    {
        const double floor = ownPeakMb();
        constexpr int kFiles = 40, kRounds = 3;
        const std::string loadBefore = LoadAverage();
        RunPack(texts, work / "big.vorn", 1);
        RunPack(texts, work / "big.vorn", cores);
        std::vector<double> ratio, peakOne, peakAll, cpuOne, cpuAll, wallOne, wallAll;
        bool ok = true;
        for (int r = 0; r < kRounds; ++r) {
            const PackRun one = RunPack(texts, work / "big.vorn", 1);
            const PackRun all = RunPack(texts, work / "big.vorn", cores);
            ok = ok && one.ok && all.ok;
            ratio.push_back(one.seconds / all.seconds);
            peakOne.push_back(one.peakMb);
            peakAll.push_back(all.peakMb);
            cpuOne.push_back(one.cpuSeconds / kFiles);
            cpuAll.push_back(all.cpuSeconds / kFiles);
            wallOne.push_back(one.seconds);
            wallAll.push_back(all.seconds);
        }
        std::printf("Packing 40 text files of 2-3 MB (%.1f MiB), each run a fresh vorn --pack, %d rounds%s;"
                    " load average %s before, %s after, %ld cores online\n",
                    bigBytes / 1048576.0, kRounds, ok ? "" : " (A RUN FAILED)", loadBefore.c_str(),
                    LoadAverage().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
        char label[80];
        std::snprintf(label, sizeof label, "processor time ratio 1 worker / %d workers", cores);
        Print(label, ratio, "");
        Print("processor time, 1 worker", wallOne, " s");
        std::snprintf(label, sizeof label, "processor time, %d workers", cores);
        Print(label, wallAll, " s");
        Print("processor time per file, 1 worker", cpuOne, " s");
        std::snprintf(label, sizeof label, "processor time per file, %d workers", cores);
        Print(label, cpuAll, " s");
        Print("peak memory, 1 worker", peakOne, " MB");
        std::snprintf(label, sizeof label, "peak memory, %d workers", cores);
        Print(label, peakAll, " MB");
        std::printf("(budget %.0f MB, %.1f MB a compressor for a 2.9 MB file, + two entries of up to 2.9 MB per"
                    " worker; this process: %.1f MB)\n",
                    Vorn::Package::PackMemoryBudget() / 1048576.0,
                    Vorn::Package::PackCompressorBytes(2900000) / 1048576.0, floor);
    }

    // Peak memory of packing 2 GB: 1,000 files of incompressible bytes, stored as pictures are.
    {
        const fs::path large = work / "large";
        std::string bytes(2150000, '\0');
        for (int i = 0; i < 1000; ++i) {
            const fs::path file = large / ("d" + std::to_string(i / 100)) / ("p" + std::to_string(i) + ".png");
            fs::create_directories(file.parent_path());
            FillRandom(bytes, 100 + i);
            std::ofstream(file, std::ios::binary).write(bytes.data(), bytes.size());
        }
        const double floor = ownPeakMb();
        const auto start = Clock::now();
        const double peak = PackPeakMb(large, work / "large.vorn", cores);
        std::printf("Packing 1,000 files, 2.15 GB: peak memory %.1f MB, %.1f s (this process: %.1f MB)\n", peak,
                    Seconds(start), floor);
        fs::remove_all(large);
        fs::remove(work / "large.vorn");
    }

    // Packing those 2-3 MB files on every core against zstd run on each file by xargs with as
    // many processes: the same per-file work (one level-19 frame with checksum and content size,
    // each file read and its frame written out) with the same parallelism.
    {
        const std::string& list = bigList;
        const uint64_t bytes = bigBytes;
        std::ofstream(work / "big-list.txt", std::ios::binary) << list;
        const std::vector<std::string> xargs = {"xargs", "-a", (work / "big-list.txt").string(), "-P",
                                                std::to_string(cores), "-n", "1", "zstd", "-19", "-T1", "-q", "-f",
                                                "--output-dir-flat", (work / "big-zst").string()};
        const bool haveZstd = RunQuiet(xargs) == 0;
        QuietPack(texts, work / "big.vorn", cores);
        std::vector<double> packMibs, vsZstd;
        for (int r = 0; r < 3; ++r) {
            const double ours = Time([&] { QuietPack(texts, work / "big.vorn", cores); });
            packMibs.push_back(bytes / 1048576.0 / ours);
            if (haveZstd) vsZstd.push_back(Time([&] { RunQuiet(xargs); }) / ours);
        }
        std::printf("Packing 40 text files (%.1f MiB) at level 19 on %d cores, 3 rounds\n", bytes / 1048576.0, cores);
        Print("Vorn --pack", packMibs, " MiB/s");
        if (haveZstd) {
            Print("speed ratio --pack / xargs -P cores zstd -19 -T1", vsZstd, "");
            // What the capped tables cost: the package (frames, table, padding) against zstd's
            // own level-19 frames of the same files.
            uint64_t zstBytes = 0;
            for (const auto& e : fs::directory_iterator(work / "big-zst")) zstBytes += e.file_size();
            std::printf("size: package %.0f KB, zstd -19 frames %.0f KB, ratio %.4f\n",
                        fs::file_size(work / "big.vorn") / 1024.0, zstBytes / 1024.0,
                        double(fs::file_size(work / "big.vorn")) / double(zstBytes));
        } else {
            std::printf("zstd or xargs: not installed\n");
        }
        fs::remove_all(texts);
        fs::remove_all(work / "big-zst");
        fs::remove(work / "big.vorn");
    }


    // SHA-256 on 256 MiB.
    const fs::path big = work / "random.bin";
    {
        std::string bytes(256u << 20, '\0');
        FillRandom(bytes, 1);
        std::ofstream(big, std::ios::binary).write(bytes.data(), bytes.size());
    }
    const double mib = 256.0;
    const bool haveOpenssl = RunQuiet({"openssl", "dgst", "-sha256", big.string()}) == 0;
    const bool haveSha256sum = RunQuiet({"sha256sum", big.string()}) == 0;
    HashFile(big);  // warm: the page cache and the code
    std::vector<double> oursMibs, vsOpenssl, vsSha256sum;
    constexpr int kHashRounds = 7;
    for (int r = 0; r < kHashRounds; ++r) {
        const double ours = Time([&] { HashFile(big); });
        const double openssl = haveOpenssl ? Time([&] { RunQuiet({"openssl", "dgst", "-sha256", big.string()}); }) : 0;
        const double sum = haveSha256sum ? Time([&] { RunQuiet({"sha256sum", big.string()}); }) : 0;
        oursMibs.push_back(mib / ours);
        if (haveOpenssl) vsOpenssl.push_back(openssl / ours);
        if (haveSha256sum) vsSha256sum.push_back(sum / ours);
    }
    std::printf("SHA-256 of 256 MiB (%s path), %d rounds\n",
                Vorn::Util::Sha256::UsesShaInstructions() ? "SHA instructions" : "portable", kHashRounds);
    Print("Vorn::Util::Sha256", oursMibs, " MiB/s");
    if (haveOpenssl) Print("speed ratio ours / openssl dgst -sha256", vsOpenssl, "");
    else std::printf("openssl: not installed (tools/install-deps.sh installs it)\n");
    if (haveSha256sum) Print("speed ratio ours / sha256sum", vsSha256sum, "");
    fs::remove(big);

    // Packing text files against the zstd command line, file for file.
    {
        const fs::path texts = work / "texts";
        fs::create_directories(texts);
        std::mt19937 rng(5);
        std::vector<std::string> args = {"zstd", "-19", "--single-thread", "-q", "-f", "--output-dir-flat",
                                         (work / "zst").string()};
        uint64_t bytes = 0;
        for (int i = 0; i < 120; ++i) {
            const std::string text = ScriptText(rng, 4000 + rng() % 120000, 1000);
            const fs::path file = texts / ("t" + std::to_string(i) + ".lua");
            std::ofstream(file, std::ios::binary) << text;
            args.push_back(file.string());
            bytes += text.size();
        }
        fs::create_directories(work / "zst");
        const bool haveZstd = RunQuiet(args) == 0;
        const auto pack = [&](int threads) {
            QuietPack(texts, work / "texts.vorn", threads);
        };
        pack(1);
        pack(cores);
        std::vector<double> packMibs, vsZstd, vsOne;
        for (int r = 0; r < 5; ++r) {
            const double one = Time([&] { pack(1); });
            packMibs.push_back(bytes / 1048576.0 / one);
            if (haveZstd) vsZstd.push_back(Time([&] { RunQuiet(args); }) / one);
            vsOne.push_back(one / Time([&] { pack(cores); }));
        }
        std::printf("Packing 120 text files (%.1f MiB) at level 19, 5 rounds\n", bytes / 1048576.0);
        Print("Vorn --pack, one worker", packMibs, " MiB/s");
        if (haveZstd) Print("speed ratio --pack (1 worker) / zstd -19 --single-thread", vsZstd, "");
        else std::printf("zstd: command not installed\n");
        char label[80];
        std::snprintf(label, sizeof label, "processor time ratio --pack on 1 worker / on %d", cores);
        Print(label, vsOne, "");
    }

    // A packed game folder against its loose files.
    const fs::path root = work / "root";
    fs::create_directories(root / "Shaders");
    const fs::path game = root / "Games/Bench";
    for (int i = 0; i < 12; ++i) fs::create_directories(game / "Scripts" / ("m" + std::to_string(i)));
    fs::create_directories(game / "Art");
    const std::vector<std::string> names = MakeGameFolder(game);
    uint64_t bytesTotal = 0;
    for (const auto& n : names) bytesTotal += fs::file_size(game / n);

    const fs::path packedRoot = work / "packed";
    fs::create_directories(packedRoot / "Shaders");
    fs::create_directories(packedRoot / "Games/Bench");
    std::printf("Packing %zu files (%.1f MiB): ", names.size(), bytesTotal / 1048576.0);
    std::fflush(stdout);
    Vorn::Package::WriteArchive(game / "Scripts", packedRoot / "Games/Bench/Scripts.vorn");
    Vorn::Package::WriteArchive(game / "Art", packedRoot / "Games/Bench/Art.vorn");

    auto readAll = [&] {
        std::string out;
        size_t total = 0;
        for (const auto& n : names) {
            if (!Vorn::Package::ReadFile("Games/Bench/" + n, out)) std::printf("read failed: %s\n", n.c_str());
            total += out.size();
        }
        return total;
    };
    const auto loose = [&] {
        Vorn::Package::AssetRoot = root;
        Vorn::Package::Mounted().clear();
        return Time(readAll);
    };
    const auto packed = [&] {
        Vorn::Package::AssetRoot = packedRoot;
        Vorn::Package::MountGamePackages({});
        return Time(readAll);
    };
    loose();
    packed();
    std::vector<double> readRatio;
    for (int r = 0; r < 7; ++r) {
        const double l = loose();
        readRatio.push_back(packed() / l);
    }
    Print("Reading a game folder: time ratio packed / loose", readRatio, "");

    Vorn::Package::Mounted().clear();
    fs::remove_all(work);
    return 0;
}
