// Keys, live input, scripted tours with their audio reel and frames, and the update that hands
// one input table to the Lua hooks.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "Engine/Audio/Device.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Window.h"
#include "Games/Ossel/Session/Session.h"

namespace Ossel {

namespace fs = std::filesystem;

namespace {

constexpr float kDegree = 0.017453292f;
constexpr int kReelFrames = 735;  // 1/60 s at 44100 frames a second
constexpr int kReelBytes = kReelFrames * 2 * 2;

// Reading a press uses it up, so one press reaches one reader: a key taken by the pause menu is no
// longer there for ReadInput.
bool Take(int key) {
    Vorn::Input::InputState& s = Vorn::Input::State();
    const bool pressed = s.keyPressed[key];
    s.keyPressed[key] = false;
    return pressed;
}

bool Held(int key) { return Vorn::Input::State().keyDown[key]; }

// Record fields as this game reads them.
enum Flag { kUpright, kCrouchHeld, kCrouchPressed, kJumpPressed, kJumpHeld, kFireHeld, kFirePressed, kReload,
            // Each name's position is its index in PlayerInput::flags, so the order is fixed;
            // kSpare only keeps kHit at 9. kUpright is the inverse of walking.
            kSpare, kHit };

}  // namespace

// The pads of this frame, while the window has the focus (a pad in another window's hands plays
// nothing here); a button a menu took stays out until it is let go.
void Session::PollPads(GLFWwindow* win) {
    // Saved before the new reading, because a press is found by comparing the two states.
    padBefore = padNow;
    padSeen = Vorn::Window::Focused(win) && ReadAllPads(padNow);
    if (!padSeen) padNow = PadAtRest();
    for (int b = 0; b < kPadButtons; ++b) padLatched[b] = padLatched[b] && padNow.buttons[b] == GLFW_PRESS;
}

void Session::LatchPads() {
    for (int b = 0; b < kPadButtons; ++b) padLatched[b] = padLatched[b] || padNow.buttons[b] == GLFW_PRESS;
}

void Session::HandleKeys(GLFWwindow* win) {
    window = win;
    PollPads(win);
    // Kept because the toggle below, or `resume` called from the menu hook, can end the pause
    // before the latch test at the end.
    const bool wasPaused = paused;
    const PadMenu padMenu = padSeen && paused ? ReadPadMenu(padNow, padBefore) : PadMenu{};
    const bool padPause = padSeen && PadPausePressed(padNow, padBefore);
    if (Take(GLFW_KEY_ESCAPE) | padPause | padMenu.resume) SetPaused(win, !paused);
    const bool force = Take(GLFW_KEY_F5);
    const double now = glfwGetTime();
    if (force || now > nextScriptCheck) {
        // Moved on before the attempt, so a script that keeps failing is tried about twice a
        // second, not every frame; its message is printed only when the text changes.
        nextScriptCheck = now + 0.5;
        try {
            LoadScripts(force);
        } catch (const std::exception& e) {
            if (e.what() != status) std::fprintf(stderr, "%s\n", e.what());
            status = e.what();
        }
    }
    if (paused) {
        const bool right = Take(GLFW_KEY_RIGHT) | padMenu.right, left = Take(GLFW_KEY_LEFT) | padMenu.left,
                   q = Take(GLFW_KEY_Q) | padMenu.quit, r = Take(GLFW_KEY_R) | padMenu.retry;
        // The single | takes all three keys. With || a Space pressed along with Enter would stay
        // pending and become a jump if the menu resumes play.
        const bool enter = Take(GLFW_KEY_ENTER) | Take(GLFW_KEY_KP_ENTER) | Take(GLFW_KEY_SPACE) | padMenu.enter;
        CallHook("menu", enter, r, q, left, right);
    }
    // A pause menu's buttons, and the Start that opened or closed it, do not also play.
    if (padSeen && (wasPaused || paused)) LatchPads();
}

Vorn::Input::PlayerInput Session::ReadInput(GLFWwindow*) {
    Vorn::Input::PlayerInput in;
    in.move[0] = float(Held(GLFW_KEY_W)) - float(Held(GLFW_KEY_S));
    in.move[1] = float(Held(GLFW_KEY_D)) - float(Held(GLFW_KEY_A));
    in.flags[kUpright] = Held(GLFW_KEY_LEFT_SHIFT) ? 0 : 1;
    in.flags[kCrouchHeld] = Held(GLFW_KEY_LEFT_CONTROL) || Held(GLFW_KEY_C);
    // Both keys are taken before the ||, or a C pressed with Ctrl would count as a second crouch
    // on the next frame.
    const bool ctrl = Take(GLFW_KEY_LEFT_CONTROL), c = Take(GLFW_KEY_C);
    in.flags[kCrouchPressed] = ctrl || c;
    in.flags[kJumpPressed] = Take(GLFW_KEY_SPACE);
    in.flags[kJumpHeld] = Held(GLFW_KEY_SPACE);
    Vorn::Input::InputState& s = Vorn::Input::State();
    in.flags[kFireHeld] = window && s.mouseDown[0];
    in.flags[kFirePressed] = s.leftClick;
    s.leftClick = false;
    in.flags[kReload] = Take(GLFW_KEY_R);
    const bool v = Take(GLFW_KEY_V), f = Take(GLFW_KEY_F);
    in.flags[kHit] = v || f;
    // -1 means no choice. With several keys the highest number wins, and Update sends choice + 1,
    // so key 3 arrives as mode 3 and none as 0.
    in.choice = -1;
    if (Take(GLFW_KEY_1)) in.choice = 0;
    if (Take(GLFW_KEY_2)) in.choice = 1;
    if (Take(GLFW_KEY_3)) in.choice = 2;
    // The arrow keys turn and look as the right stick does at full tilt.
    heldLook = glm::vec2(float(Held(GLFW_KEY_RIGHT)) - float(Held(GLFW_KEY_LEFT)),
                         float(Held(GLFW_KEY_UP)) - float(Held(GLFW_KEY_DOWN)));
    padGrab = padRetry = padInspect = false;
    if (!padSeen) return in;
    // The pad adds to the keys: either source moves, presses or holds.
    PadState now = padNow;
    // Only the copy is masked: padNow keeps the real buttons, as PollPads needs them to see a
    // latched one let go.
    for (int b = 0; b < kPadButtons; ++b)
        if (padLatched[b]) now.buttons[b] = GLFW_RELEASE;
    const PadPlay pad = ReadPadPlay(now, padBefore);
    // W with a stick at 0.6 sums to 1.6 and is held at 1; S with a stick at 0.4 gives -0.6.
    in.move[0] = std::clamp(in.move[0] + pad.forward, -1.0f, 1.0f);
    in.move[1] = std::clamp(in.move[1] + pad.side, -1.0f, 1.0f);
    if (pad.walk) in.flags[kUpright] = 0;
    in.flags[kCrouchHeld] |= pad.crouchHeld;
    in.flags[kCrouchPressed] |= pad.crouchPressed;
    in.flags[kJumpPressed] |= pad.jumpPressed;
    in.flags[kJumpHeld] |= pad.jumpHeld;
    in.flags[kFireHeld] |= pad.fireHeld;
    in.flags[kFirePressed] |= pad.firePressed;
    in.flags[kReload] |= pad.reload;
    in.flags[kHit] |= pad.hit;
    if (pad.mode >= 0) in.choice = pad.mode;
    heldLook = glm::clamp(heldLook + pad.look, -1.0f, 1.0f);
    padGrab = pad.grab;
    padRetry = pad.retry;
    padInspect = pad.inspect;
    return in;
}

Vorn::Input::PlayerInput Session::TourInput(int kind, int frame) {
    // A frame of 0 or more switches Update to the script's `drive` hook; the record returned here
    // is neutral, with nothing pressed and no walking.
    tourFrame = frame;
    tourKind = kind;
    if (frame == 0 && !audioEnabled) {
        if (auto it = spec.gameArgs.find("ossel.reel"); it != spec.gameArgs.end()) {
            reel.open(fs::path(it->second) / "mix.pcm", std::ios::binary | std::ios::trunc);
            if (!reel) throw std::runtime_error("Cannot write OSSEL tour audio");
            audio->offline = true;
        }
    }
    Vorn::Input::PlayerInput neutral;
    neutral.move[0] = neutral.move[1] = 0.0f;
    std::fill(std::begin(neutral.flags), std::end(neutral.flags), 0);
    neutral.flags[kUpright] = 1;
    neutral.choice = -1;
    return neutral;
}

void Session::Update(float dt, const Vorn::Input::PlayerInput& in, bool active) {
    if (paused || !active) {
        // Motion gathered while play stands still is thrown away, or the view would jump on the
        // first active frame.
        lookDelta = glm::vec2(0.0f);
        return;
    }
    audio->masterVolume.store(volume);
    sol::table table = scripts->create_table(0, 18);
    if (tourFrame >= 0) {
        // The table goes by reference, so what `drive` writes into it is what `advance` reads;
        // live keys are not looked at.
        CallHook("drive", tourFrame, table, tourKind);
    } else {
        Vorn::Input::InputState& s = Vorn::Input::State();
        table.set("forward", double(in.move[0]));
        table.set("side", double(in.move[1]));
        table.set("jump", in.flags[kJumpPressed] != 0);
        table.set("hold", in.flags[kJumpHeld] != 0);
        table.set("slide", in.flags[kCrouchHeld] != 0);
        table.set("duck", in.flags[kCrouchPressed] != 0);
        table.set("walk", in.flags[kUpright] == 0);
        table.set("hit", in.flags[kHit] != 0);
        table.set("fire", in.flags[kFireHeld] != 0 || in.flags[kFirePressed] != 0);
        table.set("reload", in.flags[kReload] != 0);
        // E is taken apart from the || below, so it is used up even when a right click came too.
        // grab goes out as 1 or 0, and 0 counts as true in Lua, so scripts must compare the
        // number.
        const bool right = s.rightClick, e = Take(GLFW_KEY_E);
        s.rightClick = false;
        table.set("grab", (right || e || padGrab) ? 1 : 0);
        table.set("mode", int(in.choice) + 1);
        table.set("wheel", s.scrollSteps);
        s.scrollSteps = 0;
        s.scrollTotal = 0.0;
        table.set("retry", Take(GLFW_KEY_T) || padRetry);
        table.set("inspect", Held(GLFW_KEY_X) || padInspect);
        table.set("accept", Take(GLFW_KEY_ENTER));
        // The right stick and the arrow keys turn at a steady rate, in the mouse's counts.
        if (heldLook != glm::vec2(0.0f)) lookDelta += heldLook * (kPadLookCounts * std::clamp(dt, 0.0f, 0.1f));
        // sensitivity is in degrees per mouse count: 10 counts at 0.1 make 1 degree, about 0.01745
        // radians.
        const float turn = settings.sensitivity * kDegree;
        table.set("dx", double(lookDelta.x * turn));
        const float dy = lookDelta.y * turn;
        table.set("dy", double(settings.invertY ? -dy : dy));
    }
    lookDelta = glm::vec2(0.0f);
    // A long frame is cut short: after a stall of 0.5 s the game advances by 0.1 s.
    CallHook("advance", table, std::clamp(dt, 0.0f, 0.1f));
    if (reel.is_open()) {
        int16_t mix[kReelFrames * 2] = {};
        // Each tour frame adds the same 1/60 s of sound whatever dt is, so the reel's length
        // follows the frame count.
        audio->Render(mix, kReelFrames);
        reel.write(reinterpret_cast<const char*>(mix), kReelBytes);
        if (!reel) throw std::runtime_error("Cannot write OSSEL tour audio");
        // Every second frame is pictured: tour frame 10 asks for 5.ppm. This replaces a path set
        // by `capture` in the same frame.
        if (tourFrame % 2 == 0)
            shotPath = (fs::path(spec.gameArgs.at("ossel.reel")) / (std::to_string(tourFrame / 2) + ".ppm")).string();
    }
}

}  // namespace Ossel
