// One frame's input reaching the hooks: keys, pointer, wheel and a fed pad, and the host entries
// that read time, screen and input.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>
#include <map>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Testing/Locale.h"
#include "Games/Ferrant/Session/FerrantTestSupport.h"
#include "Games/Ferrant/Session/Input.h"

using namespace Ferrant;
using Ferrant::Testing::FerrantTest;

namespace {

// Feeds made-up input to a session running the recording main.lua and compares the hook calls, in
// order, with exact text. Tests write into the process-wide input state or the fake pad, then call
// Frame, which empties the call list, handles keys, updates, and returns what was recorded. Pads
// come from a fake joystick source installed after the session has started and removed before the
// fixture goes away. The plain tests at the middle check dates, key names, dead zone and pad style
// without a session.
struct FakePad {
    std::string name;
    GLFWgamepadstate state{};
};

// Joystick source backed by a map from id to pad. Tests plug and unplug pads by editing the map
// between frames; an id that is not in it answers false or null.
class FakeJoysticks : public Vorn::Pads::JoystickSource {
public:
    std::map<int, FakePad> pads;
    bool Present(int id) override { return pads.count(id) > 0; }
    // The count check comes first because operator[] would insert an empty pad and make the id
    // present. The pointer belongs to the stored name and lasts only as long as that entry.
    const char* Name(int id) override { return pads.count(id) ? pads[id].name.c_str() : nullptr; }
    const char* GamepadName(int id) override { return Name(id); }
    const char* Guid(int id) override { return pads.count(id) ? "03000000" : nullptr; }
    bool IsGamepad(int id) override { return pads.count(id) > 0; }
    bool GamepadState(int id, GLFWgamepadstate* state) override {
        if (!pads.count(id)) return false;
        *state = pads[id].state;
        return true;
    }
};

class FerrantFrame : public FerrantTest {
protected:
    void SetUp() override {
        FerrantTest::SetUp();
        // GTEST_SKIP in the base SetUp returns only from that function. Without this check the
        // session would start with no GL context.
        if (IsSkipped()) return;
        Script("main.lua", Testing::kRecordingMain);
        Start();
        // Drops whatever the hooks recorded during start, so a test begins with an empty list.
        ClearCalls();
    }
    // One frame as the shell runs it: keys, then the update.
    std::string Frame(float dt = 0.016f, bool focused = false) {
        // Clearing first means the returned text holds this frame's calls alone.
        ClearCalls();
        session->HandleKeys(nullptr);
        session->Update(dt, input, focused);
        return Calls();
    }
    // The state is global to the process; the base SetUp resets it, so presses do not leak from
    // one test to the next.
    Vorn::Input::InputState& In() { return Vorn::Input::State(); }
    Vorn::Input::PlayerInput input;
};

// Adds one fake pad to the frame fixture. Its id is 2, not 0, so a test can tell that the session
// really searched for it.
class FerrantPad : public FerrantFrame {
protected:
    void SetUp() override {
        FerrantFrame::SetUp();
        if (IsSkipped()) return;
        joysticks.pads[2] = {"Sony Interactive Entertainment DualSense Wireless Controller", {}};
        // GLFW trigger axes run from -1 released to 1 pressed, so the zeroed state would mean both
        // are half pulled.
        pad().axes[4] = pad().axes[5] = -1.0f;  // triggers at rest
        Vorn::Pads::SetSources(&joysticks, nullptr);
    }
    void TearDown() override {
        // The source is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed.
        Vorn::Pads::SetSources(nullptr, nullptr);
        FerrantFrame::TearDown();
    }
    GLFWgamepadstate& pad() { return joysticks.pads[2].state; }
    FakeJoysticks joysticks;
};

}  // namespace

// The presses are set with A first, yet up is reported first: the order comes from the key table,
// not from the order of pressing.
TEST_F(FerrantFrame, KeysArriveInTableOrderOncePerPress) {
    In().keyPressed[GLFW_KEY_A] = true;
    In().keyPressed[GLFW_KEY_UP] = true;
    In().keyPressed[GLFW_KEY_F5] = true;  // the editor's reload, not a script key
    EXPECT_EQ(Frame(), "key:up,key:a,frame");
    EXPECT_FALSE(In().keyPressed[GLFW_KEY_A]) << "taken";
    // The first load is the one made by Start. Loading main.lua again empties the call list, so
    // the two keys in the text above were delivered after the reload.
    EXPECT_EQ(session->loadCount, 2) << "F5 reloads in the editor";
    // Nothing is pressed anew here, so a flag that had not been taken would show up as a second
    // call.
    EXPECT_EQ(Frame(), "frame");
}

