// Which device a prompt shows (keyboard, Xbox-like, PlayStation-like, other pad, touch), how
// prompt texts become button glyphs, how pad activity is told from drift and held buttons, how
// the keyboard fills a seat's frames through the camera turn, and a chef stopping outside a pot.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <array>
#include <cmath>
#include <string>

#include "Engine/Platform/Input.h"
#include "Engine/Platform/KeyNames.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Session/Seats.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace {

// Glyphs per prompt pair and family (keyboard, Xbox-like, PlayStation-like, other pad).
constexpr int kInteract[4] = {0, 15, 24, 33};
// The other pad shares glyphs with the Xbox-like one here and for recipes, but has its own for
// interact and set down.
constexpr int kLeftHand[4] = {1, 19, 28, 19};
constexpr int kSetDown[4] = {45, 16, 25, 34};
constexpr int kRecipes[4] = {2, 23, 32, 23};
constexpr int kOrders[4] = {3, 39, 39, 39};

// Builds the UTF-8 bytes of code point U+E100 + n. Only the last byte changes, so n must stay
// within 0 to 63: 45 gives 0xAD, which is U+E12D.
std::string GlyphText(int n) {
    return std::string{static_cast<char>(0xEE), static_cast<char>(0x84), static_cast<char>(0x80 + n)};
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

GLFWgamepadstate PadState(int button = -1, float leftX = 0) {
    GLFWgamepadstate s{};
    for (unsigned char& b : s.buttons) b = GLFW_RELEASE;
    for (float& a : s.axes) a = 0;
    // Triggers report -1 when released, so the 0 set by the loop would look like a half-pulled
    // trigger.
    s.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = s.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = -1;  // at rest
    if (button >= 0) s.buttons[button] = GLFW_PRESS;
    s.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = leftX;
    return s;
}

// A keyboard or mouse action as the seat map sees one: the prompts go back to the keyboard.
void KeyboardTakesPrompts(SeatMap& m) {
    m.pointerMode = false;
    m.lastMode = 0;
    m.lastPad = -1;
    // A forced seat wins over the keyboard's own seat. With neither set the seat is -1 and only
    // the global prompt mode changes.
    const int seat = m.forcedSeat >= 0 ? m.forcedSeat : m.keyboardSeat;
    if (seat >= 0 && seat < kSeats) m.seatDevice[static_cast<size_t>(seat)] = -1;
}

void PressKey(int key) {
    Vorn::Input::InputState& in = Vorn::Input::State();
    in.keyDown[key] = true;
    in.keyPressed[key] = true;
    // The counter shows the next poll that a new key arrived, which a key that is merely held does
    // not.
    ++in.keyPresses;
}

void Poll(SeatMap& m, bool active) {
    std::array<bool, kSeats> seats{};
    m.PollDevices(seats, active, false);
}

// Taking the frames uses up the presses but not the held keys, so a second call without a poll
// still reports held work.
Frames Take(SeatMap& m) {
    Frames out{};
    m.TakeFrames(out);
    return out;
}

void Prompts(Check check) {
    check(Vorn::Input::ControllerFamily("Xbox Wireless Controller") == 1 &&
              Vorn::Input::ControllerFamily("DualSense Wireless Controller") == 2 &&
              Vorn::Input::ControllerFamily("PS4 Controller") == 2 && Vorn::Input::ControllerFamily("USB gamepad") == 3,
          "device names choose Xbox/PlayStation or unambiguous generic symbols");
    const std::string help =
        "Hold E / A to finish. F / B: set down. R / View: recipes. O / D-pad up: orders. Q / LB: left hand.";
    // The same text is resolved for each family, so column n of the glyph tables must match family
    // n.
    for (int family = 0; family < 4; ++family) {
        const std::string out = UI::ResolveControlPrompts(help, family, 3);
        check(Has(out, GlyphText(kInteract[family])) && !Has(out, "E / A"),
              "contextual interaction uses one glyph for the active device");
        check(Has(out, GlyphText(kLeftHand[family])), "the left hand uses Q or the left bumper");
        check(Has(out, GlyphText(kSetDown[family])) && Has(out, GlyphText(kRecipes[family])) &&
                  Has(out, GlyphText(kOrders[family])),
              "set down, recipes and orders use their real bindings");
    }
    // The text holds single letters and slashes that resemble labels, such as the A at the start
    // and the D after a slash, and must come back unchanged.
    const std::string words = "A Cup of Welcome / Enter the room code / Dorel";
    check(UI::ResolveControlPrompts(words, 1, 3) == words, "ordinary words are never mistaken for control labels");
    const std::string arabic = "\xD8\xA7\xD8\xB6\xD8\xBA\xD8\xB7 \xD9\x85\xD8\xB7\xD9\x88\xD9\x91\xD9\x84\xD9\x8B\xD8\xA7 "
                               "E / A \xD8\xB9\xD8\xB4\xD8\xA7\xD9\x86 \xD8\xAA\xD8\xAE\xD9\x84\xD9\x91\xD8\xB5\xD9\x87.";
    check(Has(UI::ResolveControlPrompts(arabic, 2, 3), GlyphText(24)),
          "Arabic instructions receive the same physical button glyph");
}

void PadActivity(Check check) {
    SeatMap m;
    m.keyboardSeat = 0;
    m.padSeat[1] = 1;
    GLFWgamepadstate s = PadState();
    // A first sample at rest gives the later ones something to be compared with.
    m.UpdatePad(1, &s, 1, false);
    check(m.lastMode == 0 && m.ControlMode(1) == 1,
          "an idle connected pad does not replace keyboard prompts but identifies its assigned chef");
    s = PadState(-1, 0.12f);
    m.UpdatePad(1, &s, 1, false);
    check(m.lastMode == 0, "stick drift cannot flicker device glyphs");
    // The stick keeps its drift of 0.12, so the new button press alone must cause the switch.
    s = PadState(0, 0.12f);
    m.UpdatePad(1, &s, 1, false);
    check(m.lastMode == 1 && m.ControlMode(0) == 0 && m.ControlMode(1) == 1,
          "mixed local chefs retain independent device prompts");
    KeyboardTakesPrompts(m);
    // The same state again, with the button still down: only a change since the last sample counts
    // as activity, so the keyboard keeps the prompts.
    m.UpdatePad(1, &s, 1, false);
    check(m.lastMode == 0, "a held controller button cannot steal glyphs back from a new keyboard action");
    // The button is still held, so only the jump from 0.12 to 0.9 can count as new.
    s = PadState(0, 0.9f);
    m.UpdatePad(1, &s, 1, false);
    check(m.lastMode == 1, "intentional stick movement changes the active device");
    // A null state stands for a pad that is no longer connected.
    m.UpdatePad(1, nullptr, 3, false);
    check(m.lastMode == 0, "unplugging the active pad restores keyboard prompts");
    // With a forced seat, pad 2 has no seat of its own and still decides what seat 0 shows.
    m.forcedSeat = 0;
    s = PadState(1);
    m.UpdatePad(2, &s, 2, false);
    check(m.ControlMode(0) == 2, "solo and online local input use the most recently used pad");
    m.forcedSeat = -1;

    // The keyboard and mouse through a real poll (no pads connected).
    Vorn::Input::State().Reset();
    PressKey(GLFW_KEY_E);
    Poll(m, true);
    const Frames taken = Take(m);
    check(m.lastMode == 0 && taken[0].interact && taken[0].work, "keyboard glyph detection preserves action edges and holds");
    Vorn::Input::State().Reset();
    // Set to a pad mode by hand, so that the click has something to change back.
    m.lastMode = 1;
    Vorn::Input::State().mouseDown[0] = true;
    ++Vorn::Input::State().pointerEvents;
    Poll(m, false);
    check(m.lastMode == 0, "mouse clicks update prompt device even in menus");
    Vorn::Input::State().Reset();

    SeatMap second;
    second.keyboardSeat = 0;
    second.padSeat[1] = 1;
    s = PadState(0);
    second.UpdatePad(1, &s, 2, false);
    KeyboardTakesPrompts(second);
    // Keyboard and pad swap seats without any new input. Each seat must now show its new device,
    // not the one remembered from before the swap.
    second.keyboardSeat = 1;
    second.padSeat[1] = 0;
    check(second.ControlMode(0) == 2 && second.ControlMode(1) == 0,
          "changing local device assignments does not retain stale chef glyphs");
}

void SlowStickAndKeys(const DataSet& data, Check check) {
    SeatMap m;
    m.keyboardSeat = 0;
    m.padSeat[0] = 0;
    GLFWgamepadstate s = PadState();
    m.UpdatePad(0, &s, 1, false);
    // Twenty steps of 0.02 bring the stick to 0.40; no single step is bigger than drift, so the
    // total has to count.
    for (int i = 1; i <= 20; ++i) {
        s = PadState(-1, 0.02f * static_cast<float>(i));
        m.UpdatePad(0, &s, 1, false);
    }
    check(m.lastMode == 1, "slow stick movement past the deadzone selects controller glyphs");
    KeyboardTakesPrompts(m);
    // The stick goes on from 0.40 to 0.80 after the keyboard took over, so movement must be summed
    // from that moment.
    for (int i = 21; i <= 40; ++i) {
        s = PadState(-1, 0.02f * static_cast<float>(i));
        m.UpdatePad(0, &s, 1, false);
    }
    check(m.lastMode == 1, "gradual deliberate deflection accumulates without requiring a sudden stick flick");

    SeatMap keys;
    keys.keyboardSeat = 0;
    Vorn::Input::State().Reset();
    PressKey(GLFW_KEY_D);
    PressKey(GLFW_KEY_E);
    Poll(keys, true);
    // One poll, two takes: the first carries the press and the hold, the second only the hold.
    const Frames first = Take(keys), second = Take(keys);
    check(first[0].moveX < 0 && first[0].moveZ > 0, "real keyboard sampling rotates D toward screen right");
    check(first[0].interact && !second[0].interact && second[0].work,
          "action press drains once while its held state survives fixed ticks");
    Vorn::Input::State().keyDown[GLFW_KEY_E] = false;
    Poll(keys, true);
    check(!Take(keys)[0].work, "releasing E clears contextual work input");
    // D is still down here, so a moveX of 0 shows that the inactive poll cleared the movement.
    Poll(keys, false);
    check(Take(keys)[0].moveX == 0, "menus clear pending gameplay input");

    // The camera turn on two perpendicular key moves, D (1, 0) and W (0, -1).
    Poll(keys, true);
    const Frames right = Take(keys);
    Vorn::Input::State().keyDown[GLFW_KEY_D] = false;
    Vorn::Input::State().keyDown[GLFW_KEY_W] = true;
    Poll(keys, true);
    const Frames up = Take(keys);
    Vorn::Input::State().Reset();
    const float rx = right[0].moveX, rz = right[0].moveZ, ux = up[0].moveX, uz = up[0].moveZ;
    // A pure turn keeps the length at 1 and the dot product at 0. For instance (-0.71, 0.71) and
    // (0.71, 0.71) give -0.5 + 0.5 = 0.
    check(std::fabs(std::hypot(rx, rz) - 1) < 0.001f && std::fabs(rx * ux + rz * uz) < 0.001f,
          "camera rotation preserves speed and perpendicular inputs");

    auto sim = MakeSim(data, 1);
    const int pot = FindStation(*sim, data, "pot_rice");
    // Stays false when the kitchen has no rice pot, so the check fails instead of being skipped.
    bool outside = false;
    if (pot >= 0) {
        const Station& st = sim->stations[static_cast<size_t>(pot)];
        Chef& chef = sim->chefs[0];
        // Starts 0.86 in front of the pot and pushes towards lower x for 120 ticks; the chef may
        // slide in to 0.79 but no closer. Only x is compared, so the pot has to face higher x.
        chef.position = chef.previousPosition = {st.position.x + 0.86f * std::cos(st.facing),
                                                 st.position.y + 0.86f * std::sin(st.facing)};
        chef.velocity = {0, 0};
        Frames frames{};
        frames[0].moveX = -1;
        StepClearing(*sim, 120, frames);
        outside = chef.position.x >= st.position.x + 0.79f;
    }
    check(outside, "walking toward a pot stops outside its visible body");
}

}  // namespace

void DeviceGlyphs(const DataSet& data, Check check) {
    Prompts(check);
    PadActivity(check);
    SlowStickAndKeys(data, check);
    // The input state is global, so it is emptied to keep these keys out of later suites.
    Vorn::Input::State().Reset();
}

}  // namespace Tamsek::Tests
