// The editor's fly camera, picking, key nudges, model list and line guides.
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "Engine/Platform/Input.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/Editor/WorldEditor.h"
#include "Games/Veyl/World/WorldMap.h"

namespace {

using namespace Veyl;

// Gives each test its own editor and empty scene under a fixed camera, with short helpers for
// building props and NPCs and for faking clicks and keys.
class VeylEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // The input state is shared and outlives a test, so a key left down would reach the next
        // one; it is cleared before and after.
        Vorn::Input::State().Reset();
        ed.open = true;
        // Looking along -z from (0, 1, 5) at a 640 x 480 picture filling the window.
        ed.view = glm::lookAt(glm::vec3(0, 1, 5), glm::vec3(0, 1, 0), glm::vec3(0, 1, 0));
        ed.projection = glm::perspective(glm::radians(60.0f), 640.0f / 480.0f, 0.08f, 180.0f);
    }
    void TearDown() override { Vorn::Input::State().Reset(); }

    static PropDef Box(Vec3 pos, Vec3 scale = {1, 1, 1}) {
        PropDef p;
        p.pos = pos;
        p.scale = scale;
        return p;
    }
    static NpcDef Npc(Vec3 pos) {
        NpcDef n;
        n.pos = pos;
        return n;
    }
    // Pixel (320, 240) of a 640 x 480 window is the picture's centre, so the pick ray runs
    // straight along -z at x 0 and y 1.
    void ClickCentre() { ed.PickAt(320, 240, 640, 480, scene); }
    void Press(int key) { Vorn::Input::State().keyPressed[key] = true; }
    void Hold(int key, bool down = true) { Vorn::Input::State().keyDown[key] = down; }

    WorldEditor ed;
    SceneData scene;
};

TEST(VeylEditorBoxes, HalfExtents) {
    struct Case {
        const char* name;
        std::string model;
        Vec3 scale, collider;
        glm::vec3 half, centre;
    };
    // The halves are the absolute scale / 2 with a floor: 0.1 gives 0.05 and is raised to 0.15,
    // and -4 gives 2. A model counts 1.3 times larger, so 1 gives 0.65, with 0.2 raised to 0.28,
    // and its box stands on pos: centre y is 2 + 0.28. A collider replaces the scale once a side
    // is large enough: 0.02 counts, while three sides of 0.01 fall back to scale / 2.
    const Case cases[] = {
        {"shape", "", {2, 0.1f, -4}, {}, {1, 0.15f, 2}, {1, 2, 3}},
        {"model", "apt_tv", {1, 0.2f, 2}, {}, {0.65f, 0.28f, 1.3f}, {1, 2.28f, 3}},
        {"collider", "apt_tv", {1, 1, 1}, {2, 4, 6}, {1, 2, 3}, {1, 4, 3}},
        {"thin collider", "", {1, 1, 1}, {0, 0.02f, 0}, {0, 0.01f, 0}, {1, 2, 3}},
        {"collider too small", "", {1, 1, 1}, {0.01f, 0.01f, 0.01f}, {0.5f, 0.5f, 0.5f}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropDef p;
        p.pos = {1, 2, 3};
        p.model = c.model;
        p.scale = c.scale;
        p.collider = c.collider;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(PropHalfExtents(p)[i], c.half[i], 1e-6f);
            EXPECT_NEAR(PropBoxCentre(p)[i], c.centre[i], 1e-6f);
        }
    }
}