TEST_F(FerrantFrame, PointerButtonsAndWheelInHookOrder) {
    In().cursorX = 10;
    In().cursorY = 20;
    struct Step {
        bool left, right, middle;
        double wheel;
        const char* calls;
    };
    // The steps run in sequence and each depends on the buttons the one before left down. Left
    // going down gives down, staying down gives move, and release gives up. Right has its own
    // rdown, rmove and rup, and the pointer still hovers meanwhile. Within a frame the left or
    // hover call comes first, then the key names, the right button, the wheel and last the frame
    // hook.
    const Step steps[] = {
        {false, false, false, 0, "pointer:hover:10:20,frame"},
        {true, false, false, 0, "pointer:down:10:20,key:mouse_l,frame"},
        {true, false, false, 0, "pointer:move:10:20,frame"},
        {false, false, false, 0, "pointer:up:10:20,frame"},
        {false, true, false, 0, "pointer:hover:10:20,key:mouse_r,pointer:rdown:10:20,frame"},
        {false, true, true, 0, "pointer:hover:10:20,key:mouse_m,pointer:rmove:10:20,frame"},
        {false, false, false, 0, "pointer:hover:10:20,pointer:rup:10:20,frame"},
        {false, false, false, 1.5, "pointer:hover:10:20,key:wheel_up,pointer:wheel:10:20:1.5,frame"},
        {true, true, false, -2, "pointer:down:10:20,key:mouse_l,key:mouse_r,key:wheel_down,pointer:rdown:10:20,"
                                "pointer:wheel:10:20:-2,frame"},
    };
    for (const Step& st : steps) {
        In().mouseDown[0] = st.left;
        In().mouseDown[1] = st.right;
        In().mouseDown[2] = st.middle;
        In().wheelDelta = st.wheel;
        EXPECT_EQ(Frame(), st.calls);
    }
    // Without a known cursor nothing hovers and the left button does not count.
    In() = Vorn::Input::InputState{};
    // The last step left both buttons down. With the cursor unknown, the left button held here
    // counts as released, so both presses end at the last known 10:20 and the wheel gives no call.
    In().mouseDown[0] = true;
    In().wheelDelta = 1;
    EXPECT_EQ(Frame(), "pointer:up:10:20,pointer:rup:10:20,frame") << "the last presses end where they were";
    EXPECT_EQ(Frame(), "frame");
}

TEST_F(FerrantFrame, ClockScreenAndHeldInputs) {
    // Start runs no frame, so the clock is 0 and the screen still has its placeholder size of 1 by
    // 1.
    EXPECT_EQ(Eval("return table.concat({host.screen()}, ',') .. ' ' .. host.clock()"), "1,1,1,0,0,0,0 0");
    session->Update(0.5f, input, false);
    EXPECT_EQ(Eval("return tostring(host.clock())"), "0.1") << "a long step is cut to 0.1 s";
    EXPECT_EQ(Eval("return table.concat({host.screen()}, ',')"), "64,64,1,0,0,64,64");

    In().keyDown[344] = true;  // right shift
    In().keyDown[347] = true;  // right super
    In().keyDown[GLFW_KEY_Q] = true;
    In().mouseDown[1] = true;
    // Only the right shift is down, and both shift and rshift report it. Names are matched with
    // their case, so SHIFT and Q are false, and unknown names give false rather than an error.
    EXPECT_EQ(Eval("local r = {} for _, n in ipairs({'shift', 'SHIFT', 'rshift', 'super', 'q', 'Q', 'mouse_r', "
                   "'mouse_l', 'nope', 'pad_a', 'kpenter'}) do r[#r + 1] = tostring(host.held(n)) end "
                   "return table.concat(r, ',')"),
              "true,false,true,true,true,false,true,false,false,false,false");
    EXPECT_EQ(Eval("return tostring(host.touch())"), "false");
    In().touchMode = true;
    EXPECT_EQ(Eval("return tostring(host.touch())"), "true");

    // A missing argument gives nil and rumble returns no values at all, so the joined text is nil
    // followed by 0.
    EXPECT_EQ(Eval("return tostring(host.arg('ferrant.none')) .. select('#', host.rumble(1, 1, 0.2))"), "nil0");
    // Eval turns a script error into text, which is why a failed call can be searched for its
    // message. The number 42 is refused, not converted to a string.
    EXPECT_NE(Eval("return host.arg(42)").find("bad argument #1"), std::string::npos);
    EXPECT_NE(Eval("return host.rumble()").find("bad argument #1"), std::string::npos);
    EXPECT_NE(Eval("return host.held(3)").find("bad argument #1"), std::string::npos);
    // This reads the real clock, so only ranges can be checked; left runs from 1 to 86400 and is
    // not 0.
    EXPECT_EQ(Eval("local d, left = host.date() return tostring(d > 20000 and left >= 1 and left <= 86400)"), "true");
}

