// The frame step: popups age, the kite input is read (keys, mouse, pad 0) and the world runs in
// fixed steps of 1/120 s, at most ten a frame, so a long frame slows the game instead of
// spiralling.
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Games/Corvane/Session/Session.h"

namespace Corvane {

// Presses are ORed in, so one read in a frame that runs no step stays until a step takes it. The
// selectors keep the newest real choice; tagDirection tests >= 0 because 0 is itself a direction.
// Held keys, movement and camera angles are not stored: a step takes those from the current frame.
void PendingPresses::Latch(const KiteInput& in) {
    jump = jump || in.jumpPressed;
    kick = kick || in.kickPressed;
    firePressed = firePressed || in.firePressed;
    fireReleased = fireReleased || in.fireReleased;
    lockOn = lockOn || in.lockOnPressed;
    roll = roll || in.rollPressed;
    swap = swap || in.swapWeaponPressed;
    tag = tag || in.tagPressed;
    if (in.weaponSelect != 0) weaponSelect = in.weaponSelect;
    if (in.trick != 0) trick = in.trick;
    if (in.tagDirection >= 0) tagDirection = in.tagDirection;
}

// Overwrites the press fields instead of ORing them. Update latches the frame's input first, so
// nothing is lost, and once FixedStep has emptied the latch the later steps of that frame see no
// press: with three steps in a frame, a jump press reaches the first alone.
KiteInput PendingPresses::Apply(KiteInput in) const {
    in.jumpPressed = jump;
    in.kickPressed = kick;
    in.firePressed = firePressed;
    in.fireReleased = fireReleased;
    in.lockOnPressed = lockOn;
    in.rollPressed = roll;
    in.swapWeaponPressed = swap;
    in.tagPressed = tag;
    in.weaponSelect = weaponSelect;
    in.trick = trick;
    in.tagDirection = tagDirection;
    return in;
}

void PendingPresses::ClearForPause() {
    jump = kick = firePressed = fireReleased = lockOn = roll = swap = false;
    weaponSelect = 0;
}

namespace {

// There is no rescaling: 0.15 becomes 0, 0.2 stays 0.2. ReadKiteInput compares the result with 0
// to tell whether the pad is in use, so the zero has to be exact.
float DeadZone(float v) { return std::fabs(v) < 0.16f ? 0.0f : v; }

bool InState(const Player& p, std::initializer_list<PlayerState> states) {
    return std::find(states.begin(), states.end(), p.state) != states.end();
}

// The nearest untagged tag spot within reach, -1 when none.
int NearestUntaggedSpot(const World& world, glm::vec3 pos, float reach) {
    int best = -1;
    // Starting at reach makes the limit part of the search. With <= below, a spot exactly at reach
    // counts, and the later of two equally near spots wins.
    float bestDistance = reach;
    for (size_t i = 0; i < world.level.tag_spots.size(); ++i) {
        // tagStates runs parallel to tag_spots by index; a spot that has no entry counts as
        // untagged.
        if (i < world.tagStates.size() && world.tagStates[i].tagged) continue;
        const glm::vec3 d = world.level.tag_spots[i].pos - pos;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace

// Meant for one call a frame, as it has side effects: it consumes key presses, moves the latches,
// turns the camera, sets padActive and can dismiss the results card. Keys and mouse are read
// first, then pad 0 adds to them or replaces them.
KiteInput Session::ReadKiteInput(GLFWwindow* window) {
    Vorn::Input::InputState& in = Vorn::Input::State();
    auto down = [&](int key) { return in.keyDown[key]; };
    // Clearing the flag gives a press to one read. It also catches a tap that went down and up
    // between two reads, which the down state misses.
    auto pressed = [&](int key) {
        const bool hit = in.keyPressed[key];
        in.keyPressed[key] = false;
        return hit;
    };
    // Down now and not at the previous read.
    auto edge = [](bool now, bool& was) {
        const bool e = now && !was;
        was = now;
        return e;
    };
    // The engine's record, which shows no button while its interface holds the pointer.
    auto mouse = [&](int button) { return window && button >= 0 && button < 3 && Vorn::Input::State().mouseDown[button]; };

    KiteInput k;
    k.cameraYaw = camera.yaw;
    k.cameraPitch = camera.pitch + camera.pitchBias;
    const Player& p = world.player;
    const bool turf = world.level.turf.present;
    const bool tagging = p.state == PlayerState::Tagging;

    // Movement.
    if (down(GLFW_KEY_W) || down(GLFW_KEY_UP)) k.moveForward = 1.0f;
    if (down(GLFW_KEY_S) || down(GLFW_KEY_DOWN)) k.moveForward -= 1.0f;
    if (down(GLFW_KEY_D) || down(GLFW_KEY_RIGHT)) k.moveRight += 1.0f;
    if (down(GLFW_KEY_A) || down(GLFW_KEY_LEFT)) k.moveRight -= 1.0f;

    const bool rmb = mouse(GLFW_MOUSE_BUTTON_RIGHT);
    const bool rmbEdge = edge(rmb, latch_.rmb);
    // Both sources go into variables before they are tested. Inside an || the second could be
    // skipped, leaving a press unconsumed or a latch stale.
    const bool qPressed = pressed(GLFW_KEY_Q), qEdge = edge(down(GLFW_KEY_Q), latch_.q);
    const bool ePressed = pressed(GLFW_KEY_E), eEdge = edge(down(GLFW_KEY_E), latch_.e);
    // The order gives the tagDirection codes: 0 forward, 1 right, 2 back, 3 left. The pad's stick
    // uses the same codes further down.
    const bool dirDown[4] = {down(GLFW_KEY_W) || down(GLFW_KEY_UP), down(GLFW_KEY_D) || down(GLFW_KEY_RIGHT),
                             down(GLFW_KEY_S) || down(GLFW_KEY_DOWN), down(GLFW_KEY_A) || down(GLFW_KEY_LEFT)};
    bool dirEdge[4];
    // Runs outside tagging too, so a direction already held when tagging begins is no new press.
    for (int i = 0; i < 4; ++i) dirEdge[i] = edge(dirDown[i], latch_.dir[i]);
    if (turf) {
        if (qPressed || qEdge) k.trick = 1;
        if (ePressed || eEdge) k.tagPressed = true;
        if (rmbEdge) k.trick = 3;
        if (tagging)
            for (int i = 0; i < 4; ++i)
                if (dirEdge[i]) k.tagDirection = i;
    } else {
        if (down(GLFW_KEY_Q)) camera.yaw += world.travel.look_key * frameTime;
        if (down(GLFW_KEY_E)) camera.yaw -= world.travel.look_key * frameTime;
        // k took its yaw before Q and E turned the camera, so it is copied again.
        k.cameraYaw = camera.yaw;
    }

    // Jump, dash.
    k.jumpHeld = down(GLFW_KEY_SPACE);
    const bool spacePressed = pressed(GLFW_KEY_SPACE);
    // edge stands first so that latch_.space is updated whatever spacePressed says. A tap shorter
    // than a frame gives jumpPressed without jumpHeld.
    if (edge(k.jumpHeld, latch_.space) || spacePressed) k.jumpPressed = true;
    k.dashHeld = down(GLFW_KEY_LEFT_SHIFT) || down(GLFW_KEY_RIGHT_SHIFT) || (!turf && rmb);

    // Fire, or a tag near a spot in turf mode.
    const bool fireNow = down(GLFW_KEY_J) || mouse(GLFW_MOUSE_BUTTON_LEFT);
    const bool fireWas = latch_.fire;
    const bool fireEdge = edge(fireNow, latch_.fire);
    // Near a spot the click becomes a tag and the fire fields stay clear for this read. While the
    // button stays down, later reads have no edge and take the other branch: fireHeld without
    // firePressed, and fireReleased at the end.
    if (turf && fireEdge && NearestUntaggedSpot(world, p.pos, 4.8f) >= 0) {
        k.tagPressed = true;
    } else {
        k.fireHeld = fireNow;
        k.firePressed = fireEdge;
        k.fireReleased = !fireNow && fireWas;
    }

    // Lock-on.
    k.lockOnHeld = down(GLFW_KEY_TAB) || down(GLFW_KEY_LEFT_ALT) || mouse(GLFW_MOUSE_BUTTON_MIDDLE);
    k.lockOnPressed = edge(k.lockOnHeld, latch_.lock);

    // Kick, or a trick in the air on a cool turf.
    const bool fPressed = pressed(GLFW_KEY_F), fEdge = edge(down(GLFW_KEY_F), latch_.f);
    if (fPressed || fEdge) {
        const bool trickState = InState(p, {PlayerState::Air, PlayerState::DashJump, PlayerState::WallKick,
                                            PlayerState::RailGrind, PlayerState::Manual});
        if (turf && world.heat < 1 && world.missionState != 1 && trickState) k.trick = 2;
        else k.kickPressed = true;
    }

    // Manual and roll.
    k.manualHeld = down(GLFW_KEY_C) || down(GLFW_KEY_LEFT_CONTROL);
    // The latch covers C and Ctrl together, so pressing C while Ctrl is down makes no edge;
    // cPressed still reports it.
    const bool cPressed = pressed(GLFW_KEY_C), ctrlPressed = pressed(GLFW_KEY_LEFT_CONTROL);
    if (edge(k.manualHeld, latch_.c) || cPressed || ctrlPressed) k.rollPressed = true;

    // Weapons.
    if (pressed(GLFW_KEY_1)) k.weaponSelect = 1;
    if (pressed(GLFW_KEY_2)) k.weaponSelect = 2;
    const bool xPressed = pressed(GLFW_KEY_X);
    if (edge(down(GLFW_KEY_X), latch_.x) || xPressed) k.swapWeaponPressed = true;

    // Tested before the pad block, while k holds keys and mouse alone. When both devices are used
    // in one frame, the pad sets padActive again and wins.
    if (k.moveForward != 0.0f || k.moveRight != 0.0f || k.jumpPressed || k.firePressed || k.dashHeld) padActive = false;

    // Pad 0.
    GLFWgamepadstate pad{};
    if (Vorn::Pads::GamepadState(0, &pad)) {
        bool used = false;
        auto button = [&](int b) {
            const bool on = pad.buttons[b] == GLFW_PRESS;
            used = used || on;
            return on;
        };
        // GLFW reports a stick pushed up as negative, so the left y is negated to make forward
        // positive. The right y is negated in the Look call instead.
        const float lx = DeadZone(pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X]), ly = -DeadZone(pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y]);
        const float rx = DeadZone(pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_X]), ry = DeadZone(pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y]);
        // GLFW triggers rest at -1 and reach 1, so the 0.25 threshold used below lies at 62.5
        // percent of the travel.
        const float lt = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER], rt = pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER];
        const float leftLen = std::hypot(lx, ly);
        if (leftLen > 0.15f) {
            k.moveRight = lx;
            k.moveForward = ly;
        }
        if (std::hypot(rx, ry) > 0.15f) {
            camera.Look(rx * world.travel.look_pad_x * frameTime, -ry * world.travel.look_pad_y * frameTime,
                        lookSensitivity, invertLook);
            k.cameraYaw = camera.yaw;
            k.cameraPitch = camera.pitch + camera.pitchBias;
        }
        used = used || lx != 0.0f || ly != 0.0f || rx != 0.0f || ry != 0.0f || lt > 0.25f || rt > 0.25f;
        const bool coolTurf = turf && world.heat < 1 && world.missionState != 1;

        const bool a = button(GLFW_GAMEPAD_BUTTON_A);
        // The results card goes with A as with Space (the press is the card's, not a jump).
        const bool card = world.missionState == 2 && !resultsDismissed && !paused && !tourActive;
        // card was worked out before resultsDismissed changes, so this press gives neither
        // jumpPressed nor jumpHeld. The next read sees the card gone, but with A still down there
        // is no edge: a jump press needs a release first.
        if (edge(a, latch_.padA)) {
            if (card) resultsDismissed = true;
            else k.jumpPressed = true;
        }
        if (a && !card) k.jumpHeld = true;
        const bool x = button(GLFW_GAMEPAD_BUTTON_X);
        const bool xEdge = edge(x, latch_.padX);
        if (turf) {
            if (xEdge) k.trick = 1;
        } else if (x) {
            k.dashHeld = true;
        }
        if (rt > 0.25f) k.dashHeld = true;
        if (edge(button(GLFW_GAMEPAD_BUTTON_Y), latch_.padY)) {
            if (coolTurf) k.trick = 3;
            else k.swapWeaponPressed = true;
        }
        if (edge(button(GLFW_GAMEPAD_BUTTON_LEFT_THUMB), latch_.padLStick)) k.rollPressed = true;
        const bool rbWas = latch_.padRB;
        const bool rb = button(GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER);
        const bool rbEdge = edge(rb, latch_.padRB);
        if (turf && rbEdge && NearestUntaggedSpot(world, p.pos, 4.8f) >= 0) {
            k.tagPressed = true;
        } else {
            if (rb) k.fireHeld = true;
            if (rbEdge) k.firePressed = true;
            if (!rb && rbWas) k.fireReleased = true;
        }
        const bool lb = button(GLFW_GAMEPAD_BUTTON_LEFT_BUMPER);
        if (turf && lb) k.manualHeld = true;
        // Bumper and trigger share one latch, so passing from one to the other without a gap gives
        // no second press.
        const bool lock = (!turf && lb) || lt > 0.25f;
        if (lock) k.lockOnHeld = true;
        if (edge(lock, latch_.padLock)) k.lockOnPressed = true;
        if (edge(button(GLFW_GAMEPAD_BUTTON_B), latch_.padB)) {
            if (coolTurf && InState(p, {PlayerState::Air, PlayerState::DashJump, PlayerState::RailGrind, PlayerState::Manual}))
                k.trick = 2;
            else
                k.kickPressed = true;
        }
        // The D-pad tunes the radio once the game has one.
        edge(button(GLFW_GAMEPAD_BUTTON_DPAD_LEFT), latch_.padLeft);
        edge(button(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT), latch_.padRight);
        if (tagging) {
            // One push gives one direction, and the stick must fall back to 0.55 or less before
            // the next. The larger axis decides, a tie going to the vertical one: lx 0.3 with ly
            // -0.7 gives 2.
            const bool far = leftLen > 0.55f;
            if (edge(far, latch_.padDir)) {
                if (std::fabs(ly) >= std::fabs(lx)) k.tagDirection = ly > 0.0f ? 0 : 2;
                else k.tagDirection = lx > 0.0f ? 1 : 3;
            }
        }
        if (used) padActive = true;
    }
    return k;
}