TEST_F(VeylEditor, PicksTheNearestBoxInKindOrder) {
    // A prop and an NPC with the same front face: the prop, tested first, keeps the tie.
    scene.props.push_back(Box({0, 1, 0}, {0.76f, 1.76f, 0.76f}));
    // The prop's depth 0.76 puts its front face at z 0.38, and its height 1.76 puts its bottom at
    // y 1 - 0.88 = 0.12, where the NPC stands.
    scene.npcs.push_back(Npc({0, 0.12f, 0}));
    ClickCentre();
    // Kinds are 1 for props, 2 for NPCs, 3 for triggers and 4 for lights; in the picks here the
    // outliner tab ends up as the kind minus 1.
    EXPECT_EQ(ed.selectionKind, 1);
    EXPECT_EQ(ed.selectionIndex, 0);
    EXPECT_EQ(ed.outlinerTab, 0);

    // Two equal props: the earlier one.
    scene.props.push_back(scene.props[0]);
    ClickCentre();
    EXPECT_EQ(ed.selectionIndex, 0);

    // Something nearer wins whatever its kind.
    scene.lights.push_back(LightDef{});
    scene.lights[0].pos = {0, 1, 2};
    ClickCentre();
    EXPECT_EQ(ed.selectionKind, 4);
    EXPECT_EQ(ed.outlinerTab, 3);
    ed.showLights = false;
    scene.triggers.push_back(TriggerDef{});
    scene.triggers[0].pos = {0, 0.1f, 1};
    ClickCentre();
    EXPECT_EQ(ed.selectionKind, 3);
    EXPECT_EQ(ed.outlinerTab, 2);
    ed.showTriggers = false;
    ClickCentre();
    EXPECT_EQ(ed.selectionKind, 1);
}

TEST_F(VeylEditor, SomeBoxesAreNeverPicked) {
    // The NPC stands behind the three props, so it can be picked only if all of them are passed
    // over.
    scene.npcs.push_back(Npc({0, 0.12f, -2}));
    PropDef halo = Box({0, 1, 1}, {3, 3, 3});
    halo.shape = "halo";
    PropDef shadow = halo;
    shadow.shape = "shadow";
    // Entirely within 0.05 of where the ray starts (the near plane, 0.08 in front of the eye).
    PropDef close = Box({0, 1, 4.89f});
    // Half of 0.02 is 0.01, so the box spans z 4.88 to 4.90 while the ray starts at 5 - 0.08 =
    // 4.92: it is entered after 0.02 and left after 0.04.
    close.collider = {0.02f, 0.02f, 0.02f};
    scene.props = {halo, shadow, close};
    ClickCentre();
    EXPECT_EQ(ed.selectionKind, 2);
    EXPECT_EQ(ed.selectionIndex, 0);

    // A miss deselects and keeps the tab.
    ed.outlinerTab = 3;
    ed.PickAt(5, 5, 640, 480, scene);
    EXPECT_EQ(ed.selectionKind, 0);
    EXPECT_EQ(ed.selectionIndex, -1);
    EXPECT_EQ(ed.outlinerTab, 3);
}

TEST_F(VeylEditor, ClicksOutsideThePictureOrOnTheWindowDoNothing) {
    scene.props.push_back(Box({0, 1, 0}));
    // A picture with side bars in a framebuffer twice the window's size.
    ed.framebufferSize = {1280, 960};
    // The bars are 160 framebuffer pixels wide, or 80 window units, so a click at x 40 lands at
    // framebuffer x 80, left of the picture.
    ed.viewport = {160, 0, 960, 960};
    ed.selectionKind = 4;
    ed.selectionIndex = 7;
    ed.PickAt(40, 240, 640, 480, scene);  // on the left bar
    EXPECT_EQ(ed.selectionKind, 4);
    EXPECT_EQ(ed.selectionIndex, 7);
    EditorPointer p{320, 240, true, false, 640, 480, true, false};
    ed.UpdateWith(0.016f, p, scene);  // the interface has the mouse
    EXPECT_EQ(ed.selectionKind, 4);
    p.left = false;
    ed.UpdateWith(0.016f, p, scene);
    p.left = true;
    p.uiWantsMouse = false;
    ed.UpdateWith(0.016f, p, scene);  // the centre of the picture is the centre of the window
    EXPECT_EQ(ed.selectionKind, 1);
    ed.UpdateWith(0.016f, p, scene);  // held, not pressed again
    EXPECT_EQ(ed.selectionKind, 1);
    ed.viewport.width = 0;
    ed.selectionKind = 0;
    ed.PickAt(320, 240, 640, 480, scene);
    EXPECT_EQ(ed.selectionKind, 0);
}

