#include "Engine/App/PackTool.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <regex>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/Package.h"
#include "Engine/Testing/PlantedLinks.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using namespace Vorn::Package;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

namespace {

uint64_t U64At(const std::string& bytes, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

std::string Noise(size_t size) {
    std::mt19937 rng(3);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// A large picture that costs next to no disk: zeros (a hole in a sparse file) with a stamp of the
// file and the offset every 64 KiB and in the last 8 bytes, so a byte taken from the wrong file
// or the wrong place shows.
uint64_t Stamp(uint64_t file, uint64_t at) {
    uint64_t x = (file << 40) ^ at ^ 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::vector<uint64_t> StampOffsets(size_t size) {
    std::vector<uint64_t> at;
    for (uint64_t o = 0; o + 8 <= size; o += 65536) at.push_back(o);
    at.push_back(size - 8);
    return at;
}

bool WriteSparsePicture(const fs::path& path, uint64_t file, size_t size) {
    std::ofstream out(path, std::ios::binary);
    for (uint64_t o : StampOffsets(size)) {
        const uint64_t v = Stamp(file, o);
        out.seekp(static_cast<std::streamoff>(o));
        out.write(reinterpret_cast<const char*>(&v), 8);
    }
    return out.good();
}

void ExpectedPicture(std::string& out, uint64_t file, size_t size) {
    out.assign(size, '\0');
    for (uint64_t o : StampOffsets(size)) {
        const uint64_t v = Stamp(file, o);
        std::memcpy(out.data() + o, &v, 8);
    }
}

}  // namespace

TEST(PackTool, StoresOrSqueezesEachFileAndReadsBackByteForByte) {
    TempDir dir;
    const std::map<std::string, std::string> files{
        {"a.txt", std::string(1000, 'a')},
        {"b.png", std::string(1000, 'b')},     // compressible, but images are always stored
        {"LOGO.PNG", std::string(500, 'c')},
        {"empty.txt", ""},
        {"noise.bin", Noise(33)},             // compression cannot save a 33rd of it
        {"nested/.hidden/kept.lua", "return 'kept'\n" + std::string(200, '-')},
        {"inner.vorn", std::string(300, 'v')},
    };
    for (const auto& [name, bytes] : files) WriteBytes(dir / "src" / name, bytes);
    WriteBytes(dir / "src/.gitignore", "*");
    WriteBytes(dir / "src/nested/.dotfile", "x");

    testing::internal::CaptureStdout();
    ASSERT_EQ(WriteArchive(dir / "src", dir / "out/deeper/Game.vorn"), 0);
    const std::string summary = testing::internal::GetCapturedStdout();
    EXPECT_EQ(summary.rfind("Packed 7 files (2 squeezed), 2 KB into Game.vorn, ", 0), 0u) << summary;
    EXPECT_FALSE(fs::exists(dir / "out/deeper/Game.vorn.tmp"));

    const std::string bytes = ReadBytes(dir / "out/deeper/Game.vorn");
    EXPECT_EQ(U64At(bytes, 16) % 16, 0u);  // the table offset

    Archive archive;
    archive.path = dir / "out/deeper/Game.vorn";
    archive.prefix = "Game/";
    ASSERT_EQ(archive.Open({}), "");
    std::vector<std::string> names;
    for (const Entry& e : archive.entries) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"LOGO.PNG", "a.txt", "b.png", "empty.txt", "inner.vorn", "nested/.hidden/kept.lua", "noise.bin"}));
    const std::map<std::string, uint32_t> methods{{"a.txt", 1}, {"b.png", 0}, {"LOGO.PNG", 0}, {"empty.txt", 0},
                                                  {"noise.bin", 0}, {"nested/.hidden/kept.lua", 1}, {"inner.vorn", 0}};
    for (const Entry& e : archive.entries) {
        EXPECT_EQ(e.offset % 16, 0u) << e.name;
        EXPECT_EQ(e.method, methods.at(e.name)) << e.name;
        std::string out = "stale";
        ASSERT_TRUE(archive.Read(e, out)) << e.name;
        EXPECT_EQ(out, files.at(e.name)) << e.name;
    }
}

