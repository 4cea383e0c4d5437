// The Launcher session on a real GL context: its drawing table read back as pixels, input
// routed through Dear ImGui's state, the clock, the script watch, reloads and the host values.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cmath>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Online/Crash.h"
#include "Engine/Platform/Input.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Launcher/Session/Session.h"

namespace fs = std::filesystem;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

namespace {

constexpr int kW = 96, kH = 64;

// Each test gets its own GL context, ImGui context, asset root and home folder. A test writes its
// scripts first, then calls Start, then drives the session with Frame and looks at pixels or Lua
// globals.
class LauncherSession : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip ends SetUp here and the test body does not run, but TearDown still does, so
        // TearDown has to cope with contexts that were never made.
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl = std::make_unique<Vorn::Testing::GLTestContext>(kW, kH);
        gl->BindOffscreen();
        // The asset root is global to the process. Pointing it at a temporary folder lets a test
        // write its own scripts, and TearDown clears it again.
        Vorn::Package::AssetRoot = root.Path();
        // Several tests make hooks fail on purpose, and each such failure goes through
        // Crash::Report.
        Vorn::Crash::UploadEnabled = false;
        fs::create_directories(root / "Games/Launcher");
        // The fonts come from the source tree by a link, because kDrawing loads them by file name
        // while the rest of the root is empty.
        fs::create_directory_symlink(Vorn::Testing::SourceDir() / "Games/Launcher/Fonts", root / "Games/Launcher/Fonts");
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Without a file name ImGui neither reads nor writes a layout file, so no window state
        // passes from one run to the next.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(kW, kH);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Called for its side effect: it builds the font atlas, which NewFrame needs and which no
        // ImGui renderer backend builds here. The pixels themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = 100 + k;  // any distinct key codes
    }
    void TearDown() override {
        // The session goes first, while the contexts it was made with still exist, and the GL
        // context goes last.
        session.reset();
        if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
        Vorn::Package::AssetRoot.clear();
        gl.reset();
    }

    void Script(const std::string& name, const std::string& text) {
        WriteBytes(root / "Games/Launcher/Scripts" / name, text);
    }
    // The home argument is set after the caller's arguments are taken over, so a test cannot end
    // up writing to a real home folder. A second Start builds the new session before the old one
    // is destroyed.
    Launcher::Session& Start(std::map<std::string, std::string> args = {}) {
        Vorn::Games::GameSpec spec;
        spec.gameArgs = std::move(args);
        spec.gameArgs["launcher.home"] = home.Path().string();
        session = std::make_unique<Launcher::Session>(spec, "");
        return *session;
    }
    // One frame as the shell runs it: input, update, render.
    void Frame(double dt = 1.0 / 60.0) {
        // NewFrame turns the raw io values a test has set into presses, releases and typed text
        // for this frame, so it has to come before Update.
        ImGui::NewFrame();
        session->Update(static_cast<float>(dt), {}, true);
        session->RenderWorld(kW, kH);
        ImGui::EndFrame();
    }
    sol::object Global(const std::string& name) { return session->Loaded()->lua[name].get<sol::object>(); }
    std::string Text(const std::string& name) { return session->Loaded()->lua[name].get<std::string>(); }
    // A failed ASSERT in a helper returns only from the helper, so the test itself goes on. The
    // code runs outside any hook, in the same Lua state the hooks use.
    void Run(const std::string& code) { ASSERT_TRUE(session->Loaded()->lua.safe_script(code).valid()) << code; }
    // 0xRRGGBB at (x, y) from the top left.
    uint32_t At(int x, int y) const { return gl->Pixel(x, kH - 1 - y) >> 8; }
    ImGuiIO& Io() { return ImGui::GetIO(); }

    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    TempDir root, home;
    std::unique_ptr<Launcher::Session> session;
};

// What a frame shows where the scripts have drawn nothing.
constexpr uint32_t kBackdrop = 0x273936;

// Compares channel by channel, because a difference of 1 in red is 65536 in the whole number. With
// a tolerance of 2, 0x273936 matches 0x293936 but not 0x2A3936.
bool Near(uint32_t a, uint32_t b, int tolerance = 2) {
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance) return false;
    return true;
}