// The clock, message timer and popups advance before the running check, so they go on during a
// pause. After it come input, latching and the fixed steps; trails and camera follow last, once a
// frame, so they see the player where the steps left it.
void Session::Update(float dt, const Vorn::Input::PlayerInput&, bool active) {
    // A 0.2 s frame counts as 0.05 s, which is six steps, so this clamp slows the game before the
    // step cap is reached.
    dt = std::clamp(dt, 0.0001f, 0.05f);
    frameTime = dt;
    clock += dt;
    messageTimer = std::max(0.0f, messageTimer - dt);

    for (Popup& p : popups) {
        p.age += dt;
        p.pos.z += 1.45f * dt;
    }
    popups.erase(std::remove_if(popups.begin(), popups.end(), [](const Popup& p) { return p.age >= p.life; }),
                 popups.end());

    stepsLastFrame = 0;
    // A tour runs even when the caller says inactive, but a pause stops it as well.
    const bool running = (active || tourActive) && !paused;
    sound.UpdateMusic(world.player, world.missionState, !running, dt, world);
    if (!running) return;

    KiteInput input;
    if (tourActive && !animSheetFolder.empty()) {
        RunTourCase(tourFrame);
        vfx.Clear();
        return;
    }
    if (tourActive) {
        input = RunTourCase(tourFrame);
        // A settled verdict ends the run: a whole tour is thousands of frames on a software renderer.
        if (tourFrame % 30 == 0 && TourSettled())
            if (GLFWwindow* window = glfwGetCurrentContext()) glfwSetWindowShouldClose(window, GLFW_TRUE);
    } else {
        input = ReadKiteInput(glfwGetCurrentContext());
    }

    // Returning before Latch spends the press on the restart, so it does not become a jump in the
    // new run.
    if (!tourActive && world.level.HasRoute() && world.missionState == 2 && input.jumpPressed) {
        RestartRun();
        return;
    }

    pending.Latch(input);
    accumulator += dt;
    // Time short of a step stays for the next frame: 0.001 s runs none, and a following 1/120 s
    // brings the sum to about 0.0093 s and runs one.
    while (accumulator >= kStep) {
        FixedStep(input);
        accumulator -= kStep;
        if (++stepsLastFrame >= kMaxStepsPerFrame) {
            accumulator = 0.0f;
            break;
        }
    }
    vfx.UpdateTrails(world.player, hero.leftFoot, hero.rightFoot, hero.backPoint, dt);
    camera.Update(&world, world.player, world, dt, false);
}

