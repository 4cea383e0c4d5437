// Keys, gamepad and pointer in a rescue game, its fixed steps, and the autoplayer's moves.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Games/Nivo/Rescue/Game.h"

namespace Nivo {

namespace {

using BonusRounds::Round;

// The round advances in steps of this fixed length whatever the frame rate; BonusInput saves up
// frame time and spends it in these units.
constexpr double kStepDt = 1.0 / 60.0;

// Clears the pressed flag while reading it, so one press is acted on once even when the key is
// asked about again before it is next pressed.
bool Take(int key) {
    auto& keys = Vorn::Input::State().keyPressed;
    const bool down = keys[key];
    keys[key] = false;
    return down;
}

// The first present gamepad and its state; -1 when there is none.
int32_t FirstPad(GLFWgamepadstate& state) {
    // The lowest slot wins: with two gamepads connected, the first one whose state can be read
    // steers the game.
    for (int id = 0; id < Vorn::Pads::SlotCount; ++id)
        if (Vorn::Pads::JoystickPresent(id) && Vorn::Pads::GamepadState(id, &state)) return id;
    return -1;
}

// The range test comes first, so a cell outside the grid answers false instead of indexing past
// the plates. Unlike DrawCall::Standing in the drawing code, a plate already at state 0 is down
// here even if its fall has not begun.
bool StandingPlate(const BonusRounds::NailState& n, int32_t cell) {
    if (cell < 0 || cell >= n.cols * n.rows) return false;
    const uint8_t p = n.plates[static_cast<size_t>(cell)];
    return p == 1 || p == 2;
}

// Corners are stored row by row with one more per row than there are plates, hence the stride w.
// With 4 columns, cell 6 is column 2 of row 1 and its corners are 7, 8, 13 and 12. The column
// count must not be 0.
BonusRounds::Point CellCentre(const BonusRounds::NailState& n, int32_t cell) {
    const int32_t w = n.cols + 1, c = cell % n.cols, r = cell / n.cols;
    const auto& q = n.corners;
    const size_t i[4] = {static_cast<size_t>(c + r * w), static_cast<size_t>(c + 1 + r * w),
                         static_cast<size_t>(c + 1 + (r + 1) * w), static_cast<size_t>(c + (r + 1) * w)};
    return {(q[i[0]].x + q[i[1]].x + q[i[2]].x + q[i[3]].x) / 4, (q[i[0]].y + q[i[1]].y + q[i[2]].y + q[i[3]].y) / 4};
}

// Where a pin's ring sits: 14 units beyond its ring end, along the pin.
void RingCentre(const BonusRounds::PinState& p, double& x, double& y) {
    // The direction runs from the far end to the ring end, so the offset points outward. A pin
    // from (100, 200) to (160, 200) with ring 'a' has its ring at (86, 200). A pin of no length
    // keeps the ring on its end instead of dividing by zero.
    const bool a = p.ring == 'a';
    const double ex = a ? p.x1 : p.x2, ey = a ? p.y1 : p.y2, ox = a ? p.x2 : p.x1, oy = a ? p.y2 : p.y1;
    const double dx = ex - ox, dy = ey - oy, len = std::hypot(dx, dy);
    x = ex + (len > 0 ? dx / len * 14 : 0);
    y = ey + (len > 0 ? dy / len * 14 : 0);
}

// Projects the point onto the segment and clamps the fraction u to 0..1, so a point past an end is
// measured to that end. Here len is the squared length; when it is 0 the distance to a is
// returned. From (5, 3) to the segment (0, 0)-(10, 0), u is 0.5 and the distance 3.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
    const double u = len > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len, 0.0, 1.0) : 0;
    return std::hypot(px - (ax + u * dx), py - (ay + u * dy));
}

}  // namespace

