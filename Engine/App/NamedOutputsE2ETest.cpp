// Every output a user names for the built vorn (a command-line option, a benchmark's variable, a
// game's argument, the package tool's output), run against each thing that can stand at its path:
// a link to a file outside, a second hard link of a file outside, a device node, a named pipe with
// no reader, a missing folder, a read-only and a full file system, another user's folder, a name
// ending in a slash or too long for the system, a link to nothing on the way. Each is looked at
// itself before the run and refused there with its reason (exit 2, nothing made); a device node is
// written into as a shell redirection would; a hard link's other name keeps its file; a full disk
// fails the write with nothing left at the path (exit 1). One stop signal ends a run held in any
// output's write, saying what it was writing.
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
    const char* companion = nullptr;  // a second file written beside the output: its path + this
    bool atCompanion = false;         // the row's path is the companion's; the output is its stem
};

// The package tool is no run: its failures are its own lines ("pack: cannot write <path>: <reason>"),
// exit code 1, and it makes a missing folder for its output (and takes it away again on a failure).
bool IsTool(const Output& output) { return output.what == nullptr; }

const std::vector<std::string> kOssel{"--game", "ossel", "--hidden", "--frames", "2", "--window-size", "320x180"};
const std::vector<std::string> kNivo{"--game", "nivo", "--hidden", "--frames", "2", "--window-size", "320x180"};
const std::vector<std::string> kTamsek{"--game", "tamsek", "--hidden", "--frames", "2", "--window-size", "320x180"};
const std::vector<std::string> kFerrant{"--game", "ferrant", "--hidden", "--frames", "2", "--window-size", "320x180"};
// The pacemaker is written at a course's finish: the delivery tour rides the one route to it (some
// 1,100 frames, in the smallest window to keep them quick).
const std::vector<std::string> kCorvaneRoute{"--game",  "corvane",        "--hidden",      "--window-size", "160x120",
                                             "--level", "harbor_run.lua", "--course-tour", "--frames",      "12000"};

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
    {"KitchenRecording", With(kTamsek, {"--game-arg", "tamsek.audio-record={path}"}), nullptr,
     "--game-arg tamsek.audio-record", "sound recording"},
    {"WinterTrace", With(kNivo, {"--game-arg", "nivo.trace={path}"}), nullptr, "--game-arg nivo.trace", "trace"},
    {"RooftopPacemaker", With(kCorvaneRoute, {"--game-arg", "corvane.record_par={path}"}), nullptr,
     "--game-arg corvane.record_par", "pacemaker ghost"},
    {"DeliveryMusic", With(kFerrant, {"--game-arg", "ferrant.music_record={path}"}), nullptr,
     "--game-arg ferrant.music_record", "music recording", ".txt"},
    {"DeliveryMusicLog", With(kFerrant, {"--game-arg", "ferrant.music_record={path}"}), nullptr,
     "--game-arg ferrant.music_record", "music recording's log", ".txt", true},
    {"Package", {"--pack", "{source}", "{path}"}, nullptr, "--pack", nullptr},
};

enum class Kind {
    LinkOutside,
    HardLink,
    Device,
    Pipe,
    MissingFolder,
    ReadOnly,
    FullDisk,
    OtherUsersFolder,
    SlashInNewFolder,     // "new1/sub/": a folder's name, in folders not there
    LongNameInNewFolder,  // "new2/" and a 300-byte name
    ThroughDanglingLink,  // "dl/output.bin", dl a link to nothing
    FullDiskNewFolder,    // a folder not there on a full disk
};

