#include <gtest/gtest.h>
#include <GLFW/glfw3.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cstring>
#include <functional>
#include <thread>

#include "Engine/Assets/Sha256.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Launcher/Library/FileOps.h"
#include "Games/Launcher/Library/TrayIcon.h"

using namespace Launcher;
namespace fs = std::filesystem;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

TEST(FileOps, FileSha256) {
    TempDir dir("vorn-fileops");
    WriteBytes(dir / "empty", "");
    EXPECT_EQ(FileSha256(dir / "empty"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(FileSha256(dir / "missing"), "");
    EXPECT_EQ(FileSha256(dir.Path()), "");  // a folder cannot be read
    // Across several 64 KiB blocks and a partial one.
    std::string big(65536 * 3 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + (i >> 9));
    WriteBytes(dir / "big", big);
    EXPECT_EQ(FileSha256(dir / "big"), Vorn::Util::Sha256::Hex(big));
}

TEST(FileOps, CopyTree) {
    TempDir dir("vorn-fileops");
    WriteBytes(dir / "src/a.txt", "a");
    WriteBytes(dir / "src/sub/b.txt", "b");
    fs::create_symlink("a.txt", dir / "src/link");
    std::error_code ec;
    CopyTree(dir / "src", dir / "dst", ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(ReadBytes(dir / "dst/a.txt"), "a");
    EXPECT_EQ(ReadBytes(dir / "dst/sub/b.txt"), "b");
    EXPECT_TRUE(fs::is_symlink(dir / "dst/link"));
    EXPECT_EQ(fs::read_symlink(dir / "dst/link"), "a.txt");

    // A target folder holding a file of the same name stops the copy there.
    WriteBytes(dir / "one/x/1.txt", "new");
    WriteBytes(dir / "one/x/2.txt", "new");
    WriteBytes(dir / "two/x/1.txt", "old");
    WriteBytes(dir / "two/x/2.txt", "old");
    CopyTree(dir / "one", dir / "two", ec);
    EXPECT_EQ(ec, std::errc::file_exists);
    EXPECT_EQ(ReadBytes(dir / "two/x/1.txt"), "old");
    EXPECT_EQ(ReadBytes(dir / "two/x/2.txt"), "old");

    CopyTree(dir / "src", dir / "src", ec);
    EXPECT_EQ(ec, std::errc::file_exists);
    CopyTree(dir / "nowhere", dir / "t", ec);
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    // A file onto a folder lands inside it; a folder onto a file is refused.
    CopyTree(dir / "src/a.txt", dir / "dst/sub", ec);
    EXPECT_FALSE(ec);
    EXPECT_EQ(ReadBytes(dir / "dst/sub/a.txt"), "a");
    CopyTree(dir / "src/sub", dir / "src/a.txt", ec);
    EXPECT_EQ(ec, std::errc::file_exists);
    CopyTree("/dev/null", dir / "dev", ec);
    EXPECT_EQ(ec, std::errc::operation_not_supported);
}

// Two jobs race for one staging lock round after round, with each kind of thing at the lock's
// name: never do both hold it at once, a lock file of the user's own always gives it to one of
// them, and anything else is refused by both and left as it is. Run as root, the jobs are an
// ordinary user's (their threads alone drop to it), so another user's file binds as it does for
// a player.
TEST(StagingLock, NeverTwoHoldersWhateverStandsAtItsName) {
    TempDir dir("vorn-staging-race");
    const bool root = ::geteuid() == 0;
    const uid_t player = root ? 65534 : ::geteuid();
    if (root) ASSERT_EQ(::chown(dir.Path().c_str(), player, player), 0);
    const fs::path staging = dir / "7.new";
    const fs::path lock = dir / "7.new.lock";
    const auto own = [&] { return ::chown(lock.c_str(), player, player) == 0; };
    struct Case {
        const char* name;
        std::function<bool()> make;  // puts the thing at the name (false: could not)
        const char* refusal;         // nullptr: a lock one of the jobs must get
        bool needsRoot = false;
    };
    const std::vector<Case> cases = {
        {"nothing", [] { return true; }, nullptr},
        {"a lock file left by a job", [&] { return ::close(::open(lock.c_str(), O_CREAT | O_WRONLY, 0644)) == 0 && own(); },
         nullptr},
        {"a pipe", [&] { return ::mkfifo(lock.c_str(), 0666) == 0 && own(); }, "a pipe"},
        {"a folder", [&] { return ::mkdir(lock.c_str(), 0755) == 0 && own(); }, "a folder"},
        {"a link", [&] { return ::symlink("7.new.elsewhere", lock.c_str()) == 0; }, "a link"},
        {"a socket",
         [&] {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             std::strncpy(addr.sun_path, lock.c_str(), sizeof(addr.sun_path) - 1);
             const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
             ::close(fd);
             return bound;
         },
         "a socket"},
        {"the user's file, mode 000", [&] { return ::close(::open(lock.c_str(), O_CREAT | O_WRONLY, 0)) == 0 && own(); },
         "a file this user may not open"},
        {"root's file, mode 0600", [&] { return ::close(::open(lock.c_str(), O_CREAT | O_WRONLY, 0600)) == 0; },
         "another user's file", true},
        {"a device", [&] { return ::mknod(lock.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, "a device", true},
    };

    constexpr int kRounds = 5000;
    std::atomic<int> holders{0}, overlaps{0}, heldThisRound{0}, wrongRefusals{0};
    std::atomic<int> tried{0}, jitter{0};
    std::atomic<bool> stop{false}, holdLong{false};
    const char* refusal = nullptr;
    std::barrier start(3), end(3);
    const auto job = [&](int which) {
        if (root) {
            // This thread only: the process stays root to make the things at the name.
            if (::syscall(SYS_setgroups, 0, nullptr) != 0 || ::syscall(SYS_setresgid, player, player, player) != 0 ||
                ::syscall(SYS_setresuid, player, player, player) != 0)
                std::abort();
        }
        for (;;) {
            start.arrive_and_wait();
            if (stop.load()) return;
            // One job starts a little later each round, so that their steps meet at every offset.
            if (which == 1)
                for (int spin = 0; spin < jitter.load() * 8; ++spin) asm volatile("" ::: "memory");
            {
                const StagingLock held(staging);
                tried.fetch_add(1);
                if (held.Held()) {
                    if (holders.fetch_add(1) != 0) overlaps.fetch_add(1);
                    heldThisRound.fetch_add(1);
                    // Every other round the lock is held until the other job has tried too, so a
                    // second holder is always seen; in the rest it is let go at once, while the
                    // other may be opening the file it goes with.
                    if (holdLong.load())
                        while (tried.load() < 2) sched_yield();
                    holders.fetch_sub(1);
                } else if (refusal && held.Refusal().find(refusal) == std::string::npos) {
                    wrongRefusals.fetch_add(1);
                }
            }
            end.arrive_and_wait();
        }
    };
    std::thread a(job, 0), b(job, 1);
    for (const Case& c : cases) {
        if (c.needsRoot && !root) {
            std::printf("skipped \"%s\": needs root to make it and to run the jobs as an ordinary user\n", c.name);
            continue;
        }
        SCOPED_TRACE(c.name);
        refusal = c.refusal;
        overlaps = 0;
        wrongRefusals = 0;
        int roundsNobodyHeld = 0, roundsTouched = 0;
        for (int round = 0; round < kRounds; ++round) {
            struct stat before {}, after {};
            if (::lstat(lock.c_str(), &before) != 0 && (!c.make() || (c.refusal && ::lstat(lock.c_str(), &before) != 0))) {
                ADD_FAILURE() << "cannot make it: " << std::strerror(errno);  // the jobs are still waiting
                break;
            }
            heldThisRound = 0;
            tried = 0;
            holdLong = round % 2 == 0;
            jitter = (round / 2) % 200;
            start.arrive_and_wait();
            end.arrive_and_wait();
            if (c.refusal) {
                if (heldThisRound.load() != 0 || ::lstat(lock.c_str(), &after) != 0 || after.st_ino != before.st_ino ||
                    after.st_mode != before.st_mode)
                    ++roundsTouched;
            } else if (heldThisRound.load() == 0) {
                ++roundsNobodyHeld;
            }
            if (c.refusal && ::lstat(lock.c_str(), &after) != 0) continue;  // made again next round
            if (c.refusal && after.st_ino != before.st_ino) fs::remove_all(lock);
        }
        EXPECT_EQ(overlaps.load(), 0) << "rounds in which both jobs held the lock, of " << kRounds;
        EXPECT_EQ(roundsNobodyHeld, 0) << "rounds in which neither job got a free lock";
        EXPECT_EQ(roundsTouched, 0) << "rounds in which the thing at the name was taken or replaced";
        EXPECT_EQ(wrongRefusals.load(), 0) << "refusals not naming " << (c.refusal ? c.refusal : "");
        fs::remove_all(lock);
    }
    stop = true;
    start.arrive_and_wait();
    a.join();
    b.join();
}

TEST(TrayIcon, HideAndRestoreAVisibleWindow) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext context;  // initialises GLFW
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    GLFWwindow* window = glfwCreateWindow(160, 120, "tray", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    auto visible = [&] {
        glfwPollEvents();
        return glfwGetWindowAttrib(window, GLFW_VISIBLE) != 0;
    };
    ASSERT_TRUE(visible());

    TrayIcon tray;
    tray.Hide(nullptr, "none");
    EXPECT_FALSE(tray.Shown());
    tray.Hide(window, "Vorn Launcher");
    EXPECT_TRUE(tray.Shown());
    EXPECT_EQ(tray.Window(), window);
    EXPECT_FALSE(visible());
    tray.Hide(window, "again");  // already hidden here: nothing changes
    EXPECT_TRUE(tray.Shown());

    // Without focus: shown again, the focus-on-show attribute put back as it was.
    glfwSetWindowAttrib(window, GLFW_FOCUS_ON_SHOW, GLFW_TRUE);
    tray.Restore(false);
    EXPECT_FALSE(tray.Shown());
    EXPECT_TRUE(visible());
    EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_FOCUS_ON_SHOW), GLFW_TRUE);
    tray.Restore(true);  // not hidden: nothing
    EXPECT_TRUE(visible());

    tray.Hide(window, "Vorn Launcher");
    EXPECT_FALSE(visible());
    tray.Restore(true);
    EXPECT_TRUE(visible());

    // A window hidden by someone else is not taken; Remove forgets without showing.
    glfwHideWindow(window);
    tray.Hide(window, "x");
    EXPECT_FALSE(tray.Shown());
    glfwShowWindow(window);
    tray.Hide(window, "x");
    tray.Remove();
    EXPECT_FALSE(tray.Shown());
    EXPECT_FALSE(visible());
    tray.Restore(true);
    EXPECT_FALSE(visible());
    glfwDestroyWindow(window);
}
