// The hub's own scripts in a session against the local web service, driven by pointer events
// the way a player clicks: install a catalogue game, play it, remove it, sign in.
#include <sys/stat.h>

#include <GLFW/glfw3.h>

#include <array>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Engine/Testing/MappedPad.h"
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
    // The focused control's id, "nil" when none.
    std::string Focus() { return Text("launcher_hub.focus()"); }
    // A key as the keyboard routing gives it, then a frame to draw what it did.
    void Key(const std::string& name) {
        ASSERT_TRUE(session->CallKey(name)) << session->ScriptError();
        Frame();
        Frame();
    }
    // Whether the focused control's ring is drawn: its white band just left of the control.
    bool RingShown() {
        Run("_id, _x, _y, _w, _h = launcher_hub.focus()");
        const auto& lua = session->Loaded()->lua;
        if (!lua["_x"].valid()) return false;
        const int x = int(lua["_x"].get<double>()) - 2, y = int(lua["_y"].get<double>() + lua["_h"].get<double>() / 2);
        return gl->Pixel(x, kH - 1 - y) == 0xFFFFFFFFu;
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

namespace {

void Catalogue(Server& server) {
    server.Publish("tamsek", 3, "run.sh", {{"run.sh", "#!/bin/sh\nexit 0\n"}}, "Pim & Posy");
    WriteBytes(server.Root() / "pages/catalog",
               "game\ttamsek\t3\tPim & Posy\tA kitchen co-op\ngame\tnivo\t2\tHollowmere\tWinter camp\n");
}

}  // namespace

// Keys alone: the focus starts on the first game's first action and is ringed; Return and Space
// press, Tab walks the reading order, the arrows go by place, and the invite field takes keys
// only while it has the focus.
TEST_F(Hub, EveryControlByKeys) {
    Catalogue(server);
    Start({{"launcher.browser", "0"}});
    ASSERT_TRUE(FramesUntil("launcher_hub.find('install:nivo') ~= nil")) << session->ScriptError();
    Frame();
    EXPECT_EQ(Focus(), "install:tamsek");
    EXPECT_TRUE(RingShown());
    Key("enter");
    ASSERT_TRUE(FramesUntil("launcher_hub.find('play:tamsek') ~= nil")) << session->ScriptError();
    Frame();
    EXPECT_EQ(Focus(), "play:tamsek") << "the installed game's Play takes the focus";
    EXPECT_TRUE(RingShown());

    std::vector<std::string> walk;
    for (int i = 0; i < 11; ++i) {
        Key("tab");
        walk.push_back(Focus());
        EXPECT_TRUE(RingShown()) << walk.back();
    }
    const std::vector<std::string> order = {"remove:tamsek", "folder:tamsek", "row:nivo",  "install:nivo",
                                            "code-field",    "code-edit",     "code",      "hide",
                                            "signin",        "row:tamsek",    "play:tamsek"};
    EXPECT_EQ(walk, order);
    Vorn::Input::State().keyDown[GLFW_KEY_LEFT_SHIFT] = true;
    Key("tab");
    Vorn::Input::State().keyDown[GLFW_KEY_LEFT_SHIFT] = false;
    EXPECT_EQ(Focus(), "row:tamsek") << "shift-Tab goes back";
    Key("right");
    EXPECT_EQ(Focus(), "play:tamsek");
    Key("down");
    EXPECT_EQ(Focus(), "row:nivo") << "the nearest control below";
    Key("up");
    EXPECT_EQ(Focus(), "row:tamsek");
    Key("up");
    EXPECT_EQ(Focus(), "signin");
    Key("up");
    EXPECT_EQ(Focus(), "signin") << "nothing above: the focus stays";

    // Space presses as Return does: the row below is chosen.
    Key("down");
    Key("down");
    Key("left");
    EXPECT_EQ(Focus(), "row:nivo");
    Key("space");
    EXPECT_NE(ReadBytes(home / "settings.txt").find("selected=nivo\n"), std::string::npos);

    // The invite field: Return starts typing, the arrows along the line stay in it, Tab leaves it
    // and so ends the typing; letters typed then go nowhere.
    Key("down");
    EXPECT_EQ(Focus(), "code");
    Key("left");
    Key("left");
    EXPECT_EQ(Focus(), "code-field");
    Key("enter");
    EXPECT_EQ(Text("launcher_hub.editing()"), "true");
    ASSERT_TRUE(session->CallChar("ab"));
    Key("right");
    Key("space");
    EXPECT_EQ(Focus(), "code-field");
    Key("tab");
    EXPECT_EQ(Focus(), "code-edit");
    EXPECT_EQ(Text("launcher_hub.editing()"), "false");
    ASSERT_TRUE(session->CallChar("zz"));
    Key("right");
    EXPECT_EQ(Focus(), "code");
    Key("enter");
    bool carried = false;
    for (const auto& [name, value] : session->Library().RequestHeaders())
        if (value == "Bearer ab") carried = true;
    EXPECT_TRUE(carried);
    // Esc while typing stops the typing and keeps the focus.
    Key("left");
    Key("enter");
    EXPECT_EQ(Focus(), "code-field") << "Edit hands the focus to the field";
    EXPECT_EQ(Text("launcher_hub.editing()"), "true");
    Key("escape");
    EXPECT_EQ(Text("launcher_hub.editing()"), "false");
    EXPECT_EQ(Focus(), "code-field");

    // Esc goes back from the sign-in's wait.
    for (int i = 0; i < 8 && Focus() != "signin"; ++i) Key("up");
    ASSERT_EQ(Focus(), "signin");
    Key("enter");
    ASSERT_TRUE(FramesUntil("launcher_hub.find('signin-cancel') ~= nil"));
    Frame();
    EXPECT_EQ(Focus(), "signin-cancel") << "the control in Sign in's place";
    Key("escape");
    ASSERT_TRUE(FramesUntil("launcher_hub.find('signin') ~= nil"));
    EXPECT_EQ(session->ScriptError(), "");
}

// A pad alone, through GLFW's gamepad mapping: the d-pad moves the focus (repeating while held),
// A presses, B goes back.
TEST_F(Hub, EveryControlByPad) {
    Vorn::Testing::MappedPad pad(2);
    Catalogue(server);
    Start({{"launcher.browser", "0"}});
    ASSERT_TRUE(FramesUntil("launcher_hub.find('install:nivo') ~= nil")) << session->ScriptError();
    Frame();
    auto press = [&](int button, int frames = 1) {
        pad.state.buttons[button] = GLFW_PRESS;
        for (int i = 0; i < frames; ++i) Frame(0.05);
        pad.state.buttons[button] = GLFW_RELEASE;
        Frame(0.05);
        Frame(0.05);
    };
    EXPECT_EQ(Focus(), "install:tamsek");
    press(GLFW_GAMEPAD_BUTTON_A);
    ASSERT_TRUE(FramesUntil("launcher_hub.find('play:tamsek') ~= nil")) << session->ScriptError();
    Frame();
    EXPECT_EQ(Focus(), "play:tamsek");
    press(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(Focus(), "remove:tamsek");
    press(GLFW_GAMEPAD_BUTTON_DPAD_DOWN);
    EXPECT_EQ(Focus(), "install:nivo");
    EXPECT_TRUE(RingShown());
    // Held for a second: one move, then repeats, until nothing is further down.
    press(GLFW_GAMEPAD_BUTTON_DPAD_LEFT, 20);
    EXPECT_EQ(Focus(), "row:nivo");
    press(GLFW_GAMEPAD_BUTTON_DPAD_DOWN, 20);
    EXPECT_EQ(Focus(), "code");
    press(GLFW_GAMEPAD_BUTTON_DPAD_LEFT, 20);
    EXPECT_EQ(Focus(), "code-field");
    press(GLFW_GAMEPAD_BUTTON_A);
    EXPECT_EQ(Text("launcher_hub.editing()"), "true");
    press(GLFW_GAMEPAD_BUTTON_B);
    EXPECT_EQ(Text("launcher_hub.editing()"), "false");
    press(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT, 20);
    EXPECT_EQ(Focus(), "hide");
    press(GLFW_GAMEPAD_BUTTON_A);
    EXPECT_NE(ReadBytes(home / "settings.txt").find("hide=1\n"), std::string::npos);
    // B goes back from the sign-in's wait.
    press(GLFW_GAMEPAD_BUTTON_DPAD_UP, 30);
    EXPECT_EQ(Focus(), "signin");
    press(GLFW_GAMEPAD_BUTTON_A);
    ASSERT_TRUE(FramesUntil("launcher_hub.find('signin-cancel') ~= nil"));
    press(GLFW_GAMEPAD_BUTTON_B);
    ASSERT_TRUE(FramesUntil("launcher_hub.find('signin') ~= nil"));
    EXPECT_EQ(session->ScriptError(), "");
}