// Handles held input once a frame: keys and pad are read first, then the autoplayer and the bath
// cursor act, and last the round is stepped, so this frame's steps already see this frame's input.
// Single presses go through RescueKeys instead.
void RescueGame::BonusInput(double dt) {
    if (!roundActive) return;
    const auto& down = Vorn::Input::State().keyDown;
    // Opposite keys held together cancel out to 0.
    int32_t h = (down[GLFW_KEY_D] || down[GLFW_KEY_RIGHT] ? 1 : 0) - (down[GLFW_KEY_A] || down[GLFW_KEY_LEFT] ? 1 : 0);
    const int32_t v = (down[GLFW_KEY_S] || down[GLFW_KEY_DOWN] ? 1 : 0) - (down[GLFW_KEY_W] || down[GLFW_KEY_UP] ? 1 : 0);
    const bool space = down[GLFW_KEY_SPACE];
    double dx = 0, dy = 0;
    bool padPress = false;
    GLFWgamepadstate pad{};
    activePad = FirstPad(pad);
    if (activePad >= 0) {
        const auto b = [&](int i) { return pad.buttons[i] == GLFW_PRESS; };
        const float sx = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X], sy = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y];
        if (sx < -0.35f || b(GLFW_GAMEPAD_BUTTON_DPAD_LEFT)) h = -1;
        else if (sx > 0.35f || b(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT)) h = 1;
        // The length of the push is tested, not each axis, so a slight diagonal of 0.15 and 0.15
        // (0.21 long) already moves the cursor. The direction buttons come after and replace the
        // stick on their axis.
        if (std::hypot(sx, sy) > 0.2) dx = sx, dy = sy;
        if (b(GLFW_GAMEPAD_BUTTON_DPAD_UP)) dy = -1;
        if (b(GLFW_GAMEPAD_BUTTON_DPAD_DOWN)) dy = 1;
        if (b(GLFW_GAMEPAD_BUTTON_DPAD_LEFT)) dx = -1;
        if (b(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT)) dx = 1;
        padPress = b(GLFW_GAMEPAD_BUTTON_A) || b(GLFW_GAMEPAD_BUTTON_X) || pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] > 0.3f;
    }
    // A press held over from the screen before counts only once every press input is let go.
    if (!space && !down[GLFW_KEY_ENTER] && !padPress) pressArmed = true;
    // Enter holds back the arming above but does not dig. RescueKeys tests the same flag before it
    // accepts a press.
    const bool dig = pressArmed && (space || padPress);

    if (host.Autoplay()) AutoRescue(dt);

    if (round.kind == BonusRounds::kBath && !round.ended) {
        BonusRounds::BathState& b = round.bath;
        if (dx != 0 || dy != 0) {
            b.cursor_shown = true;
        } else {
            // Without pad movement the keys steer. A dig press alone also brings up the cursor, so
            // the digging spot is visible.
            dx = h;
            dy = v;
            if (dx != 0 || dy != 0 || dig) b.cursor_shown = true;
        }
        if (b.cursor_shown) {
            // Directions longer than 1 are cut to 1, so two keys held move the cursor at 190 units
            // a second and not at 269. A gentle stick push keeps its length and moves slower.
            const double len = std::hypot(dx, dy);
            const double k = len > 1 ? 1 / len : 1;
            const double ox = b.cursor_x, oy = b.cursor_y;
            b.cursor_x = std::clamp(b.cursor_x + k * dx * 190 * dt, 34.0, 326.0);
            b.cursor_y = std::clamp(b.cursor_y + k * dy * 190 * dt, 34.0, 572.0);
            if (dig) {
                // The first frame of a press digs one spot; later frames dig the whole way from
                // the old cursor position, so a fast cursor leaves no gaps.
                if (digHeld) round.DigStroke(ox, oy, b.cursor_x, b.cursor_y);
                else round.DigAt(b.cursor_x, b.cursor_y);
            }
        }
        digHeld = dig;
    }

    // Time left over is carried to the next frame: 0.04 s gives two steps and keeps about 0.007 s.
    bonusClock += dt;
    int32_t steps = 0;
    while (bonusClock >= kStepDt && steps < 6) {
        round.Step(kStepDt, h);
        // Steps go on after the end because the closing animations, such as the bursting ice and
        // the walking survivor, run on this time.
        if (round.ended) round.ended_for += kStepDt;
        bonusClock -= kStepDt;
        ++steps;
    }
    // After six steps the remaining time is dropped, so a long stall slows the round down instead
    // of making it race to catch up. A frame of 0.5 s plays 0.1 s and forgets the rest.
    if (steps == 6) bonusClock = 0;
}

