/*
 * Runs CompileScripts on small folders built in a temporary directory and reads the results back
 * from disk. The tests check the compiled files together with the digest list beside them, because
 * the list must go on describing the sources once the sources have been overwritten. The failure
 * cases check that nothing in the folder changed.
 */
#include "Engine/App/CompileTool.h"

#include <gtest/gtest.h>

#include "Engine/Assets/SourceDigest.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::App::CompileScripts;
using Vorn::Games::IsLuaBytecode;
using Vorn::Games::SourceDigest;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

TEST(CompileTool, CompilesInPlaceAndKeepsSourceDigestsAcrossRuns) {
    TempDir dir;
    const std::string a = "local t = {} return function() return #t end\n";
    const std::string b = "return 'b'\n";
    WriteBytes(dir / "s/a.lua", a);
    WriteBytes(dir / "s/sub/b.lua", b);
    WriteBytes(dir / "s/readme.txt", "not lua");

    // The count covers the scripts in both folder levels and leaves out the text file.
    ASSERT_EQ(CompileScripts(dir / "s"), 2);
    for (const char* name : {"s/a.lua", "s/sub/b.lua"}) {
        const std::string bytes = ReadBytes(dir / name);
        // These three bytes open every LuaJIT bytecode file.
        EXPECT_EQ(bytes.substr(0, 3), "\x1bLJ") << name;
    }
    EXPECT_EQ(ReadBytes(dir / "s/readme.txt"), "not lua");
    char expected[128];
    // The digest list has one line per script, in path order: the path relative to the compiled
    // folder, a tab, then the digest as 16 hex digits padded with zeros.
    std::snprintf(expected, sizeof expected, "a.lua\t%016llx\nsub/b.lua\t%016llx\n",
                  static_cast<unsigned long long>(SourceDigest(a)), static_cast<unsigned long long>(SourceDigest(b)));
    EXPECT_EQ(ReadBytes(dir / "s/source-digests.txt"), expected);

    // Compiled files compile again and keep the digests of their sources.
    const std::string firstA = ReadBytes(dir / "s/a.lua");
    // The sources are gone by now. A file that is already bytecode gets no new digest, so the
    // entries loaded from the existing list must be carried over.
    ASSERT_EQ(CompileScripts(dir / "s"), 2);
    EXPECT_EQ(ReadBytes(dir / "s/source-digests.txt"), expected);
    EXPECT_TRUE(IsLuaBytecode(ReadBytes(dir / "s/a.lua")));
    EXPECT_EQ(ReadBytes(dir / "s/a.lua"), firstA);
}

// Links planted at the names the compiled files and the digest list were once staged under
// are never written through.
TEST(CompileTool, PlantedLinksAtOldTemporaryNamesAreNotFollowed) {
    TempDir dir;
    WriteBytes(dir / "s/a.lua", "return 1\n");
    WriteBytes(dir / "victim-a", "keep a");
    WriteBytes(dir / "victim-d", "keep d");
    // Writing through either link would change the victim file it points to, which the last two
    // checks would show.
    fs::create_symlink(dir / "victim-a", dir / "s/a.lua.luac-tmp");
    fs::create_symlink(dir / "victim-d", dir / "s/source-digests.txt.tmp");
    ASSERT_EQ(CompileScripts(dir / "s"), 1);
    EXPECT_TRUE(IsLuaBytecode(ReadBytes(dir / "s/a.lua")));
    EXPECT_EQ(ReadBytes(dir / "victim-a"), "keep a");
    EXPECT_EQ(ReadBytes(dir / "victim-d"), "keep d");
}

TEST(CompileTool, SyntaxErrorLeavesTheFolderAsItWas) {
    TempDir dir;
    WriteBytes(dir / "s/a.lua", "return 1\n");
    WriteBytes(dir / "s/b.lua", "local x = \nreturn = 2\n");
    WriteBytes(dir / "s/c.lua", "return 3\n");
    // Files are compiled on several workers: the failure reported is still the first in order.
    for (int i = 0; i < 10; ++i) WriteBytes(dir / "s" / ("m" + std::to_string(i) + ".lua"), "return " + std::to_string(i) + "\n");
    // A second broken file, sorted last: its error must not be the one reported, even if a worker
    // reaches it first.
    WriteBytes(dir / "s/z.lua", "return )\n");
    WriteBytes(dir / "s/source-digests.txt", "old\t0000000000000001\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(CompileScripts(dir / "s"), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("luac: " + (dir / "s/b.lua").string() + ":2:", 0), 0u) << err;
    EXPECT_EQ(ReadBytes(dir / "s/a.lua"), "return 1\n");
    EXPECT_EQ(ReadBytes(dir / "s/c.lua"), "return 3\n");
    EXPECT_EQ(ReadBytes(dir / "s/source-digests.txt"), "old\t0000000000000001\n");
    // Four lettered scripts, ten numbered ones and the digest list make 15; a temporary left
    // behind would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "s"), fs::directory_iterator()), 15);  // no leftovers
}

TEST(CompileTool, EmptyAndMissingFolders) {
    TempDir dir;
    fs::create_directories(dir / "empty");
    // An empty folder is a success with nothing compiled, and its digest list is still written.
    EXPECT_EQ(CompileScripts(dir / "empty"), 0);
    EXPECT_EQ(ReadBytes(dir / "empty/source-digests.txt"), "");

    testing::internal::CaptureStderr();
    // A missing folder fails at the digest list, as there are no scripts to fail on earlier.
    EXPECT_EQ(CompileScripts(dir / "missing"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "luac: cannot write " + (dir / "missing/source-digests.txt").string() + "\n");
}
