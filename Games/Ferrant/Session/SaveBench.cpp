// The main thread's cost of saving: 1,000 host.save calls of a 64 KiB text in one frame (the
// writer thread stores them behind it) against 1,000 WriteFileAtomic calls of the same text on
// the calling thread. Same text, same file system, both sides warm, interleaved over 7 rounds.
// Yardstick: the synchronous writes; aim: the writer at least 100x faster on the main thread.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Online/Crash.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Ferrant/Saves/SaveWriter.h"
#include "Games/Ferrant/Session/Session.h"

int main() {
    Vorn::Testing::GLTestContext gl;
    Vorn::Package::AssetRoot = VORN_SOURCE_DIR;
    Vorn::Crash::UploadEnabled = false;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ferrant-save-bench";
    std::filesystem::create_directories(dir);
    Vorn::Games::GameSpec spec;
    spec.id = "ferrant";
    spec.dir = "Games/Ferrant";
    Ferrant::Session session(false, spec, (dir / "writer.txt").string());
    sol::state& lua = session.host->lua;
    lua.safe_script("bench_text = string.rep('best.harbour=12.34\\n', 3450):sub(1, 65536)");
    const std::string text = lua["bench_text"];
    sol::protected_function saves = lua.safe_script("return function() for i = 1, 1000 do host.save(bench_text) end end");

    constexpr int kCalls = 1000, kRounds = 7;
    auto withWriter = [&] {
        const auto t0 = Vorn::Testing::ThreadCpuClock::now();
        saves();
        const double ms = std::chrono::duration<double, std::milli>(Vorn::Testing::ThreadCpuClock::now() - t0).count();
        session.saveWriter->WaitIdle();  // outside the frame: the writer's own time is not the main thread's
        return ms;
    };
    auto synchronous = [&] {
        const auto t0 = Vorn::Testing::ThreadCpuClock::now();
        for (int i = 0; i < kCalls; ++i) Vorn::Util::WriteFileAtomic(dir / "direct.txt", text);
        return std::chrono::duration<double, std::milli>(Vorn::Testing::ThreadCpuClock::now() - t0).count();
    };
    withWriter();
    synchronous();
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        const double w = withWriter(), s = synchronous();
        ratios.push_back(s / std::max(w, 1e-6));
        std::printf("round %d: host.save %.3f ms, WriteFileAtomic %.1f ms, %.0fx\n", round + 1, w, s, ratios.back());
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("main thread, synchronous / writer: min %.0fx median %.0fx max %.0fx (aim >= 100x)\n", ratios.front(),
                ratios[ratios.size() / 2], ratios.back());
    std::filesystem::remove_all(dir);
    return ratios.front() >= 100 ? 0 : 1;
}