// Hooks that take what a test puts into the globals `draw` and `tick`.
const char* kDrawing =
    "draw = function() end\n"
    "tick = function() end\n"
    "fonts = { ui.font('DejaVuSans.ttf'), ui.font('DejaVuSans-Bold.ttf') }\n"
    "return { frame = function(dt) tick(dt) end, ui = function() draw() end }\n";

}  // namespace

TEST_F(LauncherSession, ColoursDrawOnlyInsideTheUiHook) {
    // The hooks in kDrawing look up `draw` and `tick` by name at each call, so Run can swap them
    // between frames without a reload.
    Script("main.lua", kDrawing);
    Start();
    Run("draw = function() ui.rect(0, 0, 16, 16, 0xFF0000); ui.rect(16, 0, 16, 16, -5)\n"
        "ui.rect(32, 0, 16, 16, 2^40); ui.rect(48, 0, 16, 16, 0/0); ui.rect(64, 0, 16, 16, 0x00FF00, 3) end");
    Frame();
    EXPECT_TRUE(session->ScriptError().empty()) << session->ScriptError();
    EXPECT_EQ(At(8, 8), 0xFF0000u);
    EXPECT_EQ(At(24, 8), 0x000000u) << "below 0 is black";
    EXPECT_EQ(At(40, 8), 0xFFFFFFu) << "above 0xFFFFFF is white";
    EXPECT_EQ(At(56, 8), 0x000000u) << "NaN is black";
    EXPECT_EQ(At(72, 8), 0x00FF00u) << "an alpha of 3 is opaque";

    // `tick` runs from the frame hook, outside the ui hook, so the full-size red rectangle must
    // leave the backdrop visible.
    Run("draw = function() end; tick = function() ui.rect(0, 0, 96, 64, 0xFF0000) end");
    Frame();
    EXPECT_TRUE(session->ScriptError().empty()) << "drawing outside ui does nothing and raises nothing";
    EXPECT_TRUE(Near(At(8, 8), kBackdrop)) << std::hex << At(8, 8);

    // Arguments are checked even where drawing does nothing: this call is also made from the frame
    // hook, yet the text in place of a colour raises an error.
    Run("tick = function() ui.rect(0, 0, 1, 1, 'red') end");
    Frame();
    EXPECT_NE(session->ScriptError().find("number"), std::string::npos) << session->ScriptError();
}

TEST_F(LauncherSession, WallTilesArriveOneFrameLater) {
    Script("main.lua", kDrawing);
    Start();
    // 2.6 leads to a tile of 4 pixels, as the key's size shows below.
    Run("draw = function() ui.wall(0x000000, 0xFFFFFF, 2.6, 1) end");
    Frame();
    EXPECT_EQ(At(10, 10), 0u);
    EXPECT_EQ(At(11, 11), 0u) << "the first frame shows only the base colour";
    ASSERT_EQ(session->WallTiles().size(), 0u);
    Frame();
    ASSERT_EQ(session->WallTiles().size(), 1u);
    EXPECT_EQ(session->WallTiles().begin()->first.size, 4);
    int lit = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // Equal pixels 4 apart in both directions show that the tile repeats. The furthest
            // reads, at 43, stay inside the 96 by 64 canvas.
            EXPECT_EQ(At(x, y), At(x + 4, y)) << x << "," << y;
            EXPECT_EQ(At(x, y), At(x, y + 4)) << x << "," << y;
            lit += At(x, y) != 0;
        }
    EXPECT_GT(lit, 0) << "dots on the second frame";

    // Two new keys in one frame. The second call's is the last, so it is made first, with NaN
    // giving size 4; the first call's 300 is held to 128 and waits one more frame.
    Run("draw = function() ui.wall(0, 0xFFFFFF, 300, 1e300); ui.wall(0, 0/0, 0/0, 0/0) end");
    auto sizes = [&] {
        // A set of sizes, so two tiles of size 4 count once: after two frames there are two tiles
        // but only {4}, and the third frame adds 128.
        std::set<int> made;
        for (const auto& [key, image] : session->WallTiles()) made.insert(key.size);
        return made;
    };
    Frame();
    Frame();
    EXPECT_TRUE(session->ScriptError().empty()) << session->ScriptError();
    EXPECT_EQ(session->WallTiles().size(), 2u) << "only the last new key of a frame is made";
    EXPECT_EQ(sizes(), (std::set<int>{4}));
    Frame();
    EXPECT_EQ(sizes(), (std::set<int>{4, 128})) << "the other one a frame later";
}

