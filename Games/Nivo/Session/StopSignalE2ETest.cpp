// A log-out (SIGTERM) or Ctrl-C (SIGINT) ends a real `vorn --game nivo` in the middle of a run as
// leaving the run does: the run is kept beside the save (a kill would lose it) and the run ends
// as a closed window ends it, then the process exits with 128 + the signal.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/UI/NivoE2E.h"

namespace fs = std::filesystem;
using Vorn::Testing::ChildProcess;
using Vorn::Testing::TempDir;

TEST(NivoStopSignalE2E, ARunInPlayIsKeptWhenTheSessionIsAskedToEnd) {
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
        TempDir dir("nivo-stop-signal");
        const fs::path save = dir / "data" / "save.ini";
        const fs::path settings = dir / "data" / "settings.ini";
        fs::create_directories(save.parent_path());
        Vorn::Testing::ProcessOptions options = NivoE2E::Quiet(dir);
        options.workingDir = Vorn::Testing::SourceDir();
        // A run far longer than the test: only the signal ends it.
        ChildProcess vorn({VORN_EXE, "--game", "nivo", "--hidden", "--window-size", "320x180", "--frames", "1000000",
                           "--save-file", save.string(), "--settings-file", settings.string(), "--game-arg",
                           "nivo.screen=chapter"},
                          options);
        // The first frames are drawn once the frame loop has taken over from the start-up.
        std::string out, line;
        bool ready = false;
        for (int i = 0; i < 2000 && !ready; ++i) {
            line = vorn.ReadLine(120000);
            if (line.empty()) break;
            out += line + "\n";
            ready = line.find(" ready: ") != std::string::npos;
        }
        ASSERT_TRUE(ready) << out;
        ASSERT_EQ(::kill(vorn.Pid(), sig), 0);
        // Everything it prints up to its exit (the end of its output), then its exit code.
        out += vorn.ReadToEnd();
        EXPECT_EQ(vorn.Stop(0), 128 + sig) << out;
        EXPECT_NE(out.find(std::string("[lifecycle] ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT") +
                           ": saving and ending at frame "),
                  std::string::npos)
            << out;
        // The end of the run: settings saved, the session's report, then the session released.
        EXPECT_NE(out.find(" frames without OpenGL errors.\n"), std::string::npos) << out;
        EXPECT_NE(out.find("NIVO: frames="), std::string::npos) << out;
        EXPECT_TRUE(fs::exists(save.parent_path() / "chapter-run-0.bin")) << out;
        EXPECT_TRUE(fs::is_regular_file(settings)) << out;
    }
}
