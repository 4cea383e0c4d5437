// The hub by keys alone in the running vorn: a real window on an X server of the test's own,
// keys pressed with xdotool, against the local web service. Return installs the game the focus
// starts on; the arrows, held, walk to the hide switch at the bottom right and Return turns it
// on. The saved preferences and the installed files are read back. At both window sizes.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "Engine/Testing/TestSupport.h"
#include "Games/Launcher/Library/LibraryTestSupport.h"

namespace fs = std::filesystem;
using namespace Vorn::Testing;

namespace {

struct KeyRun {
    std::string out;
    bool installed = false;
    std::string saved;  // the hub's preferences after the keys
};

KeyRun Drive(const std::string& size) {
    KeyRun run;
    const OwnDisplay display("1920x1080x24");
    if (display.Name().empty()) return run;
    LauncherTest::Server server;
    server.Publish("tamsek", 3, "run.sh", {{"run.sh", "#!/bin/sh\nexit 0\n"}}, "Pim & Posy");
    WriteBytes(server.Root() / "pages/catalog", "game\ttamsek\t3\tPim & Posy\tA kitchen co-op\n");
    TempDir dir("launcher-hub-keys");
    WriteBytes(dir / "s.ini", "frame_limit=30\n");
    const fs::path home = dir / "home";
    ProcessOptions options;
    options.env["DISPLAY"] = display.Name();
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "data").string();
    options.workingDir = dir.Path();
    ChildProcess vorn({VORN_EXE, "--asset-root", SourceDir().string(), "--no-crash-upload", "--window-size", size,
                       "--frames", "9000", "--settings-file", (dir / "s.ini").string(), "--game-arg",
                       "launcher.home=" + home.string(), "--game-arg", "launcher.server=" + server.Base(), "--game-arg",
                       "launcher.browser=0"},
                      options);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool ready = false;
    while (!ready && std::chrono::steady_clock::now() < until) {
        const std::string line = vorn.ReadLine(2000);
        run.out += line + "\n";
        ready = line.find("[loading] wall cleared") != std::string::npos;
    }
    if (!ready) return run;
    const ProcessResult found = Xdotool(display.Name(), {"search", "--sync", "--pid", std::to_string(vorn.Pid())});
    Xdotool(display.Name(), {"windowfocus", found.out.substr(0, found.out.find('\n'))});
    // A short press can fall between two slow frames: each key is held a while.
    auto hold = [&](const std::string& key, int ms) {
        Xdotool(display.Name(), {"keydown", key});
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        Xdotool(display.Name(), {"keyup", key});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    const fs::path program = home / "games/tamsek/3/run.sh";
    // The catalogue comes first; Return again only when the last one found nothing to press.
    for (int i = 0; i < 20 && !fs::exists(home / "games/tamsek"); ++i) {
        hold("Return", 400);
        LauncherTest::WaitUntil([&] { return fs::exists(home / "games/tamsek"); }, 3000);
    }
    run.installed = LauncherTest::WaitUntil([&] { return fs::exists(program); }, 60000);
    // Held, the arrows repeat and stop at the last control on that side.
    hold("Down", 1500);
    hold("Right", 1500);
    const fs::path saved = home / "settings.txt";
    auto text = [&] { return fs::exists(saved) ? ReadBytes(saved) : std::string(); };
    for (int i = 0; i < 5; ++i) {
        hold("Return", 400);
        if (LauncherTest::WaitUntil([&] { return text().find("hide=1") != std::string::npos; }, 3000)) break;
    }
    run.saved = text();
    vorn.Stop(9);
    return run;
}

TEST(LauncherHubKeysE2E, ReturnAndTheArrowsReachEveryCorner) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    auto large = std::async(std::launch::async, [] { return Drive("1920x1080"); });
    auto small = std::async(std::launch::async, [] { return Drive("1280x720"); });
    for (const KeyRun& run : {large.get(), small.get()}) {
        EXPECT_TRUE(run.installed) << "Return installs the game the focus starts on\n" << run.out;
        EXPECT_EQ(run.saved, "selected=tamsek\nhide=1\n") << run.out;
    }
}

}  // namespace