namespace {

// A mixed folder: texts that squeeze, noise that does not, pictures, nested and dotted folders.
void WriteMixedFolder(const fs::path& src, int files) {
    std::mt19937 rng(11);
    for (int i = 0; i < files; ++i) {
        const std::string folder = i % 3 == 0 ? "" : (i % 3 == 1 ? "sub/" : ".hidden/deeper/");
        std::string bytes;
        if (i % 4 == 0) {
            bytes = Noise(1000 + i * 37);
        } else {
            for (int k = 0; k < 200 + i * 60; ++k) bytes += "word" + std::to_string(rng() % 50) + ' ';
        }
        WriteBytes(src / (folder + "f" + std::to_string(i) + (i % 5 == 0 ? ".png" : ".txt")), bytes);
    }
    WriteBytes(src / "empty.txt", "");
    WriteBytes(src / ".dotfile", "left out");
}

}  // namespace

// However many workers compress, the package is the single-threaded one, byte for byte.
TEST(PackTool, PackageIsTheSameWhateverTheNumberOfWorkers) {
    TempDir dir;
    WriteMixedFolder(dir / "src", 60);
    // Large enough that its compressor's tables are capped.
    std::mt19937 rng(5);
    std::string large;
    while (large.size() < 700000) large += "local v" + std::to_string(rng() % 20000) + " = " + std::to_string(rng() % 977) + "\n";
    WriteBytes(dir / "src" / "large.lua", large);
    testing::internal::CaptureStdout();
    ASSERT_EQ(WriteArchive(dir / "src", dir / "one.vorn", 1), 0);
    const std::string summary = testing::internal::GetCapturedStdout();
    const std::string one = ReadBytes(dir / "one.vorn");
    // A budget of one byte runs every compression alone; the default lets several run at once.
    for (auto [threads, budget] : {std::pair<int, size_t>{2, PackMemoryBudget()}, {8, PackMemoryBudget()},
                                   {32, PackMemoryBudget()}, {8, 1}, {3, size_t(4) << 20}}) {
        testing::internal::CaptureStdout();
        ASSERT_EQ(WriteArchive(dir / "src", dir / "many.vorn", threads, budget), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::regex_replace(summary, std::regex("one\\.vorn"), "many.vorn"));
        EXPECT_TRUE(ReadBytes(dir / "many.vorn") == one) << threads << " workers, budget " << budget;
    }
    Archive archive;
    archive.path = dir / "many.vorn";
    ASSERT_EQ(archive.Open({}), "");
    EXPECT_EQ(archive.entries.size(), 62u);
    int squeezed = 0;
    std::string out;
    for (const Entry& e : archive.entries) {
        ASSERT_TRUE(archive.Read(e, out)) << e.name;
        EXPECT_TRUE(out == ReadBytes(dir / "src" / e.name)) << e.name;
        squeezed += e.method == 1;
    }
    EXPECT_GT(squeezed, 20);
}

// A compressor's tables are capped whatever the file's size, so at least eight compressions of
// large files fit in 64 MB at once; a small file's compressor is smaller still.
TEST(PackTool, CompressorStaysUnderItsCapForLargeFiles) {
    constexpr size_t kCap = size_t(8) << 20, kBudget = size_t(64) << 20;
    for (uint64_t size : {uint64_t(700000), uint64_t(3) << 20, uint64_t(64) << 20, uint64_t(5) << 30}) {
        const size_t bytes = PackCompressorBytes(size);
        EXPECT_GT(bytes, 0u) << size;
        EXPECT_LE(bytes, kCap) << size;
        EXPECT_GE(kBudget / bytes, 8u) << size;
    }
    EXPECT_LT(PackCompressorBytes(20000), PackCompressorBytes(3 << 20));
}

