// What a pad's sticks and buttons mean in Ossel, in play and in the pause menu, and every mapped
// pad read as one.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Engine/Platform/Gamepads.h"
#include "Games/Ossel/Session/PadInput.h"

namespace Ossel {
namespace {

// The fields of a play reading, as text, for one comparison a case.
std::string Flags(const PadPlay& p) {
    // The order of this table fixes the order of words in the expected strings, which is why B
    // reads "crouchHeld crouchPressed" but A reads "jumpPressed jumpHeld". Unset fields leave no
    // trace, so an unexpected flag fails a comparison as surely as a missing one.
    std::string out;
    const std::pair<const char*, bool> fields[] = {
        {"walk", p.walk},       {"crouchHeld", p.crouchHeld},   {"crouchPressed", p.crouchPressed},
        {"jumpPressed", p.jumpPressed}, {"jumpHeld", p.jumpHeld}, {"fireHeld", p.fireHeld},
        {"firePressed", p.firePressed}, {"reload", p.reload},     {"hit", p.hit},
        {"grab", p.grab},       {"retry", p.retry},             {"inspect", p.inspect},
    };
    for (const auto& [name, on] : fields)
        if (on) out += std::string(out.empty() ? "" : " ") + name;
    // Modes print counted from one, like the keys: mode 0 becomes "mode1", and -1 prints nothing.
    if (p.mode >= 0) out += std::string(out.empty() ? "" : " ") + "mode" + std::to_string(p.mode + 1);
    return out;
}

// The same form for the menu, so an empty string means that the frame asked for nothing.
std::string Flags(const PadMenu& m) {
    std::string out;
    const std::pair<const char*, bool> fields[] = {{"enter", m.enter}, {"resume", m.resume}, {"retry", m.retry},
                                                   {"quit", m.quit},   {"left", m.left},     {"right", m.right}};
    for (const auto& [name, on] : fields)
        if (on) out += std::string(out.empty() ? "" : " ") + name;
    return out;
}

// Each button and trigger alone: what it means the frame it goes down, and while it stays down.
TEST(OsselPad, EachButtonInPlayAndInThePauseMenu) {
    // The texts are what Flags should give: pressed for play with the pad at rest the frame
    // before, held for play with the same state in both frames, and menu for the pause menu on the
    // first frame.
    struct Case {
        const char* name;
        int button;  // or -1 for a trigger
        int axis;    // the trigger pulled fully, or -1
        std::string pressed, held, menu;
    };
    const Case cases[] = {
        {"A", GLFW_GAMEPAD_BUTTON_A, -1, "jumpPressed jumpHeld", "jumpHeld", "enter"},
        {"B", GLFW_GAMEPAD_BUTTON_B, -1, "crouchHeld crouchPressed", "crouchHeld", "resume"},
        {"X", GLFW_GAMEPAD_BUTTON_X, -1, "hit", "", ""},
        {"Y", GLFW_GAMEPAD_BUTTON_Y, -1, "grab", "", ""},
        {"left bumper", GLFW_GAMEPAD_BUTTON_LEFT_BUMPER, -1, "reload", "", ""},
        {"right bumper", GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER, -1, "retry", "", "retry"},
        {"left stick click", GLFW_GAMEPAD_BUTTON_LEFT_THUMB, -1, "walk", "walk", ""},
        {"right stick click", GLFW_GAMEPAD_BUTTON_RIGHT_THUMB, -1, "", "", ""},
        {"Back", GLFW_GAMEPAD_BUTTON_BACK, -1, "", "", "quit"},
        {"Start", GLFW_GAMEPAD_BUTTON_START, -1, "", "", ""},
        {"Guide", GLFW_GAMEPAD_BUTTON_GUIDE, -1, "", "", ""},
        {"d-pad left", GLFW_GAMEPAD_BUTTON_DPAD_LEFT, -1, "mode1", "", "left"},
        {"d-pad up", GLFW_GAMEPAD_BUTTON_DPAD_UP, -1, "mode2", "", ""},
        {"d-pad right", GLFW_GAMEPAD_BUTTON_DPAD_RIGHT, -1, "mode3", "", "right"},
        {"d-pad down", GLFW_GAMEPAD_BUTTON_DPAD_DOWN, -1, "", "", ""},
        {"right trigger", -1, GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER, "fireHeld firePressed", "fireHeld", ""},
        {"left trigger", -1, GLFW_GAMEPAD_AXIS_LEFT_TRIGGER, "inspect", "inspect", ""},
    };
    const PadState rest = PadAtRest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from rest keeps the other controls quiet, the triggers at -1 included, so
        // whatever shows up comes from the one control under test.
        PadState down = rest;
        if (c.button >= 0) down.buttons[c.button] = GLFW_PRESS;
        if (c.axis >= 0) down.axes[c.axis] = 1.0f;
        EXPECT_EQ(Flags(ReadPadPlay(down, rest)), c.pressed);
        EXPECT_EQ(Flags(ReadPadPlay(down, down)), c.held);
        EXPECT_EQ(Flags(ReadPadMenu(down, rest)), c.menu);
        EXPECT_EQ(Flags(ReadPadMenu(down, down)), "") << "a menu takes presses only";
        EXPECT_EQ(PadPausePressed(down, rest), c.button == GLFW_GAMEPAD_BUTTON_START);
        EXPECT_FALSE(PadPausePressed(down, down));
        const PadPlay p = ReadPadPlay(down, rest);
        EXPECT_EQ(p.forward, 0.0f);
        EXPECT_EQ(p.side, 0.0f);
        EXPECT_EQ(p.look, glm::vec2(0.0f));
        // With the frames swapped the control is released, which must neither count as a press nor
        // leave a held flag behind.
        EXPECT_EQ(Flags(ReadPadPlay(rest, down)), "") << "let go";
    }
    EXPECT_EQ(Flags(ReadPadPlay(rest, rest)), "");
    // Two d-pad presses in one frame: the later of the keys' order wins, as with 1, 2 and 3.
    PadState both = rest;
    // The d-pad checks in ReadPadPlay run one after another without an else, so right overwrites
    // the 0 that left has just set.
    both.buttons[GLFW_GAMEPAD_BUTTON_DPAD_LEFT] = both.buttons[GLFW_GAMEPAD_BUTTON_DPAD_RIGHT] = GLFW_PRESS;
    EXPECT_EQ(ReadPadPlay(both, rest).mode, 2);
    // A trigger counts past half its travel, from where GLFW rests it (-1).
    PadState half = rest;
    // Rescaled to 0..1 this is 0.45, short of the 0.5 threshold; 0.1 below becomes 0.55 and
    // counts.
    half.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = -0.1f;
    EXPECT_FALSE(ReadPadPlay(half, rest).fireHeld);
    half.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = 0.1f;
    EXPECT_TRUE(ReadPadPlay(half, rest).fireHeld);
    // The trigger was already past the threshold the frame before, so it is held but not newly
    // pressed.
    EXPECT_FALSE(ReadPadPlay(half, half).firePressed);
}

// The sticks: the dead zone, the rescale to the rim, the axes' directions and the eased look.
TEST(OsselPad, SticksMoveAndLookPastTheDeadZone) {
    // The first four numbers are raw GLFW axes, where up is negative; the last four are the
    // expected play values, where up is positive.
    struct Case {
        const char* name;
        float lx, ly, rx, ry;
        float forward, side, lookX, lookY;
    };
    // The dead zone case has a left stick length of about 0.192, just under 0.2. In the half way
    // cases 0.6 rescales to 0.5, which moves at 0.5 but looks at 0.25.
    const Case cases[] = {
        {"at rest", 0, 0, 0, 0, 0, 0, 0, 0},
        {"inside the dead zone", 0.15f, -0.12f, -0.19f, 0.0f, 0, 0, 0, 0},
        {"left stick up", 0, -1, 0, 0, 1, 0, 0, 0},
        {"left stick down", 0, 1, 0, 0, -1, 0, 0, 0},
        {"left stick right", 1, 0, 0, 0, 0, 1, 0, 0},
        {"left stick left, half way past the dead zone", -0.6f, 0, 0, 0, 0, -0.5f, 0, 0},
        {"beyond the rim", 0, -1.3f, 0, 0, 1, 0, 0, 0},
        {"right stick right", 0, 0, 1, 0, 0, 0, 1, 0},
        {"right stick up", 0, 0, 0, -1, 0, 0, 0, 1},
        {"right stick left, half way: eased to a quarter", 0, 0, -0.6f, 0, 0, 0, -0.25f, 0},
    };
    const PadState rest = PadAtRest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PadState s = rest;
        s.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = c.lx;
        s.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = c.ly;
        s.axes[GLFW_GAMEPAD_AXIS_RIGHT_X] = c.rx;
        s.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y] = c.ry;
        const PadPlay p = ReadPadPlay(s, rest);
        EXPECT_NEAR(p.forward, c.forward, 1e-5f);
        EXPECT_NEAR(p.side, c.side, 1e-5f);
        EXPECT_NEAR(p.look.x, c.lookX, 1e-5f);
        EXPECT_NEAR(p.look.y, c.lookY, 1e-5f);
        // Sticks alone must raise no flag, which holds only because the state began with its
        // triggers at -1.
        EXPECT_EQ(Flags(p), "");
    }
    // The dead zone is round: a diagonal just past it moves, a little, both ways.
    const glm::vec2 diagonal = PadStick(0.15f, 0.15f);
    EXPECT_GT(diagonal.x, 0.0f);
    EXPECT_NEAR(diagonal.x, diagonal.y, 1e-6f);
    // Each axis is below 0.2 by itself, but together they are about 0.212 long, which rescales to
    // 0.0121 / 0.8, or about 0.015. A dead zone applied per axis would give zero here.
    EXPECT_NEAR(glm::length(diagonal), (std::sqrt(0.045f) - kPadDeadZone) / (1.0f - kPadDeadZone), 1e-5f);
    // One NaN axis makes the whole length NaN, so the valid 0.5 on the other axis is dropped too.
    EXPECT_EQ(PadStick(std::nanf(""), 0.5f), glm::vec2(0.0f)) << "a broken reading rests";
}