TEST_F(LauncherSession, TextAndPolygons) {
    Script("main.lua", kDrawing);
    Start();
    // Draws one frame with the given ui calls and returns a copy of all its pixels, so that two
    // ways of calling can be compared as whole pictures.
    auto picture = [&](const std::string& body) {
        Run("draw = function() " + body + " end");
        Frame();
        EXPECT_TRUE(session->ScriptError().empty()) << session->ScriptError();
        return gl->ReadPixels();
    };
    const auto size0 = picture("ui.text('Hg', 4, 40, 0, 0)");
    const auto size12 = picture("ui.text('Hg', 4, 40, 12, 0)");
    const auto size24 = picture("ui.text('Hg', 4, 40, 24, 0)");
    // The backdrop alone, used below as the picture of a call that draws nothing.
    const auto none = picture("");
    EXPECT_EQ(size0, size12) << "size 0 draws at 12";
    EXPECT_NE(size12, size24);
    EXPECT_NE(size12, none);
    // Fonts count from 0 in the order they were loaded. kDrawing loads two, so an index past the
    // end falls back to the last one.
    EXPECT_EQ(picture("ui.text('Hg', 4, 40, 12, 99)"), picture("ui.text('Hg', 4, 40, 12, 1)")) << "font 99 is font 1";

    // Measuring works outside the ui hook. The extra spacing of 2 counts once for each of the two
    // letters, the last one included, which makes the 4 below.
    Run("empty = ui.text_w('', 12); plain = ui.text_w('Hg', 12); spaced = ui.text_w('Hg', 12, 0, 2)");
    EXPECT_EQ(Global("empty").as<double>(), 0);
    EXPECT_GT(Global("plain").as<double>(), 0);
    EXPECT_DOUBLE_EQ(Global("spaced").as<double>(), Global("plain").as<double>() + 4);

    // Dashes of 4 with gaps of 4, then solid again; width 0 keeps the last width (6).
    picture("ui.line(0, 10, 96, 10, 2, 0xFFFFFF, 1, 4); ui.line(0, 30, 96, 30, 6, 0xFFFFFF)"
            "ui.line(0, 50, 96, 50, 0, 0xFFFFFF)");
    // The dashed line is solid for x from 0 to 4, empty from 4 to 8 and solid again from 8 to 12,
    // so 1, 5 and 9 each fall inside one stretch.
    EXPECT_EQ(At(1, 10), 0xFFFFFFu);
    EXPECT_TRUE(Near(At(5, 10), kBackdrop)) << std::hex << At(5, 10);
    EXPECT_EQ(At(9, 10), 0xFFFFFFu);
    EXPECT_EQ(At(5, 30), 0xFFFFFFu) << "no dash given: solid";
    // A width of 6 around y = 50 covers 47 to 53 and so row 52. A width of 2 would end at 51 and
    // miss it.
    EXPECT_EQ(At(5, 52), 0xFFFFFFu) << "width 0 kept the width of 6";

    // After colour and alpha, five numbers make only two and a half points. A triangle needs six,
    // which is eight arguments in all.
    EXPECT_EQ(picture("ui.poly(0xFF0000, 1, 0, 0, 90, 0, 0)"), none) << "7 arguments draw nothing";
    const auto triangle = picture("ui.poly(0xFF0000, 1, 0, 0, 90, 0, 0, 60)");
    // The slanted edge runs from (90, 0) to (0, 60). For (10, 10) the sum 10/90 + 10/60 is below
    // 1, so it lies inside; for (80, 50) it is about 1.7, well outside.
    EXPECT_EQ(At(10, 10), 0xFF0000u);
    EXPECT_TRUE(Near(At(80, 50), kBackdrop));
    EXPECT_EQ(picture("ui.poly(0xFF0000, 1, 0, 0, 90, 0, 0, 60, 90)"), triangle) << "a ninth argument is ignored";
}

