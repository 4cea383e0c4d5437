// The engine's settings window over each game, in a real window under an X server of the test's
// own: the pointer hovers the window, turns the wheel on it and drags it by its title bar, and the
// game is shown none of it (the developer trace prints what the game is shown of the pointer in
// each frame). Off the window the game sees the pointer again. (The story game keeps its cursor
// captured for looking about under the window, so the pointer never reaches the window there.)
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <regex>
#include <thread>

#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ChildProcess;
using Vorn::Testing::TempDir;

namespace {

struct Seen {
    long frame = -1;
    int buttons = 0, wheel = 0;
    bool cursor = false;
    int x = 0, y = 0;
    // The interface's own view, to tell when an input has arrived.
    int rawX = 0, rawY = 0, rawButtons = 0, rawWheel = 0;
};

bool Parse(const std::string& line, Seen& s) {
    static const std::regex pattern(
        "^\\[pointer\\] frame ([0-9]+) buttons=([0-9]+) cursor=(none|(-?[0-9]+),(-?[0-9]+)) wheel=([01]) "
        "raw=(-?[0-9]+),(-?[0-9]+),([0-9]+),([01])");
    std::smatch m;
    if (!std::regex_search(line, m, pattern)) return false;
    s.frame = std::stol(m[1]);
    s.buttons = std::stoi(m[2]);
    s.cursor = m[3] != "none";
    if (s.cursor) {
        s.x = std::stoi(m[4]);
        s.y = std::stoi(m[5]);
    }
    s.wheel = std::stoi(m[6]);
    s.rawX = std::stoi(m[7]);
    s.rawY = std::stoi(m[8]);
    s.rawButtons = std::stoi(m[9]);
    s.rawWheel = std::stoi(m[10]);
    return true;
}

class GameRun {
public:
    GameRun(const std::string& game, bool showUi) : display_("1280x720x24") {
        display = display_.Name();
        if (display.empty()) return;
        std::vector<std::string> more;
        if (showUi) more.push_back("--show-ui");
        vorn_ = Vorn::Testing::StartPointerTracedRun(game, display, dir_, more);
    }

    bool Start() {
        if (!vorn_ || !Vorn::Testing::WaitForLine(*vorn_, " ready: ", out)) return false;
        window = Vorn::Testing::FocusWindowOf(display, vorn_->Pid(), true);
        if (window.empty()) return false;
        return Vorn::Testing::WaitForFocus(display, window) && Frames(3);
    }

    // Reads the trace until `done` holds for a frame's line; every line read goes to `seen`.
    bool Until(const std::function<bool(const Seen&)>& done, int lines = 1500) {
        for (int i = 0; i < lines; ++i) {
            const std::string line = vorn_->ReadLine(20000);
            if (line.empty()) return false;
            out += line + "\n";
            Seen s;
            if (!Parse(line, s)) continue;
            seen.push_back(s);
            if (done(s)) return true;
        }
        return false;
    }
    // Waits until the game has been through `n` more frames (it has had what came before).
    bool Frames(int n) {
        long from = -1;
        return Until([&](const Seen& s) {
            if (from < 0) from = s.frame;
            return s.frame >= from + n;
        });
    }

    // The run's last lines, for a failure's message.
    std::string Tail() const { return out.size() > 3000 ? out.substr(out.size() - 3000) : out; }

    void Xdo(std::vector<std::string> args) const {
        (void)Vorn::Testing::Xdotool(display, std::move(args));
    }
    void Move(int x, int y) const { Xdo({"mousemove", "--window", window, std::to_string(x), std::to_string(y)}); }
    // Moves the pointer and waits until the interface has it there, and a few frames more.
    bool MoveTo(int x, int y) {
        Move(x, y);
        return Until([&](const Seen& s) { return s.rawX == x && s.rawY == y; }) && Frames(3);
    }