// Turns the screen position into board units with the view stored by the last drawing, then acts
// by the kind of round. BonusBot sends its moves through here too.
void RescueGame::BonusPointer(double x, double y) {
    if (!roundActive || round.ended) return;
    const BoardView& view = boardView;
    const double bx = (x - view.x) / view.scale, by = (y - view.y) / view.scale;
    switch (round.kind) {
        case BonusRounds::kPins: {
            if (!view.valid) return;
            // Picks the nearest unpulled pin closer than 26 units. The shaft's distance gets 4
            // added so that rings are preferred: 10 from one ring beats 8 from another pin's
            // shaft, which counts as 12.
            int32_t best = -1;
            double bestDistance = 26;
            for (size_t i = 0; i < round.pin_states.size(); ++i) {
                const BonusRounds::PinState& p = round.pin_states[i];
                if (p.pulled) continue;
                double rx = 0, ry = 0;
                RingCentre(p, rx, ry);
                const double d = std::min(std::hypot(bx - rx, by - ry), SegmentDistance(bx, by, p.x1, p.y1, p.x2, p.y2) + 4);
                if (d < bestDistance) bestDistance = d, best = static_cast<int32_t>(i);
            }
            if (best >= 0) round.PullPin(best);
            break;
        }
        case BonusRounds::kRun:
            // The run keeps the screen x, while the bath below keeps board units; BonusDrag relies
            // on that difference.
            pointerLastX = x;
            pointerDown = true;
            round.steered = true;
            break;
        case BonusRounds::kBath:
            if (!view.valid) return;
            pointerDown = true;
            // A pointer press hides the key cursor, which the next key or pad movement shows
            // again.
            round.bath.cursor_shown = false;
            pointerLastX = bx;
            pointerLastY = by;
            round.DigAt(bx, by);
            break;
        default:
            if (!view.valid) return;
            round.nails.cursor_shown = false;
            round.Strike(round.PlateAt(bx, by), bx, by);
            break;
    }
}

void RescueGame::BonusDrag(double x, double y) {
    if (!roundActive || !pointerDown || !boardView.valid) return;
    if (round.kind == BonusRounds::kBath) {
        const double bx = (x - boardView.x) / boardView.scale, by = (y - boardView.y) / boardView.scale;
        round.DigStroke(pointerLastX, pointerLastY, bx, by);
        pointerLastX = bx;
        pointerLastY = by;
    } else if (round.kind == BonusRounds::kRun) {
        // Works on the shift since the last call, so the crowd doesn't jump to the pointer. A drag
        // of 40 on a lane value of 80 adds 0.575.
        round.crowd_x += (x - pointerLastX) / boardView.lane * 1.15;
        pointerLastX = x;
    }
}

// Moves the focus to the next unpulled pin, backwards for a negative direction and forwards
// otherwise. Direction 0 keeps a focus that is still usable.
void RescueGame::BonusSelect(int32_t direction) {
    if (round.kind != BonusRounds::kPins || round.ended || round.pin_states.empty()) return;
    const int32_t n = static_cast<int32_t>(round.pin_states.size());
    int32_t at = pinFocus;
    if (at < 0 || at >= n) {
        // Without a valid focus the search starts one place before its goal: forwards it first
        // tries pin 0, backwards the last pin.
        at = direction < 0 ? 0 : n - 1;
    } else if (direction == 0 && !round.pin_states[static_cast<size_t>(at)].pulled) {
        return;
    }
    // Going back is done by adding n - 1, which keeps the remainder from turning negative: with 4
    // pins, 0 goes to 3.
    const int32_t step = direction < 0 ? n - 1 : 1;
    for (int32_t k = 0; k < n; ++k) {
        at = (at + step) % n;
        pinFocus = at;
        if (!round.pin_states[static_cast<size_t>(at)].pulled) return;
    }
    // A full circle found nothing left to pull.
    pinFocus = -1;
}

