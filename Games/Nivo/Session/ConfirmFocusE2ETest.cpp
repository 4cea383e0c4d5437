// The winter game's cards that take something away open on keeping it: each card is opened in
// a real window under an X server of the test's own, Return is pressed once with the keyboard,
// and the state trace shows what that one press did.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <ostream>
#include <regex>
#include <thread>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/UI/NivoE2E.h"

using Vorn::Testing::ChildProcess;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::TempDir;

namespace {

std::string Field(const std::string& line, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("\"" + key + "\":(\"[^\"]*\"|[-0-9.e+]+)"))) return "";
    return m[1];
}

// The trace's last whole line.
std::string LastLine(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0) return "";
    const std::streamoff from = std::max<std::streamoff>(0, size - 262144);
    in.seekg(from);
    std::string tail(static_cast<size_t>(size - from), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    const size_t end = tail.rfind("}\n");
    if (end == std::string::npos) return "";
    const size_t begin = tail.rfind('\n', end);
    const size_t start = begin == std::string::npos ? 0 : begin + 1;
    return tail.substr(start, end + 1 - start);
}

struct Row {
    std::string card;
    // What the one Return press left: the trace's line after it.
    std::function<bool(const std::string&)> kept;
    std::string what;  // what that means, for a failure
};
void PrintTo(const Row& row, std::ostream* os) { *os << row.card; }

class NivoConfirmFocusE2E : public testing::TestWithParam<Row> {};

TEST_P(NivoConfirmFocusE2E, OneReturnTakesNothingAway) {
    if (!Vorn::Testing::HaveProgram("Xvfb") || !Vorn::Testing::HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const Row& row = GetParam();
    const Vorn::Testing::OwnDisplay own("1280x720x24");
    const std::string display = own.Name();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    TempDir dir("nivo-confirm-e2e");
    // Settings away from their defaults, so that a reset shows.
    Vorn::Testing::WriteBytes(dir / "st.ini", "volume=0.5\nreduced_effects=1\nui_scale=1\n");
    ProcessOptions options = NivoE2E::Quiet(dir);
    options.env["DISPLAY"] = display;
    options.workingDir = Vorn::Testing::SourceDir();
    const std::filesystem::path trace = dir / "t.jsonl";
    ChildProcess vorn({VORN_EXE, "--game", "nivo", "--asset-root", Vorn::Testing::SourceDir().string(), "--window-size",
                       "1280x720", "--frames", "100000", "--settings-file", (dir / "st.ini").string(), "--save-file",
                       (dir / "s.ini").string(), "--game-arg", "nivo.trace=" + trace.string(), "--game-arg",
                       "nivo.screen=" + row.card},
                      options);
    std::string out;
    ASSERT_TRUE(Vorn::Testing::WaitForLine(vorn, " ready: ", out)) << out;
    const std::string window = Vorn::Testing::FocusWindowOf(display, vorn.Pid());
    ASSERT_FALSE(window.empty()) << "no window";
    auto xdo = [&](std::vector<std::string> args) { return Vorn::Testing::Xdotool(display, std::move(args)); };
    bool focused = false;
    for (int i = 0; i < 120 && !focused; ++i) {
        xdo({"windowfocus", window});
        const ProcessResult now = xdo({"getwindowfocus"});
        focused = now.out.substr(0, now.out.find('\n')) == window;
        if (!focused) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ASSERT_TRUE(focused) << "the window never had the focus";
    auto until = [&](const std::function<bool(const std::string&)>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (done(LastLine(trace))) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return done(LastLine(trace));
    };
    ASSERT_TRUE(until([&](const std::string& l) { return Field(l, "screen") == "\"" + row.card + "\""; }))
        << LastLine(trace);
    const long shown = std::stol(Field(LastLine(trace), "frame"));
    // Held until the card has gone: whatever the press did, it has done it then.
    xdo({"keydown", "Return"});
    const bool gone = until([&](const std::string& l) {
        return Field(l, "screen") != "\"" + row.card + "\"" && std::stol(Field(l, "frame")) > shown;
    });
    xdo({"keyup", "Return"});
    ASSERT_TRUE(gone) << "Return did nothing on the card: " << LastLine(trace);
    // A few frames more for what the press started.
    const long after = std::stol(Field(LastLine(trace), "frame"));
    ASSERT_TRUE(until([&](const std::string& l) { return std::stol(Field(l, "frame")) >= after + 5; }));
    const std::string line = LastLine(trace);
    EXPECT_TRUE(row.kept(line)) << row.what << ": " << line;
    vorn.Stop(9);
}

INSTANTIATE_TEST_SUITE_P(
    TakingCards, NivoConfirmFocusE2E,
    testing::Values(Row{"setReset",
                        [](const std::string& l) {
                            return Field(l, "screen") == "\"settings\"" && l.find("\"notice\":\"\"") != std::string::npos;
                        },
                        "Return on \"Reset settings?\" reset them (or left for somewhere else than the settings)"}),
    [](const testing::TestParamInfo<Row>& info) { return info.param.card; });

}  // namespace
