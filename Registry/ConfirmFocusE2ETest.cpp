// The confirmations that take something away open on keeping it: each is opened in the real game
// in a window under an X server of the test's own, Return is pressed once with the keyboard, and
// the game's own record (its state trace, its save file) shows that nothing was taken. The
// developer pointer trace, one line a frame, tells when the game has been through the press.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <regex>
#include <thread>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ChildProcess;
using Vorn::Testing::LastTraceLine;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::TempDir;
using Vorn::Testing::TraceField;

namespace {

// Waits for `done` a while: far past what a loaded machine takes.
bool Until(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

class GameRun {
public:
    GameRun(const std::string& game, const std::vector<std::string>& extra) : display_("1280x720x24") {
        display = display_.Name();
        if (display.empty()) return;
        // Settings away from their defaults, so that a reset of them shows.
        Vorn::Testing::WriteBytes(dir / "st.ini", "volume=0.5\nreduced_effects=1\nui_scale=1\n");
        std::vector<std::string> args;
        for (std::string a : extra) {
            if (const size_t at = a.find("%TRACE%"); at != std::string::npos) a.replace(at, 7, (dir / "t.jsonl").string());
            args.push_back(std::move(a));
        }
        vorn_ = Vorn::Testing::StartPointerTracedRun(game, display, dir, args);
    }

    bool Start() {
        if (!vorn_ || !Vorn::Testing::WaitForLine(*vorn_, " ready: ", out)) return false;
        window = Vorn::Testing::FocusWindowOf(display, vorn_->Pid(), true);
        if (window.empty()) return false;
        return Vorn::Testing::WaitForFocus(display, window) && Frames(3);
    }

    // Waits until the game has been through `n` more frames.
    bool Frames(int n) {
        long from = -1;
        for (int i = 0; i < 2000; ++i) {
            const std::string line = vorn_->ReadLine(20000);
            if (line.empty()) return false;
            std::smatch m;
            if (!std::regex_search(line, m, std::regex("^\\[pointer\\] frame ([0-9]+) "))) {
                out += line + "\n";
                continue;
            }
            const long frame = std::stol(m[1]);
            if (from < 0) from = frame;
            if (frame >= from + n) return true;
        }
        return false;
    }

    // A key held down for `frames` of the game's frames.
    bool Key(const std::string& name, int frames = 4) {
        Xdo({"keydown", name});
        const bool ok = Frames(frames);
        Xdo({"keyup", name});
        return ok && Frames(2);
    }
    // A click at a point of the window, each step held for frames of the game.
    bool Click(int x, int y) {
        Xdo({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
        if (!Frames(3)) return false;
        Xdo({"mousedown", "1"});
        if (!Frames(3)) return false;
        Xdo({"mouseup", "1"});
        return Frames(3);
    }
    // The window's inner size.
    std::pair<int, int> Size() const {
        const ProcessResult r = Xdo({"getwindowgeometry", window});
        std::smatch m;
        if (!std::regex_search(r.out, m, std::regex("Geometry: ([0-9]+)x([0-9]+)"))) return {0, 0};
        return {std::stoi(m[1]), std::stoi(m[2])};
    }
    ProcessResult Xdo(std::vector<std::string> args) const { return Vorn::Testing::Xdotool(display, std::move(args)); }

    TempDir dir{"confirm-focus-e2e"};
    std::string display, window, out;

private:
    const Vorn::Testing::OwnDisplay display_;
    std::unique_ptr<ChildProcess> vorn_;
};

struct Row {
    std::string name, game;
    std::vector<std::string> args;  // beside the run's own: the game's way to the confirmation
    std::function<bool(GameRun&)> open;         // opens it, once the game runs; true when it shows
    std::function<std::string(GameRun&)> kept;  // after the press: empty, or what was taken
};
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class ConfirmFocusE2E : public testing::TestWithParam<Row> {};

TEST_P(ConfirmFocusE2E, OneReturnTakesNothingAway) {
    if (!Vorn::Testing::HaveProgram("Xvfb") || !Vorn::Testing::HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const Row& row = GetParam();
    GameRun run(row.game, row.args);
    ASSERT_FALSE(run.display.empty()) << "Xvfb did not start";
    ASSERT_TRUE(run.Start()) << run.out;
    ASSERT_TRUE(row.open(run)) << "the confirmation never showed\n" << run.out;
    ASSERT_TRUE(run.Key("Return")) << run.out;
    ASSERT_TRUE(run.Frames(10)) << run.out;
    const std::string taken = row.kept(run);
    EXPECT_TRUE(taken.empty()) << taken;
}

fs::path NivoTrace(GameRun& run) { return run.dir / "t.jsonl"; }

INSTANTIATE_TEST_SUITE_P(
    EveryGame, ConfirmFocusE2E,
    testing::Values(
        // The winter game's "Reset settings?" card.
        Row{"NivoResetSettings", "nivo", {"--game-arg", "nivo.screen=setReset", "--game-arg", "nivo.trace=%TRACE%"},
            [](GameRun& run) {
                return Until([&] { return TraceField(LastTraceLine(NivoTrace(run)), "screen") == "\"setReset\""; });
            },
            [](GameRun& run) -> std::string {
                const std::string line = LastTraceLine(NivoTrace(run));
                const size_t set = line.find("\"set\":{");
                if (TraceField(line, "screen") == "\"setReset\"") return "Return did nothing on the card";
                if (TraceField(line, "screen") != "\"settings\"" || set == std::string::npos ||
                    TraceField(line.substr(set), "notice") != "\"\"")
                    return "Return on \"Reset settings?\" reset them: " + line;
                return "";
            }},
        // The kitchen game's "Start over?" from the General tab of its settings.
        Row{"TamsekResetProgress", "tamsek", {"--ui-screen", "settings-language-live"},
            [](GameRun& run) {
                // "Reset progress" (950, 548, 300 x 54 on the 1600 x 900 design canvas, fitted
                // to the window and centred).
                const auto [w, h] = run.Size();
                const double scale = std::min(w / 1600.0, h / 900.0);
                const double x0 = (w - 1600 * scale) / 2, y0 = (h - 900 * scale) / 2;
                return w > 0 && run.Click(int(x0 + 1100 * scale), int(y0 + 575 * scale));
            },
            [](GameRun& run) -> std::string {
                // Resetting writes the campaign file afresh; keeping it writes nothing.
                return fs::exists(run.dir / "s.sav") ? "Return on \"Start over?\" reset the campaign" : "";
            }}),
    [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
