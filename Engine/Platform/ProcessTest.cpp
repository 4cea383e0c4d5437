#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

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
