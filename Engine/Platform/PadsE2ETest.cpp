// The pad modes and the present and pad-reader choices of the command line, run through vorn.
#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <string>

#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ProcessOptions;
using Vorn::Testing::RunVorn;

namespace {

// Compared with the whole of stdout, so a single controller that GLFW sees on the test machine
// changes the first line and fails the list cases.
const std::string kNoPadsReport =
    "GLFW sees 0 controller(s), 0 of them Xbox-type; XInput reports 0 of its 4 slots in use.\n"
    "Windows.Gaming.Input could not be started on this system.\n";

// Expected for "--present dxgi" as well as for no choice at all, so these cases need a driver
// without the extension.
const std::string kNoInterop = "[present] OpenGL SwapBuffers (the driver has no WGL_NV_DX_interop2)\n";
const std::string kGlChosen = "[present] OpenGL SwapBuffers (--present gl)\n";

// Neither choice comes from the environment unless a case sets it.
ProcessOptions Env(std::optional<std::string> present = std::nullopt, std::optional<std::string> pads = std::nullopt) {
    ProcessOptions o;
    // Both names are entered even for nullopt, which stands for unset; an empty string is a
    // different input with cases of its own.
    o.env["VORN_PRESENT"] = present;
    o.env["VORN_PADS"] = pads;
    o.timeoutMs = 30000;
    return o;
}

// The watch report with no pads; the foreground answer depends on the display server.
std::string WatchReport(const std::string& reader) {
    // The result is regex source, with its dots and parentheses already escaped. `reader` goes in
    // as it is, so it must hold no regex specials; callers pass "on" or "off".
    return "Reader " + reader +
           "; this window is the foreground window: (yes|no \\(Windows\\.Gaming\\.Input will report nothing\\))\n"
           "0 gamepad\\(s\\) the game can use\\.\n";
}

bool EndsWith(const std::string& s, const std::string& tail) {
    // The size test comes first because the subtraction is unsigned: 3 characters against a tail
    // of 5 would wrap to a huge position, and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Each run waits seconds in its pad loop, so the cases of a table run side by side.
template <class Case, class Fn>
auto RunAll(const std::vector<Case>& cases, Fn run) {
    std::vector<std::future<Vorn::Testing::ProcessResult>> pending;
    // The async policy gives each run its own thread; the default one may defer a run until get()
    // and so put them in sequence. std::async copies `c`, so `run` works on its own case.
    for (const Case& c : cases) pending.push_back(std::async(std::launch::async, run, c));
    std::vector<Vorn::Testing::ProcessResult> results;
    // Collected in starting order, whichever run ends first, so results[i] belongs to cases[i].
    for (auto& p : pending) results.push_back(p.get());
    return results;
}

// Puts a backslash before each regex special, `$&` being the matched character. Unescaped,
// "[present]" would be a character class matching one letter.
std::string Escape(const std::string& s) { return std::regex_replace(s, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)"); }

class PadsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    }
};

}  // namespace

TEST_F(PadsE2E, ListPadsReportsAndExits) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> envPads;
        const char* readerLine;
    };
    // The last three cases set the variable: it turns the reader on by itself, counts as no choice
    // when empty, and loses to an explicit "--pads glfw".
    const std::vector<Case> cases = {
        {{"--list-pads"}, std::nullopt, "The reader is off (the default) for this run.\n"},
        {{"--list-pads", "--pads", "wgi"}, std::nullopt, "The reader is on (--pads wgi) for this run.\n"},
        {{"--list-pads"}, "wgi", "The reader is on (--pads wgi) for this run.\n"},
        {{"--list-pads"}, "", "The reader is off (the default) for this run.\n"},
        {{"--list-pads", "--pads", "glfw"}, "wgi", "The reader is off (the default) for this run.\n"},
    };
    const auto results = RunAll(cases, [](const Case& c) { return RunVorn(c.args, Env(std::nullopt, c.envPads)); });
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const auto& r = results[i];
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // A hidden run: no present path and so no "[present] " line.
        EXPECT_EQ(r.out, kNoPadsReport + c.readerLine) << c.args.size() << " " << c.envPads.value_or("(unset)");
    }
}

TEST_F(PadsE2E, WatchPadsWithDefaultPresentPath) {
    const auto r = RunVorn({"--watch-pads"}, Env());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // regex_match must cover the whole output, so an extra line fails too. Only the literal part
    // is escaped, since WatchReport already returns a pattern.
    EXPECT_TRUE(std::regex_match(r.out, std::regex(Escape(kNoInterop) + WatchReport("off")))) << r.out;
}

TEST_F(PadsE2E, WatchPadsWithPresentGlAndReaderOn) {
    const auto r = RunVorn({"--watch-pads", "--present", "gl", "--pads", "wgi"}, Env());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex(Escape(kGlChosen) + WatchReport("on")))) << r.out;
}

TEST_F(PadsE2E, PresentChoiceFromOptionAndEnvironment) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> envPresent;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"--present", "dxgi"}, std::nullopt, kNoInterop},  // forced, still refused by the driver
        {{}, "gl", kGlChosen},
        {{"--present", "dxgi"}, "gl", kNoInterop},  // the option wins over the variable
        {{}, "", kNoInterop},
    };
    const auto results = RunAll(cases, [](const Case& c) {
        std::vector<std::string> args = c.args;
        // The watch run prints the present line, which a --list-pads run does not.
        args.push_back("--watch-pads");
        return RunVorn(args, Env(c.envPresent));
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const auto& r = results[i];
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Only the start is compared, as the watch report follows it. substr clamps its length, so
        // output that is too short fails the comparison instead of throwing.
        EXPECT_EQ(r.out.substr(0, c.line.size()), c.line) << c.envPresent.value_or("(unset)");
    }
}

TEST_F(PadsE2E, BadChoicesFailWithTheirMessages) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> envPresent, envPads;
        const char* message;
    };
    // The values are case-sensitive, and a bad variable gets the same message as a bad option.
    const Case cases[] = {
        {{"--present", "vulkan"}, std::nullopt, std::nullopt, "Vorn: --present takes dxgi or gl\n"},
        {{"--present", "GL"}, std::nullopt, std::nullopt, "Vorn: --present takes dxgi or gl\n"},
        {{}, "d3d", std::nullopt, "Vorn: --present takes dxgi or gl\n"},
        {{"--pads", "WGI"}, std::nullopt, std::nullopt, "Vorn: --pads takes wgi or glfw\n"},
        {{}, std::nullopt, "xinput", "Vorn: --pads takes wgi or glfw\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // With a valid choice this run would print the pad report and exit 0, so the missing
        // report shows that the choice was refused first.
        args.push_back("--list-pads");
        const auto r = RunVorn(args, Env(c.envPresent, c.envPads));
        EXPECT_EQ(r.exitCode, 2) << c.message;
        // The crash reporter may log its own lines first; the handler's line comes last.
        EXPECT_TRUE(EndsWith(r.err, c.message)) << r.err;
        EXPECT_EQ(r.out.find("GLFW sees"), std::string::npos) << "no report after a bad choice";
    }
}
