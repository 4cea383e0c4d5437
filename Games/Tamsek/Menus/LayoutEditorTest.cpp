// The layout editor's input on a real session: quarter-tile snapping, the axis handles, a
// blocked drag snapping back, turning into a wall and the pads' station cycling.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>

#include "Engine/Platform/Input.h"

#include "Games/Tamsek/Session/ScreenViews.h"
#include "Games/Tamsek/Session/SessionTestSupport.h"

namespace {

using namespace Tamsek;

class LayoutEditor : public TamsekTest::SessionTest {
protected:
    // Loading this shift must stop at the arrange screen. The check is an EXPECT because ASSERT
    // can't be used in a function that returns a value.
    std::unique_ptr<Session> Arrange() {
        auto s = Make();
        s->localCrew = 1;
        s->LoadShift("shifts/lab.lua");
        EXPECT_EQ(s->screen, Screen::Arrange);
        return s;
    }
    static bool IsWindow(const Session& s, size_t i) {
        const StationPlacement& p = s.layoutEditor.editedKitchen.stations[i];
        return s.data.stations[size_t(p.def)].kind == StationKind::Service;
    }
    // A station set down in open floor, where it moves freely by a quarter tile each way.
    static int32_t FreeStation(Session& s) {
        Kitchen& k = s.layoutEditor.editedKitchen;
        for (size_t i = 0; i < k.stations.size(); ++i) {
            if (IsWindow(s, i)) continue;
            StationPlacement& p = k.stations[i];
            // The scan starts a tile inside the edges and goes in quarter steps, the same step
            // DragTo snaps to.
            for (float y = k.y0 + 1; y <= k.y1 - 1; y += 0.25f)
                for (float x = k.x0 + 1; x <= k.x1 - 1; x += 0.25f) {
                    bool free = CanPlaceStation(k, k.stations, i, x, y, p.facing);
                    // The spot counts only if its four neighbours a quarter tile away fit as well,
                    // so the drags in the tests aren't refused by the geometry.
                    for (const float d : {-0.25f, 0.25f})
                        free = free && CanPlaceStation(k, k.stations, i, x + d, y, p.facing) &&
                               CanPlaceStation(k, k.stations, i, x, y + d, p.facing);
                    if (!free) continue;
                    p.x = x;
                    p.y = y;
                    // The placement was written directly, so the preview has to be brought up to
                    // date before reachability is asked of it.
                    s.PushLayoutToSim();
                    return int32_t(i);
                }
        }
        // No station fits anywhere; the tests check for this before they use the index.
        return -1;
    }
    // Sets the state a mouse press would leave. With a zero grab offset, the floor point given to
    // DragTo is the station's new position before snapping.
    static void Grab(Session& s, int32_t i) {
        s.layoutEditor.selectedIndex = s.layoutEditor.dragIndex = i;
        s.layoutEditor.grabbed = s.layoutEditor.editedKitchen.stations[size_t(i)];
        s.layoutEditor.layoutGrab = {0, 0};
    }
};

TEST_F(LayoutEditor, DragsSnapToAQuarterTileAndHandlesKeepAnAxis) {
    auto s = Arrange();
    const int32_t i = FreeStation(*s);
    ASSERT_GE(i, 0);
    const StationPlacement start = s->layoutEditor.editedKitchen.stations[size_t(i)];
    Grab(*s, i);
    // An offset of 0.13 is 0.52 of a step and rounds up to a quarter tile; 0.12 below is 0.48 and
    // rounds back to the start.
    s->layoutEditor.DragTo(LayoutView(*s), {start.x + 0.13f, start.y});
    EXPECT_FLOAT_EQ(s->layoutEditor.editedKitchen.stations[size_t(i)].x, start.x + 0.25f);
    s->layoutEditor.DragTo(LayoutView(*s), {start.x + 0.12f, start.y});
    EXPECT_FLOAT_EQ(s->layoutEditor.editedKitchen.stations[size_t(i)].x, start.x);
    EXPECT_TRUE(s->layoutEditor.arrangeDirty);

    s->layoutEditor.editMode = 1;  // the red handle: along x only
    // The y offset is given on purpose, to show that the red handle ignores it.
    s->layoutEditor.DragTo(LayoutView(*s), {start.x + 0.25f, start.y + 0.25f});
    EXPECT_FLOAT_EQ(s->layoutEditor.editedKitchen.stations[size_t(i)].x, start.x + 0.25f);
    EXPECT_FLOAT_EQ(s->layoutEditor.editedKitchen.stations[size_t(i)].y, start.y);
    s->layoutEditor.editMode = 2;  // teal: along y only
    // x must return to the grabbed value, not stay at the quarter tile the red drag above left it
    // on.
    s->layoutEditor.DragTo(LayoutView(*s), {start.x + 0.5f, start.y + 0.25f});
    EXPECT_FLOAT_EQ(s->layoutEditor.editedKitchen.stations[size_t(i)].x, start.x);
    EXPECT_FLOAT_EQ(s->layoutEditor.editedKitchen.stations[size_t(i)].y, start.y + 0.25f);
    s->layoutEditor.EndDrag(LayoutView(*s));
}

TEST_F(LayoutEditor, ABlockedDragSnapsBack) {
    auto s = Arrange();
    const int32_t i = FreeStation(*s);
    ASSERT_GE(i, 0);
    const StationPlacement start = s->layoutEditor.editedKitchen.stations[size_t(i)];
    Grab(*s, i);
    // Three tiles outside the kitchen's edge can't hold a station. DragTo still moves it there and
    // raises the flag, which gives EndDrag something to undo.
    s->layoutEditor.DragTo(LayoutView(*s), {s->layoutEditor.editedKitchen.x0 - 3, start.y});
    EXPECT_TRUE(s->layoutEditor.arrangeBlocked);
    s->layoutEditor.EndDrag(LayoutView(*s));
    EXPECT_FALSE(s->layoutEditor.arrangeBlocked);
    EXPECT_EQ(s->layoutEditor.dragIndex, -1);
    EXPECT_FLOAT_EQ(s->layoutEditor.editedKitchen.stations[size_t(i)].x, start.x);
    EXPECT_FLOAT_EQ(s->layoutEditor.editedKitchen.stations[size_t(i)].y, start.y);
}

TEST_F(LayoutEditor, TurningIntoAWallToastsAndKeepsTheAngle) {
    auto s = Arrange();
    const int32_t i = FreeStation(*s);
    ASSERT_GE(i, 0);
    StationPlacement& p = s->layoutEditor.editedKitchen.stations[size_t(i)];
    // Against the west wall, facing east: one of the turns faces the wall.
    p.x = s->layoutEditor.editedKitchen.x0 + 0.5f;
    p.facing = 0;
    s->layoutEditor.selectedIndex = i;
    bool refused = false;
    // Four quarter turns cover every facing, so a wall on one side must refuse one of them. The
    // reference p stays good because Turn changes the placement in place.
    for (int turn = 0; turn < 4 && !refused; ++turn) {
        const float before = p.facing;
        s->layoutEditor.Turn(LayoutView(*s));
        refused = HasToast(*s, "Leave room to stand at the station.");
        if (refused) EXPECT_FLOAT_EQ(p.facing, before);
    }
    EXPECT_TRUE(refused);
    for (const auto& t : s->toasts)
        if (t.text == "Leave room to stand at the station.") EXPECT_FLOAT_EQ(t.seconds, 2.0f);
}

TEST_F(LayoutEditor, BumpersNeverPickTheServingWindow) {
    auto s = Arrange();
    const size_t n = s->layoutEditor.editedKitchen.stations.size();
    bool window = false;
    for (size_t i = 0; i < n; ++i) window = window || IsWindow(*s, i);
    // Without a window in the layout, the checks below would pass and prove nothing.
    ASSERT_TRUE(window);
    for (const int b : {GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER, GLFW_GAMEPAD_BUTTON_LEFT_BUMPER}) {
        s->layoutEditor.selectedIndex = -1;
        std::vector<int32_t> seen;
        // Twice as many presses as stations carries the selection past the end of the list and
        // round again, in each direction.
        for (size_t k = 0; k < 2 * n; ++k) {
            // The press is set anew for every call, as one bit at the button's number, which is
            // how Input reads it.
            s->seatKeys.padNewUi[0] = 1u << b;
            EXPECT_FALSE(s->LayoutEditorInput());
            ASSERT_GE(s->layoutEditor.selectedIndex, 0);
            EXPECT_FALSE(IsWindow(*s, size_t(s->layoutEditor.selectedIndex)));
            seen.push_back(s->layoutEditor.selectedIndex);
        }
        // From no selection, the right bumper starts at the first station and the left at the
        // last, each moving one further in if that one is the window.
        EXPECT_EQ(seen[0], b == GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER ? (IsWindow(*s, 0) ? 1 : 0) : int32_t(n - 1 - (IsWindow(*s, n - 1) ? 1 : 0)));
        EXPECT_NE(seen[0], seen[1]);
    }
    // The window can still be clicked, but neither moves nor turns.
    for (size_t i = 0; i < n; ++i)
        if (IsWindow(*s, i)) s->layoutEditor.selectedIndex = int32_t(i);
    // The index is set directly, since the bumpers skip the window. Turn must then return before
    // it changes the angle.
    const float facing = s->layoutEditor.editedKitchen.stations[size_t(s->layoutEditor.selectedIndex)].facing;
    s->layoutEditor.Turn(LayoutView(*s));
    EXPECT_FLOAT_EQ(s->layoutEditor.editedKitchen.stations[size_t(s->layoutEditor.selectedIndex)].facing, facing);
    EXPECT_FALSE(s->layoutEditor.SelectionMovable(s->data));
}

// Without a pad: Q and E pick stations as the bumpers do, and W, A, S and D held slide the picked
// one as the stick does; letting go ends the slide.
TEST_F(LayoutEditor, KeysPickAndSlideAsThePadDoes) {
    auto s = Arrange();
    const int32_t free = FreeStation(*s);
    ASSERT_GE(free, 0);
    Vorn::Input::InputState& keys = Vorn::Input::State();
    // One key press through the session's input. The flag must be cleared by the call itself,
    // because nothing here clears it.
    auto press = [&](int key) {
        keys.keyPressed[key] = true;
        EXPECT_FALSE(s->LayoutEditorInput());
        EXPECT_FALSE(keys.keyPressed[key]) << "the press is taken";
        return s->layoutEditor.selectedIndex;
    };
    s->layoutEditor.selectedIndex = -1;
    // One step forward and one back must end on the same station, so the third press, Q, returns
    // to the first.
    const int32_t first = press(GLFW_KEY_E);
    ASSERT_GE(first, 0);
    EXPECT_FALSE(IsWindow(*s, size_t(first)));
    EXPECT_NE(press(GLFW_KEY_E), first);
    EXPECT_EQ(press(GLFW_KEY_Q), first);

    s->layoutEditor.selectedIndex = free;
    const StationPlacement before = s->layoutEditor.editedKitchen.stations[size_t(free)];
    // D and S together slide along one floor axis, a quarter tile in a few frames.
    keys.keyDown[GLFW_KEY_D] = keys.keyDown[GLFW_KEY_S] = true;
    // D and S cancel out on x and give full speed on y. At a sixtieth of a second per frame, five
    // frames travel 2.6 * 5 / 60 = 0.217 tile, which snaps to 0.25.
    for (int i = 0; i < 5; ++i) s->LayoutEditorInput();
    EXPECT_EQ(s->layoutEditor.dragIndex, free) << "sliding";
    keys.keyDown[GLFW_KEY_D] = keys.keyDown[GLFW_KEY_S] = false;
    // A frame with no key held ends the slide. The spot isn't blocked, so the station stays where
    // it was slid.
    s->LayoutEditorInput();
    EXPECT_EQ(s->layoutEditor.dragIndex, -1);
    const StationPlacement& after = s->layoutEditor.editedKitchen.stations[size_t(free)];
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.y, before.y + 0.25f);
}

}  // namespace