TEST_F(LauncherSession, PointerKeysAndTypedText) {
    // Each hook call adds one entry to `events`, so the text shows the calls and their order. A
    // nil `w` drops off the end of the joined list, leaving a fourth value only for the wheel.
    Script("main.lua",
           "events = ''\n"
           "local function note(...) events = events .. table.concat({...}, ' ') .. ';' end\n"
           "return { frame = function() end, ui = function() end,\n"
           "  pointer = function(kind, x, y, w) note(kind, x, y, w) end,\n"
           "  key = function(name) note('key', name) end,\n"
           "  char = function(text) note('char', text) end }\n");
    Start();
    ImGuiIO& io = Io();
    io.MousePos = ImVec2(10, 20);
    io.MouseDown[0] = true;
    Frame();
    Frame();
    io.MouseWheel = 1;
    Frame();
    io.MouseWheel = 0;
    io.MouseDown[0] = false;
    Frame();
    Frame();
    // By frame: the press gives down, the next gives move, the wheel frame gives move and then
    // wheel, the release gives up, and the last gives hover. The pointer never moved, so move and
    // hover come with every frame, not only with a change of position.
    EXPECT_EQ(Text("events"), "down 10 20;move 10 20;move 10 20;wheel 10 20 1;up 10 20;hover 10 20;");

    Run("events = ''");
    // ImGui's own mark for a mouse with no position.
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    Frame();
    EXPECT_EQ(Text("events"), "") << "no position, no pointer call";

    // Typed text and keys: Ctrl holds back typing, Ctrl+V pastes, keypad Enter is "enter".
    io.AddInputCharactersUTF8("v\xC3\xA9\x01");
    io.KeysDown[io.KeyMap[ImGuiKey_KeyPadEnter]] = true;
    Frame();
    io.KeysDown[io.KeyMap[ImGuiKey_KeyPadEnter]] = false;
    io.KeyCtrl = true;
    io.AddInputCharacter('v');
    io.KeysDown[io.KeyMap[ImGuiKey_V]] = true;
    Frame();
    // The first frame gives the two typed letters in one call, without the control character 1,
    // and then the enter key. The second gives only the paste, as the "v" typed with Ctrl held is
    // dropped.
    EXPECT_EQ(Text("events"), "char v\xC3\xA9;key enter;key paste;");
    io.KeyCtrl = false;
    io.KeysDown[io.KeyMap[ImGuiKey_V]] = false;
}

TEST_F(LauncherSession, ClockStepsAreCappedAndHooksStopOnTheirFirstError) {
    Script("main.lua", kDrawing);
    Start();
    // A frame of 0.3 seconds moves the clock by only 0.1, and host.clock() gives the scripts the
    // same value.
    Frame(0.3);
    EXPECT_DOUBLE_EQ(session->Clock(), 0.1);
    Run("seen = host.clock()");
    EXPECT_DOUBLE_EQ(Global("seen").as<double>(), 0.1);

    // The counter goes up before the error is raised, so a value of 1 after two frames means the
    // second frame did not call the hook.
    Run("calls = 0; tick = function() calls = calls + 1; ui.font('a/b') end");
    testing::internal::CaptureStderr();
    Frame();
    Frame();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(session->ScriptError().find("'a/b' is not a font file name"), std::string::npos) << session->ScriptError();
    // The message kept for the screen is the tidied one, without Lua's traceback.
    EXPECT_EQ(session->ScriptError().find("stack traceback"), std::string::npos);
    EXPECT_EQ(Global("calls").as<int>(), 1) << "stopped scripts get no more calls";
    EXPECT_NE(err.find("LAUNCHER scripts: "), std::string::npos) << err;
    // The stopped screen: the backdrop over everything, its title in the first font.
    int gold = 0;
    // The wide tolerance of 60 takes in the letters' blended edges. The backdrop cannot count as
    // gold, since their red values, 39 and 222, are 183 apart.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < kW; ++x) gold += Near(At(x, y), 0xDEA74B, 60);
    EXPECT_GT(gold, 0) << "the stopped screen's title";
}

