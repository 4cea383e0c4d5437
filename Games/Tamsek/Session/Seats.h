#pragma once
// The local seats: up to eight chefs on one machine, the keyboard (with the mouse) and the
// sixteen joystick slots turned into one Tamsek::InputFrame per seat every frame.
//
//   SeatMap::PollDevices   fills `frames` from the devices (reads Vorn::Input::State and Vorn::Pads)
//   SeatMap::TakeFrames    copies the frames out and clears their one-shot fields
//   SeatMap::ControlMode   which prompts to show for a seat (0 keys, 1..3 a pad family, 4 pointer)
//
// Devices: -1 the keyboard, 0..15 the joystick slots. Main thread only.
#include <array>
#include <cstdint>

#include "Games/Tamsek/Simulation/Sim.h"

struct GLFWgamepadstate;

namespace Tamsek {

inline constexpr int kPadSlots = 16;

// Game-button bits of a joystick as the seats read them.
enum PadGameButton : uint32_t {
    PadA = 0x1, PadB = 0x2, PadX = 0x4, PadY = 0x8, PadLeftBumper = 0x10, PadRightBumper = 0x20, PadStart = 0x40,
    PadRightTrigger = 0x80, PadLeftTrigger = 0x100, PadRight = 0x200, PadLeft = 0x400, PadBack = 0x800, PadUp = 0x1000,
};

// A trigger axis (GLFW's -1..1) pressed further than 0.4 of its travel.
bool TriggerDown(float axis);
// The game-button bits of a gamepad state.
uint32_t GameButtons(const GLFWgamepadstate& state);
// Platform buttons 0..14 as bits 0..14, the triggers as bits 16 and 17.
uint32_t ActivityButtons(const GLFWgamepadstate& state);

struct PadState {
    bool connected = false;
    uint32_t buttons = 0;
    std::array<float, 4> axes{0, 0, 0, 0};  // left x, left y, right x, right y
    int32_t family = 3;
};

namespace InputFrames {
void Clear(std::array<InputFrame, kSeats>& frames);
}

// The local sous chefs of seats 1 to 7.
extern const std::array<const char*, 7> kSousChefNames;

struct SeatMap {
    std::array<InputFrame, kSeats> frames{};
    int32_t keyboardSeat = -1;
    std::array<int32_t, kPadSlots> padSeat;
    int32_t forcedSeat = -1;
    std::array<uint32_t, kPadSlots> padButtons{};
    std::array<bool, kPadSlots> padPresent{};
    std::array<bool, kPadSlots> padHold{};
    std::array<int32_t, kPadSlots> padStickDir{};
    bool cueWasActive = false;
    bool wasdHold = false;
    bool recipeToggle = false;
    bool ordersToggle = false;
    int32_t ticketSteps = 0;
    std::array<int32_t, kSeats> seatPad;
    int32_t lastMode = 0;
    int32_t lastPadFamily = 3;
    int32_t lastPad = -1;
    bool pointerMode = false;
    uint64_t keyCount = 0, mouseCount = 0;
    std::array<int32_t, kSeats> seatDevice;
    std::array<PadState, kPadSlots> pads{};
    std::array<bool, kPadSlots> padLost{};
    std::array<bool, kPadSlots> padNew{};

    // The defaults, with the engine's current key and mouse counts taken as already seen.
    SeatMap();

    void PollDevices(std::array<bool, kSeats>& seatActive, bool allowed, bool cueActive);
    void TrackActivity();
    void UpdatePad(int pad, const GLFWgamepadstate* state, int family, bool keyboardActive);
    int SeatOf(int device, int forced) const;
    int ControlMode(int seat) const;
    void Reset();
    void ResetDevices();
    void TakeFrames(std::array<InputFrame, kSeats>& out);
    // Every joystick waits until all its buttons are up before it acts again.
    void HoldAllPads() { padHold.fill(true); }
    // Clears the frames and the engine's held and pressed keys, and holds every joystick.
    void ResetLocalInput();
};

// The session's hold on the local keys and pads between frames: the lost-pad pause, the emote
// wheel, the menus' pad buttons and navigation, the ready room's day page.
struct SeatKeys {
    bool padLostPause = false;
    int32_t lostPadSeat = -1;
    bool backspaceWasDown = false;
    bool emoteOpen = false;
    int32_t emoteSector = -1;
    int32_t emoteRequest = 0;
    std::array<uint32_t, kPadSlots> padHeldUi{}, padNewUi{};
    uint32_t padNewAny = 0;
    bool gameplayWasAllowed = false;
    int32_t dayPage = 0;
    bool dayPageByPad = false;
    bool autoStart = false;
    bool dropPadPings = false;
    uint16_t padNavMask = 0xFFFF;
    bool keyboardNav = true;
    uint64_t navKeyCount = 0;
    bool navFresh = false;  // a device acted since the menus last looked
};

}  // namespace Tamsek
