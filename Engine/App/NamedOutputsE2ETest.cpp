// Every output a user names for the built vorn (a command-line option, a benchmark's variable, a
// game's argument, the package tool's output), run against each thing that can stand at its path:
// a link to a file outside, a device node, a named pipe with no reader, a missing folder, a
// read-only and a full file system, another user's folder. Each is looked at itself before the run
// and refused there with its reason (exit 2, nothing made); a device node is written into as a
// shell redirection would; a full disk fails the write with nothing left at the path (exit 1).
// One stop signal ends a run held in any end-of-run write, saying what it was writing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Engine/Testing/CrashReports.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ChildProcess;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

namespace {

struct Output {
    const char* name;
    std::vector<std::string> args;  // "{path}" and "{source}" are filled in
    const char* env;                // the variable naming the path, or none
    const char* option;             // what a refusal before the run names
    const char* what;               // what the watchdog says it was writing; none: not a run
};

// The package tool is no run: its failures are its own lines ("pack: cannot write <path>: <reason>"),
// exit code 1, and it makes a missing folder for its output.
bool IsTool(const Output& output) { return output.what == nullptr; }

const std::vector<std::string> kOssel{"--game", "ossel", "--hidden", "--frames", "2", "--window-size", "320x180"};
const std::vector<std::string> kNivo{"--game", "nivo", "--hidden", "--frames", "2", "--window-size", "320x180"};
const std::vector<std::string> kTamsek{"--game", "tamsek", "--hidden", "--frames", "2", "--window-size", "320x180"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

const Output kOutputs[] = {
    {"Profile", With(kOssel, {"--profile", "{path}"}), nullptr, "--profile", "frame profile"},
    {"Screenshot", With(kOssel, {"--screenshot", "{path}"}), nullptr, "--screenshot", "screenshot"},
    {"LoadingScreen", With(kOssel, {"--loading-screen", "{path}"}), nullptr, "--loading-screen", "loading screenshot"},
    {"FrameCpu", kOssel, "VORN_BENCH_FRAME_CPU", "VORN_BENCH_FRAME_CPU", "frame processor times"},
    {"WinterReport", With(kNivo, {"--game-arg", "nivo.report={path}"}), nullptr, "--game-arg nivo.report", "run report"},
    {"WinterRecording", With(kNivo, {"--game-arg", "nivo.audio-record={path}"}), nullptr, "--game-arg nivo.audio-record",
     "sound recording"},
    {"KitchenLayout", With(kTamsek, {"--game-arg", "tamsek.layout-json={path}"}), nullptr, "--game-arg tamsek.layout-json",
     "layout"},
    {"Package", {"--pack", "{source}", "{path}"}, nullptr, "--pack", nullptr},
};

enum class Kind { LinkOutside, Device, Pipe, MissingFolder, ReadOnly, FullDisk, OtherUsersFolder };

const char* KindName(Kind k) {
    switch (k) {
        case Kind::LinkOutside: return "LinkOutside";
        case Kind::Device: return "Device";
        case Kind::Pipe: return "Pipe";
        case Kind::MissingFolder: return "MissingFolder";
        case Kind::ReadOnly: return "ReadOnly";
        case Kind::FullDisk: return "FullDisk";
        case Kind::OtherUsersFolder: return "OtherUsersFolder";
    }
    return "";
}

// The refusal's reason (the system's text, or what stands there) and exit code; 0: written.
struct Expected {
    int exitCode;
    const char* reason;
    bool beforeTheRun;
};

Expected ExpectedFor(Kind k) {
    switch (k) {
        case Kind::LinkOutside: return {2, "a link is there, not a file; never written through", true};
        case Kind::Device: return {0, "", false};
        case Kind::Pipe: return {2, "a named pipe is there, not a file; left as it is", true};
        case Kind::MissingFolder: return {2, "No such file or directory", true};
        case Kind::ReadOnly: return {2, "Read-only file system", true};
        case Kind::FullDisk: return {1, "No space left on device", false};
        case Kind::OtherUsersFolder: return {2, "Permission denied", true};
    }
    return {};
}

const Kind kKinds[] = {Kind::LinkOutside, Kind::Device,   Kind::Pipe,           Kind::MissingFolder,
                       Kind::ReadOnly,    Kind::FullDisk, Kind::OtherUsersFolder};

constexpr uid_t kOtherUser = 65534;
const dev_t kNode = makedev(1, 3);  // the null device's numbers, so what is written goes nowhere

struct Case {
    const Output* output;
    Kind kind;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.output->name << " at " << KindName(c.kind); }

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return std::string(info.param.output->name) + "_" + KindName(info.param.kind);
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Output& output : kOutputs)
        for (Kind kind : kKinds) cases.push_back({&output, kind});
    return cases;
}

