// The helpers every test program leans on for its own data folders.
#include <gtest/gtest.h>

#include <sys/wait.h>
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
