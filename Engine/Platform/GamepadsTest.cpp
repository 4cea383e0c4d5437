/*
 * Runs the pad layer on fake joysticks and a fake system reader whose clock the tests move by
 * hand, so seating, hiding, mapping and reports can be checked without devices. The fixture
 * installs both fakes, a test fills them, switches the reader on and calls Poll, then checks what
 * the query functions answer. Poll has to come after SetEnabled(true), because with the reader off
 * it lists nothing. The layer's state is shared by the whole process, so tests put it back when
 * they end. The GamepadsSystem tests at the end run on the real sources instead.
 */
#include "Engine/Platform/Gamepads.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Vorn::Pads;

namespace {

// The layer tells the two kinds of joystick apart by GUID: the tests expect the first to be
// reported as XInput and hidden behind a seated system pad, the second to be reported as
// DirectInput and left visible.
constexpr const char* kXInputGuid = "78696e707574010000000000000000";
constexpr const char* kDirectGuid = "030000004c050000cc09000000000000";

// With mapped false the joystick is present and has a name, but yields no gamepad name and no
// state.
struct FakeJoystick {
    std::string name, guid;
    bool mapped = true;
    float leftX = 0;
};

// The map key is the joystick id. Each lookup checks count first, because operator[] on a free id
// would insert an entry and so make that id present.
class FakeJoysticks : public JoystickSource {
public:
    std::map<int, FakeJoystick> pads;
    bool Present(int id) override { return pads.count(id) > 0; }
    // Hands out the stored string's own pointer. ReaderOffPassesEveryIdToGlfw compares pointers
    // rather than text, so the layer has to pass it on unchanged.
    const char* Name(int id) override { return pads.count(id) ? pads[id].name.c_str() : nullptr; }
    const char* GamepadName(int id) override { return pads.count(id) && pads[id].mapped ? pads[id].name.c_str() : nullptr; }
    const char* Guid(int id) override { return pads.count(id) ? pads[id].guid.c_str() : nullptr; }
    bool IsGamepad(int id) override { return pads.count(id) && pads[id].mapped; }
    bool GamepadState(int id, GLFWgamepadstate* state) override {
        if (!pads.count(id) || !pads[id].mapped || !state) return false;
        *state = GLFWgamepadstate{};
        // The other axes stay 0, triggers included, which is why the watch report shows such a
        // pad's triggers at +0.00 and not at the released value -1.00.
        state->axes[0] = pads[id].leftX;
        return true;
    }
};

// Stands in for the system reader. A pad in list without an entry in readings is connected but
// fails to read, and the counters show how often the layer listed and read.
class FakeWgi : public WgiSource {
public:
    bool starts = true;
    std::vector<WgiPad> list;
    std::map<WgiPad, WgiReading> readings;
    int xinput = 0;
    // Moves only when a test adds to it, so the re-listing interval can be checked to the
    // millisecond.
    uint64_t now = 1000;
    int lists = 0, reads = 0;
    bool Start() override { return starts; }
    bool List(std::vector<WgiPad>& out) override {
        ++lists;
        out = list;
        return true;
    }
    bool Read(WgiPad pad, WgiReading& out) override {
        ++reads;
        auto it = readings.find(pad);
        if (it == readings.end()) return false;
        out = it->second;
        return true;
    }
    int XInputSlotsInUse() override { return xinput; }
    uint64_t TickMs() override { return now; }
};

// Distinct identities for system pads.
WgiPad Pad(int n) {
    // Only the addresses matter: the same n gives the same identity in each call, and n must stay
    // within 0..31.
    static int storage[32];
    return &storage[n];
}

class Gamepads : public ::testing::Test {
protected:
    void SetUp() override { SetSources(&joy, &wgi); }
    // Both sources are restored before the fixture's members are destroyed, since the layer was
    // given pointers to them.
    void TearDown() override {
        SetEnabled(false);
        SetSources(nullptr, nullptr);
    }
    // Describe returns the full length even when it cuts the text, so the resize gives the exact
    // report only while that is shorter than 8192 characters.
    std::string Report() {
        std::string text(8192, '\0');
        text.resize(size_t(Describe(text.data(), int(text.size()))));
        return text;
    }
    int VisibleCount() {
        int n = 0;
        for (int id = 0; id < SlotCount; ++id) n += JoystickPresent(id);
        return n;
    }
    FakeJoysticks joy;
    FakeWgi wgi;
};

}  // namespace

