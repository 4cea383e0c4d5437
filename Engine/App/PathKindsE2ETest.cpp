// Every file the built vorn decides to read or write on its own (settings, window layout, loading
// timing, each game's save, pending crash reports, a package's output), run against each kind of
// thing that can stand at its path: nothing, a folder, a pipe, a device node, a link to one, a
// 2 GiB sparse file, another user's unreadable file and a full disk. The run must end, must not
// crash, must leave what is not its own as it was and say once what it could not save.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

namespace {

enum class Kind { Missing, Folder, Pipe, Device, LinkToDevice, Sparse, OtherUsers, FullDisk };

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Missing: return "Missing";
        case Kind::Folder: return "Folder";
        case Kind::Pipe: return "Pipe";
        case Kind::Device: return "Device";
        case Kind::LinkToDevice: return "LinkToDevice";
        case Kind::Sparse: return "Sparse2GiB";
        case Kind::OtherUsers: return "OtherUsersUnreadable";
        case Kind::FullDisk: return "FullDisk";
    }
    return "";
}

struct PathRow {
    const char* name;
    std::vector<std::string> args;  // "{path}", "{source}" and "{home}" are filled in
    const char* file;               // under the test's folder
    bool written;                   // a short run writes it
    bool product;                   // the run's own output: a file of ours there is replaced
    bool packs;                     // a package run: what it cannot write fails the run (exit 1)
};

const PathRow kPaths[] = {
    {"Settings", {"--game", "ossel"}, "data/OSSEL/settings.ini", true, false, false},
    {"SettingsOption", {"--game", "ossel", "--settings-file", "{path}"}, "given/settings.ini", true, false, false},
    {"WindowLayout", {"--game", "ossel"}, "data/OSSEL/imgui.ini", true, false, false},
    {"LoadingTiming", {"--game", "ossel"}, "data/OSSEL/loading.ini", true, true, false},
    {"WinterProgress", {"--game", "nivo", "--save-file", "{path}"}, "saves/save.ini", true, false, false},
    {"DeliverySave", {"--game", "ferrant", "--save-file", "{path}"}, "saves/save.txt", true, false, false},
    {"OsselBest", {"--game", "ossel", "--save-file", "{path}"}, "saves/ossel.best", false, false, false},
    {"KitchenCampaign", {"--game", "tamsek", "--save-file", "{path}"}, "saves/campaign.ini", false, false, false},
    {"RooftopRecords", {"--game", "corvane", "--save-file", "{path}"}, "saves/records.txt", false, false, false},
    {"LauncherChoices",
     {"--game", "launcher", "--game-arg", "launcher.server=http://127.0.0.1:9", "--game-arg", "launcher.home={home}",
      "--save-file", "{path}"},
     "saves/settings.txt", false, false, false},
    {"PendingCrashReport", {"--game", "ossel"}, "data/Vorn/crashes/crash_1_4a5b.json", false, false, false},
    {"PackageOutput", {"--pack", "{source}", "{path}"}, "out/game.vorn", true, true, true},
};

const Kind kKinds[] = {Kind::Missing, Kind::Folder,  Kind::Pipe,       Kind::Device,
                       Kind::LinkToDevice, Kind::Sparse, Kind::OtherUsers, Kind::FullDisk};

constexpr uint64_t kSparse = uint64_t(2) << 30;
constexpr uid_t kOtherUser = 65534;
const dev_t kNode = makedev(1, 3);  // the null device's numbers, so a stray write goes nowhere

// What stood at the path before the run, to compare with after it.
struct Before {
    fs::path node;       // the device a link names
    fs::path mount;      // the full disk's mount point
    std::vector<std::string> onMount;
};

// Makes `kind` at `path`; "" or the reason it cannot be made here.
std::string Make(Kind kind, const fs::path& path, const fs::path& dir, Before& b) {
    fs::create_directories(path.parent_path());
    switch (kind) {
        case Kind::Missing: return "";
        case Kind::Folder: WriteBytes(path / "keep.txt", "keep\n"); return "";
        case Kind::Pipe: return ::mkfifo(path.c_str(), 0600) == 0 ? "" : std::strerror(errno);
        case Kind::Device:
            return ::mknod(path.c_str(), S_IFCHR | 0666, kNode) == 0 ? "" : std::string("mknod: ") + std::strerror(errno);
        case Kind::LinkToDevice:
            b.node = dir / "node";
            if (::mknod(b.node.c_str(), S_IFCHR | 0666, kNode) != 0) return std::string("mknod: ") + std::strerror(errno);
            fs::create_symlink(b.node, path);
            return "";
        case Kind::Sparse:
            WriteBytes(path, "x\n");
            fs::resize_file(path, kSparse);
            return "";
        case Kind::OtherUsers:
            WriteBytes(path, "theirs\n");
            if (::chown(path.c_str(), kOtherUser, kOtherUser) != 0)
                return std::string("giving a file to another user needs root: ") + std::strerror(errno);
            ::chmod(path.c_str(), 0);
            return "";
        case Kind::FullDisk: {
            b.mount = path.parent_path();
            if (::mount("tmpfs", b.mount.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") != 0)
                return std::string("mounting a small tmpfs: ") + std::strerror(errno);
            Vorn::Testing::FillToLastBlock(b.mount);
            for (const auto& e : fs::directory_iterator(b.mount)) b.onMount.push_back(e.path().filename().string());
            return "";
        }
    }
    return "";
}

struct Case {
    const PathRow* row;
    Kind kind;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.row->name << " at " << KindName(c.kind); }

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return std::string(info.param.row->name) + "_" + KindName(info.param.kind);
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const PathRow& row : kPaths)
        for (Kind kind : kKinds) cases.push_back({&row, kind});
    return cases;
}

