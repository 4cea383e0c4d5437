#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <backends/imgui_impl_opengl3.h>

#include <chrono>
#include <cstdlib>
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

// Plain substring search, so an expected line matches wherever it stands in the draft.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::string kGraph = "events/my_event.lua";

class GraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A game.lua that returns an empty table is all the project these tests start from.
        Testing::WriteBytes(dir / "P/game.lua", "return {}\n");
        studio.LoadProject(dir / "P");
    }
    // "New graph" clicked in the project panel, and the graph tab drawn once.
    void NewGraph() {
        // The first frame puts the button on screen so that the click has something to hit.
        Run();
        UiTestHost::Click("##vorn_project", "New graph");
        Run();
        // 2 is the tab number that GraphNodeFields also tests for. A failed ASSERT leaves this
        // helper, not the calling test.
        ASSERT_EQ(studio.tab, 2);
        Run();
    }
    std::function<void()> Body() {
        return [this] { studio.Draw(host.Make()); };
    }
    void Run() { ui.Frame(Body()); }
    // A live reference: assigning to it replaces the draft's source directly, without an inspector
    // patch. at() throws when the selected path has no buffer.
    std::string& Text() { return studio.project.buffers.at(studio.project.selected).text; }
    ImGuiWindow* Canvas() {
        const std::string name = UiTestHost::ChildName("##vorn_document", "graphCanvas");
        return name.empty() ? nullptr : UiTestHost::Window(name.c_str());
    }
    // ImGui keeps a window it has once made, so finding it is not enough; Active tells whether the
    // last frame submitted it.
    bool CanvasDrawn() { return Canvas() && Canvas()->Active; }
    // Where a canvas point lies on the screen.
    ImVec2 OnCanvas(float x, float y) {
        // The same point EventGraphView takes as its origin, which keeps test coordinates equal to
        // node coordinates. The canvas must have been drawn, as Canvas() is used here without a
        // null check.
        const ImVec2 origin = Canvas()->DC.CursorStartPos;
        return ImVec2(origin.x + x * studio.scale, origin.y + y * studio.scale);
    }
    // The mouse moves to a point over two frames (ImGui reads a still mouse as no movement).
    void MoveMouse(ImVec2 to) {
        ImGui::GetIO().MousePos = ImVec2(to.x - 1, to.y);
        Run();
        ImGui::GetIO().MousePos = to;
        Run();
    }

    UiTestHost ui{1600, 900};
    Studio studio;
    Testing::StudioHost host;
    Testing::TempDir dir{"vorn-studio-graph"};
};

TEST_F(GraphTest, RunInPreviewPlaysThenStartsThisGraph) {
    NewGraph();
    EXPECT_TRUE(CanvasDrawn());
    EXPECT_EQ(studio.project.error, "");
    UiTestHost::Click("##vorn_document", "Run in preview");
    Run();
    // The whole list is compared, so both the order and the absence of further calls are checked.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"play", "trigger graph:" + kGraph}));
    host.failures["trigger graph:" + kGraph] = "Action unavailable in this scenario: graph:" + kGraph;
    UiTestHost::Click("##vorn_document", "Run in preview");
    Run();
    EXPECT_EQ(studio.project.error, "Action unavailable in this scenario: graph:" + kGraph);
}

TEST_F(GraphTest, AddActionWritesAnEndNodeLinkedToTheEntry) {
    NewGraph();
    UiTestHost::Click("##vorn_document", "Add action");
    Run();
    // The template has four nodes, so the new one is number 5 and its y is 4 * 80 + 60 = 380.
    EXPECT_TRUE(Has(Text(), "\n__vorn[\"nodes\"][5] = {id=\"node_5\",op=\"end\",action=\"goal\",value=\"\","
                            "condition=\"quiet\",next=\"start\",otherwise=\"start\",number=15,x=40,y=380}\n"))
        << Text();
    Run();
    EXPECT_EQ(studio.project.error, "") << "an end node's links need not be valid yet";
    EXPECT_TRUE(CanvasDrawn());
    const std::optional<Editor::EventGraph> g = studio.ReadEventGraph(host.Make());
    ASSERT_TRUE(g);
    ASSERT_EQ(g->nodes.size(), 5u);
    EXPECT_EQ(g->nodes[4].y, 380);
}