TEST_F(Gamepads, ReaderOffPassesEveryIdToGlfw) {
    joy.pads[0] = {"Xbox Controller", kXInputGuid, true, 0.5f};
    joy.pads[3] = {"Odd Stick", kDirectGuid, false};
    wgi.list = {Pad(0)};
    Poll();  // does nothing while off
    EXPECT_EQ(wgi.lists, 0);
    // Runs from -1 to 16, so one id beyond each end of the range is covered as well.
    for (int id = -1; id <= SlotCount; ++id) {
        GLFWgamepadstate st;
        EXPECT_EQ(JoystickPresent(id), joy.Present(id) ? 1 : 0) << id;
        EXPECT_EQ(GamepadName(id), joy.GamepadName(id)) << id;
        EXPECT_EQ(JoystickName(id), joy.Name(id)) << id;
        EXPECT_EQ(GamepadState(id, &st), joy.GamepadState(id, &st) ? 1 : 0) << id;
    }
}

TEST_F(Gamepads, OneXboxPadIsSeatedHighAndItsGlfwTwinHidden) {
    joy.pads[0] = {"Xbox 360 Controller", kXInputGuid};
    wgi.list = {Pad(0)};
    // An empty reading still lets Read succeed, with nothing pressed.
    wgi.readings[Pad(0)] = {};
    SetEnabled(true);
    Poll();
    EXPECT_EQ(SlotAt(15).pad, Pad(0));
    EXPECT_TRUE(Hidden(0));
    EXPECT_EQ(VisibleCount(), 1);
    EXPECT_EQ(JoystickPresent(15), 1);
    EXPECT_STREQ(GamepadName(15), "Xbox Controller");
    EXPECT_STREQ(JoystickName(15), "Xbox Controller");
    EXPECT_EQ(GamepadName(0), nullptr);
    EXPECT_EQ(JoystickName(0), nullptr) << "the hidden twin is not named either";
    GLFWgamepadstate st;
    EXPECT_EQ(GamepadState(0, &st), 0);
    EXPECT_EQ(GamepadState(15, &st), 1);
    EXPECT_EQ(GamepadState(15, nullptr), 0);
}

TEST_F(Gamepads, DirectInputPadsStayVisibleAndKeepTheirIds) {
    joy.pads[0] = {"Generic USB Pad", kDirectGuid};
    joy.pads[15] = {"Another DirectInput Pad", kDirectGuid};
    // Neither pad has a reading here, so their reads fail; being listed is enough to be seated.
    wgi.list = {Pad(0), Pad(1)};
    SetEnabled(true);
    Poll();
    EXPECT_FALSE(Hidden(0));
    EXPECT_EQ(SlotAt(15).pad, nullptr) << "never seated on an id GLFW uses";
    EXPECT_EQ(SlotAt(14).pad, Pad(0));
    EXPECT_EQ(SlotAt(13).pad, Pad(1));
    EXPECT_STREQ(GamepadName(0), "Generic USB Pad");
    // Two DirectInput joysticks plus two seated system pads.
    EXPECT_EQ(VisibleCount(), 4);
}

TEST_F(Gamepads, SeatsFollowTheListAcrossRefreshes) {
    wgi.list = {Pad(0), Pad(1), Pad(2)};
    SetEnabled(true);
    Poll();
    EXPECT_EQ(SlotAt(15).pad, Pad(0));
    EXPECT_EQ(SlotAt(14).pad, Pad(1));
    EXPECT_EQ(SlotAt(13).pad, Pad(2));

    // Within 250 ms nothing is re-listed, but every seated pad is read each call.
    wgi.list = {Pad(0), Pad(2)};
    // The first Poll listed at 1000 ms. At 1249 the old seats still hold, so three pads are read,
    // among them Pad(1), which has already left the list. At 1250 the list is taken again.
    wgi.now += 249;
    const int reads = wgi.reads;
    Poll();
    EXPECT_EQ(wgi.lists, 1);
    EXPECT_EQ(wgi.reads, reads + 3);
    EXPECT_EQ(SlotAt(14).pad, Pad(1));

    // Later the vanished pad frees its id; a returning pad takes the highest free id again.
    wgi.now += 1;
    Poll();
    EXPECT_EQ(wgi.lists, 2);
    EXPECT_EQ(SlotAt(14).pad, nullptr);
    EXPECT_EQ(SlotAt(15).pad, Pad(0)) << "seated pads keep their ids";
    EXPECT_EQ(SlotAt(13).pad, Pad(2));
    wgi.list = {Pad(0), Pad(2), Pad(3)};
    wgi.now += 250;
    Poll();
    // Id 15 is still held by Pad(0), which leaves 14 as the highest free id.
    EXPECT_EQ(SlotAt(14).pad, Pad(3));

    // Switching the reader off empties the seats at once, without another Poll.
    SetEnabled(false);
    for (int id = 0; id < SlotCount; ++id) EXPECT_EQ(SlotAt(id).pad, nullptr);
}

