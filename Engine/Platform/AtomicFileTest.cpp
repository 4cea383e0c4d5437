#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>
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

// Leaves a socket's node at `path` (bound, then closed); bind's result.
int BindSocketAt(const fs::path& path) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int bound = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(s);
    return bound;
}

// Leaves a file of another user's at `path`; false where this user may not give one away.
bool AnotherUsersFileAt(const fs::path& path) {
    WriteBytes(path, "theirs\n");
    return ::chown(path.c_str(), 65534, 65534) == 0;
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

// A file read back only up to a cap is never written beyond it: the reader would set the
// program's own file aside and lose it. Up to the cap it is written; over it the old file stays
// byte for byte and nothing is left beside it.
TEST(WriteFileAtomic, NeverLargerThanItsReaderTakes) {
    TempDir dir;
    const fs::path target = dir / "save.txt";
    const std::string old = "the last one saved\n";
    struct Case {
        size_t size;
        bool written;
    } cases[] = {{0, true}, {4095, true}, {4096, true}, {4097, false}, {size_t(1) << 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        WriteBytes(target, old);
        const std::string contents(c.size, 'x');
        std::string error = "stale";
        EXPECT_EQ(Vorn::Util::WriteCappedFileAtomic(target, contents, 4096, &error), c.written);
        EXPECT_EQ(ReadBytes(target), c.written ? contents : old);
        EXPECT_EQ(error, c.written ? "" : "larger than 4096 bytes, more than is read back; the last one saved is kept");
        const Vorn::Util::AtomicResult r = Vorn::Util::ReplaceCappedFileAtomic(target, contents, 4096, 0600);
        EXPECT_EQ(r.stage, c.written ? AtomicStage::Done : AtomicStage::Write);
        if (!c.written) EXPECT_EQ(r.code, EFBIG);
        EXPECT_EQ(Leftovers(dir.Path()), 0);
    }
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

namespace {

// The names in the folder that end in ".tmp" or hold ".tmp.", sorted.
std::vector<std::string> TemporaryLike(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void Age(const fs::path& path, int seconds) {
    timespec times[2] = {};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Starts a child that writes `target` and stops between its complete temporary and the rename;
// returns its pid once it has said so, or -1.
pid_t PausedWriter(const fs::path& target, const std::string& contents) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::setenv("VORN_PAUSE_BEFORE_REPLACE", target.filename().c_str(), 1);
        WriteFileAtomic(target, contents);
        ::_exit(3);  // never reached: the writer waits to be killed
    }
    ::close(pipeFds[1]);
    std::string said;
    pollfd p{pipeFds[0], POLLIN, 0};
    while (said.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
        char buffer[256];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        said.append(buffer, size_t(n));
    }
    ::close(pipeFds[0]);
    if (said != "paused before replacing " + target.string() + "\n") {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ADD_FAILURE() << said;
        return -1;
    }
    return pid;
}

}  // namespace

// kill -9 between the temporary's creation and its rename: the temporary stays, and the next
// write of the same file removes it, never a live writer's, a fresh one or a look-alike.
TEST(WriteFileAtomic, TemporariesOfKilledWritersGoWithTheNextWrite) {
    TempDir dir;
    const fs::path target = dir / "settings.ini";
    ASSERT_TRUE(WriteFileAtomic(target, "old\n"));

    const pid_t live = PausedWriter(target, "from the live writer\n");
    ASSERT_GT(live, 0);
    std::vector<std::string> names = TemporaryLike(dir.Path());
    ASSERT_EQ(names.size(), 1u);
    const std::string liveTemporary = names[0];
    Age(dir / liveTemporary, 60);
    const pid_t killed = PausedWriter(target, "from the killed writer\n");
    ASSERT_GT(killed, 0);
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    ASSERT_EQ(::waitpid(killed, nullptr, 0), killed);
    names = TemporaryLike(dir.Path());
    ASSERT_EQ(names.size(), 2u);
    const std::string killedTemporary = names[0] == liveTemporary ? names[1] : names[0];
    EXPECT_EQ(ReadBytes(dir / killedTemporary), "from the killed writer\n");

    // Right after the kill it is as young as a writer's that has not locked it yet: kept.
    ASSERT_TRUE(WriteFileAtomic(target, "one\n"));
    EXPECT_TRUE(fs::exists(dir / killedTemporary));
    Age(dir / killedTemporary, 60);

    // Look-alikes that are not this file's temporaries, all old.
    WriteBytes(dir / "elsewhere.txt", "not ours\n");
    const std::vector<std::string> others = {
        ".settings.ini.0123456789abcdeg.tmp",   // not hex
        ".settings.ini.0123456789ABCDEF.tmp",   // upper case
        ".settings.ini.0123456789abcde.tmp",    // one digit short
        ".settings.ini.0123456789abcdef.tmp.1",  // more after it
        "settings.ini.0123456789abcdef.tmp",    // no leading dot
        ".settings.ini2.0123456789abcdef.tmp",  // another file's
        ".settings.ini.fedcba9876543210.tmp",   // a link: matched by name, but not a file
        ".settings.ini.aaaaaaaaaaaaaaaa.tmp",   // a folder
        ".settings.ini.bbbbbbbbbbbbbbbb.tmp",   // fresh: kept for now
    };
    for (size_t i = 0; i < others.size(); ++i) {
        const fs::path p = dir / others[i];
        if (i == 6) fs::create_symlink(dir / "elsewhere.txt", p);
        else if (i == 7) fs::create_directory(p);
        else WriteBytes(p, "look-alike\n");
        if (i != 8) Age(p, 60);
    }

    ASSERT_TRUE(WriteFileAtomic(target, "two\n"));
    EXPECT_EQ(ReadBytes(target), "two\n");
    EXPECT_FALSE(fs::exists(dir / killedTemporary));
    EXPECT_TRUE(fs::exists(dir / liveTemporary)) << "a live writer's temporary is locked";
    for (const std::string& name : others) EXPECT_TRUE(fs::symlink_status(dir / name).type() != fs::file_type::not_found) << name;
    EXPECT_EQ(ReadBytes(dir / "elsewhere.txt"), "not ours\n");

    // The live writer, killed too, leaves its temporary for a reader to clear.
    ASSERT_EQ(::kill(live, SIGKILL), 0);
    ASSERT_EQ(::waitpid(live, nullptr, 0), live);
    Age(dir / others[8], 60);
    Vorn::Util::RemoveStaleTemporaries(target);
    EXPECT_FALSE(fs::exists(dir / liveTemporary));
    EXPECT_FALSE(fs::exists(dir / others[8]));
    EXPECT_EQ(ReadBytes(target), "two\n");
    EXPECT_EQ(TemporaryLike(dir.Path()).size(), others.size() - 1);
}

// What stands at a target decides whether the program may replace it, keep it aside or remove
// it: its own file, a pipe and a link are its to handle; a device, a socket (or a link to one)
// and another user's file are left exactly as they are, with the reason.
TEST(WriteFileAtomic, WhatIsNotTheProgramsIsNeverReplacedMovedOrRemoved) {
    struct Case {
        const char* name;
        bool ours;
        const char* reason;  // in the failed write's message
    } cases[] = {
        {"own file", true, ""},
        {"pipe", true, ""},
        {"link to own file", true, ""},
        {"dangling link", true, ""},
        {"device node", false, "a device node is there, not a file; left as it is"},
        {"link to a device node", false, "a device node is there, not a file; left as it is"},
        {"socket", false, "a socket is there, not a file; left as it is"},
        {"another user's file", false, "the file there is another user's; left as it is"},
    };
    std::string skipped;  // the kinds this machine cannot make
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path target = dir / "save.ini", node = dir / "node", own = dir / "own.txt";
        WriteBytes(own, "own\n");
        const std::string name = c.name;
        if (name == "own file") WriteBytes(target, "old\n");
        if (name == "pipe") ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
        if (name == "link to own file") fs::create_symlink(own, target);
        if (name == "dangling link") fs::create_symlink(dir / "nothing", target);
        if (name == "device node" || name == "link to a device node") {
            const fs::path at = name == "device node" ? target : node;
            if (::mknod(at.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
                skipped += name + " (mknod: " + std::strerror(errno) + ") ";
                continue;
            }
            if (at == node) fs::create_symlink(node, target);
        }
        if (name == "socket") ASSERT_EQ(BindSocketAt(target), 0);
        if (name == "another user's file" && !AnotherUsersFileAt(target)) {
            skipped += name + " (giving a file away needs root) ";
            continue;
        }
        struct stat before {};
        ::lstat(target.c_str(), &before);

        EXPECT_EQ(Vorn::Util::NotOurs(target).empty(), c.ours);
        std::string error;
        EXPECT_EQ(WriteFileAtomic(target, "new\n", &error), c.ours) << error;
        if (c.ours) {
            EXPECT_EQ(ReadBytes(target), "new\n");
            EXPECT_EQ(ReadBytes(own), "own\n");
            continue;
        }
        EXPECT_EQ(error, c.reason);
        EXPECT_TRUE(Vorn::Util::KeepDamaged(target, nullptr, &error).empty());
        EXPECT_FALSE(Vorn::Util::RemoveOwnFile(target));
        struct stat after {};
        ASSERT_EQ(::lstat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_FALSE(fs::exists(fs::symlink_status(target.string() + ".damaged")));
        EXPECT_EQ(Leftovers(dir.Path()), 0);
    }
    if (!skipped.empty()) GTEST_SKIP() << "not made here: " << skipped;
}

// A damaged save is never moved over a device standing at its copy's name.
TEST(KeepDamaged, ADeviceAtTheCopysNameStays) {
    TempDir dir;
    const fs::path save = dir / "save.ini", copy = dir / "save.ini.damaged";
    WriteBytes(save, "damaged\n");
    if (::mknod(copy.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod: " << std::strerror(errno);
    std::string error;
    EXPECT_TRUE(Vorn::Util::KeepDamaged(save, nullptr, &error).empty());
    EXPECT_EQ(error, "a device node is there, not a file; left as it is");
    const std::string bytes = "damaged\n";
    EXPECT_TRUE(Vorn::Util::KeepDamaged(save, &bytes, &error).empty());
    struct stat st {};
    ASSERT_EQ(::lstat(copy.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(ReadBytes(save), "damaged\n");
}

// An output the user named is looked at itself: only nothing, a file of this user or a device node
// may stand there. The device (here a pseudo-terminal, whose other end reads what came) is written
// into in place; everything else refused is left as it was, with nothing made beside it.
TEST(WriteNamedOutputFile, TakesAFileOrADeviceAndRefusesEverythingElseAsItIs) {
    struct Case {
        const char* name;
        const char* reason;  // "" when written
    } cases[] = {
        {"nothing", ""},
        {"own file", ""},
        {"device node", ""},
        {"link to own file", "a link is there, not a file; never written through"},
        {"dangling link", "a link is there, not a file; never written through"},
        {"pipe", "a named pipe is there, not a file; left as it is"},
        {"socket", "a socket is there, not a file; left as it is"},
        {"folder", "Is a directory"},
        {"missing folder", "No such file or directory"},
        {"another user's file", "the file there is another user's; left as it is"},
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string name = c.name;
        fs::path target = dir / (name == "missing folder" ? "no/out.txt" : "out.txt");
        const fs::path own = dir / "own.txt";
        WriteBytes(own, "own\n");
        int terminal = -1;
        if (name == "own file") WriteBytes(target, "old\n");
        if (name == "link to own file") fs::create_symlink(own, target);
        if (name == "dangling link") fs::create_symlink(dir / "nothing", target);
        if (name == "pipe") ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
        if (name == "folder") fs::create_directories(target);
        if (name == "socket") ASSERT_EQ(BindSocketAt(target), 0);
        if (name == "device node") {
            terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
            if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0 || !::ptsname(terminal)) {
                skipped += name + " (no pseudo-terminal: " + std::strerror(errno) + ") ";
                continue;
            }
            target = ::ptsname(terminal);
        }
        if (name == "another user's file" && !AnotherUsersFileAt(target)) {
            skipped += name + " (giving a file away needs root) ";
            continue;
        }
        struct stat before {};
        const bool was = ::lstat(target.c_str(), &before) == 0;
        const std::vector<std::string> listing = [&] {
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
            std::sort(names.begin(), names.end());
            return names;
        }();

        int code = 0;
        EXPECT_EQ(Vorn::Util::NamedOutputRefusal(target, &code), c.reason);
        EXPECT_EQ(code != 0, *c.reason != 0);
        const Vorn::Util::AtomicResult r = Vorn::Util::WriteNamedOutputFile(target, "new");
        EXPECT_EQ(r.message, c.reason);
        EXPECT_EQ(r.Ok(), *c.reason == 0);
        EXPECT_EQ(ReadBytes(own), "own\n");
        EXPECT_EQ(Leftovers(dir.Path()), 0);
        if (terminal >= 0) {
            // Written into, as a shell redirection writes it: the other end reads the bytes.
            pollfd ready{terminal, POLLIN, 0};
            ASSERT_EQ(::poll(&ready, 1, 10000), 1);
            char got[16] = {};
            EXPECT_EQ(::read(terminal, got, sizeof got), 3);
            EXPECT_STREQ(got, "new");
            ::close(terminal);
            continue;
        }
        if (*c.reason == 0) {
            EXPECT_EQ(ReadBytes(target), "new");
            continue;
        }
        struct stat after {};
        EXPECT_EQ(::lstat(target.c_str(), &after) == 0, was);
        if (was) {
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
        std::vector<std::string> now;
        for (const auto& e : fs::directory_iterator(dir.Path())) now.push_back(e.path().filename().string());
        std::sort(now.begin(), now.end());
        EXPECT_EQ(now, listing) << "something was made beside the output";
    }
    if (!skipped.empty()) GTEST_SKIP() << "not made here: " << skipped;
}

// A stream of lines a tool reads while the run goes on: a new file takes the name at once (a
// second hard link or a link there is replaced, the file behind it kept); what is appended can be
// read at the path straight away; a device node is written into in place.
TEST(NamedOutputStream, IsANewFileAtItsPathReadAsItGrowsAndNeverWrittenThroughAnotherName) {
    for (const char* kind : {"nothing", "own file", "hard link", "link to own file"}) {
        SCOPED_TRACE(kind);
        TempDir dir;
        const fs::path target = dir / "trace.jsonl", own = dir / "own.txt";
        WriteBytes(own, "own\n");
        const std::string name = kind;
        if (name == "own file") WriteBytes(target, "old trace\n");
        if (name == "hard link") fs::create_hard_link(own, target);
        if (name == "link to own file") fs::create_symlink(own, target);
        Vorn::Util::NamedOutputStream trace;
        const Vorn::Util::AtomicResult opened = trace.Open(target);
        if (name == "link to own file") {
            EXPECT_EQ(opened.message, "a link is there, not a file; never written through");
            EXPECT_FALSE(trace.IsOpen());
            EXPECT_TRUE(fs::is_symlink(target));
            EXPECT_EQ(ReadBytes(own), "own\n");
            continue;
        }
        ASSERT_TRUE(opened.Ok()) << opened.message;
        EXPECT_EQ(ReadBytes(target), "") << "a new file from the start";
        trace.Append("{\"frame\":2}\n");
        EXPECT_EQ(ReadBytes(target), "{\"frame\":2}\n") << "read while the run goes on";
        trace.Append("{\"frame\":4}\n");
        EXPECT_TRUE(trace.Finish().Ok());
        EXPECT_FALSE(trace.IsOpen());
        EXPECT_EQ(ReadBytes(target), "{\"frame\":2}\n{\"frame\":4}\n");
        EXPECT_EQ(ReadBytes(own), "own\n") << "written through another name";
        EXPECT_EQ(Leftovers(dir.Path()), 0);
        trace.Append("late\n");
        EXPECT_EQ(ReadBytes(target), "{\"frame\":2}\n{\"frame\":4}\n") << "nothing after Finish";
    }

    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0 || !::ptsname(terminal))
        GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
    const fs::path device = ::ptsname(terminal);
    Vorn::Util::NamedOutputStream trace;
    ASSERT_TRUE(trace.Open(device).Ok());
    trace.Append("line\n");
    pollfd ready{terminal, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 10000), 1);
    char got[16] = {};
    EXPECT_GT(::read(terminal, got, sizeof got), 0);
    EXPECT_EQ(std::string(got).substr(0, 4), "line");
    EXPECT_TRUE(trace.Finish().Ok());
    struct stat st {};
    ASSERT_EQ(::lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "left as it was";
    ::close(terminal);
}

// The first write that fails (here past a file-size limit, as a full disk fails it) stops the
// writing; Finish says it and takes the file away, so a failed trace leaves nothing at its path.
// A file put there since by someone else is not the stream's to take.
TEST(NamedOutputStream, AFailedWriteIsSaidAtTheEndAndLeavesNothingAtThePath) {
    TempDir dir;
    const fs::path target = dir / "trace.jsonl", replaced = dir / "replaced.jsonl";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        int failures = 0;
        Vorn::Util::NamedOutputStream trace;
        failures += !trace.Open(target).Ok();
        trace.Append(std::string(40, 'a') + "\n");
        trace.Append(std::string(40, 'b') + "\n");  // past the limit
        trace.Append("c\n");
        const Vorn::Util::AtomicResult r = trace.Finish();
        failures += r.Ok() || r.code != EFBIG || r.message != std::strerror(EFBIG);
        failures += fs::exists(fs::symlink_status(target));
        // The same failure with another file at the name by then: that file stays.
        Vorn::Util::NamedOutputStream other;
        failures += !other.Open(replaced).Ok();
        other.Append(std::string(100, 'x'));
        fs::remove(replaced);
        WriteBytes(replaced, "theirs\n");
        failures += other.Finish().Ok();
        failures += ReadBytes(replaced) != "theirs\n";
        _exit(failures);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    EXPECT_EQ(Leftovers(dir.Path()), 0);
}
