// Benchmark: SHA-256 against sha256sum on one 256 MiB file, and reading a packed game folder
// through the package layer against reading the same loose files. Prints both ratios.
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Engine/App/PackTool.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/Package.h"
#include "Engine/Assets/Sha256.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

template <typename F>
double Best(int rounds, F&& f) {
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, Seconds(start));
    }
    return best;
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

    // SHA-256 on 256 MiB.
    const fs::path big = work / "random.bin";
    {
        std::string bytes(256u << 20, '\0');
        FillRandom(bytes, 1);
        std::ofstream(big, std::ios::binary).write(bytes.data(), bytes.size());
    }
    HashFile(big);  // warm the page cache
    std::string ours;
    const double oursSeconds = Best(3, [&] { ours = HashFile(big); });
    const double toolSeconds = Best(3, [&] { RunQuiet({"sha256sum", big.string()}); });
    const double mib = 256.0;
    std::printf("SHA-256 (%s path): Vorn::Util::Sha256 %.0f MiB/s, sha256sum %.0f MiB/s; speed ratio ours/sha256sum = %.2f\n",
                Vorn::Util::Sha256::UsesShaInstructions() ? "SHA instructions" : "portable", mib / oursSeconds,
                mib / toolSeconds, toolSeconds / oursSeconds);
    fs::remove(big);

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
    Vorn::Package::AssetRoot = root;
    Vorn::Package::Mounted().clear();
    readAll();
    const double looseSeconds = Best(5, readAll);
    Vorn::Package::AssetRoot = packedRoot;
    Vorn::Package::MountGamePackages({});
    readAll();
    const double packedSeconds = Best(5, readAll);
    std::printf("Reading a game folder: loose files %.1f ms, packages %.1f ms; time ratio packed/loose = %.2f\n",
                looseSeconds * 1000, packedSeconds * 1000, packedSeconds / looseSeconds);

    Vorn::Package::Mounted().clear();
    fs::remove_all(work);
    return 0;
}
