/*
 * Drives the overlay through whole Studio frames against a test host with a simple linear
 * projection, so expected pixels and ground positions can be worked out by hand. The input tests
 * change the mouse state in ImGuiIO, run a frame after each change, and check zoom, pan, selection
 * and what the host was handed. The read-back tests reuse that fixture, render with OpenGL and
 * compare pixel colours. The bridge is made anew for each frame, while the host's records and the
 * entity list last for the whole test.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <backends/imgui_impl_opengl3.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Editor/Studio.h"
#include "Engine/Editor/StudioTestHost.h"
#include "Engine/Editor/UiTestHost.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn;
using Editor::Entity;
using Editor::Studio;
using Testing::UiTestHost;
namespace fs = std::filesystem;

namespace {

// At 1600 × 900 the scale is 1 and the game view runs from (270, 128) to (1235, 840). The host
// projects a world unit to 100 pixels from (600, 400); height lifts a point up the screen.
class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The crate at (1, 1, 0.5) lands at x = 600 + 100 and y = 400 + 100 - 50, that is (700,
        // 450).
        host.originX = 600;
        host.originY = 400;
        host.pixelsPerUnit = 100;
        entities = {{"props:0", "Crate", "prop", {1, 1, 0.5f}, {1, 1, 1}, 0, true, false},       // at (700, 450)
                    {"stations:0", "Stove", "station", {1.2f, 0.7f, 0}, {1, 1, 1}, 0, false, true}};  // at (720, 470)
    }
    void Run() {
        ui.Frame([&] {
            Editor::Bridge b = host.Make();
            // Copied in each frame, so a drop changes the host's records but not this list, and
            // the crate is back at its starting place for the next drag.
            b.entities = entities;
            studio.Draw(b);
            if (cover) {
                // A host window over part of the game view.
                ImGui::SetNextWindowPos(ImVec2(800, 600));
                ImGui::SetNextWindowSize(ImVec2(200, 100));
                ImGui::Begin("cover", nullptr, ImGuiWindowFlags_NoDecoration);
                ImGui::End();
            }
        });
    }
    // Each move, press and release runs one frame, so the overlay sees them one at a time.
    void MoveTo(float x, float y) {
        ImGui::GetIO().MousePos = ImVec2(x, y);
        Run();
    }
    void Press(int button = 0) {
        ImGui::GetIO().MouseDown[button] = true;
        Run();
    }
    void Release(int button = 0) {
        ImGui::GetIO().MouseDown[button] = false;
        Run();
    }
    // Picks the crate and drags it by (dx, dy) pixels in steps of at most 5, then lets go.
    void DragCrate(float dx, float dy) {
        MoveTo(699, 450);
        MoveTo(700, 450);
        Press();
        // A drag of 13 pixels takes 13 / 5 rounded down plus 1, so 3 steps of about 4.3 pixels.
        // Each target is computed from the start, which makes the last one exact.
        const int steps = static_cast<int>(std::max(std::abs(dx), std::abs(dy)) / 5) + 1;
        for (int i = 1; i <= steps; ++i) MoveTo(700 + dx * i / steps, 450 + dy * i / steps);
        EXPECT_TRUE(host.transforms.empty()) << "nothing reaches the host before the release";
        Release();
    }

    UiTestHost ui{1600, 900};
    Studio studio;
    Testing::StudioHost host;
    std::vector<Entity> entities;
    bool cover = false;
};

TEST_F(OverlayTest, WheelZoomsOnlyOverTheViewAndStaysInRange) {
    ImGuiIO& io = ImGui::GetIO();
    MoveTo(500, 600);
    MoveTo(501, 600);
    // ImGui clears the wheel at the end of a frame, so each value counts once. At 0.08 a notch,
    // 100 notches add 8 and run into the upper limit.
    for (float wheel : {3.0f, 100.0f}) {
        io.MouseWheel = wheel;
        Run();
    }
    EXPECT_FLOAT_EQ(studio.zoom, 2.5f);
    // One notch back from the limit: 2.5 - 0.08 = 2.42.
    io.MouseWheel = -1;
    Run();
    EXPECT_FLOAT_EQ(studio.zoom, 2.42f);
    io.MouseWheel = -100;
    Run();
    EXPECT_FLOAT_EQ(studio.zoom, 0.45f);

    MoveTo(100, 500);  // over the project panel
    io.MouseWheel = 5;
    Run();
    // The move's frame draws the cover for the first time; ImGui finds the window under the mouse
    // from the frame before, so the wheel is turned one frame later.
    cover = true;
    MoveTo(900, 650);  // over a host window inside the view
    io.MouseWheel = 5;
    Run();
    EXPECT_FLOAT_EQ(studio.zoom, 0.45f);

    // No object is near the mouse here, so a click that got through would set the selection to -1.
    studio.selection = 1;
    Press();
    Release();
    EXPECT_EQ(studio.selection, 1) << "a click over a window leaves the selection";
}

TEST_F(OverlayTest, ClickPicksTheNearerObjectOrClearsOnEmptyGround) {
    MoveTo(711, 462);
    MoveTo(712, 462);  // 17 pixels from the crate, 11 from the stove
    Press();
    Release();
    EXPECT_EQ(studio.selection, 1);
    // Both objects are within reach, the crate about 3 pixels away and the stove about 25, so the
    // nearer one must win.
    MoveTo(702, 452);
    Press();
    Release();
    EXPECT_EQ(studio.selection, 0);
    // More than 35 pixels from both objects, which clears the selection.
    MoveTo(300, 700);
    Press();
    Release();
    EXPECT_EQ(studio.selection, -1);
    EXPECT_TRUE(host.calls.empty()) << "clicks without movement call nothing";
}

TEST_F(OverlayTest, ShortDragsCallNothing) {
    // Two pixels stay below the threshold of three: the press selects the crate, but the release
    // has no move to report.
    DragCrate(2, 0);
    EXPECT_EQ(studio.selection, 0);
    EXPECT_FALSE(studio.dragging);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(OverlayTest, DropsSnapAndConstrainAndKeepTheHeight) {
    struct Case {
        float snap;
        int axis;
        float dx, dy;  // pixels
        float x, y;    // the position the host is handed
    };
    // At 100 pixels a unit, 13 pixels are 0.13 units. In the last row the crate reaches (0.7,
    // 0.6), which is 1.4 and 1.2 steps of 0.5; both round to one step, 0.5.
    const Case cases[] = {
        {0.25f, 0, 13, 0, 1.25f, 1.0f},  // a drop at 1.13 snaps to 1.25
        {0, 0, 13, 0, 1.13f, 1.0f},      // exact without snap
        {0, 1, 30, 40, 1.3f, 1.0f},      // X only
        {0, 2, 30, 40, 1.0f, 1.4f},      // Y only
        {0.5f, 0, -30, -40, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the count of one below belongs to this drag alone.
        host.transforms.clear();
        host.calls.clear();
        studio.snap = c.snap;
        studio.axis = c.axis;
        DragCrate(c.dx, c.dy);
        ASSERT_EQ(host.transforms.size(), 1u) << c.dx;
        const Entity& e = host.transforms[0];
        EXPECT_EQ(e.id, "props:0");
        EXPECT_NEAR(e.position[0], c.x, 1e-4) << c.snap << " " << c.axis;
        EXPECT_NEAR(e.position[1], c.y, 1e-4) << c.snap << " " << c.axis;
        EXPECT_EQ(e.position[2], 0.5f) << "the height never moves";
        EXPECT_EQ(e.size[0], 1);
        EXPECT_FALSE(studio.dragging);
    }
}

TEST_F(OverlayTest, MiddleDragPansByTheGroundMoved) {
    MoveTo(500, 600);
    MoveTo(501, 600);
    Press(2);
    // Ten pixels pass ImGui's default drag threshold of six, so this first move already pans.
    MoveTo(511, 600);
    MoveTo(551, 620);
    Release(2);
    // The moves add up to 50 pixels right and 20 down, 0.5 and 0.2 units of ground, and pan
    // changes the opposite way.
    EXPECT_NEAR(studio.pan[0], -0.5f, 1e-4);
    EXPECT_NEAR(studio.pan[1], -0.2f, 1e-4);
    EXPECT_EQ(studio.selection, -1);
}

// Under Xvfb with the OpenGL 3 back end: the overlay read back from the frame.
class OverlayReadBackTest : public OverlayTest {
protected:
    void SetUp() override {
        if (!Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        OverlayTest::SetUp();
        // The OpenGL back end needs a current context, so this comes before its initialisation.
        gl = std::make_unique<Testing::GLTestContext>(1600, 900);
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
        // The asset root is global and would leak into later tests, so TearDown puts it back.
        savedRoot = Package::AssetRoot;
        Package::AssetRoot = Testing::SourceDir();
    }
    void TearDown() override {
        // TearDown runs even when SetUp has skipped the test, and then there is no context or back
        // end to shut down.
        if (!gl) return;
        ImGui_ImplOpenGL3_Shutdown();
        Package::AssetRoot = savedRoot;
    }
    std::vector<uint8_t> Render() {
        // The target is bound and cleared before the frame, so pixels that the interface does not
        // cover read as black.
        gl->BindOffscreen();
        glViewport(0, 0, 1600, 900);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_NewFrame();
        Run();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        return gl->ReadPixels();
    }
    static std::array<int, 3> At(const std::vector<uint8_t>& px, int x, int y) {
        // OpenGL stores the bottom row first, so y = 0 at the top of the screen is row 899 of the
        // data. Each pixel takes four bytes.
        const uint8_t* c = &px[(size_t(900 - 1 - y) * 1600 + x) * 4];
        return {c[0], c[1], c[2]};
    }
    // Some pixel within two of (x, y) has the colour.
    static bool Around(const std::vector<uint8_t>& px, int x, int y, int r, int g, int b) {
        // The two-pixel margin and the tolerance of 6 per channel absorb smoothed edges. The point
        // must lie at least two pixels inside the frame, because At does not check its range.
        for (int j = -2; j <= 2; ++j)
            for (int i = -2; i <= 2; ++i) {
                const auto c = At(px, x + i, y + j);
                if (std::abs(c[0] - r) <= 6 && std::abs(c[1] - g) <= 6 && std::abs(c[2] - b) <= 6) return true;
            }
        return false;
    }

    std::unique_ptr<Testing::GLTestContext> gl;
    fs::path savedRoot;
};

TEST_F(OverlayReadBackTest, RingsGizmoAndGridStayInsideTheGameView) {
    // A third object lies over the project panel, outside the view.
    entities.push_back({"queue:0", "Guest path 1", "path", {-4.7f, 1, 0}, {1, 1, 1}, 0, false, false});
    studio.selection = 0;
    // The first frame lets the windows settle; the second is the one compared.
    Render();
    const std::vector<uint8_t> shown = Render();

    EXPECT_TRUE(Around(shown, 711, 450, 222, 167, 75)) << "the selected ring, radius 11";
    // The ring's alpha of 180 turns (37, 104, 94) into (26, 73, 66) over black. The stove is at x
    // = 720, so its ring passes through 724.
    EXPECT_TRUE(Around(shown, 724, 470, 26, 73, 66)) << "an unselected ring, radius 4, over black";
    // The axis runs from x = 700 to 800, and the test looks at its middle.
    EXPECT_TRUE(Around(shown, 750, 450, 187, 83, 54)) << "x axis towards (2, 1, 0.5)";
    EXPECT_TRUE(Around(shown, 700, 500, 37, 104, 94)) << "y axis towards (1, 2, 0.5)";
    EXPECT_TRUE(Around(shown, 700, 400, 222, 167, 75)) << "z axis towards (1, 1, 1.5)";
    // Ground x = -2 is at 600 - 200 = 400. Row 650 lies midway between two crossing lines, so just
    // this one line's colour is read.
    EXPECT_TRUE(Around(shown, 400, 650, 5, 13, 12)) << "a grid line at ground x = -2";

    // The same frame with everything projected far away: only pixels inside the view may differ.
    const float x = host.originX;
    // Moves the projected overlay out of view and leaves the rest of the interface alone, so
    // pixels that differ belong to the overlay.
    host.originX = -100000;
    Render();
    const std::vector<uint8_t> bare = Render();
    host.originX = x;
    int inside = 0, outside = 0;
    for (int py = 0; py < 900; ++py)
        for (int px = 0; px < 1600; ++px) {
            if (At(shown, px, py) == At(bare, px, py)) continue;
            const bool in = px >= 270 && px < 1235 && py >= 128 && py < 840;
            (in ? inside : outside) += 1;
        }
    // Guards against an empty overlay, which would pass the check below without proving anything.
    EXPECT_GT(inside, 1000);
    // The third object projects to x = 130, left of the view's edge at 270, so its ring shows up
    // here unless it is clipped.
    EXPECT_EQ(outside, 0) << "nothing is drawn outside the game view";

    studio.showGrid = false;
    Render();
    const std::vector<uint8_t> noGrid = Render();
    EXPECT_EQ(At(noGrid, 400, 650), (std::array<int, 3>{0, 0, 0})) << "no grid with Grid off";
    EXPECT_TRUE(Around(noGrid, 711, 450, 222, 167, 75));
}

}  // namespace
