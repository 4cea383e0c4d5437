// The machine's turn with the fixed ports, on a lock file of the test's own: what may stand at
// its name, two runs taking turns, and a turn lent to a child.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Platform/FixedPortsTurn.h"
#include "Engine/Testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Vorn::Testing::TempDir;
using Vorn::Util::FixedPortsTurn;

// Whatever stands at the name is either the lock or left exactly as it was.
TEST(FixedPortsTurn, OnlyARegularFileAtTheNameIsTheLock) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> make;
        bool held;
        const char* refusal;  // the start of the reason, when not held
        bool asAnotherUser = false;
    };
    const std::vector<Case> cases = {
        {"nothing", [](const fs::path&) { return true; }, true, ""},
        {"a lock file left by a run", [](const fs::path& p) { return ::close(::open(p.c_str(), O_CREAT | O_WRONLY, 0644)) == 0; },
         true, ""},
        {"a pipe", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0666) == 0; }, false, " is not a regular file"},
        {"a folder", [](const fs::path& p) { return ::mkdir(p.c_str(), 0755) == 0; }, false, " is not a regular file"},
        {"a link to a file", [](const fs::path& p) {
             return ::close(::open((p.string() + ".target").c_str(), O_CREAT | O_WRONLY, 0644)) == 0 &&
                    ::symlink((p.filename().string() + ".target").c_str(), p.c_str()) == 0;
         },
         false, " is not a regular file"},
        {"a device", [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, false,
         " is not a regular file"},
        {"root's file, mode 0600, for another user",
         [](const fs::path& p) { return ::close(::open(p.c_str(), O_CREAT | O_WRONLY, 0600)) == 0; }, false,
         ": Permission denied", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if ((std::string(c.name) == "a device" || c.asAnotherUser) && !root) {
            std::printf("skipped \"%s\": needs root to make it\n", c.name);
            continue;
        }
        TempDir dir("vorn-port-turn");
        const fs::path lock = dir / "ports.lock";
        ASSERT_TRUE(c.make(lock)) << std::strerror(errno);
        struct stat before {};
        const bool there = ::lstat(lock.c_str(), &before) == 0;
        if (c.asAnotherUser) {
            // As in /tmp: a sticky folder anyone may write, the file root's, the run a player's.
            ASSERT_EQ(::chmod(dir.Path().c_str(), 01777), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
                const FixedPortsTurn turn({}, lock.string());
                const std::string want = "cannot open " + lock.string() + c.refusal;
                ::_exit(turn.Held() ? 1 : turn.Refusal() == want ? 0 : 2);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            const FixedPortsTurn turn({}, lock.string());
            EXPECT_EQ(turn.Held(), c.held) << turn.Refusal();
            if (!c.held) EXPECT_EQ(turn.Refusal(), lock.string() + c.refusal + "; it is left as it is");
        }
        struct stat after {};
        ASSERT_EQ(::lstat(lock.c_str(), &after), 0);
        if (there) {
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_uid, before.st_uid);
        } else {
            EXPECT_TRUE(S_ISREG(after.st_mode)) << "made as a file";
        }
    }
}

// A second run waits, says so once, and has the turn only when the first lets it go.
TEST(FixedPortsTurn, ASecondRunWaitsForTheFirst) {
    TempDir dir("vorn-port-turn");
    const std::string lock = (dir / "ports.lock").string();
    auto first = std::make_unique<FixedPortsTurn>(std::function<void()>{}, lock);
    ASSERT_TRUE(first->Held());
    std::promise<void> waiting;
    std::atomic<bool> released{false};
    std::atomic<int> said{0};
    std::thread second([&] {
        const FixedPortsTurn turn([&] {
            if (said.fetch_add(1) == 0) waiting.set_value();
        }, lock);
        EXPECT_TRUE(turn.Held()) << turn.Refusal();
        EXPECT_TRUE(released.load()) << "had the turn while the first held it";
    });
    waiting.get_future().wait();
    released = true;
    first.reset();
    second.join();
    EXPECT_EQ(said.load(), 1);
}

// A holder lends its turn to a child through the variable: the child has it at once. A number that
// is not a descriptor of the lock file lends nothing: that run waits like any other.
TEST(FixedPortsTurn, ALentTurnIsTakenOnlyFromTheLockFilesOwnDescriptor) {
    TempDir dir("vorn-port-turn");
    const std::string lock = (dir / "ports.lock").string();
    auto holder = std::make_unique<FixedPortsTurn>(std::function<void()>{}, lock);
    ASSERT_TRUE(holder->Held());
    const int lent = ::dup(holder->Fd());  // as the child inherits it
    ASSERT_GE(lent, 0);
    ::setenv(Vorn::Util::kFixedPortsFdVariable, std::to_string(lent).c_str(), 1);
    {
        bool waited = false;
        const FixedPortsTurn child([&] { waited = true; }, lock);
        EXPECT_TRUE(child.Held());
        EXPECT_FALSE(waited);
        EXPECT_EQ(child.Fd(), lent);
        EXPECT_NE(::fcntl(lent, F_GETFD) & FD_CLOEXEC, 0) << "not handed on to the child's own children";
    }
    EXPECT_EQ(::fcntl(lent, F_GETFD), -1) << "the child's copy goes with it";

    const int other = ::open((dir / "other").c_str(), O_CREAT | O_RDONLY | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    for (const std::string& value : {std::to_string(other), std::string("99999"), std::string("3x"), std::string("-1")}) {
        SCOPED_TRACE(value);
        ::setenv(Vorn::Util::kFixedPortsFdVariable, value.c_str(), 1);
        std::promise<void> waiting;
        std::thread run([&] {
            const FixedPortsTurn turn([&] { waiting.set_value(); }, lock);
            EXPECT_TRUE(turn.Held());
        });
        waiting.get_future().wait();  // it waits for the holder
        holder.reset();
        run.join();
        holder = std::make_unique<FixedPortsTurn>(std::function<void()>{}, lock);
        ASSERT_TRUE(holder->Held());
    }
    ::close(other);
    ::unsetenv(Vorn::Util::kFixedPortsFdVariable);
}

}  // namespace
