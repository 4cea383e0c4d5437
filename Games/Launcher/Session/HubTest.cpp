// The hub's own scripts in a session against the local web service, driven by pointer events
// the way a player clicks: install a catalogue game, play it, remove it, sign in.
#include <sys/stat.h>

#include <GLFW/glfw3.h>

#include "Games/Launcher/Session/SessionTestSupport.h"

using namespace LauncherTest;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::WriteBytes;

namespace {

class Hub : public SessionOnServer {
protected:
    Hub() {
        kW = 900;
        kH = 560;
    }
    void SetUp() override {
        SessionOnServer::SetUp();
        if (IsSkipped()) return;
        fs::create_directory_symlink(Vorn::Testing::SourceDir() / "Games/Launcher/Scripts", root / "Games/Launcher/Scripts");
        Vorn::Testing::WriteBytes(root / "Games/Launcher/VERSION.txt", "1.0.0\n");
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(float(kW), float(kH));
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    void TearDown() override {
        session.reset();
        if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
        SessionOnServer::TearDown();
    }
    // Waits for the button to be drawn, then presses and releases the pointer on it.
    void Click(const std::string& id) {
        ASSERT_TRUE(FramesUntil("launcher_hub.find('" + id + "') ~= nil")) << id << " is not drawn";
        Run("_x, _y = launcher_hub.find('" + id + "')");
        const float x = session->Loaded()->lua["_x"].get<float>(), y = session->Loaded()->lua["_y"].get<float>();
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = true;
        Frame();
        io.MouseDown[0] = false;
        Frame();
        Frame();
    }
    std::string Stats() {
        testing::internal::CaptureStdout();
        session->ReportRun();
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(Hub, InstallPlayRemoveAndSignInByPointer) {
    const std::string program = "#!/bin/sh\nenv > \"$PWD/env.tmp\"\nmv \"$PWD/env.tmp\" \"$PWD/env.txt\"\nexit 4\n";
    server.Publish("tamsek", 3, "run.sh", {{"run.sh", program}, {"data.txt", "kitchen"}}, "Pim & Posy");
    WriteBytes(server.Root() / "pages/catalog",
               "game\ttamsek\t3\tPim & Posy\tA kitchen co-op\ngame\tnivo\t2\tHollowmere\tWinter camp\n");
    Start({{"launcher.browser", "0"}});
    EXPECT_EQ(session->ScriptError(), "");

    Click("install:tamsek");
    ASSERT_TRUE(FramesUntil("launcher_hub.find('play:tamsek') ~= nil")) << session->ScriptError();
    EXPECT_EQ(Stats(), "LAUNCHER stats: screen=library games=2 installed=tamsek jobs=tamsek:done signed_in=no\n");

    // Signing in hands the player to the game; the token goes nowhere else.
    Click("signin");
    ASSERT_TRUE(FramesUntil("signin.address() ~= ''"));
    const std::string address = Text("signin.address()");
    std::string grant;
    ASSERT_TRUE(Vorn::Http::GetText(address, {}, grant, 4096, nullptr).ok);
    Browse(std::stoi(Launcher::SignIn::QueryValue(address, "port")), BrowserGet("/signed-in?grant=" + grant));
    ASSERT_TRUE(FramesUntil("launcher_hub.find('signout') ~= nil"));
    EXPECT_NE(Stats().find(" signed_in=yes\n"), std::string::npos);

    // With hiding chosen the hub leaves the screen while the game runs and comes back by itself.
    glfwShowWindow(gl->Window());
    Click("hide");
    Click("play:tamsek");
    EXPECT_TRUE(session->Tray().Shown());
    ASSERT_TRUE(WaitUntil([&] { return !session->IdleTick(0.05); }));
    EXPECT_FALSE(session->Tray().Shown());
    EXPECT_TRUE(glfwGetWindowAttrib(gl->Window(), GLFW_VISIBLE));
    const fs::path env = home / "games/tamsek/3/env.txt";
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(env); }));
    EXPECT_NE(ReadBytes(env).find("VORN_PLAYER_NAME=Test Player\n"), std::string::npos);
    EXPECT_NE(ReadBytes(env).find("VORN_PLAYER_VIA=discord\n"), std::string::npos);
    ASSERT_TRUE(FramesUntil("not lib.running('tamsek')"));
    Frame();
    Frame();