TEST(FerrantDate, DayNumberAndSecondsToMidnight) {
    const long long day = 20453, perDay = 864000000000LL;
    EXPECT_EQ(DateFromTicks(day * perDay).day, day);
    EXPECT_EQ(DateFromTicks(day * perDay).left, 86400) << "at midnight a whole day is left";
    EXPECT_EQ(DateFromTicks(day * perDay + perDay - 1).left, 1);
    // A tick is 100 ns, 10000000 to the second. At 5.9999999 s past midnight only 5 whole seconds
    // have gone, so 86400 - 5 = 86395 are left.
    EXPECT_EQ(DateFromTicks(day * perDay + 5 * 10000000LL + 9999999).left, 86395);
}

TEST(FerrantNames, TablesAndPadRules) {
    EXPECT_STREQ(KeyNames.front().name, "up");
    EXPECT_STREQ(KeyNames[11].name, "a");
    EXPECT_STREQ(KeyNames.back().name, "kpenter");
    EXPECT_EQ(KeyCodeForName("z"), GLFW_KEY_Z);
    EXPECT_EQ(KeyCodeForName("0"), GLFW_KEY_0);
    EXPECT_EQ(KeyCodeForName("kp9"), GLFW_KEY_KP_9);
    EXPECT_EQ(KeyCodeForName("]"), GLFW_KEY_RIGHT_BRACKET);
    // super is a name host.held knows, but it is not in this table, so the lookup gives -1.
    EXPECT_EQ(KeyCodeForName("super"), -1);
    // Compares each pair once: a key code listed twice would give one press two names.
    for (size_t i = 0; i < KeyNames.size(); ++i)
        for (size_t j = i + 1; j < KeyNames.size(); ++j) ASSERT_NE(KeyNames[i].key, KeyNames[j].key) << KeyNames[j].name;

    EXPECT_EQ(DeadZone(0.18f), 0.0f);
    EXPECT_EQ(DeadZone(-0.1f), 0.0f);
    EXPECT_FLOAT_EQ(DeadZone(1.0f), 1.0f);
    // The range past 0.18 is stretched back to 0..1 with the sign kept: (0.59 - 0.18) / (1 - 0.18)
    // = 0.5.
    EXPECT_FLOAT_EQ(DeadZone(-0.59f), -0.5f);
    EXPECT_EQ(DeadZone(std::nanf("")), 0.0f);

    EXPECT_EQ(PadStyleFor("Xbox Controller", "Microsoft X-Box 360 pad"), "xbox");
    EXPECT_EQ(PadStyleFor(nullptr, "Sony Computer Entertainment Wireless Controller"), "ps");
    EXPECT_EQ(PadStyleFor("PS5 Controller", nullptr), "ps");
    // Either name may be null, and with neither the style falls back to xbox.
    EXPECT_EQ(PadStyleFor(nullptr, nullptr), "xbox");
    EXPECT_EQ(PadStyleFor("Xbox Wireless Controller", "Xbox Wireless Controller"), "xbox");

    // Pad names are ASCII whatever the player's language: a Sony pad keeps its glyphs.
    const Vorn::Testing::TestLocale turkish = Vorn::Testing::FindLocale("tr_TR");
    if (!turkish.Ok()) GTEST_SKIP() << turkish.reason;
    const Vorn::Testing::ScopedLocale use(turkish);
    ASSERT_TRUE(use.Ok());
    EXPECT_EQ(PadStyleFor("PLAYSTATION(R)3 Controller", nullptr), "ps");
    EXPECT_EQ(PadStyleFor(nullptr, "SONY INTERACTIVE DUALSENSE"), "ps");
    EXPECT_EQ(PadStyleFor("XBOX 360 Controller", nullptr), "xbox");
}