// The state is saved first because the step may change it; on route courses AwardMovePoints is
// given the state from before the move.
void Session::StepPlayer(const KiteInput& input) {
    const PlayerState before = world.player.state;
    world.StepPlayer(input);
    if (world.level.HasRoute()) world.AwardMovePoints(before);
}

void Session::FixedStep(const KiteInput& frameInput) {
    const KiteInput input = pending.Apply(frameInput);
    // During a hit stop the player is still stepped, but the early return keeps the latched
    // presses and world.events for the first step after the stop. Ghost samples and popups wait
    // too.
    if (world.hitStop > 0.0f) {
        StepPlayer(input);
        return;
    }
    pending = PendingPresses{};
    // Remembered so that FinishCourse runs in the one step that turns missionState to 2.
    const int missionBefore = world.missionState;
    if (!world.level.HasRoute()) {
        StepPlayer(input);
    } else if (world.missionState == 2) {
        world.player.prevPos = world.player.pos;
    } else {
        // Movement or one of these presses starts the run, and the test after it lets the same
        // step move the player. Turning the camera or holding dash alone does not start it.
        if (!world.started && (input.moveForward != 0.0f || input.moveRight != 0.0f || input.jumpPressed ||
                               input.kickPressed || input.rollPressed || input.firePressed))
            world.started = true;
        if (world.started) {
            StepPlayer(input);
        } else {
            world.player.prevPos = world.player.pos;
        }
    }
    if (world.level.HasRoute() && world.started && world.missionState != 2)
        ghost.AddSample(world.runClock, world.player.pos, world.player.yaw, int32_t(world.player.state), kStep, false);
    if (world.level.HasRoute() && missionBefore != 2 && world.missionState == 2) FinishCourse();
    // The four readers here share one event list, so it is cleared after the last of them. Left in
    // place, its events would show again in the next step.
    AddPopups();
    sound.PlayEventCues(world.events, world.player.pos, camera.yaw, world);
    vfx.Update(world.events, world.style, world);
    camera.shake.OnEvents(world.events);
    world.events.clear();
}

