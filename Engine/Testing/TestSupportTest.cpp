// The helpers every test program leans on for its own data folders.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;

// The scratch data folder a test program hands its vorn runs is made fresh, even where an
// earlier program of the same process id left its folder, and is gone when the program exits.
TEST(TestSupport, TheScratchDataFolderIsFreshAndGoneWhenItsProgramExits) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        const fs::path stale = fs::temp_directory_path() / ("vorn-data-" + std::to_string(::getpid()));
        Vorn::Testing::WriteBytes(stale / "crashes/crash_1.json", "{}");
        const fs::path scratch = Vorn::Testing::ScratchDataFolder();
        const bool fresh = scratch != stale && fs::is_directory(scratch) && fs::is_empty(scratch);
        Vorn::Testing::WriteBytes(scratch / "settings.ini", "written by the run");
        fs::remove_all(stale);
        const std::string text = scratch.string();
        const bool told = ::write(pipeFds[1], text.data(), text.size()) == ssize_t(text.size());
        ::close(pipeFds[1]);
        std::exit(fresh && told ? 0 : 3);  // exit, not _exit: the program's own end
    }
    ::close(pipeFds[1]);
    std::string path;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) path.append(buffer, size_t(got));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the folder was not fresh: " << path;
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(fs::exists(path)) << path;
}

// An X server started by a test whose SIGUSR1 is ignored (inherited from whatever started the
// tests) signals the test when it is ready; the test's children start with it at its default.
TEST(TestSupport, AnXServerATestStartsSendsItNoSignal) {
    if (!Vorn::Testing::HaveProgram("Xvfb")) GTEST_SKIP() << "needs Xvfb";
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &ignore, &before), 0);
    Vorn::Testing::ChildProcess server({"Xvfb", "-displayfd", "1", "-screen", "0", "320x240x24", "-nolisten", "tcp"});
    // Caught from here (a blocked signal of default action stays pending), long before the server
    // is ready to send one.
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr1, nullptr), 0);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &standard, nullptr), 0);
    const std::string number = server.ReadLine(60000);
    EXPECT_FALSE(number.empty()) << "Xvfb did not start";
    // The server signals right after it writes its number: a second is far past that.
    const timespec wait{1, 0};
    const int got = ::sigtimedwait(&usr1, nullptr, &wait);
    EXPECT_EQ(got, -1) << "the X server sent SIGUSR1 to the test";
    server.Stop(SIGTERM);
    ::pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr);
    ::sigaction(SIGUSR1, &before, nullptr);
}

// A wait on a child's lines ends with the child's output, not with its time-out: the time-outs
// here are past the test's own limit, so only the end of the output can end the waits in time.
TEST(TestSupport, AWaitForAChildsLineEndsWhenItsOutputDoes) {
    Vorn::Testing::ChildProcess child({"sh", "-c", "printf 'one\\ntwo\\nhalf'"});
    EXPECT_FALSE(child.Finished());
    std::string out;
    EXPECT_FALSE(Vorn::Testing::WaitForLine(child, "three", out, 3600 * 1000));
    EXPECT_EQ(out, "one\ntwo\n");
    EXPECT_TRUE(child.Finished()) << "a last line without its line feed is no line";
    EXPECT_EQ(child.ReadLine(3600 * 1000), "");
}
