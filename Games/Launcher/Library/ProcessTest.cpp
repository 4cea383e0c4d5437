/*
 * Runs real shell scripts as children to check argument quoting, start errors, exit codes and the
 * environment handed over, then the library's play, remove and crash notes on top. No game is
 * downloaded: InstallByHand writes the list and the program into the games folder before the call
 * that needs them. The scripts leave text files in their working folder, which the tests read once
 * the child has ended. ReapAll drives the library until no game runs, and crash notes are taken
 * after it. Two tests also change this process's own environment, which the children inherit.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "Engine/Online/Crash.h"
#include "Games/Launcher/Library/LibraryTestSupport.h"

using namespace Launcher;
using namespace LauncherTest;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

namespace {

// An installed game written straight into the games folder.
void InstallByHand(const fs::path& root, const std::string& id, int build, const std::string& program,
                   const std::string& shown = "") {
    // The list sits beside the build folders and the program inside one, as in
    // games/calm/installed.txt and games/calm/2/bin/game. The execute bit is added by hand, since
    // a script written without it fails to start with error 13.
    const fs::path dir = root / "games" / id;
    WriteBytes(dir / "installed.txt", ListText(id, build, "bin/game", {{"bin/game", program}}, shown));
    WriteBytes(dir / std::to_string(build) / "bin/game", program);
    fs::permissions(dir / std::to_string(build) / "bin/game", fs::perms::owner_exec, fs::perm_options::add);
}

// Runs until a file named stop appears in its working folder, so the test decides how long the
// game counts as running.
const std::string kWaiter = "#!/bin/sh\nenv > \"$PWD/env.txt\"\nwhile [ ! -e \"$PWD/stop\" ]; do sleep 0.02; done\n";

// Gives up after WaitUntil's default of 20 seconds; the assertion then ends this helper, not the
// test that called it.
void ReapAll(GameLibrary& lib) {
    ASSERT_TRUE(WaitUntil([&] {
        lib.Reap();
        return lib.RunningGames().empty();
    }));
}

// A newline at the end adds no empty line, while empty lines in between are kept: "a\n\nb" gives
// "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

}  // namespace

TEST(Process, QuoteArgument) {
    // These are C++ literals, so each backslash is written twice: the input of the x case is x, a
    // space, two backslashes, a quote and y.
    const struct {
        std::string in, out;
    } cases[] = {
        {"abc", "abc"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"a\"b", "\"a\\\"b\""},
        {"a b\\", "\"a b\\\\\""},
        {"a\\b", "a\\b"},
        {"a\tb", "\"a\tb\""},
        {"x \\\\\"y", "\"x \\\\\\\\\\\"y\""},  // two backslashes before a quote become five
        {"c:\\dir x\\file", "\"c:\\dir x\\file\""},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteArgument(c.in), c.out) << c.in;
}

TEST(Process, StartAndWait) {
    TempDir dir("vorn-proc");
    std::string error;
    EXPECT_FALSE(StartProcess(dir / "missing", {}, dir.Path(), &error, {}));
    EXPECT_EQ(error, "system error 2 (No such file or directory)");
    // The file exists but has no execute bit, which gives a different error from a missing one.
    WriteBytes(dir / "plain", "#!/bin/sh\n");
    EXPECT_FALSE(StartProcess(dir / "plain", {}, dir.Path(), &error, {}));
    EXPECT_EQ(error, "system error 13 (Permission denied)");
    EXPECT_FALSE(WaitProcess(nullptr));

    // Arguments arrive as they are; only the standard streams are inherited; a signal ending
    // the child reads as 128 + its number.
    int leaked = open("/dev/null", O_RDONLY);  // no close-on-exec
    ASSERT_GE(leaked, 0);
    // A fixed, high number lets the script look for exactly this descriptor. dup2 leaves it
    // without close-on-exec, so it reaches the child unless StartProcess closes it.
    ASSERT_GE(dup2(leaked, 50), 0);
    // Prints one line per argument, so a split or dropped argument would show, then kills its own
    // shell with signal 9. The relative file names land in the test folder only if the working
    // folder was set.
    WriteBytes(dir / "args", "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\n[ -e /proc/$$/fd/50 ] && echo leaked > leak.txt\nkill -9 $$\n");
    fs::permissions(dir / "args", fs::perms::owner_exec, fs::perm_options::add);
    auto p = StartProcess(dir / "args", {"a b", "", "c\"d"}, dir.Path(), &error, {});
    ASSERT_TRUE(p) << error;
    ASSERT_TRUE(WaitUntil([&] { return !WaitProcess(&*p); }));
    close(50);
    close(leaked);
    EXPECT_TRUE(p->exitKnown);
    EXPECT_EQ(p->exitCode, 128 + 9);
    // A further call finds exitKnown set and returns at once, without waiting on a pid that is
    // already reaped.
    EXPECT_FALSE(WaitProcess(&*p));
    // The blank line is the empty argument.
    EXPECT_EQ(ReadBytes(dir / "args.txt"), "a b\n\nc\"d\n");
    EXPECT_FALSE(fs::exists(dir / "leak.txt"));
}

TEST(Process, PlayReapAndCrashNotes) {
    TempDir root("vorn-play");
    // A pending crash report of the game names the note.
    TempDir data("vorn-play-data");
    setenv("LOCALAPPDATA", data.Path().c_str(), 1);
    Vorn::Crash::UploadEnabled = false;
    Vorn::Crash::Install("launcher", "1.0.0", "test");
    // The game field holds the id crashy, so r-1 is expected in that game's note and in no other.
    WriteBytes(fs::path(Vorn::Crash::Folder()) / "r1.json", "{\"id\":\"r-1\",\"game\":\"crashy\",\"kind\":\"native\"}");

    InstallByHand(root.Path(), "crashy", 4, RecorderScript(3), "Crashy Game");
    InstallByHand(root.Path(), "calm", 2, RecorderScript(0));
    // The three games cover a failure with a shown name, a clean exit, and a failure without a
    // shown name, where the note falls back to the id.
    InstallByHand(root.Path(), "unnamed", 1, "#!/bin/sh\nexit 1\n");
    GameLibrary lib(root.Path());
    std::string error;
    for (const char* id : {"crashy", "calm", "unnamed"}) ASSERT_TRUE(lib.Play(id, error)) << id << ": " << error;
    // Read before ReapAll, which returns successfully only when this map is empty.
    EXPECT_EQ(lib.RunningGames().at("crashy").shownName, "Crashy Game");
    EXPECT_EQ(lib.RunningGames().at("crashy").build, 4);
    ReapAll(lib);
    EXPECT_FALSE(lib.IsRunning("crashy"));
    EXPECT_EQ(ReadBytes(root / "games/calm/2/cwd.txt"), (root / "games/calm/2").string() + "\n");

    // Notes come in the order the games were seen ending.
    std::map<std::string, GameCrash> notes;
    while (auto crash = lib.TakeCrash()) notes[crash->gameId] = *crash;
    ASSERT_EQ(notes.size(), 2u);  // none for the game that ended with 0
    const GameCrash& crashy = notes["crashy"];
    EXPECT_EQ(crashy.shownName, "Crashy Game");
    EXPECT_EQ(crashy.exitCode, 3);
    EXPECT_EQ(crashy.reportId, "r-1");
    EXPECT_FALSE(crashy.reported);  // uploads are off
    const GameCrash& unnamed = notes["unnamed"];
    EXPECT_EQ(unnamed.shownName, "unnamed");
    EXPECT_EQ(unnamed.exitCode, 1);
    EXPECT_EQ(unnamed.reportId, "");
}

TEST(Process, PlayerVariablesAndRunningGames) {
    TempDir root("vorn-play");
    InstallByHand(root.Path(), "demo", 1, kWaiter);
    GameLibrary lib(root.Path());
    // One variable has an override's name in another case, one has the exact name, and one is
    // unrelated. The first two must give way to the player's values and the third must pass
    // through.
    setenv("vorn_player_name", "stale", 1);
    setenv("VORN_PLAYER_VIA", "old", 1);
    setenv("VORN_TEST_MARK", "kept", 1);
    lib.SetPlayer("discord", "alice", "t-123");

    std::string error;
    ASSERT_TRUE(lib.Play("demo", error)) << error;
    // The waiter is still running here, since its stop file is not written yet, so both this
    // second start and the removal must be refused.
    EXPECT_FALSE(lib.Play("demo", error));
    EXPECT_EQ(error, "it is already running");
    EXPECT_TRUE(lib.IsRunning("demo"));
    EXPECT_FALSE(lib.Remove("demo", error));
    EXPECT_EQ(error, "close the game first");
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(root / "games/demo/1/env.txt"); }));
    WriteBytes(root / "games/demo/1/stop", "");
    ReapAll(lib);

    auto env = Lines(ReadBytes(root / "games/demo/1/env.txt"));
    // Counts lines that begin with the prefix. It holds env by reference, so the second run below
    // is counted after env is assigned again.
    auto count = [&](const std::string& prefix) {
        return std::count_if(env.begin(), env.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("VORN_PLAYER_NAME=alice"), 1);
    EXPECT_EQ(count("VORN_PLAYER_VIA=discord"), 1);
    EXPECT_EQ(count("VORN_PLAYER_TICKET=t-123"), 1);
    EXPECT_EQ(count("vorn_player_name="), 0);
    EXPECT_EQ(count("VORN_PLAYER_VIA=old"), 0);
    EXPECT_EQ(count("VORN_TEST_MARK=kept"), 1);

    // Nobody signed in: the environment passes unchanged.
    lib.SetPlayer("", "alice", "t-123");
    // A leftover stop file would end the second run at once, and a leftover env.txt would satisfy
    // the wait with the first run's text.
    fs::remove(root / "games/demo/1/stop");
    fs::remove(root / "games/demo/1/env.txt");
    ASSERT_TRUE(lib.Play("demo", error)) << error;
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(root / "games/demo/1/env.txt") && fs::file_size(root / "games/demo/1/env.txt") > 0; }));
    WriteBytes(root / "games/demo/1/stop", "");
    ReapAll(lib);
    env = Lines(ReadBytes(root / "games/demo/1/env.txt"));
    EXPECT_EQ(count("vorn_player_name=stale"), 1);
    EXPECT_EQ(count("VORN_PLAYER_VIA=old"), 1);
    EXPECT_EQ(count("VORN_PLAYER_NAME="), 0);
    // The waiter ends with 0 in both runs, so neither leaves a note.
    EXPECT_FALSE(lib.TakeCrash());

    // Later tests in this process would otherwise inherit these.
    unsetenv("vorn_player_name");
    unsetenv("VORN_PLAYER_VIA");
    unsetenv("VORN_TEST_MARK");
    EXPECT_EQ(PlayerEnvironment("discord", "", "t"), Environment{});
    EXPECT_EQ(PlayerEnvironment("steam", "bob", ""),
              (Environment{{"VORN_PLAYER_NAME", "bob"}, {"VORN_PLAYER_VIA", "steam"}, {"VORN_PLAYER_TICKET", ""}}));
}

TEST(Process, RemoveAndNotInstalled) {
    TempDir root("vorn-play");
    InstallByHand(root.Path(), "demo", 1, RecorderScript(0));
    InstallByHand(root.Path(), "gone", 1, RecorderScript(0));
    // The record stays while its program is missing, and that must count as not installed.
    fs::remove(root / "games/gone/1/bin/game");
    GameLibrary lib(root.Path());
    std::string error;
    EXPECT_FALSE(lib.Play("gone", error));
    EXPECT_EQ(error, "it is not installed");
    EXPECT_FALSE(lib.Play("nothing", error));
    EXPECT_EQ(error, "it is not installed");

    // "A" is refused as an id, whereas removing an acceptable id that has no files succeeds.
    EXPECT_FALSE(lib.Remove("A", error));
    EXPECT_EQ(error, "not a game");
    EXPECT_TRUE(lib.Remove("nothing", error));
    EXPECT_TRUE(lib.Remove("demo", error));
    EXPECT_FALSE(fs::exists(root / "games/demo"));
    EXPECT_TRUE(lib.ScanInstalled().empty());

    // A folder that cannot be emptied stays, with its record gone.
    InstallByHand(root.Path(), "stuck", 1, RecorderScript(0));
    // Deleting a file needs write permission on its folder, so the program inside cannot be
    // removed by an ordinary user.
    fs::permissions(root / "games/stuck/1/bin", fs::perms::owner_write, fs::perm_options::remove);
    const bool privileged = geteuid() == 0;  // root may delete anyway
    bool removed = lib.Remove("stuck", error);
    std::error_code ec;
    // Put back so the temporary folder can be cleaned up. The error code form is used because a
    // privileged run may have deleted the folder already.
    fs::permissions(root / "games/stuck/1/bin", fs::perms::owner_write, fs::perm_options::add, ec);
    if (!privileged) {
        EXPECT_FALSE(removed);
        EXPECT_EQ(error, "some of its files are in use: they go the next time the launcher starts");
        EXPECT_FALSE(fs::exists(root / "games/stuck/installed.txt"));
    }
}