TEST_F(GraphTest, DraggingUpLeftStopsAtTheCanvasEdge) {
    NewGraph();
    // Creating the graph may have recorded steps of its own, so only those added after this point
    // are counted.
    const size_t steps = studio.CurrentBuffer()->undo.size();
    MoveMouse(OnCanvas(100, 100));  // on the start card (30, 70)
    ImGuiIO& io = ImGui::GetIO();
    io.MouseDown[0] = true;
    Run();
    // Five moves of 20 pixels. At scale 1 the card's x goes 30, 10, 0 and its y 70, 50, 30, 10, 0,
    // so both are stopped at the edge before the drag ends.
    for (int i = 1; i <= 5; ++i) {
        io.MousePos = ImVec2(io.MousePos.x - 20, io.MousePos.y - 20);
        Run();
        // A patch line with a negative value would contain this text, so going below 0 for even
        // one frame is caught.
        EXPECT_FALSE(Has(Text(), "] = -")) << "frame " << i << ": " << Text();
    }
    io.MouseDown[0] = false;
    Run();
    Run();
    const std::optional<Editor::EventGraph> g = studio.ReadEventGraph(host.Make());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->nodes[0].x, 0);
    EXPECT_EQ(g->nodes[0].y, 0);
    EXPECT_TRUE(Has(Text(), "__vorn[\"nodes\"][1][\"x\"] = 0.000000\n"));
    EXPECT_EQ(g->nodes[1].x, 260) << "only the dragged card moves";
    // At scale 1, x changes twice and y four times, which makes 6 steps; the bounds leave some
    // room around that.
    const size_t recorded = studio.CurrentBuffer()->undo.size() - steps;
    EXPECT_GE(recorded, 2u);
    EXPECT_LE(recorded, 8u) << "a step per changed coordinate, none once both stay at 0";
}

TEST_F(GraphTest, InvalidGraphsShowTheReadersMessageAndNoCanvas) {
    NewGraph();
    // With a node selected, the inspector's node fields also face the invalid graph.
    studio.selection = 0;
    Text() = "return {kind='event_graph', nodes={{id='start', next='nowhere'}}}";
    Run();
    EXPECT_EQ(studio.project.error, kGraph + ": invalid next link on start");
    EXPECT_FALSE(CanvasDrawn());
    Run();
    EXPECT_EQ(studio.project.error, kGraph + ": invalid next link on start") << "again every frame";

    // Asking for the length of nodes runs a metamethod that never returns, so the frame ends only
    // if the script budget stops it.
    Text() = "return {kind='event_graph', nodes=setmetatable({}, {__len=function() while true do end end})}";
    const auto start = std::chrono::steady_clock::now();
    Run();
    EXPECT_TRUE(Has(studio.project.error, Scripts::kBudgetMessage)) << studio.project.error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    // A host reader on the bare C API, unprotected: a looping metamethod still stops, with the message.
    Editor::Bridge bare = host.Make();
    bare.readEventGraph = [](const sol::object& table, const std::string&) -> std::optional<Editor::EventGraph> {
        lua_State* L = table.lua_state();
        table.push(L);
        // lua_getfield honours __index, so the endless loop of the script below runs inside this
        // reader.
        lua_getfield(L, -1, "kind");
        lua_pop(L, 2);
        return std::nullopt;
    };
    Text() = "return setmetatable({}, {__index=function() while true do end end})";
    ui.Frame([&] { studio.Draw(bare); });
    EXPECT_TRUE(Has(studio.project.error, Scripts::kBudgetMessage)) << studio.project.error;

    Text() = "return {}";
    // Cleared so that the last check shows a plain table raises no error of its own: it is not a
    // graph, but not a fault either.
    studio.project.error.clear();
    const std::string text = ui.FrameText([&] {
        Editor::Bridge b = host.Make();
        studio.EventGraphView(b, 900, 600);
    });
    EXPECT_TRUE(Has(text, "This script is not an event graph. Select a file under events/ in the project panel, or "
                          "choose New graph."))
        << text;
    Run();
    EXPECT_EQ(studio.project.error, "");
    EXPECT_FALSE(CanvasDrawn());
}

TEST_F(GraphTest, NodeEditorShowsTheSelectedNodesFieldsAndPatchesLinks) {
    NewGraph();
    // The node fields, above the value tree (which the text log opens all the way).
    auto inspector = [&] {
        const std::string text = ui.FrameText([&] {
            Editor::Bridge b = host.Make();
            studio.NodeEditor(b);
        });
        Run();
        // ImGui logs a separator as a row of dashes, and GraphNodeFields ends with one, so the cut
        // keeps what comes before it. With no dashes, find gives npos and the whole text is
        // returned.
        return text.substr(0, text.find("----"));
    };
    studio.selection = 1;  // the wait
    std::string text = inspector();
    EXPECT_TRUE(Has(text, "wait")) << text;
    EXPECT_TRUE(Has(text, "Number"));
    EXPECT_FALSE(Has(text, "condition"));
    studio.selection = 3;  // the end
    text = inspector();
    EXPECT_FALSE(Has(text, "Number"));
    EXPECT_FALSE(Has(text, "next")) << text;
    // "done" is the end node's id, shown as the heading above its fields.
    EXPECT_TRUE(Has(text, "done"));

    studio.selection = 0;
    Run();
    UiTestHost::Click("##vorn_inspector", "next");
    Run();
    Run();
    // ##Combo_00 is the name ImGui gives the popup of a combo that is not nested in another.
    UiTestHost::Click("##Combo_00", "done");
    Run();
    EXPECT_TRUE(Has(Text(), "__vorn[\"nodes\"][1][\"next\"] = \"done\"\n")) << Text();

    studio.selection = 1;
    Run();
    ui.Type(UiTestHost::ItemId("##vorn_inspector", "Number"), "2.5", Body());
    EXPECT_TRUE(Has(Text(), "__vorn[\"nodes\"][2][\"number\"] = 2.500000\n")) << Text();

    // The graph has four nodes, so GraphNodeFields must return at its range check.
    studio.selection = 9;  // past the end after an edit of the source
    Run();
    EXPECT_EQ(studio.project.error, "");
    EXPECT_FALSE(Has(inspector(), "Number"));
}

