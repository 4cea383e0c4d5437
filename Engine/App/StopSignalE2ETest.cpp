// One SIGTERM (a log-out, `timeout`) or SIGINT (Ctrl-C) ends a real `vorn` whose main thread is
// held in a blocking call before its frame loop (a long load, a slow disk): the call restarts
// after the handler, so only the stop signal's own grace time ends the run, unsaved, with
// 128 + the signal and no crash report.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>

#include "Engine/Testing/CrashReports.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ChildProcess;
using Vorn::Testing::TempDir;

TEST(StopSignalE2E, OneSignalEndsARunHeldBeforeItsFrameLoop) {
    for (const int sig : {SIGTERM, SIGINT}) {
        const std::string name = sig == SIGTERM ? "SIGTERM" : "SIGINT";
        SCOPED_TRACE(name);
        TempDir dir("vorn-stop-stalled");
        Vorn::Testing::ProcessOptions options;
        options.workingDir = Vorn::Testing::SourceDir();
        options.env["LOCALAPPDATA"] = (dir / "data").string();
        options.env["VORN_AUDIO"] = "null";
        // Standard error joins the output read here; exec keeps the signal for vorn itself.
        ChildProcess vorn({"/bin/sh", "-c",
                           "exec \"$0\" --game ossel --hidden --dev --window-size 320x180 --frames 1000000 "
                           "--settings-file \"$1\" --game-arg test.stall-load=1 2>&1",
                           VORN_EXE, (dir / "settings.ini").string()},
                          options);
        std::string out, line;
        while (out.find("[test] start-up stalled in a read\n") == std::string::npos) {
            line = vorn.ReadLine(120000);
            if (line.empty()) break;
            out += line + "\n";
        }
        ASSERT_NE(out.find("[test] start-up stalled in a read\n"), std::string::npos) << out;
        ASSERT_EQ(::kill(vorn.Pid(), sig), 0);
        // Far past the grace time even on a loaded machine; a run the signal did not end is
        // still there afterwards and is killed (exit 137).
        out += vorn.ReadToEnd(20000);
        EXPECT_EQ(vorn.Stop(SIGKILL), 128 + sig) << out;
        EXPECT_NE(out.find("Vorn: " + name + ": the run did not reach its frame loop in 3 s; ending without saving\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("frames without OpenGL errors"), std::string::npos) << out;
        EXPECT_FALSE(fs::exists(dir / "settings.ini")) << "saved by a run that never reached its loop";
        EXPECT_EQ(out.find("[CRASH"), std::string::npos) << out;
        EXPECT_TRUE(Vorn::Testing::CrashReportsBelow(dir / "data").empty()) << out;
    }
}
