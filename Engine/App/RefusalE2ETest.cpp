// What the machine cannot give (a display, OpenGL 3.3, memory, a sound device), a command line the
// program cannot take and a damaged shipped file end `vorn` with "Vorn: " and the message, exit
// code 1 (2 for the command line) and no crash report in the run's data folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Testing/CrashReports.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::TempDir;

namespace {

// The last line of standard error.
std::string LastLine(const std::string& err) {
    std::string text = err;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t at = text.rfind('\n');
    return at == std::string::npos ? text : text.substr(at + 1);
}

struct Case {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::optional<std::string>> env;
    int exitCode;
    std::vector<std::string> messages;  // the last line is "Vorn: " + one of these (a prefix of it)
    bool needsDisplay = true;
    std::string shellPrefix;  // run through /bin/sh with this first (a resource limit)
};

ProcessResult RunCase(const Case& c, const fs::path& data, const fs::path& root = {}) {
    ProcessOptions options;
    options.env["LOCALAPPDATA"] = data.string();
    options.env["VORN_AUDIO"] = "null";
    for (const auto& [key, value] : c.env) options.env[key] = value;
    options.workingDir = root.empty() ? Vorn::Testing::SourceDir() : root;
    options.timeoutMs = 150000;
    std::vector<std::string> args = c.args;
    if (!root.empty()) args.insert(args.begin(), {"--asset-root", root.string()});
    if (c.shellPrefix.empty()) return Vorn::Testing::RunVorn(args, options);
    std::string command = c.shellPrefix + " exec '" VORN_EXE "'";
    for (const std::string& a : args) command += " '" + a + "'";
    return Vorn::Testing::RunProcess({"/bin/sh", "-c", command}, options);
}

void ExpectRefusal(const Case& c, const ProcessResult& r, const fs::path& data) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    const std::string last = LastLine(r.err);
    bool matched = false;
    for (const std::string& m : c.messages) matched = matched || last.rfind("Vorn: " + m, 0) == 0;
    EXPECT_TRUE(matched) << r.err;
    EXPECT_THAT(r.err, Not(HasSubstr("[CRASH "))) << r.err;
    EXPECT_TRUE(Vorn::Testing::CrashReportsBelow(data).empty()) << Vorn::Testing::CrashReportsBelow(data).front();
}

bool HaveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