TEST_F(VeylEditor, FlyCamera) {
    EditorPointer p;
    p.x = 900;
    p.y = -900;
    p.right = true;
    // The cursor is now 900 units away from the last one noted; a drag that used this first
    // difference would jump, so its first frame must not turn.
    ed.lastCursor[0] = ed.lastCursor[1] = 0;
    ed.UpdateWith(0.1f, p, scene);
    EXPECT_FLOAT_EQ(ed.yaw, 0.0f) << "the first frame of a drag does not turn";
    EXPECT_FLOAT_EQ(ed.pitch, -0.25f);
    p.x += 100;
    p.y += 50;
    ed.UpdateWith(0.1f, p, scene);
    // Each unit of cursor travel turns 0.0042: 100 to the right gives yaw -0.42, and 50 down takes
    // pitch from -0.25 to -0.46.
    EXPECT_NEAR(ed.yaw, -0.42f, 1e-5f);
    EXPECT_NEAR(ed.pitch, -0.46f, 1e-5f);
    p.y += 100000;
    ed.UpdateWith(0.1f, p, scene);
    EXPECT_FLOAT_EQ(ed.pitch, -1.42f);
    p.y -= 1000000;
    ed.UpdateWith(0.1f, p, scene);
    EXPECT_FLOAT_EQ(ed.pitch, 1.42f);

    ed.yaw = 0;
    ed.pitch = 0;
    ed.flyPos = {0, 3, 6};
    Hold(GLFW_KEY_W);
    ed.UpdateWith(0.1f, p, scene);
    // W flies at 5.5 units a second along -z, so 0.1 seconds cover 0.55.
    EXPECT_NEAR(ed.flyPos.z, 6 - 0.55f, 1e-5f);
    Hold(GLFW_KEY_W, false);
    // Shift raises the speed to 14 units a second. D and Q held together each get the full 1.4, so
    // diagonal flight is not scaled back.
    Hold(GLFW_KEY_LEFT_SHIFT);
    Hold(GLFW_KEY_D);
    Hold(GLFW_KEY_Q);
    ed.UpdateWith(0.1f, p, scene);
    EXPECT_NEAR(ed.flyPos.x, 1.4f, 1e-5f) << "D moves right, along +x at yaw 0";
    EXPECT_NEAR(ed.flyPos.y, 3 - 1.4f, 1e-5f);
    // Without the right button, or with the interface under the mouse, nothing flies.
    p.right = false;
    ed.UpdateWith(0.1f, p, scene);
    p.right = true;
    p.uiWantsMouse = true;
    ed.UpdateWith(0.1f, p, scene);
    EXPECT_NEAR(ed.flyPos.x, 1.4f, 1e-5f);
    // Closed, only the status timer runs.
    ed.open = false;
    p.uiWantsMouse = false;
    ed.statusTimer = 1;
    ed.UpdateWith(0.25f, p, scene);
    EXPECT_NEAR(ed.flyPos.x, 1.4f, 1e-5f);
    EXPECT_FLOAT_EQ(ed.statusTimer, 0.75f);
}

