/*
 * Turns the frame's key and pad presses into menu, pause and shift actions. HandleKeys first works
 * out which pad buttons are new, then offers the input to one layer after another: the Studio, the
 * settings window, the running shift or story, and last the menu screens. A layer that owns the
 * input returns, so the ones below do not see it. Escape, Start and B are merged into one back
 * flag, and its effect depends on the layer. Key marks are cleared as they are read, so the order
 * of the reads matters.
 */
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/SessionStudioDrafts.h"

namespace Tamsek {

namespace {

// Returns the key's mark and clears it, so one press acts once. A key that a short-circuited
// condition skips keeps its mark for a later call. The key is used as an index and must be a real
// key code.
bool Take(int key) {
    bool& mark = Vorn::Input::State().keyPressed[key];
    const bool was = mark;
    mark = false;
    return was;
}

// Platform buttons 0..14 as bits 0..14, the triggers as 0x8000 and 0x10000.
uint32_t UiButtons(int pad) {
    GLFWgamepadstate st;
    // A pad without a state reads as nothing held, so a button already down when the pad returns
    // counts as a new press.
    if (!Vorn::Pads::GamepadState(pad, &st)) return 0;
    uint32_t bits = 0;
    for (int i = 0; i < 15; ++i)
        if (st.buttons[i] == GLFW_PRESS) bits |= 1u << i;
    if (TriggerDown(st.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER])) bits |= 0x8000;
    if (TriggerDown(st.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER])) bits |= 0x10000;
    return bits;
}

// UiButtons uses the GLFW button number as the bit number, so these masks fit its result directly.
constexpr uint32_t kUiA = 1u << GLFW_GAMEPAD_BUTTON_A, kUiB = 1u << GLFW_GAMEPAD_BUTTON_B,
                   kUiX = 1u << GLFW_GAMEPAD_BUTTON_X, kUiY = 1u << GLFW_GAMEPAD_BUTTON_Y,
                   kUiLB = 1u << GLFW_GAMEPAD_BUTTON_LEFT_BUMPER, kUiRB = 1u << GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER,
                   kUiStart = 1u << GLFW_GAMEPAD_BUTTON_START;

void QueueMenuSound(Session& s) {
    // A request is also queued when the audio is not running but a recording is being made, since
    // the recorder works from the same sound object.
    if (!s.sound.running.load() && s.recorder.path.empty()) return;
    Vorn::Audio::PlayRequest r;
    r.sound = 14;
    s.sound.Play(r);
}

}  // namespace

