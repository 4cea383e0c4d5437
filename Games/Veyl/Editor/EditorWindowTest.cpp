// The editor window: adding, copying and deleting props, the outliner and its filter, the area
// buttons, and Ctrl+S.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Editor/UiTestHost.h"
#include "Engine/Platform/Input.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/Editor/WorldEditor.h"

namespace {

using namespace Veyl;
namespace fs = std::filesystem;
using Vorn::Testing::UiTestHost;

// These tests drive the editor in two ways: by calling its methods on a bare scene, and by drawing
// the real window in a test host and clicking its buttons by label. The fixture holds the editor,
// the scene and the two request variables, and resets the requests before each frame, so a test
// sees what the last frame asked for. The window title must match the one DrawWindow uses, since
// clicks find their target by it.
const char* const kWindow = "VEYL 3D World Editor [F3]";

// Drops the indices, so a whole outliner can be compared with a list of strings.
std::vector<std::string> Texts(const std::vector<std::pair<int, std::string>>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.second);
    return out;
}

TEST(VeylEditorWindow, AddDuplicateDelete) {
    WorldEditor ed;
    SceneData scene;
    // Looking steeply down from low height: the new prop stands on the ground, not below it.
    ed.flyPos = {1, 0.5f, 2};
    ed.yaw = 0;
    ed.pitch = -1.0f;
    ed.AddProp(scene);
    ASSERT_EQ(scene.props.size(), 1u);
    // This reference is good only until the next AddProp, which may move the vector's storage; the
    // later checks index the list again.
    const PropDef& added = scene.props[0];
    EXPECT_EQ(added.model, "apt_cardboard_box") << "no models found";
    EXPECT_FLOAT_EQ(added.pos.x, 1.0f);
    EXPECT_FLOAT_EQ(added.pos.y, 0.0f);
    // The view drops by one radian, so only cos(1), about 0.54, of the three units goes forward: z
    // is about 0.38.
    EXPECT_NEAR(added.pos.z, 2 - 3 * std::cos(1.0f), 1e-5f);
    EXPECT_EQ(added.tex, "white");
    EXPECT_FLOAT_EQ(added.interact_radius, 2.4f) << "a new prop has the table defaults";
    EXPECT_EQ(ed.selectionKind, 1);
    EXPECT_EQ(ed.selectionIndex, 0);

    ed.modelFiles = {"apt_tv", "street_tree"};
    ed.flyPos = {0, 3, 0};
    ed.pitch = 0;
    ed.AddProp(scene);
    EXPECT_EQ(scene.props[1].model, "apt_tv");
    // 3 for the height, nothing from the level view, less 0.8.
    EXPECT_NEAR(scene.props[1].pos.y, 2.2f, 1e-5f);
    EXPECT_NEAR(scene.props[1].pos.z, -3.0f, 1e-5f);
    EXPECT_EQ(ed.selectionIndex, 1);

    scene.props[1].tag = "copy me";
    ed.DuplicateSelected(scene);
    ASSERT_EQ(scene.props.size(), 3u);
    EXPECT_EQ(ed.selectionIndex, 2);
    EXPECT_EQ(scene.props[2].tag, "copy me");
    EXPECT_NEAR(scene.props[2].pos.x, 0.6f, 1e-6f);

    // Deleting the last prop clears the selection; the others stay in order.
    ed.DeleteSelected(scene);
    EXPECT_EQ(ed.selectionKind, 0);
    EXPECT_EQ(ed.selectionIndex, -1);
    EXPECT_EQ(Texts(ed.OutlinerRows(scene)),
              (std::vector<std::string>{"0: apt_cardboard_box", "1: apt_tv (copy me)"}));
    ed.selectionKind = 1;
    ed.selectionIndex = 0;
    ed.DeleteSelected(scene);
    // The tagged prop was row 1 and is now row 0: rows take their number from the position in the
    // list.
    EXPECT_EQ(Texts(ed.OutlinerRows(scene)), (std::vector<std::string>{"0: apt_tv (copy me)"}));
    ed.DeleteSelected(scene);  // nothing selected: nothing happens
    EXPECT_EQ(scene.props.size(), 1u);
}

TEST(VeylEditorWindow, OutlinerRows) {
    WorldEditor ed;
    SceneData scene;
    // With 25 props there are three indices ending in 3, which shows that the filter matches
    // inside the text and not just at its start.
    for (int i = 0; i < 25; ++i) scene.props.push_back(PropDef{});
    scene.props[1].tag = "trench_shadow";
    scene.props[1].shape = "shadow";
    scene.props[2].model = "street_tree";
    std::snprintf(ed.filter, sizeof ed.filter, "3:");
    EXPECT_EQ(Texts(ed.OutlinerRows(scene)),
              (std::vector<std::string>{"3: [box:white]", "13: [box:white]", "23: [box:white]"}));
    std::snprintf(ed.filter, sizeof ed.filter, "Shadow");
    EXPECT_TRUE(ed.OutlinerRows(scene).empty()) << "case-sensitive";
    std::snprintf(ed.filter, sizeof ed.filter, "shadow");
    EXPECT_EQ(Texts(ed.OutlinerRows(scene)), (std::vector<std::string>{"1: [shadow:white] (trench_shadow)"}));

    // The filter still holds "shadow" from here on. None of the rows expected below contains it,
    // so they would vanish if it were applied to them.
    NpcDef npc;
    npc.kind = "cashier";
    npc.model = "npc_cashier";
    scene.npcs = {NpcDef{}, npc};
    TriggerDef t;
    t.target = 2;
    t.entry = "from_street";
    scene.triggers = {t};
    LightDef l;
    l.tag = "phone";
    scene.lights = {l};
    // Only props are filtered.
    ed.outlinerTab = 1;
    EXPECT_EQ(Texts(ed.OutlinerRows(scene)),
              (std::vector<std::string>{"0: npc_trenchcoat [trench]", "1: npc_cashier [cashier]"}));
    ed.outlinerTab = 2;
    EXPECT_EQ(Texts(ed.OutlinerRows(scene)), (std::vector<std::string>{"0: -> Scene 3 (from_street)"}));
    ed.outlinerTab = 3;
    EXPECT_EQ(Texts(ed.OutlinerRows(scene)), (std::vector<std::string>{"0: Light phone"}));
}

