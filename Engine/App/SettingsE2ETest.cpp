// The built vorn killed (-9) while it saves its settings, between the complete temporary and its
// rename: the next run removes the temporary it left and nothing else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Engine/Testing/DamagedSave.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;

TEST(SettingsE2E, ATemporaryLeftByAKilledSaveGoesWithTheNextRun) {
    Vorn::Testing::TempDir dir("vorn-killed-save");
    const fs::path settings = dir / "st.ini";
    const std::vector<std::string> args{VORN_EXE, "--game", "ossel", "--hidden", "--no-crash-upload", "--frames", "5",
                                        "--window-size", "320x180", "--settings-file", settings.string(),
                                        "--save-file", (dir / "save.ini").string()};
    Vorn::Testing::ProcessOptions options;
    options.workingDir = Vorn::Testing::SourceDir();
    options.env["LOCALAPPDATA"] = (dir / "appdata").string();
    options.env["VORN_PAUSE_BEFORE_REPLACE"] = "st.ini";
    {
        Vorn::Testing::ChildProcess run(args, options);
        const std::string paused = "paused before replacing " + settings.string();
        std::string line;
        for (int i = 0; i < 400 && line != paused; ++i) {
            line = run.ReadLine(60000);
            if (line.empty()) break;
        }
        ASSERT_EQ(line, paused);
        EXPECT_EQ(run.Stop(9), 128 + 9);
    }
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        if (e.path().filename().string().rfind(".st.ini.", 0) == 0) left.push_back(e.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_FALSE(fs::exists(settings));

    // Left long ago, beside a look-alike that is no temporary of this file.
    const fs::path lookalike = dir / ".st.ini.not-a-random-tag.tmp";
    Vorn::Testing::WriteBytes(lookalike, "keep me\n");
    timespec old[2] = {};
    ::clock_gettime(CLOCK_REALTIME, &old[0]);
    old[0].tv_sec -= 3600;
    old[1] = old[0];
    for (const fs::path& p : {left[0], lookalike}) ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), old, 0), 0);

    options.env["VORN_PAUSE_BEFORE_REPLACE"] = std::nullopt;
    const Vorn::Testing::ProcessResult r =
        Vorn::Testing::RunProcess(args, options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(left[0]));
    EXPECT_EQ(Vorn::Testing::ReadBytes(lookalike), "keep me\n");
    EXPECT_TRUE(fs::exists(settings));
}

// A settings file that is a pipe would hold the start; one of 2 GiB (sparse: it costs no disk)
// would fill memory. Each is moved aside as "<name>.damaged", said once, and the run starts
// with the defaults and writes a fresh file.
TEST(SettingsE2E, APipeOrAHugeSettingsFileIsKeptAsideAndTheDefaultsStand) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* damage;
    };
    const Case cases[] = {
        {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"2 GiB",
         [](const fs::path& p) {
             Vorn::Testing::WriteBytes(p, "volume=0.9\n");
             fs::resize_file(p, uint64_t(2) << 30);
         },
         "larger than 65536 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vorn::Testing::TempDir dir("vorn-settings-refused");
        const fs::path settings = dir / "st.ini";
        c.make(settings);
        Vorn::Testing::ProcessOptions options;
        options.workingDir = Vorn::Testing::SourceDir();
        options.env["LOCALAPPDATA"] = (dir / "appdata").string();
        options.env["VORN_AUDIO"] = "null";
        options.timeoutMs = 120000;  // a start held by the pipe ends here, not at ctest's limit
        const Vorn::Testing::ProcessResult r = Vorn::Testing::RunProcess(
            {VORN_EXE, "--game", "ossel", "--hidden", "--frames", "3", "--window-size", "320x180", "--settings-file",
             settings.string(), "--save-file", (dir / "save.ini").string()},
            options);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const std::string line = "Settings: the settings file " + settings.string() + " is damaged (" + c.damage +
                                 "); kept as " + settings.string() + ".damaged\n";
        const fs::path kept = settings.string() + ".damaged";
        if (fs::is_fifo(fs::symlink_status(kept))) {
            EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find(line), r.err.rfind(line)) << "said once";
        } else {
            Vorn::Testing::ExpectDamagedSaveKept(r.err, line, settings, "", uint64_t(2) << 30);
        }
        EXPECT_EQ(std::string(c.what) == "pipe", fs::is_fifo(fs::symlink_status(kept)));
        ASSERT_TRUE(fs::is_regular_file(settings));
        const std::string fresh = Vorn::Testing::ReadBytes(settings);
        EXPECT_EQ(fresh.rfind("# user settings\n", 0), 0u) << fresh;
        EXPECT_EQ(fresh.find("volume=0.9\n"), std::string::npos) << "the defaults stand";
        EXPECT_EQ(r.err.find("[CRASH "), std::string::npos) << r.err;
    }
}

