#include <gtest/gtest.h>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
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