// Each test starts with an open window that has been drawn once, a scene of two default props and
// clean input. The editor's state is set and read directly between frames.
class VeylEditorUi : public ::testing::Test {
protected:
    void SetUp() override {
        // The input state is shared by the whole process, so it is reset before and after each
        // test.
        Vorn::Input::State().Reset();
        spec.id = "veyl";
        spec.dir = dir.Path();
        scene.key = "street";
        scene.props.resize(2);
        ed.open = true;
        Draw();  // the window exists from here on
    }
    void TearDown() override { Vorn::Input::State().Reset(); }
    // Draws one frame with fresh requests: -1 means that no area was asked for, as 0 is a real
    // area.
    void Draw() {
        area = -1;
        reload = false;
        host.Frame([&] { ed.DrawWindow(spec, scene, current, area, reload); });
    }
    // The Draw at the end is the frame in which DrawWindow acts on the click, so area and reload
    // can be read as soon as this returns.
    void Click(const std::string& label, std::initializer_list<std::string> pushes = {}) {
        UiTestHost::Click(kWindow, label, pushes);
        Draw();
    }
    bool Saved() const { return fs::exists(dir / "Scripts/edits_street.lua"); }

    UiTestHost host{1280, 800};
    Vorn::Testing::TempDir dir{"veyl-editor-ui"};
    Vorn::Games::GameSpec spec;
    WorldEditor ed;
    SceneData scene;
    // Area 1 is the "2:Street" button, in step with the scene key set above.
    int current = 1, area = -1;
    bool reload = false;
};

TEST_F(VeylEditorUi, AreaButtonsClearTheSelection) {
    ASSERT_TRUE(UiTestHost::Drawn(kWindow));
    for (const char* button : {"3:Mart", "2:Street"}) {  // another area, then the current one
        SCOPED_TRACE(button);
        ed.selectionKind = 1;
        ed.selectionIndex = 1;
        Click(button);
        // The label's digit counts from 1 and the request from 0: '3' gives 2.
        EXPECT_EQ(area, button[0] - '1');
        EXPECT_EQ(ed.selectionKind, 0);
        EXPECT_EQ(ed.selectionIndex, -1);
    }
    Click("Reload (F5)");
    EXPECT_TRUE(reload);
    EXPECT_EQ(ed.status, "Reloaded Lua & 3D Maps");
    Click("SAVE LUA (Ctrl+S)");
    EXPECT_TRUE(Saved());
    EXPECT_EQ(ed.status, "SAVED -> Games/Veyl/Scripts/edits_street.lua !");
}

TEST_F(VeylEditorUi, PropButtonsOnThePropsTab) {
    Click("+ Add Prop");
    ASSERT_EQ(scene.props.size(), 3u);
    EXPECT_EQ(ed.selectionIndex, 2);
    Draw();
    Click("Duplicate");
    ASSERT_EQ(scene.props.size(), 4u);
    Click("Delete");
    EXPECT_EQ(scene.props.size(), 3u);
    EXPECT_EQ(ed.selectionIndex, -1);
    // A pick of a light shows the Lights tab, which has no prop buttons.
    scene.lights.resize(1);
    ed.selectionKind = 4;
    ed.selectionIndex = 0;
    ed.outlinerTab = 3;
    // The first frame tells the tab bar to switch, and the second shows the new tab. The pick has
    // to survive both.
    Draw();
    Draw();
    EXPECT_EQ(ed.outlinerTab, 3);
    Click("+ Add Prop");
    // The button is not drawn on this tab, so the click finds nothing and the count stays at 3.
    EXPECT_EQ(scene.props.size(), 3u);
}

TEST_F(VeylEditorUi, CtrlSOnlyWhileTheWindowIsOpen) {
    Vorn::Input::InputState& in = Vorn::Input::State();
    in.keyPressed[GLFW_KEY_S] = true;
    Draw();
    EXPECT_FALSE(Saved()) << "S alone";
    // The press of S set above is still there, because a frame without Ctrl does not take it. The
    // same press is used through the rest of the test.
    in.keyDown[GLFW_KEY_RIGHT_CONTROL] = true;
    ed.open = false;
    Draw();
    EXPECT_FALSE(Saved());
    // A closed window leaves the press for others.
    EXPECT_TRUE(in.keyPressed[GLFW_KEY_S]);
    ed.open = true;
    ImGui::SetWindowCollapsed(kWindow, true);
    Draw();
    EXPECT_FALSE(Saved()) << "collapsed";
    ImGui::SetWindowCollapsed(kWindow, false);
    Draw();
    EXPECT_TRUE(Saved());
    EXPECT_FALSE(in.keyPressed[GLFW_KEY_S]) << "taken";
    EXPECT_EQ(ed.status, "SAVED -> Games/Veyl/Scripts/edits_street.lua !");
}

}  // namespace