void RescueGame::NailsInput() {
    if (round.kind != BonusRounds::kNails || round.ended) return;
    BonusRounds::NailState& n = round.nails;
    // With the cursor hidden and no nail being driven, the first press just reveals the cursor, so
    // no nail is spent on a plate the player hasn't seen marked.
    if (n.selected < 0 && !n.cursor_shown) {
        n.cursor_shown = true;
        return;
    }
    n.cursor_shown = true;
    const int32_t cell = n.cursor_col + n.cursor_row * n.cols;
    const BonusRounds::Point centre = CellCentre(n, cell);
    round.Strike(cell, centre.x, centre.y);
    // If the strike brought down the plate under the cursor, the cursor moves to the nearest
    // standing one. It stays put while a nail is selected or when no plate is left.
    if (n.selected < 0 && !StandingPlate(n, cell)) {
        double best = 1e300;
        for (int32_t c = 0; c < n.cols * n.rows; ++c) {
            if (!StandingPlate(n, c)) continue;
            const BonusRounds::Point p = CellCentre(n, c);
            const double d = std::hypot(p.x - centre.x, p.y - centre.y);
            if (d < best) best = d, n.cursor_col = c % n.cols, n.cursor_row = c / n.cols;
        }
    }
}

// Makes one strike of the nails solution through BonusPointer and returns whether it did, so
// AutoRescue knows if its own fallback may be needed.
bool RescueGame::BonusBot() {
    if (!boardView.valid || round.ended || round.t < 1.2 || round.nails.end_at > 0 || round.kind != BonusRounds::kNails)
        return false;
    const BonusRounds::NailState& n = round.nails;
    BonusRounds::Point target;
    // A nail already begun is hit again at its own spot before a new one is placed.
    if (n.selected >= 0) {
        const BonusRounds::NailStrike& s = n.strikes[static_cast<size_t>(n.selected)];
        target = {s.x, s.y};
    } else {
        // The solution's plate for this strike; one that has fallen already is passed over.
        const auto& solution = round.nail_level->solution;
        // Strikes made so far count as solution entries used: with two nails in, the search begins
        // at solution[2].
        size_t next = n.strikes.size();
        while (next < solution.size() && !StandingPlate(n, solution[next])) ++next;
        if (next >= solution.size()) return false;
        target = CellCentre(n, solution[next]);
    }
    // The reverse of the conversion in BonusPointer.
    BonusPointer(boardView.scale * target.x + boardView.x, boardView.scale * target.y + boardView.y);
    return true;
}

