#include "Engine/App/PackTool.h"

#include <gtest/gtest.h>

#include <random>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/Package.h"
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
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "pack: cannot write " + (dir / "src/a.txt/x.vorn.tmp").string() + "\n");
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