TEST_F(LauncherSession, ChangedModuleReloadsOnceAndAFailedReloadKeepsTheOldScriptsSilent) {
    Script("main.lua", "local m = require('parts.mod')\ncount = 0\n"
                       "return { frame = function() count = count + 1 end, ui = function() ui.rect(0, 0, 96, 64, m.c) end }\n");
    // The dot in require('parts.mod') stands for a folder, so this is the file it finds.
    Script("parts/mod.lua", "return { c = 0xFF0000 }\n");
    Start();
    EXPECT_EQ(session->ScriptFileCount(), 2u);
    Frame();
    EXPECT_EQ(At(5, 5), 0xFF0000u);

    // Swapping the colour alone would keep the file at the same length; the two trailing blanks
    // change its length as well.
    Script("parts/mod.lua", "return { c = 0x0000FF }  \n");
    Script("main.lua", "local m = require('parts.mod')\ncount = 0\n"
                       "return { frame = function() count = count + 1 end, ui = function() ui.rect(0, 0, 96, 64, m.c) end }  \n");
    testing::internal::CaptureStdout();
    // Half a second of clock time, in steps no larger than the cap. The reload has to come within
    // it, and only once although two files changed.
    for (int i = 0; i < 5; ++i) Frame(0.1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "LAUNCHER scripts reloaded (2 files)\n");
    // The load in Start was the first; only successful loads are counted.
    EXPECT_EQ(session->LoadCount(), 2);
    EXPECT_EQ(At(5, 5), 0x0000FFu);

    // F5 reloads too, and takes the key press; F3 opens the settings window.
    auto& keys = Vorn::Input::State();
    keys.keyPressed[GLFW_KEY_F5] = true;
    keys.keyPressed[GLFW_KEY_F3] = true;
    testing::internal::CaptureStdout();
    session->HandleKeys(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "LAUNCHER scripts reloaded (2 files)\n");
    EXPECT_EQ(session->LoadCount(), 3);
    EXPECT_FALSE(keys.keyPressed[GLFW_KEY_F5]);
    EXPECT_TRUE(session->settingsOpen);

    // Kept only to compare the address: a failed load must not replace the Scripts object.
    Launcher::Scripts* old = session->Loaded();
    Script("main.lua", "return {");
    testing::internal::CaptureStderr();
    session->ReloadScripts();
    const std::string err = testing::internal::GetCapturedStderr();
    // rfind with a start of 0 can match only at the beginning, so this tests how the output
    // starts.
    EXPECT_EQ(err.rfind("LAUNCHER scripts: The launcher's scripts (Games/Launcher/Scripts): ", 0), 0u) << err;
    EXPECT_EQ(session->Loaded(), old) << "the old scripts stay loaded";
    // The old Lua state can still be read while stopped, so an unchanged count shows that its
    // frame hook is no longer called.
    const int count = Global("count").as<int>();
    Frame();
    Frame();
    EXPECT_EQ(Global("count").as<int>(), count) << "and silent";
    // The old ui hook filled the whole canvas with blue, so a pixel far from blue shows that it is
    // not what was drawn.
    EXPECT_FALSE(Near(At(5, 60), 0x0000FF, 40)) << "the stopped screen covers them";
    EXPECT_EQ(session->LoadCount(), 3);

    // The failed load watched what it read: fixing main.lua starts the scripts again.
    Script("main.lua", "return { frame = function() end, ui = function() ui.rect(0, 0, 96, 64, 0x00FF00) end }\n");
    testing::internal::CaptureStdout();
    // No call to ReloadScripts this time: the file watch alone has to notice the new main.lua.
    for (int i = 0; i < 5; ++i) Frame(0.1);
    // One file now, because the new main.lua no longer requires parts.mod.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "LAUNCHER scripts reloaded (1 files)\n");
    EXPECT_TRUE(session->ScriptError().empty()) << session->ScriptError();
    EXPECT_EQ(At(5, 5), 0x00FF00u);
}

