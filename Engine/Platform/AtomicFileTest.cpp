#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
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
    EXPECT_FALSE(fs::exists(dir / "a" / "b" / "data.bin.tmp"));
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
        if (fs::exists(dir / "save.dat.tmp")) ++killedMidway;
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