// The system reader counts stick up as positive and triggers from 0 to 1, while GLFW counts up as
// negative and triggers from -1 to 1. So Y changes sign, X is kept, and a trigger t becomes 2t -
// 1.
TEST_F(Gamepads, ReadingsMapToGlfwLayout) {
    WgiReading r;
    r.leftY = 1.0;  // stick fully up
    r.rightY = -0.5;
    r.leftX = 0.25;
    r.rightX = -1.0;
    r.leftTrigger = 0.0;
    r.rightTrigger = 1.0;
    r.buttons = WgiA | WgiView | WgiMenu | WgiDPadRight | WgiRightThumbstick;
    GLFWgamepadstate st;
    ReadingToState(r, st);
    EXPECT_FLOAT_EQ(st.axes[GLFW_GAMEPAD_AXIS_LEFT_Y], -1.0f);
    EXPECT_FLOAT_EQ(st.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y], 0.5f);
    EXPECT_FLOAT_EQ(st.axes[GLFW_GAMEPAD_AXIS_LEFT_X], 0.25f);
    EXPECT_FLOAT_EQ(st.axes[GLFW_GAMEPAD_AXIS_RIGHT_X], -1.0f);
    EXPECT_FLOAT_EQ(st.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER], -1.0f);
    EXPECT_FLOAT_EQ(st.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER], 1.0f);
    const int pressed[] = {GLFW_GAMEPAD_BUTTON_A, GLFW_GAMEPAD_BUTTON_BACK, GLFW_GAMEPAD_BUTTON_START,
                           GLFW_GAMEPAD_BUTTON_DPAD_RIGHT, GLFW_GAMEPAD_BUTTON_RIGHT_THUMB};
    for (int b = 0; b < 15; ++b) {
        const bool want = std::find(std::begin(pressed), std::end(pressed), b) != std::end(pressed);
        EXPECT_EQ(st.buttons[b], want ? GLFW_PRESS : GLFW_RELEASE) << "button " << b;
    }

    // Every bit maps to its own GLFW button; the guide button never comes from the system reader.
    const std::pair<uint32_t, int> bits[] = {
        {WgiA, 0}, {WgiB, 1}, {WgiX, 2}, {WgiY, 3}, {WgiLeftShoulder, 4}, {WgiRightShoulder, 5}, {WgiView, 6},
        {WgiMenu, 7}, {WgiLeftThumbstick, 9}, {WgiRightThumbstick, 10}, {WgiDPadUp, 11}, {WgiDPadRight, 12},
        {WgiDPadDown, 13}, {WgiDPadLeft, 14},
    };
    // st is reused from one bit to the next, so this also proves that ReadingToState writes
    // released buttons and does not only set pressed ones.
    for (auto [bit, index] : bits) {
        WgiReading one;
        one.buttons = bit;
        ReadingToState(one, st);
        for (int b = 0; b < 15; ++b) EXPECT_EQ(st.buttons[b] == GLFW_PRESS, b == index) << bit << " -> " << b;
    }
}

// A pad whose read fails keeps its seat but goes back to rest, so a button held at that moment
// does not stay pressed. The clock does not move between the two polls, which shows that readings
// are refreshed without a new listing.
TEST_F(Gamepads, FailedReadingZeroesThePad) {
    wgi.list = {Pad(5)};
    WgiReading held;
    held.buttons = WgiA;
    held.leftTrigger = 1.0;
    wgi.readings[Pad(5)] = held;
    SetEnabled(true);
    Poll();
    GLFWgamepadstate st;
    ASSERT_EQ(GamepadState(15, &st), 1);
    EXPECT_EQ(st.buttons[0], GLFW_PRESS);
    wgi.readings.clear();
    Poll();
    ASSERT_EQ(GamepadState(15, &st), 1);
    EXPECT_EQ(st.buttons[0], GLFW_RELEASE);
    EXPECT_FLOAT_EQ(st.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER], -1.0f);
}