TEST(RefusalE2E, TheMachinesLimitsAndUsageErrorsAreRefusedWithoutACrashReport) {
    const std::vector<std::string> ossel{"--game", "ossel", "--hidden", "--frames", "2", "--window-size", "320x180"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = ossel;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const std::vector<Case> cases{
        {"no display", ossel, {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}, 1,
         {"GLFW initialization failed"}, false},
        {"a display that is not there", ossel, {{"DISPLAY", ":64999"}, {"WAYLAND_DISPLAY", std::nullopt}}, 1,
         {"GLFW initialization failed"}, false},
        // Mesa's override gives a context of the version named, and no 3.3 core profile.
        {"OpenGL below 3.3", ossel, {{"MESA_GL_VERSION_OVERRIDE", "3.0"}, {"MESA_GLSL_VERSION_OVERRIDE", "130"}}, 1,
         {"OpenGL 3.3 window creation failed"}},
        // 128 MB of address space: the driver cannot load, or an allocation fails, whichever
        // comes first on this machine. Kept well below what the driver needs to load: a little
        // above that, its own allocations fail inside it (a segfault or an abort of its compiler).
        {"memory exhausted at start-up", ossel, {{"LP_NUM_THREADS", "0"}}, 1,
         {"OpenGL 3.3 window creation failed", "GLFW initialization failed", "Not enough memory",
          "OpenGL function loading failed"},
         true, "ulimit -v 131072 &&"},
        {"no sound device", {"--audio-test"}, {{"VORN_AUDIO", "alsa:vorn-no-such-device"}}, 1,
         {"Audio output device could not open"}},
        {"--present foo", with({"--present", "foo"}), {}, 2, {"--present takes dxgi or gl"}},
        {"--pads upper case", with({"--pads", "GLFW"}), {}, 2, {"--pads takes wgi or glfw"}},
        {"an unknown --ui-screen", {"--game", "tamsek", "--hidden", "--frames", "3", "--ui-screen", "bogus"}, {}, 2,
         {"Unknown --ui-screen bogus ("}},
        {"an option the program does not know", {"--nope"}, {}, 2, {"Unknown argument: --nope"}, false},
        {"--frames that is no number", {"--frames", "x"}, {}, 2, {"--frames takes a number"}, false},
    };
    for (const Case& c : cases) {
        if (c.needsDisplay && !HaveDisplay()) {
            ADD_FAILURE() << c.what << ": needs a display (tools/test.sh starts one)";
            continue;
        }
        TempDir dir("vorn-refusal");
        ExpectRefusal(c, RunCase(c, dir / "data"), dir / "data");
    }
}

// The game's own files damaged in the install: a model that is no model stops the start with the
// loader's message, as a refused script does.
TEST(RefusalE2E, ADamagedShippedModelIsRefusedWithoutACrashReport) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display (tools/test.sh starts one)";
    TempDir root("vorn-refusal-root");
    const fs::path source = Vorn::Testing::SourceDir();
    fs::copy(source / "Shaders", root / "Shaders", fs::copy_options::recursive);
    fs::create_directories(root / "Games");
    fs::copy(source / "Games/Ossel", root / "Games/Ossel", fs::copy_options::recursive);
    Vorn::Testing::WriteBytes(root / "Games/Ossel/Models/eclipse.gltf", "{\"asset\": {\"version\": \"2.0\"}, \"meshes\": [");
    const Case c{"damaged model", {"--game", "ossel", "--hidden", "--frames", "2", "--window-size", "320x180"}, {}, 1,
                 {"Cannot load skinned model: "}};
    ExpectRefusal(c, RunCase(c, root / "data", root.Path()), root / "data");
}

// An output file that the disk cannot hold (here a file-size limit, the way a full disk fails a
// write) is the machine's: refused with the option, the path and the reason, exit code 1.
TEST(RefusalE2E, AScreenshotTheDiskCannotHoldIsRefusedWithoutACrashReport) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display (tools/test.sh starts one)";
    TempDir dir("vorn-refusal-full");
    const std::string shot = (dir / "shot.ppm").string();
    // 4 KiB: far below a 320x180 picture; the ignored signal turns the limit into a failed write.
    const Case c{"screenshot past the file-size limit",
                 {"--game", "ossel", "--hidden", "--frames", "2", "--window-size", "320x180", "--screenshot", shot},
                 {},
                 1,
                 {"--screenshot: cannot write " + shot + " (File too large)"},
                 true,
                 "trap '' XFSZ && ulimit -f 8 &&"};
    ExpectRefusal(c, RunCase(c, dir / "data"), dir / "data");
}

// A fault of the program still files its report: the refusals above are not a blanket silence.
TEST(RefusalE2E, AnOpenGlErrorInAFrameStillFilesACrashReport) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display (tools/test.sh starts one)";
    TempDir dir("vorn-refusal-fault");
    const Case c{"gl error",
                 {"--game", "ossel", "--hidden", "--dev", "--frames", "4", "--window-size", "320x180", "--game-arg",
                  "test.gl-error-frame=1"},
                 {},
                 1,
                 {"OpenGL error during frame: "}};
    const ProcessResult r = RunCase(c, dir / "data");
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_THAT(r.err, HasSubstr("Vorn: OpenGL error during frame: ")) << r.err;
    EXPECT_EQ(Vorn::Testing::CrashReportsBelow(dir / "data").size(), 1u) << r.err;
}

}  // namespace