TEST_F(VeylEditor, NudgesTakeTheirKeys) {
    Vorn::Input::InputState& in = Vorn::Input::State();
    scene.props.push_back(Box({1, 1, 1}));
    scene.npcs.push_back(Npc({0, 0, 0}));
    scene.triggers.push_back(TriggerDef{});
    const EditorPointer idle;

    // Nothing selected: the keys reach the game.
    Press(GLFW_KEY_RIGHT);
    ed.UpdateWith(0.016f, idle, scene);
    EXPECT_TRUE(in.keyPressed[GLFW_KEY_RIGHT]);

    ed.selectionKind = 1;
    ed.selectionIndex = 0;
    for (int key : {GLFW_KEY_UP, GLFW_KEY_PAGE_UP, GLFW_KEY_RIGHT_BRACKET}) Press(key);
    ed.UpdateWith(0.016f, idle, scene);
    EXPECT_FALSE(in.keyPressed[GLFW_KEY_RIGHT]);
    // One press moves 0.15 units or turns 5 degrees: right is +x, page up +y, up arrow -z.
    EXPECT_NEAR(scene.props[0].pos.x, 1.15f, 1e-6f);
    EXPECT_NEAR(scene.props[0].pos.y, 1.15f, 1e-6f);
    EXPECT_NEAR(scene.props[0].pos.z, 0.85f, 1e-6f);
    EXPECT_FLOAT_EQ(scene.props[0].rot.y, 5.0f);
    // With shift the steps shrink to 0.02 units and 1 degree, so x goes 1.15 - 0.02 = 1.13 and the
    // turn 5 - 1 = 4. Presses not used up by the update before would show here as extra steps.
    Hold(GLFW_KEY_LEFT_SHIFT);
    for (int key : {GLFW_KEY_LEFT, GLFW_KEY_PAGE_DOWN, GLFW_KEY_DOWN, GLFW_KEY_LEFT_BRACKET}) Press(key);
    ed.UpdateWith(0.016f, idle, scene);
    EXPECT_NEAR(scene.props[0].pos.x, 1.13f, 1e-6f);
    EXPECT_NEAR(scene.props[0].pos.y, 1.13f, 1e-6f);
    EXPECT_NEAR(scene.props[0].pos.z, 0.87f, 1e-6f);
    EXPECT_FLOAT_EQ(scene.props[0].rot.y, 4.0f);
    Hold(GLFW_KEY_LEFT_SHIFT, false);

    ed.selectionKind = 2;
    Press(GLFW_KEY_LEFT_BRACKET);
    ed.UpdateWith(0.016f, idle, scene);
    EXPECT_FLOAT_EQ(scene.npcs[0].yaw, -5.0f);
    ed.selectionKind = 3;
    Press(GLFW_KEY_LEFT_BRACKET);
    Press(GLFW_KEY_LEFT);
    ed.UpdateWith(0.016f, idle, scene);
    EXPECT_NEAR(scene.triggers[0].pos.x, -0.15f, 1e-6f);

    // An index that a reload made invalid still takes the keys, and moves nothing.
    ed.selectionKind = 1;
    ed.selectionIndex = 5;
    Press(GLFW_KEY_UP);
    ed.UpdateWith(0.016f, idle, scene);
    EXPECT_FALSE(in.keyPressed[GLFW_KEY_UP]);
    EXPECT_NEAR(scene.props[0].pos.z, 0.87f, 1e-6f);
    // Typing into the window: the keys are the window's.
    EditorPointer typing;
    typing.uiWantsKeyboard = true;
    Press(GLFW_KEY_UP);
    ed.UpdateWith(0.016f, typing, scene);
    EXPECT_TRUE(in.keyPressed[GLFW_KEY_UP]);
}

TEST(VeylEditorModels, ScanTakesTheGltfStemsSorted) {
    Vorn::Testing::TempDir dir("veyl-models");
    Vorn::Games::GameSpec spec;
    spec.dir = dir.Path();
    WorldEditor ed;
    ed.modelFiles = {"stale"};
    ed.ScanModels(spec);
    EXPECT_TRUE(ed.modelFiles.empty()) << "no Models folder";
    // Only b, a and B match: the extension is compared with its case, must be the last one, and
    // subfolders are not searched.
    for (const char* name : {"b.gltf", "a.gltf", "B.gltf", "c.GLTF", "d.glb", "e.gltf.bak", "sub/f.gltf"})
        Vorn::Testing::WriteBytes(dir / "Models" / name, "{}");
    std::filesystem::create_directories(dir / "Models/dir.gltf");
    ed.ScanModels(spec);
    // The order is by character code, which puts capital B before a.
    EXPECT_EQ(ed.modelFiles, (std::vector<std::string>{"B", "a", "b"}));
}

