// The world editor inside the session: its guides in the rendered frame, the window's area
// buttons and reload, the fly camera in the update, and play without the wall clock.
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "Engine/App/ImGuiFonts.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Editor/UiTestHost.h"
#include "Engine/Platform/Input.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Veyl/Session/Session.h"
#include "Games/Veyl/Session/SessionFixture.h"

namespace {

using namespace Veyl;
using Vorn::Testing::TempDir;
using Vorn::Testing::UiTestHost;

// Runs a real Session on a small offscreen GL context, with its game folder inside a temporary
// directory. Tests write to the session's public state and then call HandleKeys, DrawUi,
// RenderWorld or Update themselves, so nothing advances between two checks except what the test
// calls.
class VeylEditorSession : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip ends SetUp here, but TearDown still runs, with the session pointer still null;
        // resetting it then does nothing.
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
        // Input state is global to the process, so a key left down by an earlier test would
        // otherwise reach this session.
        Vorn::Input::State().Reset();
        gl = std::make_unique<Vorn::Testing::GLTestContext>(96, 72);
        folder = std::make_unique<Veyl::Testing::SessionFolder>(dir / "game");
        GameSpec spec;
        spec.id = "veyl";
        spec.title = "Veyl";
        spec.dir = folder->Path();
        spec.gameArgs = {{"skip_boot", "1"}};
        // Keeps the start-up output out of the test log. The capture has to end right after
        // construction, because gtest allows one stdout capture at a time and several tests begin
        // their own.
        testing::internal::CaptureStdout();
        s = std::make_unique<Session>(false, spec, "");
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        // The session goes first, while the GL context and the asset root it was built with still
        // exist.
        s.reset();
        Vorn::Input::State().Reset();
        Vorn::Package::AssetRoot.clear();
    }
    std::vector<uint8_t> Frame() {
        gl->BindOffscreen();
        glViewport(0, 0, gl->Width(), gl->Height());
        s->RenderWorld(gl->Width(), gl->Height());
        // Bound again before reading, so the pixels come from the offscreen target whatever
        // RenderWorld left bound. The result has four bytes a pixel.
        glBindFramebuffer(GL_FRAMEBUFFER, gl->OffscreenFramebuffer());
        return gl->ReadPixels();
    }
    // Goes through the real F3 key path. F3 is a toggle: a second press closes the editor again,
    // as the wall clock test does. A failed ASSERT in here returns from the helper only, not from
    // the calling test.
    void OpenEditor() {
        Vorn::Input::State().keyPressed[GLFW_KEY_F3] = true;
        s->HandleKeys(nullptr);
        ASSERT_TRUE(s->editor.open);
    }
    // Members are destroyed in reverse order, so the context outlives the session and the
    // temporary directory outlives the folder made inside it.
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    TempDir dir{"veyl-editor-session"};
    std::unique_ptr<Veyl::Testing::SessionFolder> folder;
    std::unique_ptr<Session> s;
};