const char* KindName(Kind k) {
    switch (k) {
        case Kind::LinkOutside: return "LinkOutside";
        case Kind::HardLink: return "HardLink";
        case Kind::Device: return "Device";
        case Kind::Pipe: return "Pipe";
        case Kind::MissingFolder: return "MissingFolder";
        case Kind::ReadOnly: return "ReadOnly";
        case Kind::FullDisk: return "FullDisk";
        case Kind::OtherUsersFolder: return "OtherUsersFolder";
        case Kind::SlashInNewFolder: return "SlashInNewFolder";
        case Kind::LongNameInNewFolder: return "LongNameInNewFolder";
        case Kind::ThroughDanglingLink: return "ThroughDanglingLink";
        case Kind::FullDiskNewFolder: return "FullDiskNewFolder";
    }
    return "";
}

// The refusal's reason (the system's text, or what stands there) and exit code; 0: written.
struct Expected {
    int exitCode;
    const char* reason;
    bool beforeTheRun;
};

Expected ExpectedFor(const Output& output, Kind k) {
    const char* const missing = "No such file or directory";
    const char* const full = "No space left on device";
    Expected e{};
    switch (k) {
        case Kind::LinkOutside: e = {2, "a link is there, not a file; never written through", true}; break;
        case Kind::HardLink: e = {0, "", false}; break;
        case Kind::Device: e = {0, "", false}; break;
        case Kind::Pipe: e = {2, "a named pipe is there, not a file; left as it is", true}; break;
        case Kind::MissingFolder: e = {2, missing, true}; break;
        case Kind::ReadOnly: e = {2, "Read-only file system", true}; break;
        case Kind::FullDisk: e = {1, full, false}; break;
        case Kind::OtherUsersFolder: e = {2, "Permission denied", true}; break;
        case Kind::SlashInNewFolder: e = {2, "Is a directory", true}; break;
        case Kind::LongNameInNewFolder: e = {2, "File name too long", true}; break;
        case Kind::ThroughDanglingLink: e = {2, missing, true}; break;
        case Kind::FullDiskNewFolder: e = {2, missing, true}; break;
    }
    if (!IsTool(output)) return e;
    // The package tool makes the folders its output needs; only then does the disk say it is full.
    if (k == Kind::MissingFolder) return {0, "", false};
    if (k == Kind::FullDiskNewFolder) return {1, full, false};
    if (e.exitCode != 0) e.exitCode = 1;
    return e;
}

const Kind kKinds[] = {Kind::LinkOutside,      Kind::HardLink,         Kind::Device,
                       Kind::Pipe,             Kind::MissingFolder,    Kind::ReadOnly,
                       Kind::FullDisk,         Kind::OtherUsersFolder, Kind::SlashInNewFolder,
                       Kind::LongNameInNewFolder, Kind::ThroughDanglingLink, Kind::FullDiskNewFolder};
// What stands at a companion's own path; the rest is the folder's, shared with its output's row.
const Kind kCompanionKinds[] = {Kind::LinkOutside, Kind::HardLink, Kind::Device, Kind::Pipe};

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
    for (const Output& output : kOutputs) {
        if (output.atCompanion) {
            for (Kind kind : kCompanionKinds) cases.push_back({&output, kind});
        } else {
            for (Kind kind : kKinds) cases.push_back({&output, kind});
        }
    }
    return cases;
}

// Where a kind is made: the folder the test looks into and the path the row names.
struct Place {
    fs::path folder, path;
};

Place PlaceFor(Kind kind, const fs::path& dir, const Output& output) {
    Place p;
    switch (kind) {
        case Kind::MissingFolder: p.folder = dir / "no" / "such"; break;
        case Kind::SlashInNewFolder: p.folder = dir / "new1"; break;
        case Kind::LongNameInNewFolder: p.folder = dir / "new2"; break;
        default: p.folder = dir / "out"; break;
    }
    switch (kind) {
        case Kind::SlashInNewFolder: p.path = p.folder / "sub" / ""; break;
        case Kind::LongNameInNewFolder: p.path = p.folder / std::string(300, 'n'); break;
        case Kind::ThroughDanglingLink: p.path = p.folder / "dl" / "output.bin"; break;
        case Kind::FullDiskNewFolder: p.path = p.folder / "new" / "output.bin"; break;
        default: p.path = p.folder / "output.bin"; break;
    }
    if (output.atCompanion) p.path += output.companion;
    return p;
}

