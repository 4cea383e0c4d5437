// Benchmark, over loopback against the library's local test server:
//  1. Installing a 256 MiB build of 40 files (download, verify, place, record) against the
//     yardstick of the same 40 files fetched by `curl --parallel --parallel-max 4` and hashed
//     by `openssl dgst -sha256` (which uses the processor's SHA instructions, as the install
//     does): same server, same bytes, four transfers at once on both sides, cache and target
//     folders emptied before every run. Printed against curl and openssl together, and against
//     curl alone (the transfer by itself). Aim: the install takes at most 1.3x as long as both.
//  2. FileSha256 of a 1 GiB file against `openssl dgst -sha256` of the same file, both reading
//     it warm from the page cache. Aim: at least 0.9 of openssl's speed.
// Rounds alternate between the two sides, timed by processor time; the ratios' min, median and
// max are printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Games/Launcher/Library/FileOps.h"
#include "Games/Launcher/Library/LibraryTestSupport.h"

using namespace LauncherTest;
using Vorn::Testing::RunProcess;
using Vorn::Testing::TempDir;

namespace {

// Processor time of every thread here (the job's workers and the test server, which serves both
// sides) and of the children waited for (curl, openssl).
double Seconds(const std::function<void()>& fn) {
    using Clock = Vorn::Testing::OwnAndChildrenCpuClock;
    const auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void PrintRatios(const char* what, std::vector<double> r, const char* aim) {
    std::sort(r.begin(), r.end());
    std::printf("%s: min %.3f  median %.3f  max %.3f  (%s)\n", what, r.front(), r[r.size() / 2], r.back(), aim);
}

std::string Content(size_t n, uint32_t seed) {
    std::string out(n, '\0');
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t i = 0; i + 8 <= n; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(&out[i], &x, 8);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    // 1. Install against curl + openssl.
    {
        Server server;
        constexpr uint64_t kTotal = 256ull << 20;
        std::vector<FileSpec> files;
        uint64_t used = 0;
        for (int i = 0; i < 40; ++i) {  // sizes grow with the index, summing to 256 MiB
            uint64_t size = i == 39 ? kTotal - used : kTotal * (i + 1) / 820;
            used += size;
            files.push_back({"data/part" + std::to_string(i) + ".bin", Content(size, i + 1)});
        }
        files.push_back({"run", "#!/bin/sh\n"});
        server.Publish("bench", 1, "run", files);

        std::vector<std::string> curlArgs{"curl", "-sS", "--fail", "--parallel", "--parallel-max", "4", "-H",
                                          "User-Agent: Vorn-Launcher"};
        std::vector<std::string> shaArgs{"openssl", "dgst", "-sha256", "-r"};
        TempDir fetched("vorn-bench-curl");
        for (const auto& f : files) {
            std::string hash = Sha(f.content);
            curlArgs.push_back("-o");
            curlArgs.push_back((fetched / hash).string());
            curlArgs.push_back(server.Base() + "/api/launcher/files/" + hash);
            shaArgs.push_back((fetched / hash).string());
        }
        files.clear();
        files.shrink_to_fit();

        std::vector<double> ratios, transferRatios;
        for (int round = 0; round <= rounds; ++round) {  // round 0 warms both sides up
            TempDir root("vorn-bench-lib");
            double ours = Seconds([&] {
                Launcher::GameLibrary lib(root.Path());
                lib.SetServerBase(server.Base());
                auto job = lib.Install("bench", 1);
                if (Finish(job, 600000) != Launcher::kJobDone) std::printf("install failed: %s\n", job->Error().c_str());
            });
            for (const auto& e : fs::directory_iterator(fetched.Path())) fs::remove(e.path());
            double fetch = Seconds([&] {
                if (RunProcess(curlArgs).exitCode != 0) std::printf("curl failed\n");
            });
            double hash = Seconds([&] {
                if (RunProcess(shaArgs).exitCode != 0) std::printf("openssl dgst failed\n");
            });
            double theirs = fetch + hash;
            if (round == 0) continue;
            std::printf("install round %d: job %.3f s, curl + openssl dgst %.3f s (curl %.3f s)\n", round, ours, theirs,
                        fetch);
            ratios.push_back(ours / theirs);
            transferRatios.push_back(ours / fetch);
        }
        PrintRatios("install time / (curl --parallel-max 4 + openssl dgst -sha256) time", ratios, "aim: at most 1.3");
        PrintRatios("install time / curl --parallel-max 4 time (the transfer alone)", transferRatios,
                    "what verifying, placing and recording add");
    }

    // 2. FileSha256 against openssl dgst -sha256 on 1 GiB.
    {
        TempDir dir("vorn-bench-sha");
        const fs::path big = dir / "big.bin";
        {
            std::FILE* f = std::fopen(big.c_str(), "wb");
            std::string block = Content(64 << 20, 7);
            for (int i = 0; i < 16; ++i) std::fwrite(block.data(), 1, block.size(), f);
            std::fclose(f);
        }
        std::string ourHash, theirHash;
        std::vector<double> ratios;
        for (int round = 0; round <= rounds; ++round) {
            double ours = Seconds([&] { ourHash = Launcher::FileSha256(big); });
            double theirs =
                Seconds([&] { theirHash = RunProcess({"openssl", "dgst", "-sha256", "-r", big.string()}).out.substr(0, 64); });
            if (ourHash != theirHash) std::printf("the digests differ\n");
            if (round == 0) continue;
            std::printf("hash round %d: FileSha256 %.0f MiB/s, openssl dgst %.0f MiB/s\n", round, 1024 / ours,
                        1024 / theirs);
            ratios.push_back(theirs / ours);
        }
        PrintRatios("FileSha256 speed / openssl dgst -sha256 speed (1 GiB, warm)", ratios, "aim: at least 0.9");
    }
    return 0;
}