TEST_F(VeylEditorSession, GuidesShowInTheFrameAndPickingUsesIt) {
    OpenEditor();
    s->editor.showColliders = s->editor.showTriggers = s->editor.showLights = false;
    const std::vector<uint8_t> plain = Frame();
    EXPECT_EQ(s->editor.viewport.width, gl->Width()) << "the editor's picture fills the target";
    EXPECT_EQ(s->editor.framebufferSize.height, gl->Height());
    EXPECT_EQ(s->editor.view, s->viewMatrix);

    // Aim the fly camera at the door trigger and draw the guides.
    const TriggerDef& door = s->data.scenes[0].triggers[0];
    // The camera stands 0.5 above and 3.5 behind this point. Yaw 0 looks along -z and the pitch is
    // atan2(-0.5, 3.5), about -0.14 radians, so the point falls in the middle of the picture. In
    // the editor a negative pitch looks down.
    const glm::vec3 at(door.pos.x, door.pos.y + 0.9f, door.pos.z);
    s->editor.flyPos = at + glm::vec3(0, 0.5f, 3.5f);
    s->editor.yaw = 0;
    s->editor.pitch = std::atan2(-0.5f, 3.5f);
    s->editor.showTriggers = true;
    Frame();
    const std::vector<uint8_t> guided = Frame();
    s->editor.showTriggers = false;
    // Same camera and scene as the guided frame with only the trigger guides off, so the
    // difference between the two comes from the lines.
    const std::vector<uint8_t> without = Frame();
    int changed = 0;
    // Steps one pixel at a time and compares the green byte alone. The threshold of 40 out of 255
    // ignores small shading differences.
    for (size_t i = 0; i < guided.size(); i += 4)
        if (std::abs(int(guided[i + 1]) - int(without[i + 1])) > 40) ++changed;
    EXPECT_GT(changed, 10) << "the trigger's lines";
    (void)plain;

    // A click in the middle of the picture picks the trigger.
    s->editor.showTriggers = true;
    // For the 96 by 72 target this is the point (48, 36), where the camera was aimed. Kind 3 with
    // index 0 means the scene's first trigger.
    s->editor.PickAt(gl->Width() / 2.0, gl->Height() / 2.0, gl->Width(), gl->Height(), s->data.scenes[0]);
    EXPECT_EQ(s->editor.selectionKind, 3);
    EXPECT_EQ(s->editor.selectionIndex, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VeylEditorSession, WindowAreasAndReload) {
    UiTestHost host(1280, 800);
    OpenEditor();
    // The window has to be drawn once before Click can find a button in it by its label. The click
    // takes effect in the DrawUi of the frame that follows.
    host.Frame([&] { s->DrawUi(); });
    s->playerPos = glm::vec3(0);
    // Selects a prop so that the change of area has a selection to clear; an index kept from the
    // old scene would point at an unrelated prop in the new one.
    s->editor.selectionKind = 1;
    s->editor.selectionIndex = 0;
    UiTestHost::Click("VEYL 3D World Editor [F3]", "3:Mart");
    host.Frame([&] { s->DrawUi(); });
    // Button labels count areas from 1, sceneIndex from 0, so "3:Mart" is scene 2.
    EXPECT_EQ(s->sceneIndex, 2);
    EXPECT_EQ(s->editor.selectionKind, 0);
    EXPECT_EQ(s->editor.flyPos, s->playerPos + glm::vec3(0, 3, 4));
    EXPECT_FLOAT_EQ(s->editor.yaw, s->camYaw);
    EXPECT_FLOAT_EQ(s->editor.pitch, -0.3f);

    // An edit saved, then the reload button: the overlay is what the scene now holds.
    s->data.scenes[2].props[0].pos.x += 1.5f;
    const float moved = s->data.scenes[2].props[0].pos.x;
    Vorn::Input::InputState& in = Vorn::Input::State();
    in.keyDown[GLFW_KEY_LEFT_CONTROL] = true;
    in.keyPressed[GLFW_KEY_S] = true;
    testing::internal::CaptureStdout();
    host.Frame([&] { s->DrawUi(); });
    in.keyDown[GLFW_KEY_LEFT_CONTROL] = false;
    UiTestHost::Click("VEYL 3D World Editor [F3]", "Reload (F5)");
    // Written after the click but before the frame that handles it. If the reload did not restore
    // the saved position, -99 would remain.
    s->data.scenes[2].props[0].pos.x = -99;
    host.Frame([&] { s->DrawUi(); });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[veyl] SAVED -> Games/Veyl/Scripts/edits_minimart.lua !\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[veyl] Reloaded Lua scripts & 3D maps cleanly.\n"), std::string::npos) << out;
    // The tolerance allows for the position's trip through the text of the Lua file.
    EXPECT_NEAR(s->data.scenes[2].props[0].pos.x, moved, 1e-3f);

    // Closed, the window draws nothing and takes no keys.
    s->editor.open = false;
    in.keyPressed[GLFW_KEY_S] = true;
    in.keyDown[GLFW_KEY_LEFT_CONTROL] = true;
    host.Frame([&] { s->DrawUi(); });
    // The press must still be set, so that other handlers of the key can see it while the editor
    // is closed.
    EXPECT_TRUE(in.keyPressed[GLFW_KEY_S]);
    EXPECT_FALSE(UiTestHost::Drawn("VEYL 3D World Editor [F3]"));
}

// In the interface font at its own size the window's text stays inside the panel: the status
// line of F3 (with its em dash drawn as a glyph, not "?"), the hint, the area buttons and every
// row and field of each kind of selection, in every area.
TEST_F(VeylEditorSession, TheWindowsTextFitsItsPanelInTheInterfaceFont) {
    UiTestHost host(1280, 720);
    Vorn::Fonts::LoadImGuiFonts();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Asking for the texture builds the font atlas, which the glyph lookup and the text
    // measurements below depend on.
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImFont* font = ImGui::GetIO().FontDefault ? ImGui::GetIO().FontDefault : ImGui::GetIO().Fonts->Fonts[0];
    OpenEditor();
    ASSERT_NE(s->editor.status.find("\xE2\x80\x94"), std::string::npos);
    // Looked up without fallback, since the ordinary lookup would return the substitute glyph and
    // hide a missing dash. U+2014 is the three-byte UTF-8 sequence searched for above.
    if (ImGui::GetIO().FontDefault) EXPECT_NE(font->FindGlyphNoFallback(0x2014), nullptr) << "the status line's em dash";
    auto fits = [&](const std::string& what) {
        // A frame lays out, the next sees the scroll bar its height asks for, the third is settled.
        for (int i = 0; i < 3; ++i) host.Frame([&] { s->DrawUi(); });
        const ImGuiWindow* window = UiTestHost::Window("VEYL 3D World Editor [F3]");
        ASSERT_NE(window, nullptr);
        EXPECT_LE(window->ContentSize.x, window->ContentRegionRect.GetWidth() + 0.5f)
            << what << ": the widest row runs past the panel's edge";
    };
    fits("the status line");
    s->editor.statusTimer = 0;
    fits("the hint");
    for (int scene = 0; scene < 6; ++scene) {
        s->EnterScene(scene, "");
        const SceneData& data = s->data.scenes[static_cast<size_t>(scene)];
        // The order matches selectionKind: 1 props, 2 NPCs, 3 triggers, 4 lights, so a kind's
        // count is at kind - 1. Kind 0 means nothing selected and is measured once, with index -1.
        const size_t counts[4] = {data.props.size(), data.npcs.size(), data.triggers.size(), data.lights.size()};
        for (int kind = 0; kind <= 4; ++kind) {
            s->editor.outlinerTab = std::max(0, kind - 1);
            s->editor.selectionKind = kind;
            const size_t n = kind == 0 ? 1 : counts[kind - 1];
            for (size_t i = 0; i < n; ++i) {
                s->editor.selectionIndex = kind == 0 ? -1 : static_cast<int>(i);
                fits("scene " + std::to_string(scene) + " kind " + std::to_string(kind) + " #" + std::to_string(i));
            }
        }
    }
}

TEST_F(VeylEditorSession, BlenderSyncMovesAPropAfterTheReload) {
    std::filesystem::copy(Veyl::Testing::ShippedGame() / "Tools", folder->Path() / "Tools",
                          std::filesystem::copy_options::recursive);
    TempDir work("veyl-editor-blender");
    const std::filesystem::path before = std::filesystem::current_path();
    // The export path is relative to the working directory, so the test runs from a scratch
    // directory and its build folder lands there.
    std::filesystem::current_path(work.Path());
    UiTestHost host(1280, 800);
    s->EnterScene(1, "");
    OpenEditor();
    host.Frame([&] { s->DrawUi(); });
    testing::internal::CaptureStdout();
    UiTestHost::Click("VEYL 3D World Editor [F3]", "Export -> Blender (.gltf)");
    host.Frame([&] { s->DrawUi(); });
    EXPECT_EQ(s->editor.status, "Exported -> build/blender/veyl_street.gltf");
    const std::filesystem::path gltf = work / "build/blender/veyl_street.gltf";
    ASSERT_TRUE(std::filesystem::exists(gltf));

    // In Blender: the booth (prop 0) moved two metres along x.
    const std::string code =
        "import json, sys\ng = json.load(open(sys.argv[1]))\n"
        "for n in g['nodes']:\n"
        "    e = n.get('extras', {})\n"
        "    if e.get('veyl_kind') == 'prop' and e.get('veyl_index') == 0: n['translation'][0] += 2\n"
        "json.dump(g, open(sys.argv[1], 'w'))\n";
    // This script stands in for Blender. It finds the node by the kind and index in its extras,
    // not by its place in the node list, and adds 2 to the first translation component.
    ASSERT_EQ(Vorn::Testing::RunProcess({"python3", "-c", code, gltf.string()}).exitCode, 0);
    const float x = s->data.scenes[1].props[0].pos.x;
    UiTestHost::Click("VEYL 3D World Editor [F3]", "Sync <- Blender");
    host.Frame([&] { s->DrawUi(); });
    const std::string out = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(before);
    EXPECT_EQ(s->editor.status, "Synced Blender edits -> reloaded live!");
    EXPECT_NE(out.find("[veyl] Reloaded Lua scripts & 3D maps cleanly.\n"), std::string::npos) << out;
    EXPECT_NEAR(s->data.scenes[1].props[0].pos.x, x + 2, 1e-3f);
    // An unchanged count shows that the sync moved the booth and did not add a second one.
    EXPECT_EQ(s->data.scenes[1].props.size(), 9u);
}

TEST_F(VeylEditorSession, PlayGoesOnWithoutTheWallClock) {
    OpenEditor();
    SceneData& apartment = s->data.scenes[0];
    // Finds the clock by its tag, so the test does not depend on its place in the list.
    for (size_t i = 0; i < apartment.props.size(); ++i)
        if (apartment.props[i].tag == "wall_clock") {
            s->editor.selectionKind = 1;
            s->editor.selectionIndex = static_cast<int>(i);
        }
    ASSERT_EQ(s->editor.selectionKind, 1);
    s->editor.DeleteSelected(apartment);
    Frame();
    Vorn::Input::State().keyPressed[GLFW_KEY_F3] = true;
    s->HandleKeys(nullptr);
    ASSERT_FALSE(s->editor.open);
    s->hasWatch = true;
    s->modeName = "watch";  // the watch held up, as for the snap
    Vorn::Input::PlayerInput input{};
    // Three updates and frames with the watch raised: neither may throw for want of the clock, and
    // the snap must not happen.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NO_THROW(s->Update(0.05f, input, true));
        EXPECT_NO_THROW(Frame());
    }
    EXPECT_FALSE(s->clockSnapped);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