    std::string display, window, out;
    std::vector<Seen> seen;

private:
    TempDir dir_{"interface-pointer-e2e"};
    const Vorn::Testing::OwnDisplay display_;
    std::unique_ptr<ChildProcess> vorn_;
};

struct Row {
    std::string game;
    std::string key;  // the game's key that opens the window; none: the window is open from the start
    int releaseX, releaseY;  // where the drag of the window ends: over one of the game's buttons
};
void PrintTo(const Row& row, std::ostream* os) { *os << row.game << row.key; }

// The settings window opens at its first-use place, (60, 60) and 580 x 530; its title bar is
// the top 19 units.
constexpr int kTitleX = 250, kTitleY = 69, kBodyX = 300, kBodyY = 330;

class AppInterfacePointerE2E : public testing::TestWithParam<Row> {};

TEST_P(AppInterfacePointerE2E, TheSettingsWindowKeepsItsPointerFromTheGame) {
    if (!Vorn::Testing::HaveProgram("Xvfb") || !Vorn::Testing::HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const Row& row = GetParam();
    GameRun run(row.game, row.key.empty());
    ASSERT_FALSE(run.display.empty()) << "Xvfb did not start";
    ASSERT_TRUE(run.Start()) << run.out;
    if (!row.key.empty()) {
        run.Xdo({"keydown", row.key});
        ASSERT_TRUE(run.Frames(3)) << run.Tail();
        run.Xdo({"keyup", row.key});
        ASSERT_TRUE(run.Frames(3)) << run.Tail();
    }
    // Off the window the game has the pointer: the trace shows what the game sees.
    run.Move(1000, 650);
    ASSERT_TRUE(run.Until([](const Seen& s) { return s.cursor && s.x == 1000 && s.y == 650; })) << run.Tail();

    // Over the window: hover, the wheel both ways, then a drag by the title bar let go over the
    // game's button. Each input is waited for in the interface's own view, then a few frames more.
    size_t from = run.seen.size();
    ASSERT_TRUE(run.MoveTo(kBodyX, kBodyY)) << run.Tail();
    // From the frame in which the interface has the pointer over the window.
    while (from < run.seen.size() && !(run.seen[from].rawX == kBodyX && run.seen[from].rawY == kBodyY)) ++from;
    for (const char* wheel : {"4", "5"}) {
        run.Xdo({"click", wheel});
        ASSERT_TRUE(run.Until([](const Seen& s) { return s.rawWheel == 1; }) && run.Frames(3)) << run.Tail();
    }
    ASSERT_TRUE(run.MoveTo(kTitleX, kTitleY)) << run.Tail();
    run.Xdo({"mousedown", "1"});
    ASSERT_TRUE(run.Until([](const Seen& s) { return s.rawButtons == 1; }) && run.Frames(3)) << run.Tail();
    ASSERT_TRUE(run.MoveTo((kTitleX + row.releaseX) / 2, (kTitleY + row.releaseY) / 2)) << run.Tail();
    ASSERT_TRUE(run.MoveTo(row.releaseX, row.releaseY)) << run.Tail();
    run.Xdo({"mouseup", "1"});
    // The release did nothing: the game still runs (Ferrant's Quit was under it).
    ASSERT_TRUE(run.Until([](const Seen& s) { return s.rawButtons == 0; }) && run.Frames(10)) << run.Tail();
    const size_t to = run.seen.size();
    int shown = 0;
    for (size_t i = from; i < to; ++i) {
        const Seen& s = run.seen[i];
        if (s.buttons == 0 && s.wheel == 0 && !s.cursor) continue;
        if (++shown <= 5)
            ADD_FAILURE() << "frame " << s.frame << ": the game was shown buttons " << s.buttons << ", wheel " << s.wheel
                          << ", cursor " << (s.cursor ? std::to_string(s.x) + "," + std::to_string(s.y) : "none");
    }
    EXPECT_EQ(shown, 0) << "frames in which the game saw the pointer over the settings window";
    // The window moved with the drag; where it was the game has the pointer again.
    run.Move(200, 600);
    ASSERT_TRUE(run.Until([](const Seen& s) { return s.cursor && s.x == 200 && s.y == 600; })) << run.Tail();
}

// A drag begun on the game stays the game's while it crosses the window: the game is shown the
// button held and the pointer over the window, until the release.
TEST(AppInterfacePointerE2E, ADragBegunOnTheGameStaysTheGamesOverTheWindow) {
    if (!Vorn::Testing::HaveProgram("Xvfb") || !Vorn::Testing::HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    // The kitchen's screens lie in full-window interface layers under the window.
    for (const char* game : {"ferrant", "tamsek"}) {
        SCOPED_TRACE(game);
        GameRun run(game, true);
        ASSERT_FALSE(run.display.empty()) << "Xvfb did not start";
        ASSERT_TRUE(run.Start()) << run.out;
        ASSERT_TRUE(run.MoveTo(1000, 650)) << run.Tail();
        run.Xdo({"mousedown", "1"});
        ASSERT_TRUE(run.Until([](const Seen& s) { return s.rawButtons == 1; })) << run.Tail();
        ASSERT_TRUE(run.Until([](const Seen& s) { return s.buttons & 1; })) << run.Tail();
        run.Move(kBodyX, kBodyY);
        ASSERT_TRUE(run.Until([](const Seen& s) { return s.rawX == kBodyX && s.rawY == kBodyY; }) && run.Frames(3))
            << run.Tail();
        const Seen over = run.seen.back();
        EXPECT_TRUE(over.buttons & 1) << "the game lost its drag over the window";
        EXPECT_TRUE(over.cursor && over.x == kBodyX && over.y == kBodyY) << "the game lost its pointer over the window";
        run.Xdo({"mouseup", "1"});
        ASSERT_TRUE(run.Until([](const Seen& s) { return s.rawButtons == 0; })) << run.Tail();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryGame, AppInterfacePointerE2E,
                         testing::Values(
                             // Ferrant's title menu: the middle of its Quit button.
                             Row{"ferrant", "", 985, 427}, Row{"ferrant", "F3", 985, 427}, Row{"nivo", "", 640, 400},
                             Row{"corvane", "", 640, 400}, Row{"ossel", "", 640, 400},
                             Row{"tamsek", "", 640, 400}, Row{"launcher", "", 640, 400}, Row{"launcher", "F3", 640, 400}),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.game + info.param.key; });

}  // namespace