std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
    return names;
}

// Makes `kind` at `path` (in `folder`); "" or the reason it cannot be made here.
std::string Make(Kind kind, const fs::path& folder, const fs::path& path, Vorn::Testing::UnmountOnExit& mounted) {
    switch (kind) {
        case Kind::LinkOutside:
            fs::create_directories(folder);
            WriteBytes(folder / "outside.txt", "outside\n");
            fs::create_symlink(folder / "outside.txt", path);
            return "";
        case Kind::Device:
            fs::create_directories(folder);
            return ::mknod(path.c_str(), S_IFCHR | 0666, kNode) == 0 ? "" : std::string("mknod: ") + std::strerror(errno);
        case Kind::Pipe:
            fs::create_directories(folder);
            return ::mkfifo(path.c_str(), 0600) == 0 ? "" : std::string("mkfifo: ") + std::strerror(errno);
        case Kind::MissingFolder: return "";
        case Kind::ReadOnly:
            fs::create_directories(folder);
            if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_RDONLY, "size=64k") != 0)
                return std::string("mounting a read-only tmpfs: ") + std::strerror(errno);
            mounted.at = folder;
            return "";
        case Kind::FullDisk: {
            fs::create_directories(folder);
            if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0777") != 0)
                return std::string("mounting a small tmpfs: ") + std::strerror(errno);
            mounted.at = folder;
            Vorn::Testing::FillToLastBlock(folder);
            return "";
        }
        case Kind::OtherUsersFolder:
            // The run is made another user's (below); the folder stays this one's, 0755.
            if (::getuid() != 0) return "running as another user needs root";
            if (!Vorn::Testing::HaveProgram("setpriv")) return "setpriv is not installed";
            fs::create_directories(folder);
            return "";
    }
    return "";
}

class NamedOutputsE2E : public testing::TestWithParam<Case> {};

TEST_P(NamedOutputsE2E, EachIsLookedAtItselfBeforeTheRunAndWrittenAsTheSavesAre) {
    const Output& output = *GetParam().output;
    const Kind kind = GetParam().kind;
    const bool runs = output.what != nullptr;
    if (runs && !Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display (tools/test.sh starts one)";
    TempDir dir("vorn-named-outputs");
    const fs::path folder = kind == Kind::MissingFolder ? dir / "no" / "such" : dir / "out";
    const fs::path path = folder / "output.bin";
    const fs::path source = dir / "source";
    WriteBytes(source / "main.lua", "return 1\n");
    Vorn::Testing::UnmountOnExit mounted;
    if (const std::string why = Make(kind, folder, path, mounted); !why.empty()) GTEST_SKIP() << why;
    const std::set<std::string> before = Listing(folder);

    std::vector<std::string> argv;
    ProcessOptions options;
    options.workingDir = dir / "start";
    fs::create_directories(options.workingDir);
    options.env["LOCALAPPDATA"] = (dir / "data").string();
    options.env["VORN_AUDIO"] = "null";
    if (output.env) options.env[output.env] = path.string();
    if (kind == Kind::OtherUsersFolder) {
        argv = {"setpriv", "--reuid=" + std::to_string(kOtherUser), "--regid=" + std::to_string(kOtherUser),
                "--clear-groups"};
        fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        fs::create_directories(dir / "data");
        for (const fs::path& theirs : {dir / "data", options.workingDir})
            ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0) << std::strerror(errno);
    }
    argv.insert(argv.end(), {VORN_EXE, "--no-crash-upload"});
    if (runs) argv.insert(argv.end(), {"--asset-root", Vorn::Testing::SourceDir().string()});
    for (std::string a : output.args) {
        if (const size_t at = a.find("{path}"); at != std::string::npos) a.replace(at, 6, path.string());
        if (a == "{source}") a = source.string();
        argv.push_back(a);
    }
    options.timeoutMs = 120000;  // a run held by the pipe is killed, and fails below
    const ProcessResult r = Vorn::Testing::RunProcess(argv, options);

    Expected expected = ExpectedFor(kind);
    if (IsTool(output) && kind == Kind::MissingFolder) expected = {0, "", false};
    if (IsTool(output) && expected.exitCode != 0) expected.exitCode = 1;
    EXPECT_EQ(r.exitCode, expected.exitCode) << r.out << r.err;
    EXPECT_EQ(r.err.find("[CRASH"), std::string::npos) << r.err;
    EXPECT_TRUE(Vorn::Testing::CrashReportsBelow(dir / "data").empty()) << r.err;
    EXPECT_TRUE(fs::is_empty(options.workingDir));
    if (expected.exitCode != 0) {
        const std::string said = IsTool(output) ? "pack: cannot write " + path.string() + ": " + expected.reason + "\n"
                                                : "cannot write " + path.string() + " (" + expected.reason + ")";
        EXPECT_NE(r.err.find(said), std::string::npos) << "wanted: " << said << "\n" << r.err;
    }
    if (expected.beforeTheRun && IsTool(output)) {
        EXPECT_EQ(r.out, "") << "packed";
    } else if (expected.beforeTheRun) {
        // Refused at the look, before the run began: nothing printed, nothing made.
        EXPECT_NE(r.err.find("Vorn: " + std::string(output.option) + ": cannot write " + path.string()), std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "") << "the run began";
    }
    if (expected.exitCode == 0 && kind != Kind::Device) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << "no package written";
        return;
    }
    EXPECT_EQ(Listing(folder), before) << "something was made or taken away beside the output";

    struct stat st {};
    switch (kind) {
        case Kind::LinkOutside:
            EXPECT_TRUE(fs::is_symlink(path));
            EXPECT_EQ(ReadBytes(folder / "outside.txt"), "outside\n") << "written through the link";
            break;
        case Kind::Device:
            // Written into as a shell redirection writes it, and left there as it was.
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode));
            EXPECT_EQ(st.st_rdev, kNode);
            break;
        case Kind::Pipe:
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            break;
        case Kind::MissingFolder: EXPECT_FALSE(fs::exists(dir / "no")) << "a folder was made for it"; break;
        case Kind::ReadOnly:
        case Kind::FullDisk:
        case Kind::OtherUsersFolder: EXPECT_FALSE(fs::exists(fs::symlink_status(path))); break;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOutputAUserNames, NamedOutputsE2E, testing::ValuesIn(AllCases()), CaseName);

