/*
 * Drives whole Studio frames through a fake host and checks what comes out: window geometry,
 * recorded host calls, the project's error text, draft text, bytes on disk and, in one test,
 * pixels. FakeHost makes the Bridge that Studio::Draw receives, and FrameTest keeps one Studio and
 * one host alive across frames. A test aims a click or sets input first and then runs a frame,
 * because the Studio acts on input while it draws. Further frames are run where a window has to
 * appear, vanish or settle before it is checked. StatusReadBackTest repeats the pattern with a
 * real OpenGL context, so that its frames can be read back as colours.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Editor/Studio.h"
#include "Engine/Editor/StudioTestHost.h"
#include "Engine/Editor/UiTestHost.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn;
using Editor::Bridge;
using Editor::Studio;
using Testing::UiTestHost;
namespace fs = std::filesystem;

namespace {

// A host of the test's own: every callback records its call and throws when told to.
struct FakeHost {
    // Callback names in the order they ran, some with their argument appended, as in "chooseLevel
    // shifts/test_service.lua". The list grows until a test clears it.
    std::vector<std::string> calls;
    // Maps a recorded call to the message it throws. It is looked up when the callback runs, so an
    // entry added or removed between frames also affects a Bridge made earlier.
    std::map<std::string, std::string> failures;

    // The name is recorded before the throw, so a failing callback still appears in calls. Tests
    // rely on this to tell an action that failed from one that was not reached.
    void Call(const std::string& name) {
        calls.push_back(name);
        auto it = failures.find(name);
        if (it != failures.end()) throw std::runtime_error(it->second);
    }
    // The callbacks capture this host by pointer, so it must outlive the Bridge and stay where it
    // is. With cinematics false, previewCinematic stays empty, and that alone makes TabOffered
    // refuse tab 3, since readScene is set either way.
    Bridge Make(bool cinematics = false) {
        Bridge b;
        auto record = [this](const char* name) { return [this, name] { Call(name); }; };
        b.apply = record("apply");
        b.reloadLua = record("reloadLua");
        b.play = record("play");
        b.stop = record("stop");
        b.step = record("step");
        b.exit = record("exit");
        b.setInspecting = [this](bool on) { Call(on ? "setInspecting(true)" : "setInspecting(false)"); };
        b.setCrew = [this](int32_t) { Call("setCrew"); };
        b.setAllStations = [this](bool) { Call("setAllStations"); };
        b.chooseLevel = [this](const std::string& id) { Call("chooseLevel " + id); };
        b.trigger = [this](const std::string& id) { Call("trigger " + id); };
        b.addObject = [this](const std::string& id) { Call("addObject " + id); };
        if (cinematics) b.previewCinematic = [this](const std::string&, float) { Call("previewCinematic"); };
        b.transformEntity = [this](const Editor::Entity&) { Call("transformEntity"); };
        b.removeEntity = [this](const std::string&) { Call("removeEntity"); };
        // A flat projection: ten pixels a world unit.
        b.worldToScreen = [](float x, float y, float) { return std::pair<float, float>(x * 10, y * 10); };
        // The inverse of worldToScreen on the ground: world (3, 4) goes to pixel (30, 40) and
        // comes back as (3, 4).
        b.screenToGround = [](float x, float y) { return std::pair<float, float>(x / 10, y / 10); };
        // The two readers are plain functions of the shared test host and leave no entry in calls,
        // so exact comparisons of that list see actions alone.
        b.readEventGraph = &Testing::StudioHost::ReadGraph;
        b.readScene = &Testing::StudioHost::ReadScene;
        // StatusLine falls back to this text when the project has neither an error nor a status.
        b.hint = "F9: editor / play.";
        return b;
    }
};

// DrawnPanels reports in this order, whatever order the windows were begun in. A panel added to
// Studio::Draw has to be listed here too, or the exact comparisons will not notice it.
const char* const kPanels[] = {"##vorn_toolbar",   "##vorn_tabs",     "##vorn_project", "##vorn_inspector",
                               "##vorn_document",  "##vorn_timeline", "##vorn_status"};

class FrameTest : public ::testing::Test {
protected:
    // Makes a fresh Bridge for each frame, so the cinematics choice holds for that frame alone.
    // What lasts from frame to frame lives in studio and host.
    void Run(bool cinematics = false) {
        ui.Frame([&] { studio.Draw(host.Make(cinematics)); });
    }
    std::vector<std::string> DrawnPanels() const {
        std::vector<std::string> drawn;
        for (const char* name : kPanels)
            if (UiTestHost::Drawn(name)) drawn.push_back(name);
        return drawn;
    }
    // A project of real files with one changed draft.
    void OpenProject() {
        // The file must exist before LoadProject reads the folder. Afterwards disk holds a=1 and
        // the draft a=2, so HasUnsavedChanges is true, and a later read of the file shows whether
        // anything was saved.
        Testing::WriteBytes(dir / "P/scene.lua", "return {a=1}");
        Studio::LoadProject(studio.project, dir / "P");
        studio.project.buffers.at("scene.lua").SetText("return {a=2}");
    }
    std::string OnDisk() const { return Testing::ReadBytes(dir / "P/scene.lua"); }

    // At this size both ratios in LayoutScale agree, 720 / 900 = 1280 / 1600 = 0.8, so one layout
    // unit is 0.8 pixels unless a test resizes the display.
    UiTestHost ui{1280, 720};
    Studio studio;
    FakeHost host;
    Testing::TempDir dir{"vorn-studio-frame"};
};

TEST_F(FrameTest, LayoutKeepsSidePanelsAndGrowsTheMiddle) {
    struct Case {
        float width, height, scale, W;
    };
    // W is the display width in layout units. For 2560 by 1080 the height is the tighter limit:
    // min(1080 / 900, 2560 / 1600) = 1.2, and 2560 / 1.2 = 2133.333. The other two sizes have the
    // 16:9 shape of the layout and give 1600.
    const Case cases[] = {{1280, 720, 0.8f, 1600}, {2560, 1080, 1.2f, 2133.333f}, {1600, 900, 1.0f, 1600}};
    const ImGuiStyle before = ImGui::GetStyle();
    for (const Case& c : cases) {
        ui.Resize(c.width, c.height);
        Run();
        // H can be a constant because the height sets the scale in all three cases: 720 / 0.8,
        // 1080 / 1.2 and 900 / 1.0 are each 900.
        const float s = studio.scale, H = 900;
        EXPECT_NEAR(s, c.scale, 1e-5) << c.width;
        EXPECT_NEAR(c.width / s, c.W, 0.01) << c.width;
        // ImGui places windows on whole pixels.
        ImGuiWindow* inspector = UiTestHost::Window("##vorn_inspector");
        ASSERT_NE(inspector, nullptr);
        EXPECT_NEAR(inspector->Pos.x, (c.W - 357) * s, 1.0);
        EXPECT_NEAR(inspector->Size.x, 357 * s, 1.0) << "side panels keep their layout width";
        EXPECT_NEAR(inspector->Size.y, (H - 128) * s, 1.0);
        EXPECT_NEAR(UiTestHost::Window("##vorn_project")->Size.x, 262 * s, 1.0);
        EXPECT_NEAR(UiTestHost::Window("##vorn_tabs")->Size.x, (c.W - 635) * s, 1.0) << "the middle grows";
        EXPECT_NEAR(UiTestHost::Window("##vorn_status")->Pos.y, (H - 54) * s, 1.0);
        EXPECT_NEAR(UiTestHost::Window("##vorn_toolbar")->Size.x, c.width, 1.0);
        // BeginPanel divides the wanted height by the font's own size, so the product is
        // independent of which font is loaded: at scale 0.8 the text is 16.8 pixels high.
        EXPECT_NEAR(ImGui::GetFont()->FontSize * inspector->FontWindowScale, 21 * s, 1e-3) << "text 21 units high";
        // The view has to fit the gap the panels leave. At 1280 by 720 that is x = 270 * 0.8 =
        // 216, width = 1280 - 508 = 772 and height = 720 - 150.4 = 569.6.
        const Editor::PixelRect view = studio.GameViewRect(c.width, c.height);
        EXPECT_NEAR(view.x, 270 * s, 0.01);
        EXPECT_NEAR(view.width, c.width - 635 * s, 0.01);
        EXPECT_NEAR(view.height, c.height - 188 * s, 0.01);
    }
    EXPECT_EQ(ImGui::GetStyle().WindowRounding, before.WindowRounding) << "the theme lasts only for Draw";
    EXPECT_EQ(ImGui::GetStyle().Colors[ImGuiCol_WindowBg].x, before.Colors[ImGuiCol_WindowBg].x);

    // GameViewRect works from its arguments and the Studio's state, so no frame is needed here.
    // The timeline takes more of the height: 720 - 372 = 348 pixels remain.
    studio.tab = 3;
    EXPECT_NEAR(studio.GameViewRect(1280, 720).height, 720 - 465 * 0.8f, 0.01);
    // Live play is tested before the tab, so tab 3 no longer matters: the view spans the full
    // width from y = 51.2 and is 720 - 88 = 632 pixels high.
    studio.playing = true;
    const Editor::PixelRect live = studio.GameViewRect(1280, 720);
    EXPECT_EQ(live.x, 0);
    EXPECT_NEAR(live.y, 64 * 0.8f, 0.01);
    EXPECT_EQ(live.width, 1280);
    EXPECT_NEAR(live.height, 720 - 110 * 0.8f, 0.01);
}

TEST_F(FrameTest, TabsOfferCinematicsOnlyWithAPreviewCallback) {
    Run();
    // A marker value: TabBar sets the selection to -1 whenever one of its buttons fires, so a
    // surviving 4 shows that the next click reached none.
    studio.selection = 4;
    UiTestHost::Click("##vorn_tabs", "Cinematics");
    Run();
    EXPECT_EQ(studio.tab, 0) << "no Cinematics button without previewCinematic";
    EXPECT_EQ(studio.selection, 4);
    UiTestHost::Click("##vorn_tabs", "Event graph");
    Run();
    EXPECT_EQ(studio.tab, 2);
    EXPECT_EQ(studio.selection, -1) << "a tab switch clears the selection";
    Run();
    EXPECT_TRUE(UiTestHost::Drawn("##vorn_document"));
    UiTestHost::Click("##vorn_tabs", "Lua source");
    Run();
    EXPECT_EQ(studio.tab, 1);

    // From here each frame must ask for cinematics. A plain Run would hand Draw a Bridge without
    // previewCinematic, and Draw would put tab 3 back to 0 before drawing.
    Run(true);
    UiTestHost::Click("##vorn_tabs", "Cinematics");
    Run(true);
    EXPECT_EQ(studio.tab, 3);
    Run(true);
    EXPECT_TRUE(UiTestHost::Drawn("##vorn_timeline"));
    EXPECT_FALSE(UiTestHost::Drawn("##vorn_document"));
    UiTestHost::Click("##vorn_tabs", "World");
    Run(true);
    EXPECT_EQ(studio.tab, 0);
}

TEST_F(FrameTest, AHostWithoutAReaderHasNoTabForItAndNoActionCallsAnEmptyMember) {
    struct Case {
        const char* without;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*clear)(Bridge&);
        const char* hidden;
    };
    const Case cases[] = {
        {"readEventGraph", [](Bridge& b) { b.readEventGraph = nullptr; }, "Event graph"},
        {"readScene", [](Bridge& b) { b.readScene = nullptr; }, "Cinematics"},
        {"previewCinematic", [](Bridge& b) { b.previewCinematic = nullptr; }, "Cinematics"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.without);
        // Starts on the very tab whose reader is about to be removed, so the first Draw has to
        // fall back to tab 0 by itself. Tab 3 needs both readScene and previewCinematic, hence two
        // cases for Cinematics.
        studio.tab = c.hidden == std::string("Event graph") ? 2 : 3;  // left there by an earlier host
        Bridge b = host.Make(true);
        c.clear(b);
        ui.Frame([&] { studio.Draw(b); });
        EXPECT_EQ(studio.tab, 0) << "a tab the host cannot read is not kept";
        UiTestHost::Click("##vorn_tabs", c.hidden);
        ui.Frame([&] { studio.Draw(b); });
        EXPECT_EQ(studio.tab, 0) << "and not offered";
        // The error stays empty because Draw corrects the tab before it draws any panel that would
        // use the missing reader.
        EXPECT_EQ(studio.project.error, "");
    }

    // Empty actions: the toolbar says so plainly, never with the library's own text.
    Bridge b = host.Make(true);
    b.step = nullptr;
    b.apply = nullptr;
    b.exit = nullptr;
    b.setInspecting = nullptr;
    // The empty members are met in different ways. Step and Apply / restart pass an empty action,
    // which CallBridge refuses up front. Save sources passes a real lambda whose inner apply call
    // throws bad_function_call, so SaveSources is not reached. Exit editor checks exit itself.
    for (const char* button : {"Step", "Apply / restart", "Save sources", "Exit editor"}) {
        SCOPED_TRACE(button);
        ui.Frame([&] { studio.Draw(b); });
        UiTestHost::Click("##vorn_toolbar", button);
        ui.Frame([&] { studio.Draw(b); });
        EXPECT_EQ(studio.project.error.find("bad_function_call"), std::string::npos) << studio.project.error;
        // Exit editor is left out because it does not go through CallBridge: with no draft changed
        // and exit empty, the click sets no error of its own.
        if (std::string(button) != "Exit editor") EXPECT_EQ(studio.project.error, Studio::kNotOffered);
    }
    // bad_alloc derives from neither runtime_error nor logic_error, so it lands in the handler for
    // std::exception, which replaces its text with the general message.
    studio.CallBridge([] { throw std::bad_alloc(); }, true);
    EXPECT_EQ(studio.project.error, Studio::kInternalError);
    // invalid_argument is a logic_error, and for those CallBridge shows what() unchanged.
    studio.CallBridge([] { throw std::invalid_argument("Invalid script setting: x"); }, true);
    EXPECT_EQ(studio.project.error, "Invalid script setting: x") << "a message of its own is kept";
}

TEST_F(FrameTest, PlayingLiveDrawsOnlyToolbarAndStatus) {
    Run();
    EXPECT_EQ(DrawnPanels(), (std::vector<std::string>{"##vorn_toolbar", "##vorn_tabs", "##vorn_project",
                                                       "##vorn_inspector", "##vorn_status"}));
    UiTestHost::Click("##vorn_toolbar", "Play draft");
    Run();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"play"}));
    // The play callback merely records its call, so the Studio still counts as stopped until this
    // flag is set by hand.
    studio.playing = true;  // the host's part
    Run();
    EXPECT_EQ(DrawnPanels(), (std::vector<std::string>{"##vorn_toolbar", "##vorn_status"}));

    // The button's label follows the inspecting flag, which the Studio flips itself before telling
    // the host. The same button is therefore clicked as "Resume play" further down.
    UiTestHost::Click("##vorn_toolbar", "Inspect live");
    Run();
    EXPECT_TRUE(studio.inspecting);
    EXPECT_EQ(host.calls.back(), "setInspecting(true)");
    Run();
    EXPECT_EQ(DrawnPanels().size(), 5u) << "inspecting shows every panel again";
    UiTestHost::Click("##vorn_toolbar", "Resume play");
    Run();
    EXPECT_FALSE(studio.inspecting);
    EXPECT_EQ(host.calls.back(), "setInspecting(false)");
    UiTestHost::Click("##vorn_toolbar", "Stop & restore");
    Run();
    EXPECT_EQ(host.calls.back(), "stop");
}

TEST_F(FrameTest, ButtonErrorStaysUntilALaterButtonCompletes) {
    host.failures["apply"] = "Patio route blocked. Keep the doorway, street gate and station approaches clear.";
    Run();
    UiTestHost::Click("##vorn_toolbar", "Apply / restart");
    Run();
    EXPECT_EQ(studio.project.error, host.failures["apply"]);
    // Nothing is clicked in these two frames. The toolbar runs CallBridge with clearError set only
    // when a button fires, and StatusLine just reads the error.
    Run();
    Run();
    EXPECT_EQ(studio.project.error, host.failures["apply"]) << "frames without a button keep it";
    host.failures["reloadLua"] = "Reload Lua preserves state for rules/*.lua.";
    UiTestHost::Click("##vorn_toolbar", "Reload Lua");
    Run();
    EXPECT_EQ(studio.project.error, host.failures["reloadLua"]) << "a later failure replaces it";
    // Step has no entry in failures, so its action returns normally and CallBridge clears the
    // error. That apply would still fail does not matter, as the message belongs to the last
    // action, not to a state.
    UiTestHost::Click("##vorn_toolbar", "Step");
    Run();
    EXPECT_EQ(studio.project.error, "");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"apply", "reloadLua", "step"}));
}

TEST_F(FrameTest, SaveSourcesRunsApplyFirstAndAFailureTouchesNoFile) {
    OpenProject();
    host.failures["apply"] = "Chef spawn overlaps a wall or station";
    Run();
    // The button's action calls apply and then SaveSources inside one CallBridge, so the throw
    // from apply skips the write and the draft stays unsaved.
    UiTestHost::Click("##vorn_toolbar", "Save sources");
    Run();
    EXPECT_EQ(studio.project.error, "Chef spawn overlaps a wall or station");
    EXPECT_EQ(OnDisk(), "return {a=1}");
    EXPECT_TRUE(Studio::HasUnsavedChanges(studio.project));
    host.failures.clear();
    // Apply alone clears the message but writes no file. The save that follows is what brings a=2
    // to disk.
    UiTestHost::Click("##vorn_toolbar", "Apply / restart");
    Run();
    EXPECT_EQ(studio.project.error, "") << "a later successful apply clears it";
    UiTestHost::Click("##vorn_toolbar", "Save sources");
    Run();
    EXPECT_EQ(OnDisk(), "return {a=2}");
    EXPECT_EQ(studio.project.status, "Saved Lua sources.");
}

TEST_F(FrameTest, LuaSourceTabTestsBehaviorsAndTypesIntoTheDraft) {
    OpenProject();
    studio.tab = 1;
    // One Bridge serves every frame here, because Run would make a new one without the behaviors.
    // Its callbacks still record into host.
    Bridge bridge = host.Make();
    // ScriptTab offers a behavior when its path equals that of the current buffer. The second
    // entry has another path, so its level must not turn up in calls.
    bridge.behaviors = {{"scene.lua", "Scene", "Edit the scene.", "shifts/test_service.lua"},
                        {"rules/other.lua", "Other", "Not this one.", "shifts/other.lua"}};
    auto run = [&] { ui.Frame([&] { studio.Draw(bridge); }); };
    run();
    UiTestHost::Click("##vorn_document", "Test behavior");
    run();
    // The order matters: the level is chosen first, so that play starts with it.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"chooseLevel shifts/test_service.lua", "play"}));

    auto& buffer = studio.project.buffers.at("scene.lua");
    const size_t steps = buffer.undo.size();
    // A mouse click low in the document panel, where the source box fills the rest of it.
    ImGuiWindow* document = UiTestHost::Window("##vorn_document");
    ASSERT_NE(document, nullptr);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(document->Pos.x + document->Size.x / 2, document->Pos.y + document->Size.y * 0.8f);
    // Press and release get a frame each, because ImGui compares the button's state from one frame
    // to the next. Both set within a single frame would leave it no press to see.
    io.MouseDown[0] = true;
    run();
    io.MouseDown[0] = false;
    run();
    io.AddInputCharacter('x');
    run();
    run();
    // The draft had 12 bytes and now has 13. Where the x landed depends on the caret the click
    // left, so only its presence is checked.
    EXPECT_EQ(buffer.text.size(), std::string("return {a=2}").size() + 1) << buffer.text;
    EXPECT_NE(buffer.text.find('x'), std::string::npos);
    // The second, idle frame must not add a step: ScriptTab calls Type only when the box's copy
    // differs from the draft.
    EXPECT_EQ(buffer.undo.size(), steps + 1) << "one step for the frame in which the text changed";
}

// Thirteen letters typed into the source box, two a frame as a quick typist's come, are three
// clicks of Undo: a word, a word with its newline, a letter.
TEST_F(FrameTest, UndoTakesBackARunOfTypingAtATime) {
    OpenProject();
    studio.tab = 1;
    Bridge bridge = host.Make();
    auto run = [&] { ui.Frame([&] { studio.Draw(bridge); }); };
    run();
    auto& buffer = studio.project.buffers.at("scene.lua");
    const std::string before = buffer.text;
    ImGuiWindow* document = UiTestHost::Window("##vorn_document");
    ASSERT_NE(document, nullptr);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(document->Pos.x + document->Size.x / 2, document->Pos.y + document->Size.y * 0.8f);
    io.MouseDown[0] = true;
    run();
    io.MouseDown[0] = false;
    run();
    const std::string typed = "hello world\nx";
    // Seven frames: "he", "ll", "o ", "wo", "rl", "d" with the newline, and "x" alone. The pairs
    // happen to end exactly where the words do, so each expected undo step is made of whole
    // frames.
    for (size_t i = 0; i < typed.size(); i += 2) {
        for (size_t j = i; j < std::min(typed.size(), i + 2); ++j) io.AddInputCharacter(static_cast<unsigned>(typed[j]));
        run();
    }
    run();
    // The insertion point comes from the click, so it is looked up. Finding the text in one piece
    // also proves that no letter was lost or reordered between frames.
    const size_t at = buffer.text.find(typed);
    ASSERT_NE(at, std::string::npos) << buffer.text;
    ASSERT_EQ(buffer.text.size(), before.size() + typed.size());
    // Builds the expected draft by putting the part still left back at the place of typing. An
    // empty part gives the original text.
    auto with = [&](const std::string& part) { return std::string(before).insert(at, part); };
    // Undo is pressed as the mouse or the keyboard would: the source box lets go of the text.
    for (const std::string& left : {"hello world\n", "hello ", ""}) {
        // One frame takes the click. The text must still hold after the next one too, which shows
        // that the source box has not typed its older copy back into the draft.
        UiTestHost::Click("##vorn_project", "Undo");
        run();
        run();
        EXPECT_EQ(buffer.text, with(left));
    }
    EXPECT_EQ(buffer.text, before);
    // Redo moves by the same runs as Undo: one click brings back the six characters of "hello ",
    // not a single letter.
    UiTestHost::Click("##vorn_project", "Redo");
    run();
    run();
    EXPECT_EQ(buffer.text, with("hello "));
}

TEST_F(FrameTest, ExitWithoutUnsavedDraftsExitsAtOnce) {
    // No project has been loaded, so there is no changed draft and the button calls exit directly
    // instead of opening the popup.
    Run();
    UiTestHost::Click("##vorn_toolbar", "Exit editor");
    Run();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"exit"}));
    Run();
    EXPECT_FALSE(UiTestHost::Drawn("Unsaved draft"));
}

TEST_F(FrameTest, ExitWithUnsavedDraftsAsksFirst) {
    OpenProject();
    // The first frame takes the click and begins the modal, and the second gets past the frame in
    // which it appears. A failed assertion here leaves just this lambda, not the test that called
    // it.
    auto openPopup = [&] {
        UiTestHost::Click("##vorn_toolbar", "Exit editor");
        Run();
        Run();
        ASSERT_TRUE(UiTestHost::Drawn("Unsaved draft"));
    };
    Run();
    openPopup();
    EXPECT_TRUE(host.calls.empty()) << "exit waits for a choice";
    UiTestHost::Click("Unsaved draft", "Keep editing");
    Run();
    Run();
    EXPECT_FALSE(UiTestHost::Drawn("Unsaved draft"));
    EXPECT_TRUE(host.calls.empty());

    openPopup();
    host.failures["apply"] = "Patio route blocked.";
    // Apply, save, exit and the closing of the popup form one action, in that order. When apply
    // throws, the three later steps are skipped, which is why the popup is still there to retry
    // from.
    UiTestHost::Click("Unsaved draft", "Save & exit");
    Run();
    Run();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"apply"}));
    EXPECT_EQ(studio.project.error, "Patio route blocked.");
    EXPECT_TRUE(UiTestHost::Drawn("Unsaved draft")) << "the popup stays with the error shown";
    EXPECT_EQ(OnDisk(), "return {a=1}");

    host.failures.clear();
    UiTestHost::Click("Unsaved draft", "Save & exit");
    Run();
    Run();
    // The first "apply" is the failed attempt, recorded before it threw. The second try runs
    // through to exit.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"apply", "apply", "exit"}));
    EXPECT_EQ(OnDisk(), "return {a=2}");
    EXPECT_FALSE(UiTestHost::Drawn("Unsaved draft"));

    // The save made draft and disk equal, so a new change is needed before Exit editor will ask
    // again.
    studio.project.buffers.at("scene.lua").SetText("return {a=3}");
    host.calls.clear();
    openPopup();
    UiTestHost::Click("Unsaved draft", "Discard & exit");
    Run();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"exit"}));
    EXPECT_EQ(OnDisk(), "return {a=2}") << "discarding writes nothing";
    EXPECT_EQ(studio.project.buffers.at("scene.lua").text, "return {a=3}") << "and changes no buffer";
}

// The choice opens ringed on "Keep editing" (a click opened it, which hides ImGui's ring), and
// Return takes the ringed choice: staying, or, with the ring moved, discarding.
TEST_F(FrameTest, ReturnTakesTheRingedChoice) {
    OpenProject();
    // Keyboard navigation on, as the engine's frame has it.
    ImGuiIO& io = ImGui::GetIO();
    // Toolbar finds Enter and Escape through GetKeyIndex, which reads this map. Each ImGui key
    // gets an index of its own from 256 up, so no two keys share a slot.
    for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = 256 + key;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    Run();
    ImGuiContext& g = *GImGui;
    for (const char* ringed : {"Keep editing", "Discard & exit"}) {
        SCOPED_TRACE(ringed);
        UiTestHost::Click("##vorn_toolbar", "Exit editor");
        // Puts the ring in the hidden state, so the check below passes only if Toolbar switches it
        // on when the popup appears.
        g.NavDisableHighlight = true;  // as after a click
        Run();
        Run();
        ASSERT_TRUE(UiTestHost::Drawn("Unsaved draft"));
        EXPECT_EQ(g.NavId, UiTestHost::ItemId("Unsaved draft", "Keep editing"));
        EXPECT_FALSE(g.NavDisableHighlight) << "the ring is drawn";
        // Moves the ring by writing the navigation id directly. Toolbar compares this id with
        // those of its three buttons when Return is pressed.
        if (std::string(ringed) != "Keep editing") g.NavId = UiTestHost::ItemId("Unsaved draft", ringed);
        // The key goes down after the popup's first frame, since Toolbar ignores Return while the
        // popup is appearing. The release that follows lets the next round's press count as a new
        // one.
        UiTestHost::SetKey(ImGuiKey_Enter, true);
        Run();
        UiTestHost::SetKey(ImGuiKey_Enter, false);
        Run();
        Run();
        EXPECT_FALSE(UiTestHost::Drawn("Unsaved draft"));
        EXPECT_EQ(host.calls, std::string(ringed) == "Keep editing" ? std::vector<std::string>{}
                                                                     : std::vector<std::string>{"exit"});
        EXPECT_EQ(OnDisk(), "return {a=1}");
        // The second round can open the popup again because neither choice saves or alters the
        // draft, so it still has unsaved changes.
        host.calls.clear();
    }
}

// Escape and a pad's B leave the choice as "Keep editing" does: the Studio stays, nothing saved.
TEST_F(FrameTest, EscapeAndBKeepEditing) {
    OpenProject();
    Run();
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "B" : "Escape");
        UiTestHost::Click("##vorn_toolbar", "Exit editor");
        Run();
        Run();
        ASSERT_TRUE(UiTestHost::Drawn("Unsaved draft"));
        // Pad input is an analogue value per navigation action, and 1 is fully pressed. Both
        // inputs are released after the frame, whichever was used, so the next round starts with
        // neither held.
        if (pad) ImGui::GetIO().NavInputs[ImGuiNavInput_Cancel] = 1.0f;
        else UiTestHost::SetKey(ImGuiKey_Escape, true);
        Run();
        ImGui::GetIO().NavInputs[ImGuiNavInput_Cancel] = 0.0f;
        UiTestHost::SetKey(ImGuiKey_Escape, false);
        Run();
        Run();
        EXPECT_FALSE(UiTestHost::Drawn("Unsaved draft"));
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(OnDisk(), "return {a=1}");
    }
}

TEST_F(FrameTest, AnErrorLeavingDrawLeavesTheFrameAsItWas) {
    // Passing a font makes Draw push it, which gives the error path a font to pop as well as
    // windows and a style.
    ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    Run();
    const ImGuiStyle before = ImGui::GetStyle();
    // The scene overlay projects outside CallBridge: a projection that throws leaves Draw.
    for (int round = 0; round < 2; ++round) {
        Run();
        Bridge broken = host.Make();
        broken.worldToScreen = [](float, float, float) -> std::pair<float, float> {
            throw std::runtime_error("projection lost");
        };
        // The frame is opened by hand, so that the state can be examined after the exception
        // leaves Draw and before the frame is rendered.
        ImGui::NewFrame();
        ImGuiContext& g = *ImGui::GetCurrentContext();
        // Taken after NewFrame, which already has a fallback window of its own open. The count is
        // therefore compared with this value and not with zero.
        const int windows = g.CurrentWindowStack.Size;
        EXPECT_THROW(studio.Draw(broken, font), std::runtime_error) << round;
        EXPECT_EQ(g.CurrentWindowStack.Size, windows) << "every window Draw began is ended";
        EXPECT_EQ(g.FontStack.Size, 0) << "the font is popped";
        EXPECT_EQ(ImGui::GetStyle().WindowRounding, before.WindowRounding) << "the style is restored";
        EXPECT_EQ(ImGui::GetStyle().Colors[ImGuiCol_Text].x, before.Colors[ImGuiCol_Text].x);
        ImGui::Begin("host window after the error");
        ImGui::End();
        ImGui::Render();  // would assert on a window left open
    }
    studio.playing = false;
    Run();
    EXPECT_TRUE(UiTestHost::Drawn("##vorn_status")) << "the next frame draws normally";
}

TEST_F(FrameTest, CallBridgeUnwindsWhatTheActionLeftOpen) {
    ui.Frame([&] {
        ImGui::Begin("host");
        ImGuiContext& g = *ImGui::GetCurrentContext();
        ImGuiWindow* window = g.CurrentWindow;
        const int ids = window->IDStack.Size, colours = g.ColorStack.Size;
        // Leaves five things open across two windows. Restore ends the child first, dropping its
        // item width, then pops the tree node with the id it pushed, then "row", then the colour.
        // out_of_range is a logic_error, so its text is kept.
        studio.CallBridge(
            [] {
                ImGui::PushID("row");
                ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 0, 0, 255));
                ImGui::TreeNodeEx("node", ImGuiTreeNodeFlags_DefaultOpen);
                ImGui::BeginChild("child", ImVec2(100, 100));
                ImGui::PushItemWidth(50);
                throw std::out_of_range("no such key");
            },
            true);
        EXPECT_EQ(studio.project.error, "no such key");
        EXPECT_EQ(g.CurrentWindow, window);
        EXPECT_EQ(window->IDStack.Size, ids);
        EXPECT_EQ(g.ColorStack.Size, colours);
        EXPECT_EQ(window->DC.TreeDepth, 0);
        studio.CallBridge([] {}, false);
        EXPECT_EQ(studio.project.error, "no such key") << "keep-error actions leave it";
        studio.CallBridge([] {}, true);
        EXPECT_EQ(studio.project.error, "");
        // An int matches none of the handlers in CallBridge, so it passes straight through without
        // the checkpoint being restored. This action opens nothing, so the window can still be
        // ended normally.
        EXPECT_THROW(studio.CallBridge([] { throw 42; }, true), int) << "only standard exceptions are caught";
        ImGui::End();
    });
    // Between frames (a host's own code) the rule is the same, with nothing of ImGui to unwind.
    studio.CallBridge([] { throw std::runtime_error("between frames"); }, true);
    EXPECT_EQ(studio.project.error, "between frames");
}

// Under Xvfb with the OpenGL 3 back end: the status line's colour read back from the frame.
class StatusReadBackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping leaves ui null, and TearDown uses that to know there is no back end to shut
        // down.
        if (!Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        // The OpenGL context comes first and the ImGui host second, because initialising the back
        // end needs both.
        gl = std::make_unique<Testing::GLTestContext>(1280, 720);
        ui = std::make_unique<UiTestHost>(1280, 720);
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
        // AssetRoot is shared by the whole process, so the old value is put back in TearDown for
        // the tests that run later.
        savedRoot = Package::AssetRoot;
        Package::AssetRoot = Testing::SourceDir();  // the engine's logo
    }
    void TearDown() override {
        if (!ui) return;
        ImGui_ImplOpenGL3_Shutdown();
        Package::AssetRoot = savedRoot;
    }
    // Draws one frame and counts the status line's pixels of each colour.
    std::pair<int, int> ErrorAndStatusPixels() {
        gl->BindOffscreen();
        glViewport(0, 0, 1280, 720);
        // Black has equal red and green, so whatever the Studio does not cover counts towards
        // neither colour.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The back end's own NewFrame runs before ImGui's, and the draw data is valid once the
        // ImGui frame has been completed.
        ImGui_ImplOpenGL3_NewFrame();
        ui->Frame([&] { studio.Draw(host.Make()); });
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        const std::vector<uint8_t> px = gl->ReadPixels();
        int error = 0, status = 0;
        // The status panel is the bottom 54 layout units (43 pixels at this size); rows from the bottom.
        for (int y = 2; y < 40; ++y)
            for (int x = 0; x < 1280; ++x) {
                // Four bytes a pixel, in rows of 1280.
                const uint8_t* p = &px[(size_t(y) * 1280 + x) * 4];
                // Red minus green tells the two apart. The error colour is about 186 to 82, a gap
                // of 104, and the status colour about 37 to 104, a gap of 67 the other way. The
                // panel's background differs by roughly 3, so 40 leaves it out while still
                // counting partly blended glyph edges.
                const int r = p[0], g = p[1];
                if (r - g > 40) ++error;    // towards 0.73, 0.32, 0.21
                if (g - r > 40) ++status;   // towards 0.145, 0.408, 0.369
            }
        return {error, status};
    }

    // Declared first and so destroyed last: the ImGui host and the Studio, whose logo has loaded a
    // texture, go while the context still exists.
    std::unique_ptr<Testing::GLTestContext> gl;
    std::unique_ptr<UiTestHost> ui;
    fs::path savedRoot;
    Studio studio;
    FakeHost host;
};

TEST_F(StatusReadBackTest, FailingButtonShowsInTheErrorColourUntilALaterButtonCompletes) {
    auto [error0, status0] = ErrorAndStatusPixels();
    EXPECT_EQ(error0, 0);
    EXPECT_GT(status0, 20) << "the hint in the status colour";
    EXPECT_NE(studio.logo.Texture(), nullptr) << "the toolbar loaded the logo";

    host.failures["play"] = "Action unavailable in this scenario: play";
    UiTestHost::Click("##vorn_toolbar", "Play draft");
    // The error already shows in the frame that took the click, because Draw puts the status line
    // after the toolbar. StatusLine draws either the error or the hint, hence no status pixels at
    // all.
    auto [error1, status1] = ErrorAndStatusPixels();
    EXPECT_GT(error1, 20);
    EXPECT_EQ(status1, 0);
    auto [error2, status2] = ErrorAndStatusPixels();
    EXPECT_GT(error2, 20) << "still shown on the next frame";

    // Apply has no failure set, so it completes, the error is cleared and the hint returns within
    // the same frame.
    UiTestHost::Click("##vorn_toolbar", "Apply / restart");
    auto [error3, status3] = ErrorAndStatusPixels();
    EXPECT_EQ(error3, 0);
    EXPECT_GT(status3, 20);
}

}  // namespace