// Links planted at the package's temporary name and at the package itself lead nowhere: a link at
// the package is refused (the output is looked at itself, never through a link), one at the old
// temporary name is never opened, and the files they name keep their bytes and modes.
TEST(PackTool, PlantedLinksAreRefusedOrPassedByNeverWrittenThrough) {
    TempDir dir;
    WriteMixedFolder(dir / "src", 4);
    const fs::path output = dir / "out" / "game.vorn";
    const Vorn::Testing::PlantedLinks links(output);
    testing::internal::CaptureStderr();
    EXPECT_EQ(WriteArchive(dir / "src", output, 2), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pack: cannot write " + output.string() + ": a link is there, not a file; never written through\n");
    EXPECT_EQ(links.Damage(), output.string() + " is no plain file; ");

    fs::remove(output);
    testing::internal::CaptureStdout();
    ASSERT_EQ(WriteArchive(dir / "src", output, 2), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(links.Damage(), "");
    Archive archive;
    archive.path = output;
    EXPECT_EQ(archive.Open({}), "");
}

// A file that cannot be read in the middle of a run on many workers: one line, exit code 1, and
// neither the package nor its temporary file. The run is made in a child that is not root, so
// that a file without read permission really cannot be read.
TEST(PackTool, ReadFailureInAParallelRunLeavesNothing) {
    TempDir dir;
    WriteMixedFolder(dir / "src", 60);
    fs::create_directories(dir / "out");
    fs::permissions(dir.Path(), fs::perms::all);
    fs::permissions(dir / "out", fs::perms::all);
    for (const char* sub : {"src", "src/sub", "src/.hidden", "src/.hidden/deeper"}) fs::permissions(dir / sub, fs::perms::all);
    fs::permissions(dir / "src/sub/f31.txt", fs::perms::none);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        if (!std::freopen((dir / "out/err.txt").c_str(), "w", stderr)) _exit(4);
        if (!std::freopen("/dev/null", "w", stdout)) _exit(4);
        _exit(WriteArchive(dir / "src", dir / "out/p.vorn", 8));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadBytes(dir / "out/err.txt"), "pack: cannot read sub/f31.txt\n");
    EXPECT_FALSE(fs::exists(dir / "out/p.vorn"));
    EXPECT_FALSE(fs::exists(dir / "out/p.vorn.tmp"));
}

TEST(PackTool, EmptyFolderGivesAnEmptyPackageAndAMissingOneFails) {
    TempDir dir;
    fs::create_directories(dir / "empty");
    testing::internal::CaptureStdout();
    ASSERT_EQ(WriteArchive(dir / "empty", dir / "e.vorn"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Packed 0 files (0 squeezed), 0 KB into e.vorn, 0 KB\n");
    Archive archive;
    archive.path = dir / "e.vorn";
    EXPECT_EQ(archive.Open({}), "");
    EXPECT_TRUE(archive.entries.empty());

    WriteBytes(dir / "keep.vorn", "old");
    testing::internal::CaptureStderr();
    EXPECT_EQ(WriteArchive(dir / "missing", dir / "keep.vorn"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "pack: no folder " + (dir / "missing").string() + "\n");
    EXPECT_EQ(ReadBytes(dir / "keep.vorn"), "old");

    // An output that cannot be written leaves the failure on one line.
    WriteBytes(dir / "src/a.txt", "a");
    testing::internal::CaptureStderr();
    EXPECT_EQ(WriteArchive(dir / "src", dir / "src/a.txt/x.vorn"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pack: cannot write " + (dir / "src/a.txt/x.vorn").string() + ": Not a directory\n");
}

// Truncated and bit-flipped copies of a real package fail cleanly or read without crashing.
TEST(PackTool, DamagedCopiesOfARealPackageNeverCrash) {
    TempDir dir;
    WriteBytes(dir / "src/a.lua", std::string(3000, 'a') + "return 1");
    WriteBytes(dir / "src/b.png", Noise(200));
    WriteBytes(dir / "src/c/d.txt", "short");
    testing::internal::CaptureStdout();
    ASSERT_EQ(WriteArchive(dir / "src", dir / "p.vorn"), 0);
    testing::internal::GetCapturedStdout();
    const std::string good = ReadBytes(dir / "p.vorn");
    int opened = 0, refused = 0;
    auto probe = [&](const std::string& bytes) {
        WriteBytes(dir / "damaged.vorn", bytes);
        Archive archive;
        archive.path = dir / "damaged.vorn";
        if (!archive.Open({}).empty()) {
            ++refused;
            return;
        }
        ++opened;
        std::string out;
        for (const Entry& e : archive.entries) archive.Read(e, out);
    };
    for (size_t length = 0; length < good.size(); length += 7) probe(good.substr(0, length));
    for (size_t bit = 0; bit < good.size() * 8; bit += 11) {
        std::string copy = good;
        copy[bit / 8] ^= static_cast<char>(1 << (bit % 8));
        probe(copy);
    }
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}

// A packed game folder serves the same bytes through the asset layer as its loose files.
TEST(PackTool, PackedFolderIsServedThroughTheAssetLayer) {
    TempDir root;
    WriteBytes(root / "Shaders/a.vert", "void main(){}");
    WriteBytes(root / "Games/G/Scripts/main.lua", "return 42");
    WriteBytes(root / "Games/G/Scripts/lib/util.lua", std::string(5000, 'u'));
    ASSERT_EQ(WriteArchive(root / "Games/G/Scripts", root / "Games/G/Scripts.vorn"), 0);
    fs::rename(root / "Games/G/Scripts", root / "Games/G/Scripts-loose");
    AssetRoot = root.Path();
    MountGamePackages({});
    EXPECT_EQ(ReadFileOptional("Games/G/Scripts/main.lua"), "return 42");
    EXPECT_EQ(ReadFileOptional("Games/G/Scripts/lib/util.lua"), std::string(5000, 'u'));
    EXPECT_EQ(ListFiles("Games/G/Scripts", true), (std::vector<std::string>{"lib/util.lua", "main.lua"}));
    Mounted().clear();
    AssetRoot.clear();
}

// A 2 GB folder of 1,000 files packs in a child process whose peak memory stays far below the
// folder's size (one file and a copy buffer at a time), and every byte reads back. The pictures
// are sparse, so the folder itself takes little disk; the package takes its 2 GB.
TEST(PackTool, TwoGigabyteFolderPacksInBoundedMemory) {
    TempDir dir("vorn-pack-big");
    constexpr int kFiles = 1000;
    constexpr size_t kPicture = 2170000;     // 990 pictures, stored: 2.15 GB in all
    constexpr size_t kText = 256 * 1024;     // 10 texts, compressed
    const auto isText = [](int i) { return i % 100 == 7; };
    const auto nameOf = [&](int i) {
        return "d" + std::to_string(i / 100) + "/f" + std::to_string(i) + (isText(i) ? ".txt" : ".png");
    };
    const auto sizeOf = [&](int i) { return isText(i) ? kText : kPicture + static_cast<size_t>(i); };

    const auto started = std::chrono::steady_clock::now();
    uint64_t total = 0;
    std::string text;
    for (int i = 0; i < kFiles; ++i) {
        const fs::path path = dir / "src" / nameOf(i);
        fs::create_directories(path.parent_path());
        const size_t size = sizeOf(i);
        if (isText(i)) {
            text.resize(size);
            for (size_t k = 0; k < size; ++k) text[k] = "local x = 1\n"[k % 12];
            WriteBytes(path, text);
        } else {
            ASSERT_TRUE(WriteSparsePicture(path, static_cast<uint64_t>(i), size));
        }
        ASSERT_EQ(fs::file_size(path), size);
        total += size;
    }
    ASSERT_GE(total, 2000000000u);

    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) _exit(3);
        _exit(WriteArchive(dir / "src", dir / "big.vorn", 8));
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const double peakMb = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
    std::printf("packing %.2f GB in %d files peaked at %.1f MB\n", total / 1e9, kFiles, peakMb);
    EXPECT_LT(peakMb, 64.0);

    Archive archive;
    archive.path = dir / "big.vorn";
    archive.prefix = "big/";
    ASSERT_EQ(archive.Open({}), "");
    ASSERT_EQ(archive.entries.size(), static_cast<size_t>(kFiles));
    std::map<std::string, int> indexOf;
    for (int i = 0; i < kFiles; ++i) indexOf[nameOf(i)] = i;
    std::string bytes, expected;
    int squeezed = 0;
    for (const Entry& e : archive.entries) {
        ASSERT_TRUE(indexOf.count(e.name)) << e.name;
        const int i = indexOf[e.name];
        ASSERT_TRUE(archive.Read(e, bytes)) << e.name;
        if (isText(i)) {
            expected.resize(sizeOf(i));
            for (size_t k = 0; k < expected.size(); ++k) expected[k] = "local x = 1\n"[k % 12];
            squeezed += e.method == 1;
        } else {
            ExpectedPicture(expected, static_cast<uint64_t>(i), sizeOf(i));
            EXPECT_EQ(e.method, 0u) << e.name;
        }
        ASSERT_TRUE(bytes == expected) << e.name;
    }
    EXPECT_EQ(squeezed, 10);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("generate, pack and check: %.1f s\n", seconds);
}
