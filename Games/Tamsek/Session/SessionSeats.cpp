/*
 * Turns the keyboard, pads and pointer into one input frame per local seat and keeps track of
 * which device drives which seat. PollSeats first decides whether play may take input, then polls
 * the devices into seats.frames, and the emote wheel and recipe book afterwards cancel what they
 * use themselves. JoinSeat adds and removes chefs at the end of the local crew, while OnPadLost
 * and OnPadBack hold a lost pad's seat until a device claims it. Device codes are shared: -1 is
 * the keyboard, 0 and up a pad, -2 none; a negative seat means the device has none.
 */
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cmath>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/UI/Canvas.h"

namespace Tamsek {

namespace {

bool KeyDown(int key) { return Vorn::Input::State().keyDown[key]; }

bool PadHolds(int pad, int button) {
    GLFWgamepadstate st;
    // st is filled in by the call, so the button is read only after it succeeds.
    return Vorn::Pads::GamepadState(pad, &st) && st.buttons[button] == GLFW_PRESS;
}

bool PadJoins(int pad) { return PadHolds(pad, GLFW_GAMEPAD_BUTTON_A) || PadHolds(pad, GLFW_GAMEPAD_BUTTON_START); }

void QueueMenuSound(Session& s) {
    // With sound off the request is still made when a recorder path is set.
    if (!s.sound.running.load() && s.recorder.path.empty()) return;
    Vorn::Audio::PlayRequest r;
    r.sound = 14;
    s.sound.Play(r);
}

}  // namespace

// The seat block of a new session: no devices seen, keyboard prompts.
SeatMap Session::InitInput() { return SeatMap(); }

// An index into seats.frames, never negative: a keyboard without a seat falls back to 0. A guest's
// own input is always frame 0, whichever chef it plays in the host's kitchen; ClientSlot gives
// that chef.
int Session::KeyboardChefSeat() const {
    if (room.Online() == 2) return 0;
    if (seats.forcedSeat >= 0) return seats.forcedSeat;
    if (seats.keyboardSeat > 0) return seats.keyboardSeat;
    return 0;
}

int Session::ClientSlot() const { return room.Online() == 2 ? std::max(0, room.ClientSeat()) : 0; }

Vorn::Input::PlayerInput Session::PollSeats() {
    seats.forcedSeat = localCrew == 1 ? 0 : -1;
    // The ImGui context is tested before GetIO, which needs one. WantTextInput keeps typed letters
    // from steering a chef, and an open studio blocks play unless it is previewing.
    const bool allowed = screen == Screen::Play && !paused && !seatKeys.padLostPause && flow.introTip == -1 &&
                         !(studioState.studioOpen && !studioState.studioPreview) &&
                         !(ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput);
    // This is a chef index in the sim, unlike KeyboardChefSeat, so a guest uses ClientSlot. It is
    // negative when a shared crew's keyboard has no seat, and the cue search is then skipped.
    const int keySeat = room.Online() == 2 ? ClientSlot() : (localCrew == 1 ? 0 : seats.keyboardSeat);
    bool cue = false;
    if (allowed && keySeat >= 0 && sim) {
        for (const Station& s : sim->stations) {
            if (s.cueChef != keySeat) continue;
            cue = s.id >= 0;
            break;
        }
    }
    std::array<bool, kSeats> active{};
    seats.PollDevices(active, allowed, cue);
    HandsOnPointer(allowed && !recipeBook && !seatKeys.emoteOpen);
    ReadTouchControls(allowed);
    PointerClick(allowed);
    // A hidden or frame-counted run walks on the fixed step: the interface's frame time is wall
    // time there, and would make the walk's timers depend on how busy the machine is.
    PointerMove(UI::FrameSeconds(spec.fixedStep));
    UpdateEmoteWheel();
    // The direction keys pick a sector while the wheel is open, so the walk they also produced is
    // zeroed. This has to follow the polling that fills the frames.
    if (seatKeys.emoteOpen) {
        const int seat = KeyboardChefSeat();
        seats.frames[size_t(seat)].moveX = seats.frames[size_t(seat)].moveZ = 0;
    }
    if (seatKeys.dropPadPings) {
        for (InputFrame& f : seats.frames) f.pingTicket = 0;
        seatKeys.dropPadPings = false;
    }
    if (allowed) {
        const int count = int(data.shift.recipes.size());
        if (recipeBook && seats.ticketSteps != 0 && count > 0) {
            // Wraps in both directions: with 5 recipes, page 1 and -7 steps, -7 % 5 is -2, and 5 -
            // 2 + 1 gives page 4.
            recipePage = ((count + seats.ticketSteps % count + recipePage) % count + count) % count;
            // The steps have turned the page, so they must not cycle the tickets too.
            for (InputFrame& f : seats.frames) f.cycleTicket = 0;
        }
        if (seats.recipeToggle) recipeBook = !recipeBook;
        if (seats.ordersToggle) allOrders = !allOrders;
    }
    if (screen == Screen::Lobby || (screen == Screen::TestKitchen && room.Online() == 0)) JoinSeat();

    Vorn::Input::PlayerInput out;
    const InputFrame& f = seats.frames[0];
    // The axes swap and one flips: a moveZ of -1 becomes a move[0] of 1. Only seat 0 is returned;
    // the other seats' input stays in seats.frames.
    out.move[0] = -f.moveZ;
    out.move[1] = f.moveX;
    out.flags[0] = 1;
    out.flags[1] = f.interact;
    out.choice = -1;
    return out;
}

void Session::JoinSeat() {
    int joining = -2;
    if (KeyDown(GLFW_KEY_ENTER) && seats.keyboardSeat < 0) {
        joining = -1;
        Vorn::Input::State().keyPressed[GLFW_KEY_ENTER] = false;  // the join, not a press of the focused button
    } else {
        for (int pad = 0; pad < kPadSlots; ++pad) {
            if (seats.padPresent[size_t(pad)] && seats.padSeat[size_t(pad)] < 0 && PadJoins(pad)) {
                joining = pad;
                break;
            }
        }
    }
    if (joining != -2 && localCrew < 8) {
        // The new seat is the old crew size, so a crew of 1 gives seat 1, announced as Chef 2.
        // Eight is the limit.
        const int seat = localCrew;
        if (joining == -1) seats.keyboardSeat = seat;
        else seats.padSeat[size_t(joining)] = seat;
        localCrew += 1;
        AddToast("Chef " + std::to_string(seat + 1) + " joined (" +
                     (joining == -1 ? std::string("keyboard") : "pad " + std::to_string(joining)) + ")",
                 2.0f);
        QueueMenuSound(*this);
    }

    const bool backspace = KeyDown(GLFW_KEY_BACKSPACE);
    // Only the last chef can leave, which keeps the seats numbered without gaps. Backspace counts
    // once per press and removes that chef whatever drives it; a pad's Back button works only for
    // the pad holding that seat.
    bool leave = backspace && !seatKeys.backspaceWasDown;
    for (int pad = 0; pad < kPadSlots && !leave; ++pad)
        leave = seats.padSeat[size_t(pad)] == localCrew - 1 &&
                (seatKeys.padNewUi[size_t(pad)] & (1u << GLFW_GAMEPAD_BUTTON_BACK));
    // The first chef never leaves.
    if (leave && localCrew >= 2) {
        const int seat = localCrew - 1;
        localCrew -= 1;
        if (seats.keyboardSeat == seat) seats.keyboardSeat = -1;
        for (int32_t& s : seats.padSeat)
            if (s == seat) s = -1;
        AddToast("Chef " + std::to_string(seat + 1) + " left", 2.0f);
    }
    seatKeys.backspaceWasDown = backspace;
}

void Session::OnPadLost() {
    if (localCrew <= 1) {
        bool lost = false, anyPresent = false;
        for (int pad = 0; pad < kPadSlots; ++pad) {
            lost = lost || seats.padLost[size_t(pad)];
            anyPresent = anyPresent || seats.padPresent[size_t(pad)];
        }
        // A solo player is paused only when no pad at all remains. A guest is not paused here, nor
        // is a game showing an intro tip.
        if (lost && !anyPresent && !paused && room.Online() != 2 && flow.introTip == -1) {
            paused = true;
            screenTime = 0;
            // Drops the last input, so a stick held at the moment of loss does not keep the chef
            // walking.
            InputFrames::Clear(seats.frames);
            AddToast("Controller disconnected", 3.0f);
        }
    } else {
        for (int pad = 0; pad < kPadSlots; ++pad) {
            if (!seats.padLost[size_t(pad)] || seats.padSeat[size_t(pad)] < 0) continue;
            const int seat = seats.padSeat[size_t(pad)];
            seats.padSeat[size_t(pad)] = -1;
            // The crew may be larger than the running kitchen's chef count, so the seat is checked
            // before the chef is marked absent.
            if (sim && seat < sim->chefCount) sim->chefs[size_t(seat)].present = 0;
            seatKeys.padLostPause = true;
            seatKeys.lostPadSeat = seat;
        }
        seats.padLost.fill(false);  // a loss is taken once
    }
    if (!seatKeys.padLostPause) return;
    // Any device may take over the seat, not just the pad that was lost: Enter on the keyboard, or
    // A or Start on a connected pad.
    int device = -2;
    if (KeyDown(GLFW_KEY_ENTER)) {
        device = -1;
        Vorn::Input::State().keyPressed[GLFW_KEY_ENTER] = false;
    } else {
        for (int pad = 0; pad < kPadSlots; ++pad) {
            if (seats.padPresent[size_t(pad)] && PadJoins(pad)) {
                device = pad;
                break;
            }
        }
    }
    if (device != -2) OnPadBack(device);
}

void Session::OnPadBack(int device) {
    // Without a waiting seat there is nothing to hand over, and a negative seat would be a bad
    // index below.
    if (seatKeys.lostPadSeat < 0) return;
    if (device == -1) seats.keyboardSeat = seatKeys.lostPadSeat;
    else if (device >= 0 && device < kPadSlots) seats.padSeat[size_t(device)] = seatKeys.lostPadSeat;
    if (sim && seatKeys.lostPadSeat < sim->chefCount) sim->chefs[size_t(seatKeys.lostPadSeat)].present = 1;
    AddToast("Chef " + std::to_string(seatKeys.lostPadSeat + 1) + " back on the line", 2.0f);
    seatKeys.padLostPause = false;
    seatKeys.lostPadSeat = -1;
}

// In the lobby, only seated devices may move the menu focus: pads 0 and 2 give mask 5. If nobody
// is seated, or on other screens, all devices may, so the menu can still be used.
void Session::AssignedSeatMask() {
    uint32_t mask = 0xFFFF;
    bool keys = true;
    if (screen == Screen::Lobby && !settings.settingsModal) {
        mask = 0;
        for (int pad = 0; pad < kPadSlots; ++pad)
            if (seats.padSeat[size_t(pad)] >= 0) mask |= 1u << pad;
        const bool nobody = mask == 0 && seats.keyboardSeat < 0;
        if (nobody) mask = 0xFFFF;
        keys = seats.keyboardSeat >= 0 || nobody;
    }
    seatKeys.padNavMask = uint16_t(mask);
    seatKeys.keyboardNav = keys;
    if (ImGui::GetCurrentContext()) {
        ImGuiIO& io = ImGui::GetIO();
        if (keys) io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        else io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
    }
    const uint64_t keyCount = Vorn::Input::State().keyPresses;
    // keyPresses is compared with the count last seen, so a key pressed since the previous call is
    // noticed even if it is already up again.
    if (seatKeys.padNewAny != 0 || keyCount != seatKeys.navKeyCount) {
        seatKeys.navFresh = true;
        seatKeys.navKeyCount = keyCount;
    }
}

void Session::UpdateEmoteWheel() {
    if (screen != Screen::Play || paused || !sim || sim->finished) {
        // Leaving play also drops a choice not yet taken, so it cannot appear after a pause.
        seatKeys.emoteOpen = false;
        seatKeys.emoteSector = -1;
        seatKeys.emoteRequest = 0;
        return;
    }
    const bool held = KeyDown(GLFW_KEY_T);
    if (held) {
        if (!seatKeys.emoteOpen) seatKeys.emoteSector = -1;
        seatKeys.emoteOpen = true;
        const float x = float(KeyDown(GLFW_KEY_D)) - float(KeyDown(GLFW_KEY_A));
        const float z = float(KeyDown(GLFW_KEY_S)) - float(KeyDown(GLFW_KEY_W));
        // One key gives length 1 and a diagonal 1.41, while no keys or opposite keys give 0. Below
        // the limit the last sector stays chosen, so the direction can be released before T.
        if (std::sqrt(x * x + z * z) > 0.45f) {
            // Eighths of a turn, with W as 0: D gives 2, S gives 4, and A gives -2, which the next
            // line wraps to 6.
            const int sector = int(std::lround(std::atan2(x, -z) / (3.14159265f / 4.0f)));
            seatKeys.emoteSector = ((sector % 8) + 8) % 8;
        }
    } else if (seatKeys.emoteOpen) {
        // Releasing T sends the choice. One is added because 0 means no request, and a wheel
        // closed without a direction sends nothing.
        if (seatKeys.emoteSector >= 0) seatKeys.emoteRequest = seatKeys.emoteSector + 1;
        seatKeys.emoteOpen = false;
        seatKeys.emoteSector = -1;
    }
}

}  // namespace Tamsek