TEST_F(LauncherSession, HostValuesArgumentsVersionAndCapture) {
    Script("main.lua", "empty, absent = host.arg('x'), host.arg('nope')\nversion = host.version\n"
                       "return { frame = function() end, ui = function() end }\n");
    // An argument given with an empty value must reach the scripts as "", while one that was not
    // given is nil.
    Start({{"x", ""}});
    EXPECT_EQ(Global("empty").as<std::string>(), "");
    EXPECT_EQ(Global("absent").get_type(), sol::type::lua_nil);
    EXPECT_EQ(Text("version"), "0.0.0") << "without VERSION.txt";
    Run("plat, vorn, w, h, s = host.platform, host.vorn, host.screen()");
    EXPECT_EQ(Text("plat"), "linux-x64");
    EXPECT_EQ(Text("vorn"), "0.5.0");

    WriteBytes(root / "Games/Launcher/VERSION.txt", "2.1.0 \r\n");
    // main.lua copies the version into a global as it loads, so the new file shows only after a
    // reload. The blank and the line ending are cut off.
    session->ReloadScripts();
    EXPECT_EQ(Text("version"), "2.1.0");

    // The scripts' own settings text lives in the home folder.
    Run("saved = host.save('pick=alpha\\n'); loaded = host.load()");
    EXPECT_TRUE(Global("saved").as<bool>());
    EXPECT_EQ(Text("loaded"), "pick=alpha\n");
    EXPECT_EQ(Vorn::Testing::ReadBytes(home / "settings.txt"), "pick=alpha\n");
    // A text over 16 MiB is refused with a reason and the old file stays; one planted that large
    // reads as none.
    testing::internal::CaptureStderr();
    // 20 * 1024 * 1024 is the 20971520 named in the message.
    Run("saved, why = host.save(string.rep('x', 20 * 1024 * 1024))");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "LAUNCHER: settings not saved: 20971520 bytes is larger than 16 MiB\n");
    EXPECT_FALSE(Global("saved").as<bool>());
    EXPECT_EQ(Text("why"), "the settings are larger than 16 MiB");
    EXPECT_EQ(Vorn::Testing::ReadBytes(home / "settings.txt"), "pick=alpha\n");
    // Exactly 16 MiB, 16777216 bytes, is still accepted; the file planted below is one byte longer
    // and reads as empty.
    Run("saved, why = host.save(string.rep('y', 16 * 1024 * 1024))");
    EXPECT_TRUE(Global("saved").as<bool>());
    EXPECT_EQ(Global("why").get_type(), sol::type::lua_nil);
    Vorn::Testing::WriteBytes(home / "settings.txt", std::string((16u << 20) + 1, 'z'));
    Run("loaded = host.load()");
    EXPECT_EQ(Text("loaded"), "");
    // A file that cannot be written (here a folder stands in its place) is said once per failing
    // stretch, with the reason given back; a good save ends the stretch.
    fs::remove(home / "settings.txt");
    // The subfolder keeps the folder from being empty, so a plain remove cannot clear it away; the
    // clean-up below needs remove_all.
    fs::create_directories(home / "settings.txt" / "in-the-way");
    testing::internal::CaptureStderr();
    Run("saved, why = host.save('pick=beta\\n'); again = host.save('pick=gamma\\n')");
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string line = "LAUNCHER: settings not saved to " + (home / "settings.txt").string() + ": ";
    EXPECT_EQ(said.rfind(line, 0), 0u) << said;
    // Searching from position 1 skips the match at the start, so a hit would be a second message.
    // Both saves fail, but only the first is reported.
    EXPECT_EQ(said.find(line, 1), std::string::npos) << "said once: " << said;
    EXPECT_FALSE(Global("saved").as<bool>());
    EXPECT_FALSE(Global("again").as<bool>());
    EXPECT_FALSE(Text("why").empty());
    fs::remove_all(home / "settings.txt");
    Run("saved = host.save('pick=delta\\n')");
    EXPECT_TRUE(Global("saved").as<bool>());
    // The good save just before ended the first failing stretch, so blocking the file again must
    // bring a new message.
    fs::remove(home / "settings.txt");
    fs::create_directories(home / "settings.txt" / "in-the-way");
    testing::internal::CaptureStderr();
    Run("saved = host.save('pick=epsilon\\n')");
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind(line, 0), 0u) << "a new stretch is said again";
    fs::remove_all(home / "settings.txt");

    // Modifier names are exact; a Super key counts as Ctrl.
    auto& keys = Vorn::Input::State();
    keys.keyDown[GLFW_KEY_LEFT_SUPER] = true;
    keys.keyDown[GLFW_KEY_RIGHT_SHIFT] = true;
    // The right Shift key counts as "shift" too. An unknown name such as "Shift" gives false, not
    // an error.
    Run("ctrl, shift, Shift = host.held('ctrl'), host.held('shift'), host.held('Shift')");
    // The key state is shared by the whole process, so held keys would leak into later tests.
    keys.Reset();
    EXPECT_TRUE(Global("ctrl").as<bool>());
    EXPECT_TRUE(Global("shift").as<bool>());
    EXPECT_FALSE(Global("Shift").as<bool>());

    Run("host.capture('shots/a.ppm')");
    // The path is taken below the home folder, whose "shots" folder is made on request. Taking it
    // clears it, so the second call gives an empty text.
    EXPECT_EQ(session->TakeScreenshotPath(), (home / "shots/a.ppm").string());
    EXPECT_EQ(session->TakeScreenshotPath(), "");
    EXPECT_TRUE(fs::is_directory(home / "shots"));
    // A linked folder inside the home that leads out is refused like a climbing name.
    fs::create_directory_symlink(fs::temp_directory_path(), home / "out");
    // In turn: a climb straight out, an absolute path, a climb hidden behind a real folder (the
    // first ".." cancels "shots", the second leaves the home), and a way out through the link.
    for (const char* bad : {"../a.ppm", "/tmp/a.ppm", "shots/../../a.ppm", "out/a.ppm"}) {
        const auto result = session->Loaded()->lua.safe_script(std::string("host.capture('") + bad + "')");
        ASSERT_FALSE(result.valid()) << bad;
        EXPECT_NE(result.error_text().find(std::string("Script path leaves the game folder: ") + bad), std::string::npos)
            << result.error_text();
    }
    // A refused capture leaves no path waiting.
    EXPECT_EQ(session->TakeScreenshotPath(), "");
}

