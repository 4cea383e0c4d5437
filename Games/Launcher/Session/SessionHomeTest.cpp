// Choosing the Launcher's home folder and moving an older per-user library into it, on
// temporary trees.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Engine/Testing/TestSupport.h"
#include "Games/Launcher/Session/Session.h"

namespace fs = std::filesystem;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

// Checks each rule of ChooseHome and the move flag that goes with it. The programs named here are
// never created, since only their paths and the game.cfg beside them matter.
TEST(LauncherHome, ChoiceOfTheHomeFolder) {
    TempDir dir;
    const fs::path perUser = dir / "user/Vorn Launcher";
    // An empty game.cfg is enough to make a folder count as packaged.
    WriteBytes(dir / "packaged/game.cfg", "");
    WriteBytes(dir / "home/games/launcher/3/game.cfg", "");
    WriteBytes(dir / "Games/launcher/3/game.cfg", "");  // "games" must match exactly
    struct Case {
        const char* name;
        std::string homeValue;
        fs::path exe;
        fs::path expected;
        bool move;
    };
    // The installed build also has a game.cfg, so it shows that its place under games/launcher is
    // checked before a Library is made. The same layout under "Games" falls through and gets a
    // Library inside the build folder.
    const Case cases[] = {
        {"launcher.home wins", (dir / "given").string(), dir / "packaged/vorn", dir / "given", false},
        {"not packaged", "", dir / "plain/vorn", perUser, false},
        {"an installed launcher build", "", dir / "home/games/launcher/3/vorn", dir / "home", false},
        {"Games is not games", "", dir / "Games/launcher/3/vorn", dir / "Games/launcher/3/Library", true},
        {"a writable program folder", "", dir / "packaged/vorn", dir / "packaged/Library", true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if ChooseHome leaves
        // the flag untouched.
        bool move = !c.move;
        EXPECT_EQ(Launcher::ChooseHome(c.homeValue, c.exe, perUser, move), c.expected) << c.name;
        EXPECT_EQ(move, c.move) << c.name;
    }
    EXPECT_FALSE(fs::exists(dir / "packaged/Library/.write-check"));

    // A program folder where "Library" cannot be made (a file of that name stands there).
    WriteBytes(dir / "blocked/game.cfg", "");
    // create_directories cannot turn this file into a folder, so the choice falls back to the
    // per-user folder and no move is asked for.
    WriteBytes(dir / "blocked/Library", "not a folder");
    bool move = true;
    EXPECT_EQ(Launcher::ChooseHome("", dir / "blocked/vorn", perUser, move), perUser);
    EXPECT_FALSE(move);
}

// Only alpha may move. Of the rest, launcher is excluded by name, notes is a file and not a
// folder, and "-tmp" and "Beta" are not accepted as game ids.
TEST(LauncherHome, OnlyGameFoldersMoveAndASecondStartMovesNothing) {
    TempDir dir;
    const fs::path old = dir / "old", home = dir / "home";
    WriteBytes(old / "games/alpha/installed.txt", "a");
    WriteBytes(old / "games/alpha/1/run", "run");
    WriteBytes(old / "games/launcher/installed.txt", "l");
    WriteBytes(old / "games/-tmp/x", "t");
    WriteBytes(old / "games/Beta/x", "b");
    WriteBytes(old / "games/notes", "n");
    WriteBytes(old / "settings.txt", "pick=alpha\n");
    WriteBytes(old / "cache/abc", "c");
    // The home must exist for the settings copy and be empty for the move to begin.
    fs::create_directories(home);

    testing::internal::CaptureStdout();
    Launcher::MoveLibrary(old, home);
    const std::string out = testing::internal::GetCapturedStdout();
    // Comparing the whole output also proves that no other folder was reported as moved.
    EXPECT_EQ(out, "LAUNCHER: moved alpha from " + (old / "games/alpha").string() + "\n");
    EXPECT_EQ(ReadBytes(home / "games/alpha/1/run"), "run");
    EXPECT_FALSE(fs::exists(old / "games/alpha"));
    for (const char* stays : {"launcher", "-tmp", "Beta", "notes"}) {
        EXPECT_TRUE(fs::exists(old / "games" / stays)) << stays;
        EXPECT_FALSE(fs::exists(home / "games" / stays)) << stays;
    }
    EXPECT_EQ(ReadBytes(home / "settings.txt"), "pick=alpha\n");
    EXPECT_EQ(ReadBytes(home / "cache/abc"), "c");

    // The home now holds games: nothing more moves.
    WriteBytes(old / "games/gamma/installed.txt", "g");
    // The first move left both settings.txt and games in the home, and either one stops the second
    // call before it looks at gamma.
    testing::internal::CaptureStdout();
    Launcher::MoveLibrary(old, home);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(fs::exists(old / "games/gamma"));
    // Nor into the folder itself.
    Launcher::MoveLibrary(home, home);
    EXPECT_TRUE(fs::exists(home / "games/alpha"));
}

// Across file systems the rename fails and a copy takes over; a copy that fails leaves the old
// folder whole and nothing at the destination.
TEST(LauncherHome, CopyAcrossFileSystemsAndAFailedCopy) {
    std::error_code ec;
    // The test needs a rename that really fails, so it is skipped unless /dev/shm is a folder with
    // some capacity and, by the device numbers below, on another file system than the temporary
    // folder.
    if (!fs::is_directory("/dev/shm") || fs::space("/dev/shm", ec).capacity == 0) GTEST_SKIP() << "no second file system";
    struct stat shm {}, tmp {};
    TempDir dir;
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.Path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "/dev/shm is on the same file system";
    // The process id keeps test runs going on at the same time out of each other's folders; a
    // leftover under the same id is cleared first.
    const fs::path old = fs::path("/dev/shm") / ("vorn-home-" + std::to_string(::getpid()));
    fs::remove_all(old);
    // alpha holds only a plain file and should arrive by copy, while the pipe in omega makes its
    // copy fail. One call thus covers both outcomes and shows that a failed game does not undo or
    // block the other.
    WriteBytes(old / "games/alpha/1/run", "run");
    WriteBytes(old / "games/omega/1/run", "run");
    ASSERT_EQ(::mkfifo((old / "games/omega/1/pipe").c_str(), 0600), 0);  // a copy cannot take it
    const fs::path home = dir / "home";
    fs::create_directories(home);

    // Moves are reported on standard output and failures on standard error, so both are captured
    // around the one call.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Launcher::MoveLibrary(old, home);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("LAUNCHER: moved alpha from "), std::string::npos) << out;
    EXPECT_EQ(ReadBytes(home / "games/alpha/1/run"), "run");
    // After a copy the source has to be removed separately, which a rename would have done by
    // itself.
    EXPECT_FALSE(fs::exists(old / "games/alpha"));
    // rfind with position 0 can match only at the very start, so this asks that the error text
    // begins with the message about omega.
    EXPECT_EQ(err.rfind("LAUNCHER: could not move omega (", 0), 0u) << err;
    EXPECT_NE(err.find("): it downloads again\n"), std::string::npos) << err;
    // Whatever was copied before the pipe stopped it must be gone, or half a game would stand in
    // the new home.
    EXPECT_FALSE(fs::exists(home / "games/omega"));
    EXPECT_EQ(ReadBytes(old / "games/omega/1/run"), "run");
    EXPECT_TRUE(fs::exists(fs::symlink_status(old / "games/omega/1/pipe")));
    // This tree lies outside the TempDir, which therefore does not clean it up.
    fs::remove_all(old);
}
