#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Engine/Platform/AtomicFile.h"
#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ReadBytes;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;
using Vorn::Util::AtomicStage;
using Vorn::Util::ReplaceFileAtomic;
using Vorn::Util::WriteFileAtomic;
namespace fs = std::filesystem;

namespace {

// Temporaries left in a folder.
int Leftovers(const fs::path& folder) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) n += entry.path().extension() == ".tmp";
    return n;
}

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(WriteFileAtomic, CreatesAndReplacesByteForByte) {
    TempDir dir;
    const fs::path target = dir / "a" / "b" / "data.bin";
    const std::string first("one\r\ntwo\0three", 14);
    ASSERT_TRUE(WriteFileAtomic(target, first));  // parent folders are created
    EXPECT_EQ(ReadBytes(target), first);

    std::string error = "stale";
    ASSERT_TRUE(WriteFileAtomic(target, "", &error));
    EXPECT_EQ(ReadBytes(target), "");
    EXPECT_EQ(error, "");
    EXPECT_EQ(Leftovers(dir / "a" / "b"), 0);
}

TEST(WriteFileAtomic, FailedRenameKeepsTheOldTargetAndReportsTheSystemText) {
    TempDir dir;
    // A non-empty folder cannot be replaced by a file: rename(2) refuses.
    const fs::path target = dir / "busy";
    WriteBytes(target / "keep.txt", "old");
    auto r = ReplaceFileAtomic(target, "new");
    EXPECT_EQ(r.stage, AtomicStage::Replace);
    EXPECT_EQ(r.message, std::strerror(r.code));
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ(ReadBytes(target / "keep.txt"), "old");

    std::string error;
    EXPECT_FALSE(WriteFileAtomic(target, "new", &error));
    EXPECT_EQ(error, r.message);
}

TEST(WriteFileAtomic, FailedWriteLeavesTheOldFile) {
    TempDir dir;
    const fs::path target = dir / "settings.ini";
    WriteBytes(target, "old contents\n");
    // A child with a tiny file-size limit cannot finish the temporary file.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        bool ok = WriteFileAtomic(target, std::string(4096, 'x'), &error);
        _exit(!ok && error == std::strerror(EFBIG) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(target), "old contents\n");
}

TEST(WriteFileAtomic, KilledWriterLeavesOldOrNewNeverTorn) {
    TempDir dir;
    const fs::path target = dir / "save.dat";
    const size_t size = 4 << 20;
    const std::string a(size, 'A'), b(size, 'B');
    ASSERT_TRUE(WriteFileAtomic(target, a));
    int killedMidway = 0;
    for (int round = 0; round < 8; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0;; ++i) WriteFileAtomic(target, i % 2 ? a : b);
        }
        usleep(2000 + round * 5000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // A temporary file left behind means the kill landed inside a save, before its rename.
        if (Leftovers(dir.Path()) > 0) ++killedMidway;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            if (entry.path().extension() == ".tmp") fs::remove(entry.path());
        const std::string now = ReadBytes(target);
        ASSERT_TRUE(now == a || now == b) << "torn file of " << now.size() << " bytes in round " << round;
    }
    // The test only means something if some kills landed inside a write.
    EXPECT_GT(killedMidway, 0);
}

TEST(WriteFileAtomic, TestSwitchFailsOnlyTheNextReplaceOfAnExistingFile) {
    TempDir dir;
    const fs::path target = dir / "campaign.ini";
    WriteBytes(target, "old\n");
    Vorn::Util::FailNextReplaceForTesting();
    const auto r = ReplaceFileAtomic(target, "new\n");
    EXPECT_EQ(r.stage, AtomicStage::Replace);
    EXPECT_EQ(r.code, EEXIST);
    EXPECT_EQ(ReadBytes(target), "old\n");
    ASSERT_TRUE(WriteFileAtomic(target, "new\n"));  // one-shot: the next one replaces
    EXPECT_EQ(ReadBytes(target), "new\n");
}

// Links planted where the old writer opened its fixed temporary, and at the target itself: the
// files they name keep their bytes and modes, and the target becomes a plain file.
TEST(WriteFileAtomic, PlantedLinksNeverLeadTheWriteElsewhere) {
    struct Case {
        const char* name;
        bool linkAtTemporary, linkAtTarget;
        int mode;
    };
    for (const Case& c : {Case{"temporary", true, false, Vorn::Util::kUmaskMode}, Case{"target", false, true, 0600},
                          Case{"both", true, true, 0600}, Case{"both-umask", true, true, Vorn::Util::kUmaskMode}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path victim = dir / "victim.txt", other = dir / "other.txt";
        WriteBytes(victim, "victim bytes\n");
        WriteBytes(other, "other bytes\n");
        ::chmod(victim.c_str(), 0644);
        ::chmod(other.c_str(), 0640);
        const fs::path target = dir / "save" / "save.ini";
        fs::create_directories(target.parent_path());
        if (c.linkAtTemporary) fs::create_symlink(victim, target.string() + ".tmp");
        if (c.linkAtTarget) fs::create_symlink(other, target);

        std::string error;
        ASSERT_TRUE(WriteFileAtomic(target, "new save\n", &error, c.mode)) << error;
        EXPECT_EQ(ReadBytes(victim), "victim bytes\n");
        EXPECT_EQ(ReadBytes(other), "other bytes\n");
        EXPECT_EQ(ModeOf(victim), 0644u);
        EXPECT_EQ(ModeOf(other), 0640u);
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(ReadBytes(target), "new save\n");
        if (c.mode != Vorn::Util::kUmaskMode) EXPECT_EQ(ModeOf(target), mode_t(c.mode));
        if (c.linkAtTemporary) EXPECT_TRUE(fs::is_symlink(target.string() + ".tmp"));
        EXPECT_EQ(Leftovers(target.parent_path()), int(c.linkAtTemporary));  // only the planted link
    }
}

TEST(WriteFileAtomic, ModeIsSetExactlyWhateverTheUmaskAndTheOldFile) {
    TempDir dir;
    const fs::path target = dir / "campaign.ini";
    WriteBytes(target, "old\n");
    ::chmod(target.c_str(), 0666);
    const mode_t old = ::umask(0);
    const bool ok = WriteFileAtomic(target, "new\n", nullptr, 0600);
    ::umask(077);
    const bool shared = WriteFileAtomic(dir / "settings.ini", "x\n");
    ::umask(old);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(shared);
    EXPECT_EQ(ModeOf(target), 0600u);
    EXPECT_EQ(ModeOf(dir / "settings.ini"), 0600u);  // 0666 less the umask of 077
}

TEST(WriteFileAtomic, FailuresLeaveNoTemporaryBehind) {
    TempDir dir;
    const fs::path target = dir / "busy";
    WriteBytes(target / "keep.txt", "old");
    EXPECT_FALSE(WriteFileAtomic(target, "new"));
    EXPECT_EQ(Leftovers(dir.Path()), 0);

    fs::path temporary;
    ASSERT_TRUE(Vorn::Util::WriteTemporaryBeside(dir / "staged.lua", "text", temporary, 0644).Ok());
    EXPECT_EQ(temporary.parent_path(), dir.Path());
    EXPECT_EQ(ReadBytes(temporary), "text");
    EXPECT_EQ(ModeOf(temporary), 0644u);
    EXPECT_FALSE(fs::exists(dir / "staged.lua"));
}