TEST_F(FerrantPad, DirectionsRepeatFaceButtonsDoNot) {
    pad().buttons[GLFW_GAMEPAD_BUTTON_DPAD_DOWN] = GLFW_PRESS;
    pad().buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
    // Each key call with the clock it came at.
    std::vector<std::pair<double, std::string>> seen;
    // One hundred frames of 0.01 s cover a second: a first repeat after 0.4 s and then one each
    // 0.11 s gives about six, of which the test asks for four.
    for (int i = 0; i < 100; ++i) {
        const std::string calls = Frame(0.01f, true);
        // Stepping at by one after each hit keeps find from returning the same call again.
        for (size_t at = 0; (at = calls.find("key:", at)) != std::string::npos; ++at)
            seen.emplace_back(session->clock, calls.substr(at, calls.find(",", at) - at));
    }
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].second, "key:pad_a") << "new presses come in the button table's order";
    EXPECT_EQ(seen[1].second, "key:pad_down");
    int aCount = 0;
    std::vector<double> repeats;
    for (const auto& [t, call] : seen) {
        // Matching the prefix counts a repeated pad_a as well, so a repeat would raise the count
        // above 1.
        if (call.rfind("key:pad_a", 0) == 0) ++aCount;
        if (call == "key:pad_down:true") repeats.push_back(t);
    }
    EXPECT_EQ(aCount, 1) << "pad_a never repeats";
    ASSERT_GE(repeats.size(), 4u);
    // A repeat can only come on a frame, so the tolerance is just over one 0.01 s step.
    EXPECT_NEAR(repeats[0] - seen[1].first, 0.4, 0.011);
    for (size_t i = 1; i < repeats.size(); ++i) EXPECT_NEAR(repeats[i] - repeats[i - 1], 0.11, 0.011);
    EXPECT_EQ(session->padStyle, "ps");
    EXPECT_EQ(Eval("return tostring(host.pad()) .. host.pad_style()"), "trueps");
    In().keyPressed[GLFW_KEY_SPACE] = true;
    Frame(0.01f, true);
    EXPECT_EQ(Eval("return tostring(host.pad())"), "false") << "a key makes the keyboard the device in use";
}

TEST_F(FerrantPad, TriggersAndSticksHaveHysteresis) {
    struct Step {
        float trigger, stickX, stickY;
        const char* keys;  // key calls of the frame
        bool triggerHeld;
    };
    // The trigger presses at 0.3, stays held at 0.0 and lets go at -0.25. At 0.1 it does not press
    // again, although the lower 0.0 was enough to stay held. The stick gives one direction at a
    // time, that of the larger axis, so 0.6 right with 0.9 down is reported as down.
    const Step steps[] = {
        {-1.0f, 0, 0, "frame", false},
        {0.3f, 0, 0, "key:pad_lt,frame", true},
        {0.0f, 0, 0, "frame", true},
        {-0.25f, 0, 0, "frame", false},
        {0.1f, 0, 0, "frame", false},
        {-1.0f, 0.6f, 0, "key:pad_ls_right,frame", false},
        {-1.0f, 0.4f, 0, "frame", false},
        {-1.0f, 0.3f, 0, "frame", false},
        {-1.0f, 0.6f, 0.9f, "key:pad_ls_down,frame", false},  // mostly down
        {-1.0f, 0, -0.7f, "key:pad_ls_up,frame", false},
    };
    for (const Step& st : steps) {
        pad().axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = st.trigger;
        pad().axes[GLFW_GAMEPAD_AXIS_LEFT_X] = st.stickX;
        pad().axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = st.stickY;
        SCOPED_TRACE(st.keys);
        EXPECT_EQ(Frame(0.2f, true), st.keys);
        EXPECT_EQ(Eval("return tostring(host.held('pad_lt'))"), st.triggerHeld ? "true" : "false");
    }
    pad().axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.59f;
    pad().axes[GLFW_GAMEPAD_AXIS_RIGHT_Y] = -1.0f;
    Frame(0.2f, true);
    // Axis names must match exactly: other case, a trailing space or an unknown name reads 0.
    EXPECT_EQ(Eval("return string.format('%.3f %.3f %s %s %s', host.axis('lx'), host.axis('ry'), host.axis('LX'), "
                   "host.axis('lx '), host.axis('x'))"),
              "0.500 -1.000 0 0 0");
    // The fake stick is still pushed to 0.59, so the zero below comes from the lost focus alone.
    Frame(0.2f, false);  // the window lost focus
    EXPECT_TRUE(session->heldPads.empty());
    EXPECT_EQ(Eval("return tostring(host.axis('lx'))"), "0");
}

TEST_F(FerrantPad, AGonePadIsLookedForAgainAtMostTwiceASecond) {
    Frame(0.1f, true);
    EXPECT_EQ(session->activePad, 2);
    joysticks.pads.clear();
    Frame(0.1f, true);
    EXPECT_EQ(session->activePad, -1);
    joysticks.pads[5] = {"Xbox Wireless Controller", {}};
    // The new pad needs its triggers at rest too, or they would read as half pulled.
    joysticks.pads[5].state.axes[4] = joysticks.pads[5].state.axes[5] = -1.0f;
    Frame(0.1f, true);
    EXPECT_EQ(session->activePad, -1) << "the last look was under half a second ago";
    // These frames bring the time since the pad was lost to 0.5 s at most, and the loop stops as
    // soon as the new pad is found.
    for (int i = 0; i < 4 && session->activePad < 0; ++i) Frame(0.1f, true);
    EXPECT_EQ(session->activePad, 5);
    EXPECT_EQ(session->padStyle, "xbox");
}