// Lines of `text` that name `path`.
int LinesNaming(const std::string& text, const std::string& path) {
    int n = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, end - start, path) == 0 || text.substr(start, end - start).find(path) != std::string::npos)
            ++n;
        start = end + 1;
    }
    return n;
}

class PathKindsE2E : public testing::TestWithParam<Case> {};

TEST_P(PathKindsE2E, TheRunEndsLeavesWhatIsNotItsOwnAndSaysWhatItCouldNotSave) {
    const PathRow& row = *GetParam().row;
    const Kind kind = GetParam().kind;
    if (!row.packs && !Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    TempDir dir("vorn-path-kinds");
    const fs::path path = dir / row.file;
    const fs::path source = dir / "source";
    WriteBytes(source / "main.lua", "return 1\n");
    Before before;
    if (const std::string why = Make(kind, path, dir.Path(), before); !why.empty()) GTEST_SKIP() << why;
    const Vorn::Testing::UnmountOnExit unmount{before.mount};

    std::vector<std::string> argv{VORN_EXE, "--no-crash-upload"};
    if (!row.packs) argv.insert(argv.end(), {"--asset-root", Vorn::Testing::SourceDir().string(), "--window-size",
                                             "640x360", "--frames", "30"});
    for (std::string a : row.args) {
        if (a == "{path}") a = path.string();
        if (a == "{source}") a = source.string();
        if (a == "launcher.home={home}") a = "launcher.home=" + (dir / "home").string();
        argv.push_back(a);
    }
    ProcessOptions options;
    options.workingDir = dir / "start";
    fs::create_directories(options.workingDir);
    options.env["LOCALAPPDATA"] = (dir / "data").string();
    options.env["VORN_AUDIO"] = "null";
    options.timeoutMs = 120000;  // a run held by a pipe is killed and fails here
    const ProcessResult r = Vorn::Testing::RunProcess(argv, options);

    // It ended, by itself, without a crash, and wrote nothing where it was started.
    // A package is an output the user named: a device node there is written into, as a shell
    // redirection would; a pipe or a link is refused.
    const bool refused = row.packs && kind != Kind::Missing && kind != Kind::Device && kind != Kind::Sparse;
    EXPECT_EQ(r.exitCode, refused ? 1 : 0) << r.err;
    EXPECT_EQ(r.err.find("[CRASH"), std::string::npos) << r.err;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir / "data" / "Vorn" / "crashes", ec))
        if (e.path() != path && e.path().extension() == ".json") ADD_FAILURE() << "crash report " << e.path();
    EXPECT_TRUE(fs::is_empty(options.workingDir));
    if (refused) EXPECT_FALSE(fs::exists(fs::symlink_status(path.string() + ".tmp"))) << "the temporary goes";

    // What stands at the path afterwards.
    const std::string said = path.string();
    struct stat st {};
    switch (kind) {
        case Kind::Missing:
            if (row.written) EXPECT_TRUE(fs::is_regular_file(path));
            break;
        case Kind::Folder:
            EXPECT_EQ(ReadBytes(path / "keep.txt"), "keep\n");
            break;
        case Kind::Pipe:
            // A pipe is the program's to keep aside or replace; the run ending is the test. A
            // package is never written into one.
            if (row.packs) EXPECT_TRUE(fs::is_fifo(fs::symlink_status(path)));
            break;
        case Kind::Device:
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode));
            EXPECT_EQ(st.st_rdev, kNode);
            EXPECT_FALSE(fs::exists(fs::symlink_status(said + ".damaged")));
            if (row.written && !row.packs) {
                EXPECT_EQ(LinesNaming(r.err, said), 1) << r.err;
                EXPECT_NE(r.err.find("a device node is there, not a file; left as it is"), std::string::npos) << r.err;
            }
            break;
        case Kind::LinkToDevice:
            ASSERT_TRUE(fs::is_symlink(path));
            EXPECT_EQ(fs::read_symlink(path), before.node);
            ASSERT_EQ(::lstat(before.node.c_str(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode));
            EXPECT_FALSE(fs::exists(fs::symlink_status(said + ".damaged")));
            if (row.written) EXPECT_EQ(LinesNaming(r.err, said), 1) << r.err;
            break;
        case Kind::Sparse:
            if (!row.product) {
                // Kept aside unread, or read no further than the cap and left where it was.
                const fs::path kept = fs::exists(said + ".damaged") ? fs::path(said + ".damaged") : path;
                EXPECT_EQ(fs::file_size(kept, ec), kSparse) << kept;
            }
            break;
        case Kind::OtherUsers:
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, kOtherUser);
            EXPECT_EQ(st.st_mode & 07777, 0u);
            EXPECT_EQ(ReadBytes(path), "theirs\n");
            if (row.written) {
                EXPECT_EQ(LinesNaming(r.err, said), 1) << r.err;
                EXPECT_NE(r.err.find("another user's; left as it is"), std::string::npos) << r.err;
            }
            break;
        case Kind::FullDisk: {
            if (row.written) EXPECT_EQ(LinesNaming(r.err, said), 1) << r.err;
            // Nothing half-written is left on the full disk.
            for (const auto& e : fs::directory_iterator(before.mount)) {
                const std::string name = e.path().filename().string();
                const bool had = std::find(before.onMount.begin(), before.onMount.end(), name) != before.onMount.end();
                if (!had && fs::is_regular_file(e.symlink_status()) && fs::file_size(e.path(), ec) != 0)
                    ADD_FAILURE() << "left on the full disk: " << name;
                if (name.ends_with(".tmp")) ADD_FAILURE() << "temporary left: " << name;
            }
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFileTheProgramKeeps, PathKindsE2E, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