// Hidden in the tray, the frame loop skips frames while the frame hook keeps running; a failing
// hook brings the window back. A quit asks the window to close.
TEST_F(LauncherSession, TrayIdleAndQuit) {
    // The hook notes each hidden step before it may raise an error, so the failing step still
    // appears in `idle`.
    Script("main.lua", "idle = ''\n"
                       "return { ui = function() end, frame = function(dt, hidden)\n"
                       "  if hidden then idle = idle .. dt .. ';' if dt > 1 then error('bad') end end end }\n");
    Start();
    // False tells the frame loop to go on and draw; true means the hook has run and the frame can
    // be skipped.
    EXPECT_FALSE(session->IdleTick(0.25)) << "a shown window draws its frames";
    glfwShowWindow(gl->Window());
    Run("host.hide_to_tray()");
    ASSERT_TRUE(session->Tray().Shown());
    EXPECT_TRUE(session->IdleTick(0.25));
    // A shown frame of the same length would have moved the clock by only 0.1.
    EXPECT_DOUBLE_EQ(session->Clock(), 0.25) << "idle time is not capped";
    testing::internal::CaptureStderr();
    // A step of 2 is over the script's limit of 1 and raises the error. The result is false, so
    // the loop draws again and the returned window can show the stopped screen.
    EXPECT_FALSE(session->IdleTick(2));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(session->Tray().Shown());
    EXPECT_TRUE(glfwGetWindowAttrib(gl->Window(), GLFW_VISIBLE));
    EXPECT_EQ(Text("idle"), "0.25;2;");

    // A size of 0 by 0 is raised to 1 by 1, so the canvas is never empty.
    session->RenderWorld(0, 0);
    EXPECT_EQ(session->CanvasWidth(), 1);
    EXPECT_EQ(session->CanvasHeight(), 1);
    // host.quit() only makes the request; the window is told to close when HandleKeys next runs.
    Run("host.quit()");
    session->HandleKeys(gl->Window());
    EXPECT_TRUE(glfwWindowShouldClose(gl->Window()));
}

TEST_F(LauncherSession, ReportRunAndAStatsHookThatLoops) {
    // A Lua loop, or a backtracking pattern inside the C matcher.
    for (const char* body : {"while true do end", "string.find(('a'):rep(5000), ('a*'):rep(30) .. 'b')"}) {
        SCOPED_TRACE(body);
        Script("main.lua", std::string("return { frame = function() end, ui = function() end, stats = function() ") + body +
                               " end }\n");
        // Each round starts a new session with its own Lua state, which loads the main.lua just
        // written.
        Start();
        testing::internal::CaptureStdout();
        session->ReportRun();
        // The line still comes out, without the blank that would precede a text from the hook.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "LAUNCHER stats:\n") << "a looping stats hook ends under its budget";
    }
}
