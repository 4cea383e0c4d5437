/*
 * Drives the timeline through whole ImGui frames on a small project in a temporary directory, then
 * checks the playhead, the focused path, the script text and the error shown. Input is queued
 * first and takes effect in the next frame, so a click is followed by a Run before anything is
 * checked. Most cases need no renderer; the last fixture adds an OpenGL context and compares
 * pixels of the drawn rows. Positions are worked out from the same layout numbers the timeline
 * draws with, so a change of layout there has to be made here too.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <backends/imgui_impl_opengl3.h>

#include <array>
#include <cstdlib>

#include <chrono>
#include <string>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Editor/Studio.h"
#include "Engine/Editor/StudioTestHost.h"
#include "Engine/Editor/UiTestHost.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn;
using Editor::Studio;
using Testing::UiTestHost;
namespace fs = std::filesystem;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The tests rely on these numbers: 7.9 tells cutting (7) from rounding (8), and the camera and
// actor have their second keys at different times, 4 and 6. The leading comment shows whether an
// edit keeps the source text.
const char* const kOpening =
    "-- the opening\n"
    "return {\n"
    "  name = 'Opening', duration = 25,\n"
    "  camera = { {time = 0, x = 1, fov = 40}, {time = 4, x = 2, fov = 50} },\n"
    "  actors = { {id = 'pim', kind = 'chef', keys = { {time = 0}, {time = 6} } } },\n"
    "  dialogue = { {time = 7.9, duration = 3, id = 'greeting', speaker = 'pim', en = 'Hello', ar = 'Ahlan'} },\n"
    "}\n";

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::WriteBytes(dir / "P/cinematics/opening.lua", kOpening);
        Testing::WriteBytes(dir / "P/cinematics/ending.lua",
                            "return {name = 'Ending', duration = 10, camera = {{time = 0}}}\n");
        Testing::WriteBytes(dir / "P/game.lua", "return {}\n");
        studio.LoadProject(dir / "P");
        studio.project.selected = "cinematics/opening.lua";
        // The tests look for the "##vorn_timeline" window, which Draw makes with this tab open.
        studio.tab = 3;
    }
    std::function<void()> Body() {
        return [this] { studio.Draw(host.Make()); };
    }
    void Run() { ui.Frame(Body()); }
    // The mouse moves there over two frames: after keyboard activation ImGui ignores a mouse
    // that never moved.
    void MoveTo(float x, float y) {
        ImGui::GetIO().MousePos = ImVec2(x - 5, y);
        Run();
        ImGui::GetIO().MousePos = ImVec2(x, y);
        Run();
    }
    // Draws the timeline straight into the host's text window, because the text log ends with the
    // first top-level window that ends. An exception from DrawTimeline is not caught on this path.
    std::string RunText() {
        const std::string text = ui.FrameText([this] {
            Editor::Bridge b = host.Make();
            studio.DrawTimeline(b);
        });
        Run();  // the Studio's own windows back for what comes next
        return text;
    }
    std::string& Text() { return studio.project.buffers.at("cinematics/opening.lua").text; }
    // ImGui adds a hash to a child window's name, so it has to be looked up, and a frame must have
    // drawn it first; before that the result is empty.
    std::string Tracks() { return UiTestHost::ChildName("##vorn_timeline", "tracks"); }
    // The evaluated table's value at a Lua expression over `t`.
    double Eval(const std::string& expression) {
        // Reads the table of the last evaluation, so a Run must come between a text change and
        // this. The pop removes either the result or, after a failure, the error message.
        lua_State* L = studio.inspectorState->lua_state();
        studio.inspectorRoot.push(L);
        lua_setglobal(L, "t");
        const std::string code = "return " + expression;
        EXPECT_EQ(luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }

    // Declared first and so destroyed last: the ImGui context outlives the Studio that draws with
    // it.
    UiTestHost ui{1600, 900};
    Studio studio;
    Testing::StudioHost host;
    Testing::TempDir dir{"vorn-studio-timeline"};
};

TEST_F(TimelineTest, PlayFromTheEndRestartsAndLongFramesAdvanceATenth) {
    Run();
    ASSERT_EQ(studio.project.error, "");
    studio.playhead = 25;
    UiTestHost::Click("##vorn_timeline", "Play scene");
    Run();
    EXPECT_TRUE(studio.scenePlaying);
    EXPECT_NEAR(studio.playhead, 1.0f / 60, 1e-5) << "back to 0, then one frame on";
    // Stays in force for the rest of the test, so the later Play moves the scene by 0.1 s per
    // frame, far from its end.
    ImGui::GetIO().DeltaTime = 0.3f;
    const float before = studio.playhead;
    Run();
    EXPECT_NEAR(studio.playhead - before, 0.1f, 1e-5);
    // A full step would reach 25.05; the clamp makes the exact comparison below possible.
    studio.playhead = 24.95f;
    Run();
    EXPECT_EQ(studio.playhead, 25.0f) << "stops exactly at the end";
    EXPECT_FALSE(studio.scenePlaying);
    ASSERT_FALSE(host.previews.empty());
    // The preview is sent after the step, so the frame that stops the scene also shows its final
    // moment.
    EXPECT_EQ(host.previews.back(), (std::pair<std::string, float>("cinematics/opening.lua", 25.0f)));

    UiTestHost::Click("##vorn_timeline", "Play scene");
    Run();
    // The button's id comes from its label, so the running scene's button has to be pressed under
    // its other name.
    UiTestHost::Click("##vorn_timeline", "Pause scene");
    Run();
    EXPECT_FALSE(studio.scenePlaying);
    UiTestHost::Click("##vorn_timeline", "Rewind");
    Run();
    EXPECT_EQ(studio.playhead, 0.0f);
}

TEST_F(TimelineTest, AddCameraKeyCopiesTheKeyBeforeAndFocusesIt) {
    Run();
    // Lies between the keys at 0 and 4, so the new key takes fov 40 and x 1 from the first.
    studio.playhead = 2;
    UiTestHost::Click("##vorn_timeline", "Add camera key here");
    Run();
    EXPECT_EQ(studio.project.error, "");
    EXPECT_TRUE(Has(Text(), "-- the opening")) << "the author's source stays";
    // The whole list is written out again, fields in the order fov, time, x, as an assignment that
    // follows the untouched source.
    EXPECT_TRUE(Has(Text(), "__vorn[\"camera\"] = {{[\"fov\"]=40,[\"time\"]=0,[\"x\"]=1,},"
                            "{[\"fov\"]=40,[\"time\"]=2,[\"x\"]=1,},{[\"fov\"]=50,[\"time\"]=4,[\"x\"]=2,},}\n"))
        << Text();
    EXPECT_EQ(studio.focusPath, "[\"camera\"][2]");
    // The key was written after that frame had evaluated the script; another frame is needed
    // before Eval sees three keys.
    Run();
    EXPECT_EQ(Eval("#t.camera"), 3);
    EXPECT_EQ(Eval("t.camera[2].time"), 2);
    EXPECT_EQ(Eval("t.camera[2].fov"), 40);
    studio.project.buffers.at("cinematics/opening.lua").Undo();
    EXPECT_EQ(Text(), kOpening) << "one undo step";

    struct Case {
        float playhead;
        const char* error;
    };
    // 4.03 is within 0.05 s of the key at 4. Time 0 also meets a key, but the range check runs
    // first and gives its message; both ends of the scene are refused.
    for (const Case& c : {Case{4.03f, "Move away from the existing camera key first"},
                          Case{0, "Move the playhead inside the scene before adding a key"},
                          Case{25, "Move the playhead inside the scene before adding a key"}}) {
        studio.playhead = c.playhead;
        UiTestHost::Click("##vorn_timeline", "Add camera key here");
        Run();
        EXPECT_EQ(studio.project.error, c.error) << c.playhead;
        EXPECT_EQ(Text(), kOpening);
    }
}

TEST_F(TimelineTest, LinesAndKeysFocusTheirPathsAndAnotherScriptRewinds) {
    const std::string text = RunText();
    EXPECT_TRUE(Has(text, "7s / greeting")) << text;
    UiTestHost::Click(Tracks().c_str(), "7s / greeting");
    Run();
    EXPECT_EQ(studio.focusPath, "[\"dialogue\"][1]");
    EXPECT_NEAR(studio.playhead, 7.9f, 1e-5);

    // A click on the camera row at 4 s picks the second key.
    ImGuiWindow* tracks = UiTestHost::Window(Tracks().c_str());
    ASSERT_NE(tracks, nullptr);
    const float s = studio.scale, x0 = tracks->DC.CursorStartPos.x;
    const float T = tracks->ContentRegionRect.Max.x - x0 - 140 * s;
    ImGuiIO& io = ImGui::GetIO();
    // Three pixels off the key's centre, within the ten scaled pixels of reach; the playhead must
    // still snap to exactly 4.
    const ImVec2 target(x0 + 140 * s + 4.0f / 25 * T + 3, tracks->DC.CursorStartPos.y + 12 * s);
    MoveTo(target.x, target.y);
    // The row reacts to the press, not the release. The button is let go for a frame afterwards so
    // that the next press counts as a new click.
    io.MouseDown[0] = true;
    Run();

    io.MouseDown[0] = false;
    Run();
    EXPECT_EQ(studio.focusPath, "[\"camera\"][2]");
    EXPECT_EQ(studio.playhead, 4.0f);
    // The actor's row below it, at its key at 6 s.
    const float actorRow = tracks->DC.CursorStartPos.y + (27 + 8 + 12) * s;
    // Down past the first row (27) and the gap (8) to the middle of the second (12), and four
    // pixels left of the key.
    MoveTo(x0 + 140 * s + 6.0f / 25 * T - 4, actorRow);
    io.MouseDown[0] = true;
    Run();
    io.MouseDown[0] = false;
    Run();
    EXPECT_EQ(studio.focusPath, "[\"actors\"][1][\"keys\"][2]");
    EXPECT_EQ(studio.playhead, 6.0f);

    // The playhead is still at 6 with an actor key focused. The reset comes before the playing
    // step, so the new script starts at exactly 0 and not one frame in.
    studio.scenePlaying = true;
    studio.project.selected = "cinematics/ending.lua";
    Run();
    EXPECT_EQ(studio.playhead, 0.0f);
    EXPECT_EQ(studio.focusPath, "");
    EXPECT_FALSE(studio.scenePlaying);
    EXPECT_EQ(studio.timelineScript, "cinematics/ending.lua");
}

TEST_F(TimelineTest, InvalidScenesShowTheReadersMessageAndCannotHang) {
    Text() = "return {camera = {{time = 1}}}";
    Run();
    EXPECT_EQ(studio.project.error, "Cinematic tracks need a first key at time 0");
    // Taking the length of this camera never returns by itself; the instruction budget has to end
    // it.
    Text() = "return {camera = setmetatable({}, {__len = function() while true do end end})}";
    const auto start = std::chrono::steady_clock::now();
    Run();
    EXPECT_TRUE(Has(studio.project.error, Scripts::kBudgetMessage)) << studio.project.error;
    // Catches a budget that ends the loop far too late; a loop that never ended would not get this
    // far.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    // With no script selected the timeline lists the cinematic buffers as buttons, labelled with
    // their paths.
    studio.project.selected.clear();
    const std::string text = RunText();
    EXPECT_TRUE(Has(text, "Select a cinematic script from the project, or open a scene:"));
    EXPECT_TRUE(Has(text, "cinematics/ending.lua"));
    UiTestHost::Click("##vorn_timeline", "cinematics/ending.lua");
    Run();
    EXPECT_EQ(studio.project.selected, "cinematics/ending.lua");
}

// Under Xvfb with the OpenGL 3 back end: a track row read back from the frame.
class TimelineReadBackTest : public TimelineTest {
protected:
    void SetUp() override {
        // A skip returns from SetUp with gl still null, and TearDown runs all the same, hence its
        // check.
        if (!Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        TimelineTest::SetUp();
        // The back end needs a current OpenGL context when it starts, so this comes before its
        // Init.
        gl = std::make_unique<Testing::GLTestContext>(1600, 900);
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
        // AssetRoot is shared by the whole test program; TearDown puts the old value back for the
        // tests that follow.
        savedRoot = Package::AssetRoot;
        Package::AssetRoot = Testing::SourceDir();
    }
    void TearDown() override {
        if (!gl) return;
        // Shut down here, while the OpenGL and ImGui contexts, both members, still exist.
        ImGui_ImplOpenGL3_Shutdown();
        Package::AssetRoot = savedRoot;
    }
    std::vector<uint8_t> Render() {
        gl->BindOffscreen();
        glViewport(0, 0, 1600, 900);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The back end's NewFrame goes before ImGui's own, which Run calls; the draw data stays
        // valid until the next frame begins.
        ImGui_ImplOpenGL3_NewFrame();
        Run();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        return gl->ReadPixels();
    }
    static bool Near(const std::vector<uint8_t>& px, float x, float y, int r, int g, int b) {
        // OpenGL returns rows from the bottom up, so y = 0 is row 899; four bytes per pixel. The
        // point must lie inside the 1600 by 900 frame.
        const uint8_t* c = &px[(size_t(900 - 1 - static_cast<int>(y)) * 1600 + static_cast<int>(x)) * 4];
        return std::abs(c[0] - r) <= 4 && std::abs(c[1] - g) <= 4 && std::abs(c[2] - b) <= 4;
    }

    std::unique_ptr<Testing::GLTestContext> gl;
    fs::path savedRoot;
};

TEST_F(TimelineReadBackTest, KeysSitAtTheirTimesAndTheFocusedOneStandsOut) {
    // The first frame takes the script as newly opened and clears focus and playhead, so both are
    // set after it.
    Render();
    studio.focusPath = "[\"camera\"][2]";
    // Keeps the playhead line clear of the points sampled at 0, 2, 4 and 6 s.
    studio.playhead = 10;
    Render();
    const std::vector<uint8_t> px = Render();
    ImGuiWindow* tracks = UiTestHost::Window(Tracks().c_str());
    ASSERT_NE(tracks, nullptr);
    const float s = studio.scale, x0 = tracks->DC.CursorStartPos.x, y0 = tracks->DC.CursorStartPos.y;
    const float T = tracks->ContentRegionRect.Max.x - x0 - 140 * s;
    auto x = [&](float t) { return x0 + 140 * s + t / 25 * T; };
    const float mid = y0 + 12 * s;
    EXPECT_TRUE(Near(px, x(0) + 3, mid, 37, 104, 94)) << "the first camera key";
    EXPECT_TRUE(Near(px, x(4), mid, 191, 88, 51)) << "the focused key";
    EXPECT_TRUE(Near(px, x(2), mid, 200, 207, 190)) << "the track line between them";
    // Sampled below the track line, at 20 of the playhead's 25 scaled pixels, where no other part
    // of the row is drawn.
    EXPECT_TRUE(Near(px, x(10), y0 + 20 * s, 222, 167, 75)) << "the playhead";
    EXPECT_TRUE(Near(px, x(6), mid + (27 + 8) * s, 37, 104, 94)) << "the actor's key at 6 s";
    // The camera has a key at 4 s, so this shows that the actor's row draws its own keys.
    EXPECT_FALSE(Near(px, x(4), mid + (27 + 8) * s, 37, 104, 94)) << "no actor key at 4 s";
}

}  // namespace