// One SIGTERM while an end-of-run write is held (here by the writers' own pause before the rename,
// as a slow disk or a device that takes nothing would hold it) ends the run with 128 + the signal
// and the reason naming the write; the output is not left half-made at its path.
TEST(NamedOutputsE2E, OneStopSignalEndsARunHeldInAnOutputsWrite) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display (tools/test.sh starts one)";
    for (const Output& output : kOutputs) {
        if (!output.what) continue;
        SCOPED_TRACE(output.name);
        TempDir dir("vorn-named-outputs-stop");
        const fs::path path = dir / "output.bin";
        ProcessOptions options;
        options.workingDir = Vorn::Testing::SourceDir();
        options.env["LOCALAPPDATA"] = (dir / "data").string();
        options.env["VORN_AUDIO"] = "null";
        options.env["VORN_PAUSE_BEFORE_REPLACE"] = path.filename().string();
        if (output.env) options.env[output.env] = path.string();
        // Standard error joins the output read here; exec keeps the signal for vorn itself.
        std::string command = "exec \"$0\" --no-crash-upload";
        std::vector<std::string> argv{"/bin/sh", "-c", "", VORN_EXE};
        for (std::string a : output.args) {
            if (const size_t at = a.find("{path}"); at != std::string::npos) a.replace(at, 6, path.string());
            argv.push_back(a);
            command += " \"${" + std::to_string(argv.size() - 4) + "}\"";
        }
        argv[2] = command + " 2>&1";
        ChildProcess vorn(argv, options);
        std::string out, line;
        while (out.find("paused before replacing ") == std::string::npos) {
            line = vorn.ReadLine(120000);
            if (line.empty()) break;
            out += line + "\n";
        }
        ASSERT_NE(out.find("paused before replacing " + path.string()), std::string::npos) << out;
        ASSERT_EQ(::kill(vorn.Pid(), SIGTERM), 0);
        // Far past the grace time even on a loaded machine; a run the signal did not end is still
        // there afterwards and is killed (exit 137).
        out += vorn.ReadToEnd(20000);
        EXPECT_EQ(vorn.Stop(SIGKILL), 128 + SIGTERM) << out;
        const std::string said =
            "Vorn: SIGTERM: still writing the " + std::string(output.what) + " to " + path.string() + " after 3 s";
        EXPECT_NE(out.find(said), std::string::npos) << "wanted: " << said << "\n" << out;
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << "half-made at its path";
        EXPECT_EQ(out.find("[CRASH"), std::string::npos) << out;
    }
}

}  // namespace