// GLFW occupies ids 0 to 4, so six system pads filling seats from 15 downwards end at 10. The
// reader is never switched on: the report has to work out these seats by itself.
TEST_F(Gamepads, ReportWithSixXboxPads) {
    for (int id = 0; id < 4; ++id) joy.pads[id] = {"Xbox Controller", kXInputGuid};
    joy.pads[4] = {"Retro Pad", kDirectGuid, false};
    wgi.xinput = 4;
    for (int n = 0; n < 6; ++n) wgi.list.push_back(Pad(n));
    const std::string report = Report();
    EXPECT_EQ(report,
              "GLFW sees 5 controller(s), 4 of them Xbox-type; XInput reports 4 of its 4 slots in use.\n"
              "  GLFW joystick  0: Xbox Controller  [through XInput]\n"
              "  GLFW joystick  1: Xbox Controller  [through XInput]\n"
              "  GLFW joystick  2: Xbox Controller  [through XInput]\n"
              "  GLFW joystick  3: Xbox Controller  [through XInput]\n"
              "  GLFW joystick  4: Retro Pad  [through DirectInput]  (no gamepad mapping)\n"
              "Windows.Gaming.Input sees 6 Xbox-type controller(s): more than XInput. --pads wgi would give each one a seat.\n"
              "  with --pads wgi: joystick 10: Xbox Controller\n"
              "  with --pads wgi: joystick 11: Xbox Controller\n"
              "  with --pads wgi: joystick 12: Xbox Controller\n"
              "  with --pads wgi: joystick 13: Xbox Controller\n"
              "  with --pads wgi: joystick 14: Xbox Controller\n"
              "  with --pads wgi: joystick 15: Xbox Controller\n"
              "The reader is off (the default) for this run.\n");
    // The report leaves a reader that was off with nothing seated or hidden.
    EXPECT_EQ(SlotAt(15).pad, nullptr);
    // The trial seating is undone, so the five GLFW joysticks are visible again.
    EXPECT_FALSE(Hidden(0));
    EXPECT_EQ(VisibleCount(), 5);
}

TEST_F(Gamepads, ReportBufferHandling) {
    // The reader fails to start, yet the last line still says it is on, because that line gives
    // the setting and not the outcome.
    wgi.starts = false;
    SetEnabled(true);
    const std::string full =
        "GLFW sees 0 controller(s), 0 of them Xbox-type; XInput reports 0 of its 4 slots in use.\n"
        "Windows.Gaming.Input could not be started on this system.\n"
        "The reader is on (--pads wgi) for this run.\n";
    EXPECT_EQ(Report(), full);
    // Without a buffer the call only measures the report.
    EXPECT_EQ(Describe(nullptr, 100), int(full.size()));
    char small[11];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(Describe(small, 0), int(full.size()));
    EXPECT_EQ(small[0], 'x') << "capacity 0 writes nothing";
    // Capacity 10 leaves room for nine characters and the NUL. The eleventh byte is a guard that
    // must keep its 'x'.
    EXPECT_EQ(Describe(small, 10), int(full.size()));
    EXPECT_STREQ(small, "GLFW sees");
    EXPECT_EQ(small[10], 'x');
}

TEST_F(Gamepads, WatchReportListsUsablePads) {
    joy.pads[2] = {"Wireless Gamepad", kDirectGuid, true, -0.5f};
    joy.pads[7] = {"Unmapped Stick", kDirectGuid, false};
    wgi.list = {Pad(0)};
    WgiReading r;
    r.buttons = WgiA | WgiDPadLeft;
    // Full up is printed as -1.00, and the untouched right stick as -0.00, because its zero is
    // negated too. The half-pulled trigger becomes 2 * 0.5 - 1 = 0.
    r.leftY = 1.0;
    r.rightTrigger = 0.5;
    wgi.readings[Pad(0)] = r;
    SetEnabled(true);
    Poll();
    // A null window counts as not being in the foreground, and joystick 7 is left out because it
    // has no gamepad mapping.
    const std::string text = WatchPadsReport(nullptr, true, 0.0);
    EXPECT_EQ(text,
              "Reader on; this window is the foreground window: no (Windows.Gaming.Input will report nothing)\n"
              "  joystick 2 (Wireless Gamepad): buttons | left stick -0.50,+0.00 right stick +0.00,+0.00 triggers +0.00,+0.00\n"
              "  joystick 15 (Xbox Controller): buttons A Left | left stick +0.00,-1.00 right stick +0.00,-0.00 triggers -1.00,+0.00\n"
              "2 gamepad(s) the game can use.\n");
}

// Holds only where the system reader cannot start; on a platform where StartWgi succeeds, this
// expectation fails.
TEST(GamepadsSystem, ThisPlatformsReaderCannotStart) {
    SetSources(nullptr, nullptr);
    EXPECT_FALSE(StartWgi());
    SetEnabled(true);
    Poll();  // harmless
    SetEnabled(false);
}

// The real GLFW aborts on these; with the reader on or off the answer is a plain "no".
TEST(GamepadsSystem, BadIdsAndNullStatesAnswerNo) {
    SetSources(nullptr, nullptr);
    for (bool on : {false, true}) {
        SetEnabled(on);
        GLFWgamepadstate st;
        // Just below the range, just above it, and far outside.
        for (int id : {-1, SlotCount, 1000}) {
            EXPECT_EQ(JoystickPresent(id), 0) << id;
            EXPECT_EQ(GamepadName(id), nullptr) << id;
            EXPECT_EQ(GamepadState(id, &st), 0) << id;
        }
        EXPECT_EQ(GamepadState(0, nullptr), 0);
    }
    // The loop ends with the reader on, and that setting would carry over into later tests.
    SetEnabled(false);
}