void Session::HandleKeys(GLFWwindow* window) {
    if (!fixture.pending.empty()) {
        // The name is moved out and pending is cleared before the call, so a name that
        // ApplyUiScreen might set is kept for the next pass.
        const std::string name = std::move(fixture.pending);
        fixture.pending.clear();
        ApplyUiScreen(name);
    }
    seatKeys.padNewAny = 0;
    for (int pad = 0; pad < kPadSlots; ++pad) {
        const uint32_t bits = UiButtons(pad);
        // New presses are the bits set now but not on the last pass: held 0001 and now 0011 gives
        // 0010. This runs ahead of the early returns so that the held bits stay current on all
        // screens.
        seatKeys.padNewUi[size_t(pad)] = bits & ~seatKeys.padHeldUi[size_t(pad)];
        seatKeys.padHeldUi[size_t(pad)] = bits;
        seatKeys.padNewAny |= seatKeys.padNewUi[size_t(pad)];
    }
    settings.padConfirm = (seatKeys.padNewAny & kUiA) != 0;
    AssignedSeatMask();

    if (spec.dev && Take(GLFW_KEY_F9)) StudioKey(*this);
    // Taken up front, so Escape is used up in this pass even when no layer acts on it.
    bool back = Take(GLFW_KEY_ESCAPE);
    if (studio.open) {
        if (back && studio.playing) {
            // While the Studio plays a shift, back toggles the pause. The accumulated time and the
            // seats' frames are cleared with it, so nothing from before the change carries over.
            paused = !paused;
            loop.accumulator = 0;
            InputFrames::Clear(seats.frames);
        }
        return;
    }
    const bool visible = window && glfwGetWindowAttrib(window, GLFW_VISIBLE);
    // With the window hidden on the plain title screen, this asks Update to start a shift by
    // itself.
    if (screen == Screen::Title && !settings.settingsModal && spec.uiScreen.empty() && !visible)
        seatKeys.autoStart = true;
    if ((seatKeys.padNewAny & kUiStart) &&
        (screen == Screen::Play || screen == Screen::Story || screen == Screen::Credits))
        back = true;

    const bool gameplay = screen == Screen::Play && !paused && !slots.settingsOpen && !settings.settingsModal;
    seatKeys.gameplayWasAllowed = gameplay;
    // Read on each pass that gets here, so a press on another screen does not open the settings
    // later during play.
    const bool f3 = Take(GLFW_KEY_F3);
    // In running play B belongs to the chef, so it goes back only outside of it, and a story
    // ignores it as well.
    if ((seatKeys.padNewAny & kUiB) && !gameplay && screen != Screen::Story) back = true;

    if (settings.settingsModal) {
        if (back) {
            // Back undoes one layer at a time: first the reset question, then the display trial,
            // then the window itself.
            if (settings.resetConfirm) {
                settings.resetConfirm = false;
                settings.settingsStatus.clear();
            } else if (settings.displayTrial) {
                CancelDisplayTrial();
            } else {
                CloseSettings();
            }
        } else if (!settings.resetConfirm && !settings.displayTrial) {
            const bool rb = seatKeys.padNewAny & kUiRB, lb = seatKeys.padNewAny & kUiLB;
            // Both bumpers together cancel out. Adding 5 modulo 6 is one step to the left without
            // a negative number, so tab 0 goes to tab 5.
            if (rb != lb) {
                settings.settingsTab = (settings.settingsTab + (rb ? 1 : 5)) % 6;
                settings.settingsTabByPad = true;
                QueueMenuSound(*this);
            }
        }
        return;
    }

    const bool newA = seatKeys.padNewAny & kUiA, newB = seatKeys.padNewAny & kUiB, newY = seatKeys.padNewAny & kUiY,
               newX = seatKeys.padNewAny & kUiX;
    switch (screen) {
        case Screen::Play: {
            if (flow.introTip >= 0) {
                // All three keys are read before the test, so none keeps its mark and acts in the
                // kitchen once the tip is gone.
                const bool enter = Take(GLFW_KEY_ENTER), e = Take(GLFW_KEY_E), space = Take(GLFW_KEY_SPACE);
                if (back || enter || e || space || newA) NextIntroTip();
                return;
            }
            if (flow.reviveState != 0 && !paused) {
                // State 1 is the open offer. Accepting goes on to the ad, while declining marks
                // the revive as used before the shift is finished. In the other nonzero states the
                // input ends here.
                if (flow.reviveState == 1 && (Take(GLFW_KEY_ENTER) || Take(GLFW_KEY_E) || newA)) {
                    WatchReviveAd();
                } else if (flow.reviveState == 1 && (back || newB)) {
                    flow.reviveState = 0;
                    flow.revived = true;
                    reviveSpent = true;
                    FinishShift();
                }
                return;
            }
            if (!paused) {
                if (Take(GLFW_KEY_R)) recipeBook = !recipeBook;
                if (Take(GLFW_KEY_O)) allOrders = !allOrders;
                if (spec.dev && Take(GLFW_KEY_F8)) cheatsPanel.open = !cheatsPanel.open;
                const int count = int(data.shift.recipes.size());
                if (recipeBook && count > 0) {
                    const int step = int(Take(GLFW_KEY_RIGHT)) - int(Take(GLFW_KEY_LEFT));
                    // Wraps at both ends: with 5 recipes, page 0 and a step of -1 give page 4.
                    recipePage = ((count + recipePage + step) % count + count) % count;
                }
                if (sim && sim->clockHeld && !data.shift.sandbox && room.Online() != 2 && !seatKeys.padLostPause) {
                    const bool enter = Take(GLFW_KEY_ENTER);
                    if (enter || newY) {
                        // While the clock is held, Enter or Y starts the three second countdown
                        // once the lesson is done. Before that it can only mark the hands-on part
                        // as done, in stages 0 to 4.
                        if (loop.windowCountdown <= 0 && sim->IsLessonDone()) loop.windowCountdown = 3.0f;
                        else if (sim->HandsOnStage() >= 0 && sim->HandsOnStage() <= 4) sim->handsOnDone = 1;
                        QueueMenuSound(*this);
                        if (newY) seatKeys.dropPadPings = true;
                    }
                }
            }
            if (back) {
                // Back closes the settings first, then any open panel, and toggles the pause only
                // when neither is open. Closing the settings leaves the shift paused.
                if (slots.settingsOpen) {
                    slots.settingsOpen = false;
                } else if (!paused && (recipeBook || allOrders || cheatsPanel.open)) {
                    recipeBook = allOrders = cheatsPanel.open = false;
                } else {
                    paused = !paused;
                    screenTime = 0;
                    seats.ResetLocalInput();
                }
            } else if (f3) {
                slots.settingsOpen = !slots.settingsOpen;
                // Set on closing too, so F3 does not resume the shift.
                paused = true;
            }
            return;
        }
        case Screen::Story:
            if (back) FinishStory();
            else if (newX || Take(GLFW_KEY_SPACE)) {
                story.paused = !story.paused;
                // The sound follows the story's pause, so voice and picture stop and go on
                // together.
                sound.paused.store(story.paused);
            }
            return;
        case Screen::Credits:
            if (back) {
                screen = story.creditsReturn;
                screenTime = 0;
                seats.ResetLocalInput();
            }
            return;
        default:
            break;
    }

    const int step = int((seatKeys.padNewAny & kUiRB) != 0) - int((seatKeys.padNewAny & kUiLB) != 0);
    if (screen == Screen::Lobby && step != 0) {
        const int n = int(PlayableShifts().size());
        // Six days to a page and at most five pages: 13 days give (13 + 5) / 6 = 3 pages. Page 2
        // then selects day index 12, the first on that page.
        const int pages = std::min(5, (n + 5) / 6);
        if (pages > 0) {
            seatKeys.dayPage = ((pages + seatKeys.dayPage + step) % pages + pages) % pages;
            shiftIndex = std::max(0, std::min(n - 1, seatKeys.dayPage * 6));
            seatKeys.dayPageByPad = true;
            QueueMenuSound(*this);
        }
    }
    if (!back) return;
    switch (screen) {
        case Screen::Lobby:
        case Screen::Results:
        case Screen::Help:
            screen = Screen::Title;
            screenTime = 0;
            LeaveRoom();
            break;
        case Screen::Trophies:
            screen = Screen::Title;
            screenTime = 0;
            break;
        case Screen::Shop:
            screen = shopReturn;
            screenTime = 0;
            break;
        case Screen::ReadyRoom:
            if (readyRoom.dayListOpen) {  // back from the day list to the crew, as its own button
                readyRoom.dayListOpen = false;
                break;
            }
            // With the day list closed, the ready room is left in the same way as the network
            // screen.
            [[fallthrough]];
        case Screen::Network:
            LeaveRoom();
            screen = Screen::Title;
            screenTime = 0;
            break;
        case Screen::TestKitchen:
            // A host goes back to the ready room and the room stays open; otherwise the title
            // screen follows.
            screen = room.Online() == 1 ? Screen::ReadyRoom : Screen::Title;
            screenTime = 0;
            break;
        case Screen::Arrange:
            EndArrange(false);  // Escape discards the edit
            break;
        case Screen::Chef:
            CloseChefCreator(ChefCreatorChoice::Back);
            break;
        default:
            break;
    }
}

}  // namespace Tamsek