void Session::AddPopups() {
    const Style& s = world.style;
    for (const GameEvent& e : world.events) {
        auto add = [&](const std::string& text, float height, glm::vec3 colour, float life) {
            popups.push_back(Popup{glm::vec3(e.x, e.y, e.z + height), text, colour, 0.0f, life});
        };
        auto text = [&](const char* key) { return world.Text(std::string("pop.") + key); };
        switch (e.kind) {
            case 6: add(text("kick"), 0.4f, s.hud_gauge, 0.65f); break;
            case 23: add(text("dive"), 0.5f, {1.0f, 0.84f, 0.24f}, 0.75f); break;
            case 27: add(text("relay"), 0.6f, s.vfx_cyan, 0.95f); break;
            case 29: add(text("boss"), 0.4f, s.vfx_spark_hi, 0.72f); break;
            case 30: add(text("armor"), 0.3f, {0.7f, 0.88f, 1.0f}, 0.55f); break;
            case 34: add(text("pad"), 0.6f, s.vfx_cyan, 0.72f); break;
            case 35: add(text("ring"), 0.5f, s.vfx_spark_hi, 0.72f); break;
            case 36: add(text("rail"), 0.5f, s.vfx_spark_hi, 0.68f); break;
            case 37: {
                if (!world.level.HasRoute()) {
                    add(text("gate"), 0.6f, s.vfx_cyan, 0.8f);
                    break;
                }
                const size_t n = world.splits.size();
                char buf[64];
                if (n == 0) break;
                // A split beyond those of the best run has nothing to be compared with, so the
                // stop count is shown instead.
                if (n > bestSplits.size()) {
                    std::snprintf(buf, sizeof buf, "STOP %d / %d", static_cast<int>(n),
                                  static_cast<int>(world.level.delivery.stops.size()));
                    add(buf, 1.2f, s.vfx_spark_hi, 1.05f);
                } else {
                    // The nth split is set against entry n - 1 of the best run: 31.2 s against
                    // 32.0 s shows -0.80s in green, as does a tie with +0.00s. The + in the format
                    // prints the sign of slower splits too.
                    const float d = world.splits.back() - bestSplits[n - 1];
                    std::snprintf(buf, sizeof buf, "SPLIT  %+.2fs", d);
                    add(buf, 1.2f, d <= 0.0f ? glm::vec3(0.32f, 0.96f, 0.68f) : s.vfx_spark_hi, 1.15f);
                }
                break;
            }
            case 39: add("CORNER BOOST +1x!", 0.6f, s.vfx_spark_hi, 0.85f); break;
            case 40: add(world.lastTrick, 0.6f, e.value != 0 ? s.vfx_spark_hi : s.vfx_cyan, 0.78f); break;
            case 43: add("+BOOST CAN", 0.4f, s.vfx_cyan, 0.68f); break;
            case 45: add(e.value > 1 ? "XL MURAL +4x!" : "TAGGED!", 0.7f, s.vfx_spark_hi, 1.15f); break;
            case 46: add("HEAT LEVEL " + std::to_string(e.value) + "!", 0.9f, {1.0f, 0.3f, 0.22f}, 1.2f); break;
            default: break;
        }
    }
}

}  // namespace Corvane
