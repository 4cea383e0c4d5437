// The mouse in the running winter game: a real window under an X server of the test's own, the
// pointer moved about and clicked with xdotool on the buttons and cards the state trace places,
// and the trace read back for what the click did. The pointer goes elsewhere first, as a player's
// does, so that a captured (hidden, drifting) cursor would miss.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>
#include <thread>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/UI/NivoE2E.h"

namespace fs = std::filesystem;
using Vorn::Testing::ChildProcess;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunProcess;
using Vorn::Testing::TempDir;
using Vorn::Testing::TraceField;

namespace {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    bool found = false;
};

// The button `id` of a trace line, in the view's logical pixels.
Box ButtonIn(const std::string& line, const std::string& id) {
    const std::regex pattern("\\{\"id\":\"" + id +
                             "\",\"label\":\"(?:[^\"\\\\]|\\\\.)*\",\"x\":([-0-9.e+]+),\"y\":([-0-9.e+]+),\"w\":([-0-9.e+]+),"
                             "\"h\":([-0-9.e+]+)\\}");
    std::smatch m;
    Box b;
    if (!std::regex_search(line, m, pattern)) return b;
    b = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), true};
    return b;
}

class Game {
public:
    Game(const std::vector<std::string>& gameArgs) : display_("1600x900x24") {
        display = display_.Name();
        if (display.empty()) return;
        Vorn::Testing::WriteBytes(dir_ / "st.ini", "reduced_effects=1\nui_scale=1\n");
        ProcessOptions options = NivoE2E::Quiet(dir_);
        options.env["DISPLAY"] = display;
        options.workingDir = Vorn::Testing::SourceDir();
        std::vector<std::string> args{VORN_EXE, "--game", "nivo", "--asset-root", Vorn::Testing::SourceDir().string(),
                                      "--window-size", "1280x720", "--frames", "100000", "--settings-file",
                                      (dir_ / "st.ini").string(), "--save-file", (dir_ / "s.ini").string(), "--game-arg",
                                      "nivo.trace=" + (dir_ / "t.jsonl").string()};
        for (const std::string& a : gameArgs) {
            args.push_back("--game-arg");
            args.push_back(a);
        }
        vorn_ = std::make_unique<ChildProcess>(args, options);
    }

    // Waits for the ready line and the window, and gives the window the focus.
    bool Start() {
        if (!vorn_) return false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(150);
        bool ready = false;
        while (!ready && std::chrono::steady_clock::now() < until) {
            const std::string line = vorn_->ReadLine(2000);
            out += line + "\n";
            ready = line.find(" ready: ") != std::string::npos;
        }
        if (!ready) return false;
        const ProcessResult found = Xdo({"search", "--sync", "--pid", std::to_string(vorn_->Pid())});
        if (found.exitCode != 0) return false;
        window = found.out.substr(0, found.out.find('\n'));
        // The pointer's presses go to the window under it, but the game reads them only while its
        // window has the focus.
        return Vorn::Testing::WaitForFocus(display, window) && WaitFor([](const std::string& l) { return !l.empty(); });
    }

    // Waits until the game has drawn `frames` more frames (it has seen what came before).
    bool FramesPass(int frames) const {
        const std::string start = TraceField(Last(), "frame");
        if (start.empty()) return false;
        const long from = std::stol(start);
        return WaitFor([&](const std::string& l) {
            const std::string now = TraceField(l, "frame");
            return !now.empty() && std::stol(now) >= from + frames;
        });
    }

    // The trace's last whole line.
    std::string Last() const { return Vorn::Testing::LastTraceLine(dir_ / "t.jsonl"); }

    bool WaitFor(const std::function<bool(const std::string&)>& done, int ms = 20000) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            if (done(Last())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return done(Last());
    }