TEST_F(VeylEditor, GuidesFollowTheFlagsAndTheSelection) {
    PropDef solid = Box({0, 0, 0});
    solid.solid = true;
    solid.rot.y = 90;
    scene.props = {solid, Box({3, 0, 0})};
    scene.triggers.push_back(TriggerDef{});
    scene.triggers[0].pos = {2, 0, 0};
    scene.triggers[0].radius = 2;
    scene.lights.push_back(LightDef{});
    ed.selectionKind = 4;
    ed.selectionIndex = 0;
    ed.BuildGizmos(scene, nullptr);
    const auto& lines = ed.lineBatch.lines;
    // Two vertices a line: 12 edges for the solid prop, 24 ring segments, 12 edges for the light,
    // 12 for the selection and 3 axes make 63 lines, in that order.
    ASSERT_EQ(lines.size(), 2u * (12 + 24 + 12 + 12 + 3));
    EXPECT_EQ(lines[0].col, glm::vec4(0.96f, 0.82f, 0.18f, 0.65f));
    // The trigger's ring: its first point at angle 0, radius 2, just above its foot.
    EXPECT_NEAR(lines[24].pos.x, 4.0f, 1e-6f);
    EXPECT_NEAR(lines[24].pos.y, 0.05f, 1e-6f);
    EXPECT_EQ(lines[24].col, glm::vec4(0.2f, 0.95f, 0.38f, 0.9f));
    EXPECT_EQ(lines[2 * (12 + 24 + 12)].col, glm::vec4(0.2f, 1.0f, 0.95f, 1.0f)) << "the selected light";
    EXPECT_EQ(lines.back().col, glm::vec4(0.25f, 0.55f, 1.0f, 1.0f)) << "axes last";
    EXPECT_NEAR(glm::length(lines.back().pos - lines[lines.size() - 2].pos), 0.95f, 1e-6f);

    ed.showColliders = ed.showTriggers = ed.showLights = false;
    ed.selectionKind = 2;  // no NPCs: nothing selected to draw
    ed.BuildGizmos(scene, nullptr);
    EXPECT_TRUE(lines.empty());
    ed.selectionKind = 1;
    ed.BuildGizmos(scene, nullptr);
    EXPECT_EQ(lines.size(), 2u * (12 + 3));
    // The half size 0.5 plus 0.03 puts the box's first corner at -0.53; a quarter turn swaps x and
    // z, which are equal here.
    EXPECT_NEAR(lines[0].pos.x, -0.53f, 1e-5f) << "grown by 0.03";
}

TEST_F(VeylEditor, GuidesAreDrawnOverTheScene) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    // Locals are destroyed in reverse order, so an editor declared after the context deletes its
    // buffers while the context still exists; the fixture's editor would outlive it.
    Vorn::Testing::GLTestContext gl(64, 48);
    // Its GL objects go before the context does.
    WorldEditor ed;
    ed.open = true;
    ed.view = this->ed.view;
    ed.projection = this->ed.projection;
    ed.lineBatch.Init();
    WorldMap map;
    map.loaded = true;
    map.wallBoxes.push_back({{-1, 0, -1}, {1, 2, 1}, true, false});
    ed.showMapWalls = true;
    ed.BuildGizmos(scene, &map);
    ASSERT_EQ(ed.lineBatch.lines.size(), 24u);
    EXPECT_EQ(ed.lineBatch.lines[0].col, glm::vec4(1.0f, 0.35f, 0.85f, 0.75f));

    gl.BindOffscreen();
    glViewport(0, 0, 64, 48);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The selected prop's box in front of the camera.
    scene.props.push_back(Box({0, 1, 0}));
    ed.showMapWalls = false;
    ed.selectionKind = 1;
    ed.selectionIndex = 0;
    // No BuildGizmos call follows the changed flags and selection, so this call has to rebuild the
    // lines itself.
    ed.DrawGizmos(ed.projection * ed.view, scene, &map);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<uint8_t> px = gl.ReadPixels();
    // The selection colour (0.2, 1, 0.95) reads back as about (51, 255, 242). The axes fail the
    // test, each short of 200 in green or blue, so only the box's edges count.
    int cyan = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        if (px[i] < 90 && px[i + 1] > 200 && px[i + 2] > 200) ++cyan;
    EXPECT_GT(cyan, 20) << "the selection box's edges";
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    // Closed: no lines, and the picture stays.
    glClear(GL_COLOR_BUFFER_BIT);
    ed.open = false;
    ed.DrawGizmos(ed.projection * ed.view, scene, &map);
    // The clear leaves colour bytes of 0 and an alpha of 255, so a line's 51 or 242 would be
    // caught.
    for (uint8_t v : gl.ReadPixels()) ASSERT_TRUE(v == 0 || v == 255);
}

}  // namespace
