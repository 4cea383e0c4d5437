/*
 * Calls the input callbacks directly and checks what they leave in the shared InputState. That
 * state is one object behind State(), so tests begin with Fresh() and then feed events as GLFW
 * would. The key, scroll, button and focus tests pass a null window and need no display. The
 * cursor fixture opens a real window, since there the outcome depends on whether GLFW has captured
 * the cursor.
 */
#include "Engine/Platform/Input.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Engine/Testing/GLTestContext.h"

using namespace Vorn::Input;

namespace {

// Overwrites the whole state in place, so latches and counters from an earlier test are gone.
void Fresh() {
    State() = InputState{};
}

}  // namespace

TEST(InputKeys, PressRepeatReleaseLatchesOnce) {
    Fresh();
    InputState& s = State();
    const int W = GLFW_KEY_W;  // 87
    OnKey(nullptr, W, 0, GLFW_PRESS, 0);
    EXPECT_TRUE(s.keyDown[W]);
    EXPECT_TRUE(s.keyPressed[W]);
    s.keyPressed[W] = false;  // a reader consumes the press
    OnKey(nullptr, W, 0, GLFW_REPEAT, 0);
    EXPECT_TRUE(s.keyDown[W]) << "a repeat keeps the key held";
    EXPECT_FALSE(s.keyPressed[W]) << "a repeat is not a new press";
    OnKey(nullptr, W, 0, GLFW_RELEASE, 0);
    EXPECT_FALSE(s.keyDown[W]);
    EXPECT_EQ(s.keyPresses, 1u);
}

TEST(InputKeys, OutOfRangeCodesAreIgnoredAndEdgesAreKept) {
    Fresh();
    InputState& s = State();
    // One code below the range (GLFW_KEY_UNKNOWN is -1) and one at KeyCount: neither may raise the
    // press counter.
    OnKey(nullptr, GLFW_KEY_UNKNOWN, 0, GLFW_PRESS, 0);
    OnKey(nullptr, KeyCount, 0, GLFW_PRESS, 0);
    EXPECT_EQ(s.keyPresses, 0u);
    OnKey(nullptr, 0, 0, GLFW_PRESS, 0);
    OnKey(nullptr, GLFW_KEY_LAST, 0, GLFW_PRESS, 0);  // 348
    EXPECT_TRUE(s.keyDown[0]);
    EXPECT_TRUE(s.keyPressed[GLFW_KEY_LAST]);
    EXPECT_EQ(s.keyPresses, 2u);
}