void RescueGame::RescueKeys(GLFWwindow*) {
    if (host.Mode() != 4 || !roundActive || !host.ShownScreen().empty()) return;
    int32_t dirX = 0, dirY = 0;
    // The single | matters: with || the second key's flag would stay set whenever the first was
    // pressed, and would act in a later frame.
    if (Take(GLFW_KEY_LEFT) | Take(GLFW_KEY_A)) dirX = -1;
    if (Take(GLFW_KEY_RIGHT) | Take(GLFW_KEY_D)) dirX = 1;
    if (Take(GLFW_KEY_UP) | Take(GLFW_KEY_W)) dirY = -1;
    if (Take(GLFW_KEY_DOWN) | Take(GLFW_KEY_S)) dirY = 1;
    bool press = Take(GLFW_KEY_SPACE) | Take(GLFW_KEY_ENTER);
    GLFWgamepadstate pad{};
    std::array<bool, 4> now{};
    bool padPress = false, padInsta = false, padRestart = false;
    if (FirstPad(pad) >= 0) {
        const auto b = [&](int i) { return pad.buttons[i] == GLFW_PRESS; };
        const float sx = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X], sy = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y];
        now = {b(GLFW_GAMEPAD_BUTTON_DPAD_LEFT) || sx < -0.6f, b(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT) || sx > 0.6f,
               b(GLFW_GAMEPAD_BUTTON_DPAD_UP) || sy < -0.6f, b(GLFW_GAMEPAD_BUTTON_DPAD_DOWN) || sy > 0.6f};
        padPress = b(GLFW_GAMEPAD_BUTTON_A) || b(GLFW_GAMEPAD_BUTTON_X);
        padInsta = b(GLFW_GAMEPAD_BUTTON_Y);
        padRestart = b(GLFW_GAMEPAD_BUTTON_B);
    }
    // The pad's north button asks for the instant rescue, the east one starts a bath over.
    const bool insta = padInsta && !rescueInstaLast, restart = padRestart && !rescueRestartLast;
    // Stored before the early returns below, so holding the button asks once and not in every
    // frame.
    rescueInstaLast = padInsta;
    rescueRestartLast = padRestart;
    if (insta) {
        host.Press("insta");
        return;
    }
    if (restart && round.kind == BonusRounds::kBath) {
        host.Press("bathRestart");
        return;
    }
    if (now[0] && !rescuePadLast[0]) dirX = -1;
    if (now[1] && !rescuePadLast[1]) dirX = 1;
    if (now[2] && !rescuePadLast[2]) dirY = -1;
    if (now[3] && !rescuePadLast[3]) dirY = 1;
    press = press || (padPress && !rescuePressLast);
    rescuePadLast = now;
    rescuePressLast = padPress;
    // The held state is recorded before this test, so a button held since before arming must be
    // let go and pressed again to count.
    press = press && pressArmed;
    if (dirX != 0 || dirY != 0 || press) host.KeysUsed();

    if (round.kind == BonusRounds::kPins) {
        if (dirX != 0) BonusSelect(dirX);
        if (press) {
            // A successful pull moves the focus on, a refused one leaves it. With no focus, the
            // press just picks a pin.
            if (pinFocus >= 0 && round.PullPin(pinFocus)) BonusSelect(1);
            else if (pinFocus < 0) BonusSelect(1);
        }
    } else if (round.kind == BonusRounds::kNails) {
        BonusRounds::NailState& n = round.nails;
        if (dirX != 0 || dirY != 0) {
            if (!n.cursor_shown) {
                n.cursor_shown = true;
            } else {
                int32_t c = n.cursor_col, r = n.cursor_row;
                // Walks over gaps to the first standing plate in that direction; if the grid ends
                // first, the cursor stays where it was.
                for (int32_t k = 0; k < std::max(n.cols, n.rows); ++k) {
                    c += dirX;
                    r += dirY;
                    if (c < 0 || r < 0 || c >= n.cols || r >= n.rows) break;
                    if (StandingPlate(n, c + r * n.cols)) {
                        n.cursor_col = c;
                        n.cursor_row = r;
                        break;
                    }
                }
            }
        }
        if (press) NailsInput();
    }
}

void RescueGame::AutoRescue(double dt) {
    if (round.ended) return;
    rescueBotWait -= dt;
    switch (round.kind) {
        case BonusRounds::kPins: {
            if (round.t < 0.5 || rescueBotWait > 0) return;
            // Pulls the first solution pin still in place, then waits a second before the next.
            for (int32_t pin : round.pin_level->solution)
                if (!round.pin_states[static_cast<size_t>(pin)].pulled) {
                    round.PullPin(pin);
                    rescueBotWait = 1.0;
                    return;
                }
            return;
        }
        case BonusRounds::kBath:
            // All strokes are dug in a single frame, and dug ends the repetition. A stroke of one
            // point digs nothing, as each piece needs a point before it.
            if (round.bath.dug) return;
            for (const auto& stroke : round.bath_level->solution)
                for (size_t k = 1; k < stroke.size(); ++k)
                    round.DigStroke(stroke[k - 1].x, stroke[k - 1].y, stroke[k].x, stroke[k].y);
            return;
        case BonusRounds::kNails: {
            if (rescueBotWait > 0) return;
            // Set before trying, so a turn without a strike also waits 0.3 s.
            rescueBotWait = 0.3;
            if (BonusBot() || boardView.valid || round.t < 1.2 || round.nails.end_at > 0) return;
            // Without a drawn board the bot strikes the plates of the solution directly.
            const BonusRounds::NailState& n = round.nails;
            const auto& solution = round.nail_level->solution;
            if (n.selected >= 0) {
                const BonusRounds::NailStrike& s = n.strikes[static_cast<size_t>(n.selected)];
                round.Strike(s.plate, s.x, s.y);
            } else {
                size_t next = n.strikes.size();
                while (next < solution.size() && !StandingPlate(n, solution[next])) ++next;
                if (next >= solution.size()) return;
                const BonusRounds::Point c = CellCentre(n, solution[next]);
                round.Strike(solution[next], c.x, c.y);
            }
            return;
        }
        default: round.auto_mode = 1; return;
    }
}

}  // namespace Nivo