// What the row names on the command line: the output's path (the stem of a companion's).
std::string NamedPath(const Output& output, const fs::path& path) {
    std::string named = path.string();
    if (output.atCompanion) named.resize(named.size() - std::strlen(output.companion));
    return named;
}

// The file written beside the row's path when the run writes its output, if any.
std::string SiblingName(const Output& output, const fs::path& path) {
    if (!output.companion) return "";
    const std::string name = path.filename().string();
    return output.atCompanion ? name.substr(0, name.size() - std::strlen(output.companion)) : name + output.companion;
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
        case Kind::HardLink:
            fs::create_directories(folder);
            WriteBytes(folder / "outside.txt", "outside\n");
            fs::create_hard_link(folder / "outside.txt", path);
            return "";
        case Kind::SlashInNewFolder:
        case Kind::LongNameInNewFolder: return "";
        case Kind::ThroughDanglingLink:
            fs::create_directories(folder);
            fs::create_symlink(folder / "nowhere", folder / "dl");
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
        case Kind::FullDisk:
        case Kind::FullDiskNewFolder: {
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
    const auto [folder, path] = PlaceFor(kind, dir.Path(), output);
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
    if (output.env) options.env[output.env] = NamedPath(output, path);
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
        if (const size_t at = a.find("{path}"); at != std::string::npos) a.replace(at, 6, NamedPath(output, path));
        if (a == "{source}") a = source.string();
        argv.push_back(a);
    }
    options.timeoutMs = 120000;  // a run held by the pipe is killed, and fails below
    const ProcessResult r = Vorn::Testing::RunProcess(argv, options);

    const Expected expected = ExpectedFor(output, kind);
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
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << "nothing written";
        if (kind == Kind::HardLink) {
            // A new file took the name; the file the other name holds is left as it was.
            EXPECT_EQ(ReadBytes(folder / "outside.txt"), "outside\n") << "written through the other name";
            EXPECT_FALSE(fs::equivalent(folder / "outside.txt", path));
        }
        return;
    }
    std::set<std::string> after = Listing(folder);
    if (r.exitCode == 0) after.erase(SiblingName(output, path));  // written beside a device node
    EXPECT_EQ(after, before) << "something was made or taken away beside the output";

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
        case Kind::SlashInNewFolder:
        case Kind::LongNameInNewFolder: EXPECT_FALSE(fs::exists(folder)) << "a folder was made for it"; break;
        case Kind::ThroughDanglingLink: EXPECT_TRUE(fs::is_symlink(folder / "dl")); break;
        case Kind::FullDiskNewFolder: EXPECT_FALSE(fs::exists(folder / "new")) << "a folder was made for it"; break;
        case Kind::HardLink: break;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOutputAUserNames, NamedOutputsE2E, testing::ValuesIn(AllCases()), CaseName);

// One SIGTERM while an output's write is held (here by the writers' own pause before the rename,
// as a slow disk or a device that takes nothing would hold it) ends the run with 128 + the signal
// and the reason naming the write; the output is not left half-made at its path.
class NamedOutputStopE2E : public testing::TestWithParam<const Output*> {};

TEST_P(NamedOutputStopE2E, OneStopSignalEndsARunHeldInItsWrite) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display (tools/test.sh starts one)";
    const Output& output = *GetParam();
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

// Every run's output; a companion is held in the same writer as its output.
std::vector<const Output*> RunOutputs() {
    std::vector<const Output*> outputs;
    for (const Output& output : kOutputs)
        if (output.what && !output.atCompanion) outputs.push_back(&output);
    return outputs;
}

INSTANTIATE_TEST_SUITE_P(EveryOutputAUserNames, NamedOutputStopE2E, testing::ValuesIn(RunOutputs()),
                         [](const testing::TestParamInfo<const Output*>& info) { return std::string(info.param->name); });

}  // namespace