TEST(InputScroll, SumsAndTruncatesTowardZero) {
    struct Case {
        double x, y;
        double total;
        int steps;
        uint64_t events;
    };
    // -1.5 gives -1 where rounding down would give -2, and 2.9 gives 2 where rounding to nearest
    // would give 3. The total takes y alone, and an event with both offsets zero is no activity.
    const Case cases[] = {
        {0, 0.6, 0.6, 0, 1},
        {0, -1.5, -1.5, -1, 1},
        {0, 2.9, 2.9, 2, 1},
        {1.0, 0, 0.0, 0, 1},  // a sideways scroll still counts as activity
        {0, 0, 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        Fresh();
        OnScroll(nullptr, c.x, c.y);
        EXPECT_DOUBLE_EQ(State().scrollTotal, c.total) << c.y;
        EXPECT_EQ(State().scrollSteps, c.steps) << c.y;
        EXPECT_EQ(State().pointerEvents, c.events) << c.x << "," << c.y;
    }
}

TEST(InputButtons, PressesLatchAndCount) {
    Fresh();
    InputState& s = State();
    OnMouseButton(nullptr, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    EXPECT_EQ(s.pointerEvents, 0u);
    // The middle button sets neither click flag but is counted, so three presses make 3 while the
    // release before them adds nothing.
    OnMouseButton(nullptr, GLFW_MOUSE_BUTTON_MIDDLE, GLFW_PRESS, 0);
    EXPECT_FALSE(s.leftClick || s.rightClick);
    OnMouseButton(nullptr, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    OnMouseButton(nullptr, GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
    EXPECT_TRUE(s.leftClick);
    EXPECT_TRUE(s.rightClick);
    EXPECT_EQ(s.pointerEvents, 3u);
}

TEST(InputFocus, EitherWayLeavesNothingHeldOrPending) {
    for (int focused : {0, 1}) {
        Fresh();
        InputState& s = State();
        OnKey(nullptr, GLFW_KEY_A, 0, GLFW_PRESS, 0);
        OnMouseButton(nullptr, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        OnScroll(nullptr, 0, 3);
        // The first-event flag and the frame step get values that a reset must change, or the
        // checks below would pass without one.
        s.firstCursorEvent = false;
        Vorn::App::FrameStep = 0.04f;
        OnFocus(nullptr, focused);
        EXPECT_FALSE(s.keyDown[GLFW_KEY_A]);
        EXPECT_FALSE(s.keyPressed[GLFW_KEY_A]);
        EXPECT_FALSE(s.leftClick);
        EXPECT_EQ(s.scrollSteps, 0);
        EXPECT_EQ(s.scrollTotal, 0.0);
        EXPECT_TRUE(s.firstCursorEvent);
        EXPECT_EQ(Vorn::App::FrameStep, 0.0f);
        EXPECT_EQ(s.keyPresses, 1u) << "counters survive a reset";
        EXPECT_EQ(s.pointerEvents, 2u);
    }
}

// Games that read the free cursor need what a pointer is doing now, not only its edges.
TEST(InputButtons, HeldFlagsCursorAndWheelForFreeCursorGames) {
    Fresh();
    InputState& s = State();
    EXPECT_LT(s.cursorX, -1000000.0);
    EXPECT_LT(s.cursorY, -1000000.0);
    OnMouseButton(nullptr, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    OnMouseButton(nullptr, GLFW_MOUSE_BUTTON_MIDDLE, GLFW_PRESS, 0);
    OnMouseButton(nullptr, 7, GLFW_PRESS, 0);  // an extra button has no held flag
    EXPECT_TRUE(s.mouseDown[0]);
    EXPECT_FALSE(s.mouseDown[1]);
    EXPECT_TRUE(s.mouseDown[2]);
    OnMouseButton(nullptr, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    EXPECT_FALSE(s.mouseDown[0]);
    OnScroll(nullptr, 0, 1.5);
    OnScroll(nullptr, 4, -0.5);
    OnCursorPos(nullptr, 12.5, 40);  // a free cursor: the frame's wheel survives it
    // 1.5 - 0.5 = 1.0: both wheel events add up, and the sideways 4 has no part in it.
    EXPECT_DOUBLE_EQ(s.wheelDelta, 1.0);
    EXPECT_EQ(s.cursorX, 12.5);
    EXPECT_EQ(s.cursorY, 40);
    s.touchMode = true;
    s.Reset();
    EXPECT_FALSE(s.mouseDown[2]) << "a lost release must not leave a button held";
    EXPECT_EQ(s.wheelDelta, 0.0);
    EXPECT_EQ(s.cursorX, 12.5) << "the pointer is still where it was";
    EXPECT_TRUE(s.touchMode);
}

class InputCursor : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body does not run, so a test body can use gl
        // without a null check.
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        gl = std::make_unique<Vorn::Testing::GLTestContext>(32, 32);
        Fresh();
    }
    void Capture(bool on) {
        glfwSetInputMode(gl->Window(), GLFW_CURSOR, on ? GLFW_CURSOR_DISABLED : GLFW_CURSOR_NORMAL);
    }
    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
};

// Unlike wheelDelta in the free-cursor test above, the latched click and scrollSteps are dropped
// by movement. The motion itself is not counted: the 2 events are the press and the scroll.
TEST_F(InputCursor, FreeCursorMovementDropsClicksAndScroll) {
    Capture(false);
    OnMouseButton(gl->Window(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    OnScroll(gl->Window(), 0, 2);
    OnCursorPos(gl->Window(), 5, 5);
    EXPECT_FALSE(State().leftClick);
    EXPECT_EQ(State().scrollSteps, 0);
    EXPECT_EQ(State().pointerEvents, 2u);
}

TEST_F(InputCursor, CapturedMotionFeedsListenersInOrder) {
    std::vector<std::vector<float>> seen;
    const int64_t a = AddMouseLookListener([&](float dx, float dy, float x, float y) { seen.push_back({1, dx, dy, x, y}); });
    const int64_t b = AddMouseLookListener([&](float dx, float dy, float, float) { seen.push_back({2, dx, dy}); });
    EXPECT_GT(b, a);
    Capture(true);
    OnCursorPos(gl->Window(), 100, 50);  // first event primes
    // y falls from 50 to 40 and is reported as +10, since window y grows downward while the delta
    // counts up as positive.
    OnCursorPos(gl->Window(), 103, 40);  // right 3, up 10
    // Two events for two listeners make four entries: the priming event is delivered too, with a
    // zero delta. ASSERT stops the test before the indexing below could run past the end.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], (std::vector<float>{1, 0, 0, 100, 50}));
    EXPECT_EQ(seen[1], (std::vector<float>{2, 0, 0}));
    EXPECT_EQ(seen[2], (std::vector<float>{1, 3, 10, 103, 40}));
    EXPECT_EQ(seen[3], (std::vector<float>{2, 3, 10}));

    // After a free-cursor event and after a reset the next captured event is a zero delta again.
    for (int round = 0; round < 2; ++round) {
        if (round == 0) {
            Capture(false);
            // This position lies far from the next captured one, so a delta measured from here
            // would show as 400, -300 instead of zero.
            OnCursorPos(gl->Window(), 0, 0);
            Capture(true);
        } else {
            State().Reset();
        }
        seen.clear();
        OnCursorPos(gl->Window(), 400, 300);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], (std::vector<float>{1, 0, 0, 400, 300})) << "round " << round;
    }

    RemoveMouseLookListener(a);
    RemoveMouseLookListener(a);       // twice is harmless
    RemoveMouseLookListener(999999);  // never given
    seen.clear();
    OnCursorPos(gl->Window(), 401, 300);
    // One entry, because a is gone while b still listens; 401 - 400 gives its delta of 1.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::vector<float>{2, 1, 0}));
    RemoveMouseLookListener(b);
}
