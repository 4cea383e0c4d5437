// Keys on the winter game's title and cards in a real window under an X server of the test's own:
// each opens on its first button, drawn ringed, and Enter, the keypad's Enter or Space presses it
// with no arrow key first. The trace says which screen and mode the press led to.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/UI/NivoE2E.h"

using Vorn::Testing::ChildProcess;
using Vorn::Testing::LastTraceLine;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::TempDir;
using Vorn::Testing::TraceField;

namespace {

struct Case {
    std::string card;   // nivo.screen, empty for the title
    std::string open;   // the key that opens the card, if the screen option does not
    std::string key;    // xdotool's name of the key pressed
    std::string shown;  // the screen name while the card is up
    std::string after;  // a trace field:value that holds once its first button was pressed (empty:
                        // the card is gone)
    std::string size = "1280x720";
};

class CardKeysE2E : public ::testing::TestWithParam<Case> {};

TEST_P(CardKeysE2E, TheFirstButtonIsFocusedAndTheKeyPressesIt) {
    if (!Vorn::Testing::HaveProgram("Xvfb") || !Vorn::Testing::HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const Case& c = GetParam();
    const Vorn::Testing::OwnDisplay display(c.size == "1280x720" ? "1600x900x24" : "2560x1440x24");
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    TempDir dir("nivo-card-keys");
    Vorn::Testing::WriteBytes(dir / "st.ini", "reduced_effects=1\nui_scale=1\n");
    ProcessOptions options = NivoE2E::Quiet(dir);
    options.env["DISPLAY"] = display.Name();
    options.workingDir = Vorn::Testing::SourceDir();
    std::vector<std::string> args{VORN_EXE, "--game", "nivo", "--asset-root", Vorn::Testing::SourceDir().string(),
                                  "--window-size", c.size, "--frames", "100000", "--settings-file",
                                  (dir / "st.ini").string(), "--save-file", (dir / "s.ini").string(), "--game-arg",
                                  "nivo.trace=" + (dir / "t.jsonl").string()};
    if (!c.card.empty()) args.insert(args.end(), {"--game-arg", "nivo.screen=" + c.card});
    ChildProcess vorn(args, options);
    std::string out;
    ASSERT_TRUE(Vorn::Testing::WaitForLine(vorn, " ready: ", out)) << out;
    const auto waitFor = [&](const std::function<bool(const std::string&)>& done, int ms) {
        const auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < stop) {
            if (done(LastTraceLine(dir / "t.jsonl"))) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return done(LastTraceLine(dir / "t.jsonl"));
    };
    const auto up = [&](const std::string& l) { return TraceField(l, "screen") == "\"" + c.shown + "\""; };
    const std::string window = Vorn::Testing::FocusWindowOf(display.Name(), vorn.Pid());
    ASSERT_FALSE(window.empty());
    // Taking the focus clears the engine's key latches and a slow frame can miss a short press:
    // a key goes down and up again until what it does shows.
    const auto press = [&](const std::string& name, const std::function<bool(const std::string&)>& shows) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            Vorn::Testing::Xdotool(display.Name(), {"keydown", name});
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Vorn::Testing::Xdotool(display.Name(), {"keyup", name});
            if (waitFor(shows, 3000)) return true;
        }
        return false;
    };
    if (!c.open.empty()) {
        ASSERT_TRUE(waitFor([](const std::string& l) { return TraceField(l, "mode") == "1"; }, 30000))
            << LastTraceLine(dir / "t.jsonl");
        ASSERT_TRUE(press(c.open, up)) << LastTraceLine(dir / "t.jsonl");
    }
    ASSERT_TRUE(waitFor(up, 30000)) << LastTraceLine(dir / "t.jsonl");
    const size_t colon = c.after.find(':');
    const std::string key = c.after.substr(0, colon), value = colon == std::string::npos ? "" : c.after.substr(colon + 1);
    const auto pressed = [&](const std::string& l) {
        return !l.empty() && (c.after.empty() ? !up(l) : TraceField(l, key) == value);
    };
    EXPECT_TRUE(press(c.key, pressed)) << c.key << " on " << c.shown << ": " << LastTraceLine(dir / "t.jsonl");
}

INSTANTIATE_TEST_SUITE_P(Cards, CardKeysE2E,
                         ::testing::Values(Case{"", "", "Return", "title", "mode:4"},
                                           Case{"chapter", "Escape", "space", "pause", "mode:1"},
                                           Case{"bonusEnd", "", "KP_Enter", "bonusEnd", ""},
                                           Case{"bonusEnd", "", "Return", "bonusEnd", "", "1920x1080"}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.shown + (info.param.size == "1280x720" ? "" : "_" + info.param.size);
                         });

}  // namespace

// The opening focus is drawn: the first button of the pause card carries the gold ring (Resume
// at 426, 314.5, 428 x 52; the ring's 3 px line runs 2.5 px outside it), the second none.
TEST(CardFocusE2E, ThePauseCardOpensWithItsFirstButtonRinged) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    const NivoE2E::Shown s = NivoE2E::Show("1280x720", 60, {"nivo.screen=pause"});
    ASSERT_EQ(s.run.exitCode, 0) << s.run.out << s.run.err;
    ASSERT_NE(s.last.find("{\"id\":\"resume\",\"label\":\"Resume\",\"x\":426,\"y\":314.5,\"w\":428,\"h\":52}"), std::string::npos)
        << s.last;
    ASSERT_NE(s.last.find("{\"id\":\"sound\",\"label\":\"Sound\",\"x\":426,\"y\":376.5,\"w\":209,\"h\":46}"), std::string::npos)
        << s.last;
    ASSERT_EQ(s.shot.width, 1280);
    EXPECT_TRUE(Vorn::Testing::NearRgb(s.shot.At(423, 340), 0xDEA74B, 12)) << std::hex << s.shot.At(423, 340);
    EXPECT_TRUE(Vorn::Testing::NearRgb(s.shot.At(856, 340), 0xDEA74B, 12)) << std::hex << s.shot.At(856, 340);
    EXPECT_FALSE(Vorn::Testing::NearRgb(s.shot.At(423, 399), 0xDEA74B, 40)) << std::hex << s.shot.At(423, 399);
}