    // Moves the pointer away, then onto the middle of the button, and clicks, until `done` holds
    // for the trace. Each step is held until the game has drawn frames with it (its own frames,
    // not a time), so that it sees the pointer leave, arrive, press and let go.
    bool Click(const std::string& id, const std::function<bool(const std::string&)>& done) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const std::string line = Last();
            if (done(line)) return true;
            const Box b = ButtonIn(line, id);
            if (!b.found) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                continue;
            }
            const double dpr = std::stod(TraceField(line, "dpr").empty() ? "1" : TraceField(line, "dpr"));
            const int x = static_cast<int>((b.x + b.w / 2) * dpr), y = static_cast<int>((b.y + b.h / 2) * dpr);
            Xdo({"mousemove", "--window", window, std::to_string(x < 640 ? x + 400 : x - 400), std::to_string(y < 360 ? y + 250 : y - 250)});
            FramesPass(2);
            Xdo({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
            FramesPass(2);
            Xdo({"mousedown", "1"});
            FramesPass(2);
            Xdo({"mouseup", "1"});
            if (WaitFor(done, 5000)) return true;
        }
        return false;
    }

    std::string display, window, out;

private:
    ProcessResult Xdo(std::vector<std::string> args) const { return Vorn::Testing::Xdotool(display, std::move(args)); }

    TempDir dir_{"nivo-pointer-e2e"};
    const Vorn::Testing::OwnDisplay display_;
    std::unique_ptr<ChildProcess> vorn_;
};

std::function<bool(const std::string&)> OnScreen(const std::string& screen) {
    return [screen](const std::string& l) { return TraceField(l, "screen") == "\"" + screen + "\""; };
}

// From the title: each of its buttons opens its screen, and each screen's Back button returns;
// on the hearth a card opens its sheet.
TEST(NivoPointerE2E, ClicksPressTheTitleButtonsAndTheHearthCards) {
    if (!Vorn::Testing::HaveProgram("Xvfb") || !Vorn::Testing::HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    Game game({});
    ASSERT_FALSE(game.display.empty()) << "Xvfb did not start";
    ASSERT_TRUE(game.Start()) << game.out;
    ASSERT_TRUE(game.WaitFor(OnScreen("title"))) << game.Last();

    ASSERT_TRUE(game.Click("settings", OnScreen("settings"))) << game.Last();
    ASSERT_TRUE(game.Click("done", OnScreen("title"))) << game.Last();
    ASSERT_TRUE(game.Click("trophies", OnScreen("trophies"))) << game.Last();
    ASSERT_TRUE(game.Click("back", OnScreen("title"))) << game.Last();
    ASSERT_TRUE(game.Click("hearth", OnScreen("hearth"))) << game.Last();
    const auto sheetOpen = [](const std::string& l) { return l.find("\"menu\":{\"hearth_tab\":0,\"sheet\":1") != std::string::npos; };
    ASSERT_TRUE(game.Click("hcard:0:1", sheetOpen)) << game.Last();
    // The sheet's Close button closes it; then Back leaves the hearth.
    ASSERT_TRUE(game.Click("sheetClose", [&](const std::string& l) { return OnScreen("hearth")(l) && !sheetOpen(l); }))
        << game.Last();
    ASSERT_TRUE(game.Click("back", OnScreen("title"))) << game.Last();
    // Play starts the first rescue game.
    ASSERT_TRUE(game.Click("play", [](const std::string& l) { return TraceField(l, "mode") == "4"; })) << game.Last();
}

// In a run: the pause button pauses, the pause card's buttons resume the run and quit it.
TEST(NivoPointerE2E, ClicksPauseAndResumeARun) {
    if (!Vorn::Testing::HaveProgram("Xvfb") || !Vorn::Testing::HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    Game game({"nivo.screen=chapter"});
    ASSERT_FALSE(game.display.empty()) << "Xvfb did not start";
    ASSERT_TRUE(game.Start()) << game.out;
    const auto playing = [](const std::string& l) {
        return TraceField(l, "mode") == "1" && TraceField(l, "screen") == "\"\"";
    };
    ASSERT_TRUE(game.WaitFor(playing)) << game.Last();
    ASSERT_TRUE(game.Click("pause", OnScreen("pause"))) << game.Last();
    ASSERT_TRUE(game.Click("resume", playing)) << game.Last();
    ASSERT_TRUE(game.Click("pause", OnScreen("pause"))) << game.Last();
    ASSERT_TRUE(game.Click("quit", [](const std::string& l) { return TraceField(l, "mode") == "0"; })) << game.Last();
}

}  // namespace