namespace {

// A data folder that takes no more bytes: a real full tmpfs when the test may mount one (as
// root), else a folder without write permission (which root would pass through); empty when
// neither can be had.
class FullFolder {
public:
    explicit FullFolder(const fs::path& at) : path_(at) {
        fs::create_directories(at);
        if (::geteuid() == 0) {
            mount_ = std::make_unique<Vorn::Testing::TmpfsMount>(at, 64 * 1024);
            if (!mount_->Mounted()) {
                path_.clear();
                return;
            }
            // Fill it: the first write of a temporary fails with ENOSPC.
            const std::string block(4096, 'x');
            std::FILE* f = std::fopen((at / "filler").c_str(), "wb");
            while (f && std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
            }
            if (f) std::fclose(f);
        } else {
            fs::permissions(at, fs::perms::owner_read | fs::perms::owner_exec);
        }
    }
    ~FullFolder() {
        if (!mount_ && !path_.empty()) fs::permissions(path_, fs::perms::owner_all);
    }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;
    const fs::path& Path() const { return path_; }
    const char* Kind() const { return mount_ ? "a full tmpfs" : "a read-only folder"; }

private:
    fs::path path_;
    std::unique_ptr<Vorn::Testing::TmpfsMount> mount_;
};

}  // namespace

// A data folder that is full or read-only: each game says once that its settings could not be
// saved, and plays on to the end of its run.
TEST(SettingsE2E, AFullDataFolderIsSaidOnceAndTheGamePlaysOn) {
    for (const char* game : {"ossel", "nivo", "tamsek", "corvane", "ferrant", "veyl", "launcher"}) {
        SCOPED_TRACE(game);
        Vorn::Testing::TempDir dir("vorn-settings-full");
        const FullFolder full(dir / "full");
        if (full.Path().empty()) GTEST_SKIP() << "no tmpfs can be mounted here";
        SCOPED_TRACE(full.Kind());
        const fs::path settings = full.Path() / "settings.ini";
        Vorn::Testing::ProcessOptions options;
        options.workingDir = Vorn::Testing::SourceDir();
        options.env["LOCALAPPDATA"] = (dir / "appdata").string();
        options.env["VORN_AUDIO"] = "null";
        const Vorn::Testing::ProcessResult r = Vorn::Testing::RunProcess(
            {VORN_EXE, "--game", game, "--hidden", "--frames", "40", "--window-size", "320x180", "--settings-file",
             settings.string(), "--save-file", (dir / "save" / "save.ini").string()},
            options);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("Completed 40 frames"), std::string::npos) << r.out << r.err;
        const std::string line = "Settings: could not save " + settings.string() + " (";
        EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(line), r.err.rfind(line)) << "said once: " << r.err;
        EXPECT_FALSE(fs::exists(settings));
    }
}

// The winter game suspended twice in the middle of a run, with its data folder full: each suspend
// tries to keep the run beside the save, and the stretch of failures is said once; the run goes
// on through both resumes to the check's verdict.
TEST(SettingsE2E, AFullDataFolderSaysOnceThatTheRunIsNotKeptAndTheRunGoesOn) {
    Vorn::Testing::TempDir dir("vorn-run-full");
    const FullFolder full(dir / "full");
    if (full.Path().empty()) GTEST_SKIP() << "no tmpfs can be mounted here";
    SCOPED_TRACE(full.Kind());
    Vorn::Testing::ProcessOptions options;
    options.workingDir = Vorn::Testing::SourceDir();
    options.env["LOCALAPPDATA"] = (dir / "appdata").string();
    options.env["VORN_AUDIO"] = "null";
    const Vorn::Testing::ProcessResult r = Vorn::Testing::RunProcess(
        {VORN_EXE, "--game", "nivo", "--hidden", "--window-size", "320x180", "--level-tour", "--frames", "400",
         "--game-arg", "nivo.lifecycle-check=1", "--settings-file", (full.Path() / "st.ini").string(), "--save-file",
         (full.Path() / "s.ini").string()},
        options);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(r.out, "[lifecycle] suspended at frame"), 2u) << r.out;
    EXPECT_NE(r.out.find("NIVO lifecycle passed.\n"), std::string::npos) << r.out << r.err;
    const fs::path run = full.Path() / "chapter-run-0.bin";
    EXPECT_EQ(count(r.err, "NIVO: run not kept in " + run.string() + ": "), 1u) << r.err;
    EXPECT_EQ(count(r.err, "NIVO: progress not saved to " + (full.Path() / "s.ini").string() + ": "), 1u) << r.err;
    EXPECT_FALSE(fs::exists(run));
    EXPECT_EQ(r.err.find("[CRASH "), std::string::npos) << r.err;
}