    Click("remove:tamsek");
    ASSERT_TRUE(FramesUntil("launcher_hub.find('install:tamsek') ~= nil"));
    EXPECT_FALSE(fs::exists(home / "games/tamsek"));
    EXPECT_EQ(Stats(), "LAUNCHER stats: screen=library games=2 installed= jobs=tamsek:done signed_in=yes\n");
    EXPECT_EQ(session->ScriptError(), "");

    EXPECT_EQ(Text("launcher_hub.notes[1]"), "Pim & Posy stopped (exit code 4)");

    // The invite code typed into its field reaches the library's requests.
    Click("code-edit");
    session->CallChar("ab c");
    session->CallKey("back");
    Click("code");
    bool carried = false;
    for (const auto& [name, value] : session->Library().RequestHeaders())
        if (value == "Bearer ab") carried = true;
    EXPECT_TRUE(carried);
    EXPECT_EQ(session->ScriptError(), "");
    // No secret is in the saved preferences.
    const std::string saved = ReadBytes(home / "settings.txt");
    EXPECT_EQ(saved.find("S-" + grant.substr(0, 16)), std::string::npos);
    EXPECT_EQ(saved.find(grant), std::string::npos);
    EXPECT_EQ(saved, "selected=tamsek\nhide=1\n");
}

// No browser on the machine: the opener fails, and the page to open by hand is on the screen
// for as long as the sign-in waits, with a button that copies it; opened by hand, it signs in.
TEST_F(Hub, SignInWithoutABrowserShowsTheAddressToCopy) {
    std::vector<std::string> opened;
    Vorn::Util::OpenUrlHook = [&](const std::string& url) {
        opened.push_back(url);
        return false;  // as when no browser is installed
    };
    Start();
    Click("signin");
    ASSERT_TRUE(FramesUntil("launcher_hub.find('signin-copy') ~= nil")) << session->ScriptError();
    const std::string address = Text("signin.address()");
    ASSERT_EQ(opened, std::vector<std::string>{address}) << "the browser was tried first";
    EXPECT_EQ(Text("launcher_hub.shown('" + address + "')"), "true");
    EXPECT_EQ(Text("launcher_hub.shown('Waiting for the browser…')"), "true");
    EXPECT_EQ(Text("launcher_hub.shown('Copy address')"), "true");

    glfwSetClipboardString(gl->Window(), "something else");
    Click("signin-copy");
    const char* clipboard = glfwGetClipboardString(gl->Window());
    ASSERT_NE(clipboard, nullptr);
    EXPECT_EQ(std::string(clipboard), address);
    EXPECT_EQ(Text("launcher_hub.shown('Copied')"), "true");
    EXPECT_EQ(Text("launcher_hub.shown('" + address + "')"), "true") << "still shown while it waits";

    // The copied page, opened by hand, reaches the service and signs in.
    std::string grant;
    ASSERT_TRUE(Vorn::Http::GetText(clipboard, {}, grant, 4096, nullptr).ok);
    Browse(std::stoi(Launcher::SignIn::QueryValue(address, "port")), BrowserGet("/signed-in?grant=" + grant));
    ASSERT_TRUE(FramesUntil("launcher_hub.find('signout') ~= nil"));
    EXPECT_EQ(Text("launcher_hub.shown('" + address + "')"), "false");
    EXPECT_EQ(session->ScriptError(), "");
    Vorn::Util::OpenUrlHook = nullptr;
}
