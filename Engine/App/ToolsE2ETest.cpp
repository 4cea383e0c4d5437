/*
 * Runs the engine as a separate process through RunVorn and judges it by exit code, printed text
 * and the files it leaves. Each test builds its own folder tree in a TempDir, so tests share no
 * files. Packages are made by running --pack first, and the tests that start the engine then point
 * --asset-root at the folder holding them. Expected messages are compared closely, so a changed
 * wording in the tools breaks tests here.
 */
#include <gtest/gtest.h>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::RunVorn;
using Vorn::Testing::SourceDir;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

TEST(ToolsE2E, PackWritesAPackageAndReportsBadFolders) {
    TempDir dir;
    // A thousand equal bytes shrink, while the three bytes of b.png do not count as squeezed,
    // hence "2 files (1 squeezed)" below.
    WriteBytes(dir / "src/a.txt", std::string(1000, 'a'));
    WriteBytes(dir / "src/b.png", "png");
    fs::create_directories(dir / "empty");

    auto r = RunVorn({"--pack", (dir / "src").string(), (dir / "out/a.vorn").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // rfind with position 0 is a prefix test: the package's own size, which follows the last
    // comma, is left open. The 1003 input bytes print as 0 KB.
    EXPECT_EQ(r.out.rfind("Packed 2 files (1 squeezed), 0 KB into a.vorn, ", 0), 0u) << r.out;
    EXPECT_EQ(ReadBytes(dir / "out/a.vorn").substr(0, 4), "VORN");

    // Given twice, the later --pack is the one that runs.
    r = RunVorn({"--pack", (dir / "missing").string(), (dir / "x.vorn").string(), "--pack", (dir / "empty").string(),
                 (dir / "e.vorn").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Packed 0 files (0 squeezed), 0 KB into e.vorn, 0 KB\n");

    r = RunVorn({"--pack", (dir / "missing").string(), (dir / "x.vorn").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "pack: no folder " + (dir / "missing").string() + "\n");
    EXPECT_FALSE(fs::exists(dir / "x.vorn"));
}

// A run whose only shaders are a package written by --pack draws with what the package holds.
TEST(ToolsE2E, StartUpServesFilesFromAPackedFolder) {
    TempDir dir;
    // The copy lies outside root, so root holds Shaders.vorn but no Shaders folder, and no loose
    // shader can stand in for a packed one.
    fs::copy(SourceDir() / "Shaders", dir / "src", fs::copy_options::recursive);
    WriteBytes(dir / "root/Games/Launcher/Scripts/main.lua", "return { frame = function() end, ui = function() end }\n");
    const std::vector<std::string> pack{"--pack", (dir / "src").string(), (dir / "root/Shaders.vorn").string()};
    const std::vector<std::string> run{"--hidden", "--frames", "1", "--asset-root", (dir / "root").string()};
    ASSERT_EQ(RunVorn(pack).exitCode, 0);
    auto r = RunVorn(run);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Completed 1 frames without OpenGL errors."), std::string::npos) << r.out;

    // Only this source changes before packing over the same file, so a failed compile shows that
    // the second run read its shaders from the package.
    WriteBytes(dir / "src/postprocess.frag", "not a shader");
    ASSERT_EQ(RunVorn(pack).exitCode, 0);
    r = RunVorn(run);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Vorn: Shader compilation failed"), std::string::npos) << r.err;
}

// Start-up mounts every package of the asset root's game folders; a damaged one ends it.
TEST(ToolsE2E, StartUpRefusesADamagedGamePackage) {
    TempDir dir;
    // An empty Shaders folder beside Games is enough for IsAssetRoot, so start-up gets past the
    // root check and reaches mounting.
    fs::create_directories(dir / "root/Shaders");
    WriteBytes(dir / "src/main.lua", "return 1\n");
    ASSERT_EQ(RunVorn({"--pack", (dir / "src").string(), (dir / "root/Games/G/Scripts.vorn").string()}).exitCode, 0);
    std::string bytes = ReadBytes(dir / "root/Games/G/Scripts.vorn");
    // The package begins with "VORN", so changing its first byte is enough for it to be refused as
    // an archive.
    bytes[0] = 'X';
    WriteBytes(dir / "root/Games/G/Scripts.vorn", bytes);
    auto r = RunVorn({"--hidden", "--asset-root", (dir / "root").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Vorn: Cannot read " + (dir / "root/Games/G/Scripts.vorn").string() + ": not a .vorn archive\n");
}

TEST(ToolsE2E, CompileScriptsReportsItsCountOrFails) {
    TempDir dir;
    WriteBytes(dir / "ok/a.lua", "return 1\n");
    WriteBytes(dir / "ok/sub/b.lua", "return 2\n");
    auto r = RunVorn({"--compile-scripts", (dir / "ok").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Compiled 2 Lua files to bytecode.\n");

    WriteBytes(dir / "bad/a.lua", "return 1\n");
    // A syntax error on the first line, which is why the expected message carries ":1:" after the
    // path.
    WriteBytes(dir / "bad/b.lua", "return return\n");
    r = RunVorn({"--compile-scripts", (dir / "bad").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("luac: " + (dir / "bad/b.lua").string() + ":1:", 0), 0u) << r.err;
    // One bad script fails the whole folder: the valid a.lua must keep its source text too, and no
    // digest list may appear.
    EXPECT_EQ(ReadBytes(dir / "bad/a.lua"), "return 1\n");
    EXPECT_EQ(ReadBytes(dir / "bad/b.lua"), "return return\n");
    EXPECT_FALSE(fs::exists(dir / "bad/source-digests.txt"));
}
