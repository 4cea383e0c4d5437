#include <gtest/gtest.h>
#include <GLFW/glfw3.h>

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