// Under Xvfb with the OpenGL 3 back end: the cards and their links read back from the frame.
class GraphReadBackTest : public GraphTest {
protected:
    void SetUp() override {
        if (!Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        GraphTest::SetUp();
        // The context has to exist before the ImGui back end is started, which makes OpenGL calls.
        gl = std::make_unique<Testing::GLTestContext>(1600, 900);
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
        // AssetRoot is global, so the old value is kept and put back for the tests that follow.
        savedRoot = Package::AssetRoot;
        Package::AssetRoot = Testing::SourceDir();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a skip in SetUp; without a display there is no
        // context and nothing to undo. Otherwise the back end is shut down here, while gl is still
        // alive.
        if (!gl) return;
        ImGui_ImplOpenGL3_Shutdown();
        Package::AssetRoot = savedRoot;
    }
    void Render() {
        gl->BindOffscreen();
        glViewport(0, 0, 1600, 900);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The back end's new frame comes before the ImGui frame, and the draw data is ready only
        // after Run has finished it.
        ImGui_ImplOpenGL3_NewFrame();
        Run();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        pixels = gl->ReadPixels();
    }
    // The pixel at a canvas point, as red, green, blue.
    std::array<int, 3> At(float x, float y) {
        const ImVec2 p = OnCanvas(x, y);
        // OpenGL stores the bottom row first, so the row is flipped: screen y 0 is row 899. Each
        // pixel takes four bytes, of which alpha is left out.
        const int px = static_cast<int>(p.x), py = 900 - 1 - static_cast<int>(p.y);
        const uint8_t* c = &pixels[(size_t(py) * 1600 + px) * 4];
        return {c[0], c[1], c[2]};
    }
    static bool Near(std::array<int, 3> c, int r, int g, int b, int tolerance = 3) {
        return std::abs(c[0] - r) <= tolerance && std::abs(c[1] - g) <= tolerance && std::abs(c[2] - b) <= tolerance;
    }

    std::unique_ptr<Testing::GLTestContext> gl;
    fs::path savedRoot;
    std::vector<uint8_t> pixels;
};

TEST_F(GraphReadBackTest, TemplateShowsFourLinkedCards) {
    NewGraph();
    Render();
    Render();
    // The template's cards start 230 apart and are 210 wide, which leaves gaps of 20. They span y
    // 70 to 138, so 130 is inside a card and 140 just below it.
    for (float x : {30.0f, 260.0f, 490.0f, 720.0f}) {
        EXPECT_TRUE(Near(At(x + 3, 90), 37, 104, 94)) << "card at " << x;
        EXPECT_TRUE(Near(At(x + 100, 130), 37, 104, 94)) << "card at " << x;
        EXPECT_FALSE(Near(At(x - 3, 90), 37, 104, 94)) << "card starts at " << x;
        EXPECT_TRUE(Near(At(x + 3, 140), 255, 252, 240)) << "card ends below " << x;
    }
    // Links in the gaps: the link colour over the canvas background.
    for (float x : {250.0f, 480.0f, 710.0f}) EXPECT_TRUE(Near(At(x, 104), 118, 159, 148, 8)) << "link at " << x;
    // The links run at y 104, half a card below 70, so 16 units lower the gap must show bare
    // canvas.
    EXPECT_TRUE(Near(At(250, 120), 255, 252, 240)) << "links run straight across";

    // A held card turns to the held colour.
    MoveMouse(OnCanvas(300, 100));
    // The point (300, 100) lies on the second card, which spans x 260 to 470. That card alone
    // changes colour; the first, sampled at x 130, keeps its own.
    ImGui::GetIO().MouseDown[0] = true;
    Render();
    EXPECT_TRUE(Near(At(360, 130), 222, 167, 75));
    EXPECT_TRUE(Near(At(130, 130), 37, 104, 94));
    ImGui::GetIO().MouseDown[0] = false;
    Render();
    EXPECT_TRUE(Near(At(360, 130), 37, 104, 94));
    EXPECT_EQ(studio.selection, 1) << "the click selected the wait node";
}

}  // namespace
