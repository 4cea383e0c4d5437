// The built vorn killed (-9) while it saves its settings, between the complete temporary and its
// rename: the next run removes the temporary it left and nothing else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;

TEST(SettingsE2E, ATemporaryLeftByAKilledSaveGoesWithTheNextRun) {
    Vorn::Testing::TempDir dir("vorn-killed-save");
    const fs::path settings = dir / "st.ini";
    const std::vector<std::string> args{VORN_EXE, "--game", "ossel", "--hidden", "--no-crash-upload", "--frames", "5",
                                        "--window-size", "320x180", "--settings-file", settings.string(),
                                        "--save-file", (dir / "save.ini").string()};
    Vorn::Testing::ProcessOptions options;
    options.workingDir = Vorn::Testing::SourceDir();
    options.env["LOCALAPPDATA"] = (dir / "appdata").string();
    options.env["VORN_PAUSE_BEFORE_REPLACE"] = "st.ini";
    {
        Vorn::Testing::ChildProcess run(args, options);
        const std::string paused = "paused before replacing " + settings.string();
        std::string line;
        for (int i = 0; i < 400 && line != paused; ++i) {
            line = run.ReadLine(60000);
            if (line.empty()) break;
        }
        ASSERT_EQ(line, paused);
        EXPECT_EQ(run.Stop(9), 128 + 9);
    }
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        if (e.path().filename().string().rfind(".st.ini.", 0) == 0) left.push_back(e.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_FALSE(fs::exists(settings));

    // Left long ago, beside a look-alike that is no temporary of this file.
    const fs::path lookalike = dir / ".st.ini.not-a-random-tag.tmp";
    Vorn::Testing::WriteBytes(lookalike, "keep me\n");
    timespec old[2] = {};
    ::clock_gettime(CLOCK_REALTIME, &old[0]);
    old[0].tv_sec -= 3600;
    old[1] = old[0];
    for (const fs::path& p : {left[0], lookalike}) ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), old, 0), 0);

    options.env["VORN_PAUSE_BEFORE_REPLACE"] = std::nullopt;
    const Vorn::Testing::ProcessResult r =
        Vorn::Testing::RunProcess(args, options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(left[0]));
    EXPECT_EQ(Vorn::Testing::ReadBytes(lookalike), "keep me\n");
    EXPECT_TRUE(fs::exists(settings));
}
