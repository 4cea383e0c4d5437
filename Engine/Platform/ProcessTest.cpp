#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Platform/Process.h"
#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ReadBytes;
using Vorn::Testing::TempDir;
using Vorn::Util::RunAndWait;
namespace fs = std::filesystem;

namespace {

// Runs with the working folder set to `dir` for the duration of the call.
int RunIn(const fs::path& dir, const std::vector<std::string>& argv, std::string* error = nullptr) {
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    const int code = RunAndWait(argv, error);
    fs::current_path(before);
    return code;
}

}  // namespace

TEST(RunAndWait, ArgumentsArriveWholeAndNothingIsInterpreted) {
    TempDir dir("vorn-process");
    const std::string hostile = "$(touch x) `touch y`; touch z | \"quoted\" 'single' && a b";
    const std::string script =
        "import sys, pathlib\n"
        "pathlib.Path('args.txt').write_text('\\n'.join(sys.argv[1:]))\n"
        "sys.exit(7)\n";
    EXPECT_EQ(RunIn(dir.Path(), {"python3", "-c", script, hostile, "two words", ""}), 7);
    EXPECT_EQ(ReadBytes(dir / "args.txt"), hostile + "\ntwo words\n");
    for (const char* name : {"x", "y", "z"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
}

TEST(RunAndWait, StatusOfEndAndOfStart) {
    TempDir dir("vorn-process");
    EXPECT_EQ(RunIn(dir.Path(), {"python3", "-c", "pass"}), 0);
    EXPECT_EQ(RunIn(dir.Path(), {"python3", "-c", "import os, signal; os.kill(os.getpid(), signal.SIGTERM)"}),
              128 + 15);
    std::string error;
    EXPECT_EQ(RunIn(dir.Path(), {"vorn-no-such-program-here"}, &error), -1);
    EXPECT_NE(error.find("vorn-no-such-program-here"), std::string::npos) << error;
    EXPECT_EQ(RunAndWait({}, &error), -1);
}

TEST(PipeProcess, FeedsEveryByteAndReportsTheExitStatus) {
    TempDir dir("vorn-pipe");
    // A reader that counts what it gets, reports it on standard error and exits with its own code.
    const std::string script =
        "import sys\n"
        "n = len(sys.stdin.buffer.read())\n"
        "sys.stderr.write(str(n))\n"
        "sys.exit(3)\n";
    Vorn::Util::PipeProcess p;
    std::string error;
    ASSERT_TRUE(p.Start({"python3", "-c", script}, (dir / "err.log").string(), &error)) << error;
    const std::string block(6 * 1024 * 1024 + 17, 'x');  // larger than any pipe buffer
    EXPECT_TRUE(p.Write(block.data(), block.size()));
    EXPECT_EQ(p.Close(), 3);
    EXPECT_EQ(ReadBytes(dir / "err.log"), std::to_string(block.size()));
    EXPECT_EQ(p.Close(), -1);
}

TEST(PipeProcess, MissingProgramAndDeadReader) {
    Vorn::Util::PipeProcess p;
    std::string error;
    EXPECT_FALSE(p.Start({"vorn-no-such-program-here"}, "", &error));
    EXPECT_NE(error.find("vorn-no-such-program-here"), std::string::npos) << error;
    EXPECT_FALSE(p.Write("x", 1));
    // A reader that exits at once: the writes fail instead of raising SIGPIPE on this process.
    ASSERT_TRUE(p.Start({"python3", "-c", "pass"}, "", &error)) << error;
    const std::string block(1 << 20, 'y');
    bool failed = false;
    for (int i = 0; i < 64 && !failed; ++i) failed = !p.Write(block.data(), block.size());
    EXPECT_TRUE(failed);
    EXPECT_EQ(p.Close(), 0);
}

TEST(PipeProcess, FfmpegEncodesRawFramesToH264) {
    TempDir dir("vorn-pipe-h264");
    const std::string mp4 = (dir / "clip.mp4").string();
    Vorn::Util::PipeProcess p;
    std::string error;
    ASSERT_TRUE(p.Start({"ffmpeg", "-hide_banner", "-loglevel", "warning", "-y", "-f", "rawvideo", "-pixel_format",
                         "rgb24", "-video_size", "64x36", "-framerate", "30", "-i", "-", "-vf", "vflip", "-an", "-c:v",
                         "libx264", "-preset", "fast", "-pix_fmt", "yuv420p", "-movflags", "+faststart", mp4},
                        (dir / "clip.log").string(), &error))
        << error;
    std::string frame(64 * 36 * 3, '\0');
    for (int f = 0; f < 5; ++f) {
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = char((i + size_t(f) * 40) & 0xFF);
        ASSERT_TRUE(p.Write(frame.data(), frame.size()));
    }
    ASSERT_EQ(p.Close(), 0) << ReadBytes(dir / "clip.log");
    const auto probe = Vorn::Testing::RunProcess({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                                  "-show_entries", "stream=codec_name,width,height,nb_read_frames",
                                                  "-of", "csv=p=0", mp4});
    EXPECT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_EQ(probe.out, "h264,64,36,5\n");
}

TEST(TunablesWithHugePages, AddsTheTunableUnlessTheVariableAlreadySaysHowMallocTakesThem) {
    const struct {
        const char* held;
        std::optional<std::string> wanted;
    } cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", std::nullopt},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", std::nullopt},
        {"glibc.malloc.hugetlb", std::nullopt},
        {"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
        {"x.glibc.malloc.hugetlb=1", "x.glibc.malloc.hugetlb=1:glibc.malloc.hugetlb=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vorn::Util::TunablesWithHugePages(c.held), c.wanted) << (c.held ? c.held : "null");
}

TEST(NamesTunable, FindsANameAmongThePairsWithOrWithoutItsValue) {
    const struct {
        const char* held;
        bool names;
    } cases[] = {
        {nullptr, false},
        {"", false},
        {"glibc.malloc.trim_threshold=131072", true},
        {"glibc.malloc.hugetlb=1:glibc.malloc.trim_threshold=0", true},
        {"glibc.malloc.trim_threshold", true},
        {"glibc.malloc.trim_threshold_x=1", false},
        {"x.glibc.malloc.trim_threshold=1", false},
        {"glibc.malloc.trim=1:", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vorn::Util::NamesTunable(c.held, "glibc.malloc.trim_threshold"), c.names) << (c.held ? c.held : "null");
}

namespace {

// As the calls before a burst: pages given back, if any, then the level settled at.
void Settle() {
    for (int i = 0; i < 2; ++i) Vorn::Util::ReturnFreedHeapPages();
}

long ResidentKib() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

// Freed blocks stay resident in a heap that keeps its freed top (KeepFreedHeapTop), whether they
// are inside it (a block still in use above them) or its top; given back, they are not. Pages the
// next frames take again are theirs, and while the blocks in use grow nothing is given back.
TEST(ReturnFreedHeapPages, GivesBackFreedBlocksInsideTheHeapAndItsTop) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator is not glibc's";
#endif
    Vorn::Util::KeepFreedHeapTop();
    constexpr size_t kBlock = 512 << 10, kBlocks = 40;  // 20 MiB, each taken from the heap
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "inside the heap" : "its top");
        Settle();
        std::vector<char*> blocks;
        for (size_t i = 0; i < kBlocks; ++i) {
            blocks.push_back(static_cast<char*>(std::malloc(kBlock)));
            ASSERT_NE(blocks.back(), nullptr);
            std::memset(blocks.back(), 1, kBlock);
        }
        char* above = static_cast<char*>(std::malloc(64));
        for (char* block : blocks) std::free(block);
        if (!inside) std::free(above);
        const long held = ResidentKib();
        EXPECT_TRUE(Vorn::Util::ReturnFreedHeapPages());
        const long after = ResidentKib();
        EXPECT_GE(held - after, long(kBlock * kBlocks / 1024) * 3 / 4) << held << " KiB before, " << after << " after";
        // The frames after take some of those pages again, as a scene does: the level they
        // settle at is the mark, and the heap is left as it is.
        std::vector<char*> again;
        for (size_t i = 0; i < kBlocks / 4; ++i) {
            again.push_back(static_cast<char*>(std::malloc(kBlock)));
            std::memset(again.back(), 1, kBlock);
        }
        for (char* block : again) std::free(block);
        EXPECT_FALSE(Vorn::Util::ReturnFreedHeapPages());
        EXPECT_FALSE(Vorn::Util::ReturnFreedHeapPages()) << "5 MiB taken again are the frames' own";
        if (inside) std::free(above);
    }

    // Freed pages of a burst still growing are kept: it would take them again.
    Settle();
    std::vector<char*> blocks;
    for (size_t i = 0; i < kBlocks; ++i) {
        blocks.push_back(static_cast<char*>(std::malloc(kBlock)));
        std::memset(blocks.back(), 1, kBlock);
    }
    for (size_t i = 0; i < kBlocks / 2; ++i) std::free(blocks[i]);
    EXPECT_FALSE(Vorn::Util::ReturnFreedHeapPages()) << "10 MiB more in use than at the last call";
    EXPECT_TRUE(Vorn::Util::ReturnFreedHeapPages()) << "no more in use since";
    for (size_t i = kBlocks / 2; i < kBlocks; ++i) std::free(blocks[i]);
}
