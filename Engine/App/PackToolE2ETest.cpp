#include <gtest/gtest.h>

#include <cstdlib>

#include "Engine/App/WorkPool.h"
#include "Engine/Platform/Process.h"

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::RunProcess;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

// On a terminal a progress line shows and is cleared before the summary; without one the
// output is the summary alone.
TEST(PackToolE2E, ProgressShowsOnlyOnATerminal) {
    TempDir dir;
    for (int i = 0; i < 12; ++i) WriteBytes(dir / "src" / ("f" + std::to_string(i) + ".txt"), std::string(5000 + i, 'a' + i));
    const std::string summary = "Packed 12 files (12 squeezed), 58 KB into p.vorn, 0 KB\n";

    auto plain = RunVorn({"--pack", (dir / "src").string(), (dir / "p.vorn").string()});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, summary);
    EXPECT_EQ(plain.err, "");

    const std::string command = "'" + std::string(VORN_EXE) + "' --pack '" + (dir / "src").string() + "' '" +
                                (dir / "p.vorn").string() + "'";
    auto terminal = RunProcess({"script", "-qec", command, "/dev/null"}, {.workingDir = dir.Path()});
    ASSERT_EQ(terminal.exitCode, 0) << terminal.out << terminal.err;
    const size_t line = terminal.out.find("\r\033[KPacking ");
    ASSERT_NE(line, std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find("Packing 0 of 12 files"), std::string::npos) << terminal.out;
    // The last thing before the summary clears the line.
    const size_t packed = terminal.out.find("Packed 12 files");
    ASSERT_NE(packed, std::string::npos) << terminal.out;
    EXPECT_GT(packed, line);
    EXPECT_EQ(terminal.out.substr(packed - 4, 4), "\r\033[K") << terminal.out;
}

namespace {

// Lua-like lines with numbers of `bits` bits, at least `size` bytes.
std::string LuaText(uint32_t seed, int bits, size_t size) {
    std::string text;
    while (text.size() < size) {
        seed = seed * 1664525u + 1013904223u;
        text += "local v" + std::to_string(seed >> (32 - bits)) + " = " + std::to_string(seed % 977) + "\n";
    }
    return text;
}

// Packs dir/src in a fresh vorn on `threads` workers; its peak resident memory in MB.
double FreshPackPeakMb(const TempDir& dir, int threads) {
    Vorn::Util::ChildUse use;
    std::string error;
    setenv("VORN_PACK_THREADS", std::to_string(threads).c_str(), 1);
    const int code = Vorn::Util::RunAndWait(
        {VORN_EXE, "--pack", (dir / "src").string(), (dir / "p.vorn").string()}, use, &error);
    unsetenv("VORN_PACK_THREADS");
    EXPECT_EQ(code, 0) << error;
    return use.peakResidentKb / 1024.0;
}

}  // namespace

// The compressors share a memory budget of 64 MB: a fresh vorn packing on a dozen workers peaks
// near that plus the files in flight, not at a level-19 compressor per worker.
TEST(PackToolE2E, ManyWorkersPackWithinTheMemoryBudget) {
    TempDir dir;
    constexpr int kFiles = 12;
    constexpr size_t kSize = 1200000;
    for (int i = 0; i < kFiles; ++i)
        WriteBytes(dir / "src" / ("f" + std::to_string(i) + ".lua"), LuaText(7 + 1000 * i, 12, kSize));
    const double peakMb = FreshPackPeakMb(dir, 12);
    const int workers = std::min<int>(kFiles, Vorn::App::ToolThreads());
    // The program itself, the budget, and two entries (the file and its frame) per worker.
    const double allowed = 32 + 64 + 2.0 * workers * kSize / 1048576.0;
    std::printf("packing %d files of %.1f MB on %d workers peaked at %.1f MB (allowed %.1f)\n", kFiles,
                kSize / 1048576.0, workers, peakMb, allowed);
    EXPECT_LT(peakMb, allowed);
}

// A large file packs with a compressor of a few MB, not the 49 MB level 19 would size for it:
// a fresh vorn on one worker peaks at the program, the file, its frame and the capped tables.
TEST(PackToolE2E, LargeFilePacksWithACappedCompressor) {
    TempDir dir;
    constexpr size_t kSize = 3000000;
    WriteBytes(dir / "src" / "big.lua", LuaText(9, 18, kSize));
    const double peakMb = FreshPackPeakMb(dir, 1);
    // The program itself, the tables' cap, the file and its frame.
    const double allowed = 32 + 8 + 2.0 * kSize / 1048576.0;
    std::printf("packing one file of %.1f MB peaked at %.1f MB (allowed %.1f)\n", kSize / 1048576.0, peakMb, allowed);
    EXPECT_LT(peakMb, allowed);
}

// A folder at the output, empty or not, is refused before anything is written: the folder stays
// as it was and no temporary is left beside it.
TEST(PackToolE2E, AFolderAtTheOutputIsRefusedAndNothingIsLeft) {
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty folder" : "folder with a file");
        TempDir dir;
        WriteBytes(dir / "src" / "main.lua", "return 1\n");
        const std::filesystem::path out = dir / "game.vorn";
        std::filesystem::create_directories(out);
        if (!empty) WriteBytes(out / "keep.txt", "keep");
        const auto r = RunVorn({"--pack", (dir / "src").string(), out.string()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "pack: cannot write " + out.string() + ": Is a directory\n");
        EXPECT_TRUE(std::filesystem::is_directory(out));
        if (!empty) EXPECT_EQ(ReadBytes(out / "keep.txt"), "keep");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2) << "only src and the folder";
    }
}