// Two pads: the buttons of either, each axis from the pad that moves it furthest, triggers from
// the one pulled more; none connected reads as a pad at rest.
class TwoPads : public Vorn::Pads::JoystickSource {
public:
    // Zeroed states hold both triggers half pulled, so a test has to set them to -1 before it
    // reads.
    GLFWgamepadstate state[2]{};
    bool present[2] = {true, true};
    // The pads sit in slots 1 and 5, so the merge has to step over empty slots before and between
    // them. The test id == 5 doubles as the array index: slot 1 uses entry 0 and slot 5 entry 1.
    bool Present(int id) override { return (id == 1 || id == 5) && present[id == 5]; }
    const char* Name(int id) override { return Present(id) ? "Test Pad" : nullptr; }
    const char* GamepadName(int id) override { return Name(id); }
    const char* Guid(int id) override { return Present(id) ? "03000000000000000000000000000000" : nullptr; }
    bool IsGamepad(int id) override { return Present(id); }
    bool GamepadState(int id, GLFWgamepadstate* out) override {
        // An absent pad fails without writing to out, and ReadAllPads then skips the slot.
        if (!Present(id) || !out) return false;
        *out = state[id == 5];
        return true;
    }
};

TEST(OsselPad, EveryMappedPadReadsAsOne) {
    TwoPads pads;
    Vorn::Pads::SetSources(&pads, nullptr);
    // Left at 0, these would win over the resting -1 in the merge, and the left trigger could not
    // read as let go.
    for (GLFWgamepadstate& s : pads.state)
        s.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = s.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = -1.0f;
    pads.state[0].buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
    pads.state[1].buttons[GLFW_GAMEPAD_BUTTON_X] = GLFW_PRESS;
    // The two pads pull this axis opposite ways: -0.9 wins by magnitude over 0.4 and keeps its
    // sign.
    pads.state[0].axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.4f;
    pads.state[1].axes[GLFW_GAMEPAD_AXIS_LEFT_X] = -0.9f;
    pads.state[0].axes[GLFW_GAMEPAD_AXIS_RIGHT_Y] = -0.7f;
    // The first pad's trigger rests at -1, larger in magnitude than 0.5, so this catches a merge
    // that treats triggers like sticks.
    pads.state[1].axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = 0.5f;
    PadState s;
    EXPECT_TRUE(ReadAllPads(s));
    EXPECT_EQ(s.buttons[GLFW_GAMEPAD_BUTTON_A], GLFW_PRESS);
    EXPECT_EQ(s.buttons[GLFW_GAMEPAD_BUTTON_X], GLFW_PRESS);
    EXPECT_EQ(s.buttons[GLFW_GAMEPAD_BUTTON_B], GLFW_RELEASE);
    EXPECT_EQ(s.axes[GLFW_GAMEPAD_AXIS_LEFT_X], -0.9f);
    EXPECT_EQ(s.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y], -0.7f);
    EXPECT_EQ(s.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER], 0.5f);
    EXPECT_EQ(s.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER], -1.0f);
    pads.present[0] = pads.present[1] = false;
    // The state still holds the merged reading from above, so the loops below prove that a false
    // return also resets it.
    EXPECT_FALSE(ReadAllPads(s));
    const PadState rest = PadAtRest();
    for (int b = 0; b < kPadButtons; ++b) EXPECT_EQ(s.buttons[b], GLFW_RELEASE) << b;
    for (int a = 0; a < kPadAxes; ++a) EXPECT_EQ(s.axes[a], rest.axes[a]) << a;
    EXPECT_EQ(rest.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER], -1.0f);
    // The source is a local of this test, so it is swapped for null before it goes out of scope.
    // The checks above are EXPECTs, which carry on after a failure, so this line is still reached.
    Vorn::Pads::SetSources(nullptr, nullptr);
}

}  // namespace
}  // namespace Ossel
