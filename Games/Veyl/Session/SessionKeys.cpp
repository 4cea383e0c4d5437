// The key slot: mouse capture, the pad, fullscreen, reload, the editor toggle, the boot skip,
// the negative view and the pause menu with its graphics page.
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>

#include "Engine/Models/SkinnedModel.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Window.h"
#include "Games/Veyl/Session/Session.h"

namespace Veyl {

namespace {

// Reads a key press and clears it in the same step, so a second Take of that key before the next
// press returns false. HandleKeys relies on this: whichever step takes a key first hides it from
// the later ones.
bool Take(int key) {
    Vorn::Input::InputState& in = Vorn::Input::State();
    const bool pressed = in.keyPressed[key];
    in.keyPressed[key] = false;
    return pressed;
}

bool Held(int key) { return Vorn::Input::State().keyDown[key]; }

// Wraps an index into 0..n-1 for negative values too, where a plain % would keep the sign: Mod(-1,
// 4) goes -1, then 3, then 3. The count n must be above zero.
int Mod(int v, int n) { return ((v % n) + n) % n; }

}  // namespace

// Drops clicks, scrolling and look movement gathered so far, so nothing from before a change of
// mode turns the view or fires an action after it.
void Session::ResetMouseLook() {
    Vorn::Input::InputState& in = Vorn::Input::State();
    in.firstCursorEvent = true;
    in.leftClick = in.rightClick = false;
    in.scrollTotal = 0.0;
    in.scrollSteps = 0;
    lookDelta[0] = lookDelta[1] = 0.0f;
}

// The recapture request is stored even when there is no window. The reset also clears a pending
// left click, so a caller that still needs the click must copy it first, as HandleKeys does.
void Session::CaptureMouse() {
    recaptureCursor = true;
    if (window) glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    ResetMouseLook();
}

int Session::NextFrameLimit(int current, int step) {
    static const int kLimits[4] = {30, 60, 120, 0};
    // A limit between the listed ones is snapped to an entry before stepping: 50 counts as 60, so
    // a step of 1 gives 120. Zero or less counts as the last entry, and stepping on from there
    // wraps to 30.
    const int index = current <= 0 ? 3 : current <= 35 ? 0 : current <= 75 ? 1 : 2;
    return kLimits[Mod(index + step, 4)];
}

void Session::SetTextureQuality(int level) {
    // Stored before the models are visited, because ClampModelTextures reads this member and not
    // the parameter.
    textureQuality = level;
    textures.ForEachLoaded([&](const std::string& name, unsigned id) {
        glBindTexture(GL_TEXTURE_2D, id);
        // Textures whose name starts with "sky_" or contains "glass" keep level 2 whatever the
        // player picks.
        const bool fine = name.rfind("sky_", 0) == 0 || name.find("glass") != std::string::npos;
        ApplyTextureFiltering(fine ? 2 : level);
    });
    glBindTexture(GL_TEXTURE_2D, 0);
    if (protagonist) ClampModelTextures(*protagonist);
    // The cache also holds null entries for models that failed to load.
    for (auto& [name, model] : modelCache)
        if (model) ClampModelTextures(*model);
}

// Goes back one step at a time: the graphics page returns to the main page, an armed quit is
// disarmed, and only then does the pause itself flip. The early returns keep the game paused in
// the first two cases.
void Session::TogglePause() {
    if (paused && pausePage == 1) {
        pausePage = 0;
        PostCue(4);
        return;
    }
    if (paused && quitArmed) {
        quitArmed = false;
        return;
    }
    quitArmed = false;
    paused = !paused;
    pausePage = pauseRow = 0;
    ResetMouseLook();
}

// Acts on one frame's menu input. The main page and the graphics page keep separate rows, and an
// empty item list makes the page inert, which also keeps Mod from dividing by zero.
void Session::MenuPage(bool up, bool down, bool left, bool right, bool confirm) {
    if (pausePage == 0) {
        const auto& items = data.tuning.pause.items;
        if (items.empty()) return;
        const int count = static_cast<int>(items.size());
        if (up || down) {
            // Up from row 0 of five items gives Mod(-1, 5) = 4. Up and down together cancel out,
            // but still disarm the quit.
            pauseRow = Mod(pauseRow + (down ? 1 : 0) - (up ? 1 : 0), count);
            quitArmed = false;
        }
        // The row is wrapped again here, so a stored row past the end of a shorter list still
        // picks a valid item.
        const std::string& id = items[static_cast<size_t>(Mod(pauseRow, count))].id;
        if (id == "quit" && confirm) {
            // Quitting takes two confirms: the first only arms it, the second asks the window to
            // close. Moving to another row in between disarms it.
            if (quitArmed && window) glfwSetWindowShouldClose(window, GLFW_TRUE);
            quitArmed = true;
        } else if (id == "graphics" && (confirm || right)) {
            pausePage = 1;
            graphicsRow = 0;
            PostCue(4);
        } else if (id == "audio" && (left || right)) {
            // Right wins if both directions are down. The percentage is kept as an integer and
            // turned into 0..1 for the mixer, so 70 is stored as 0.7.
            volumePercent = std::clamp(volumePercent + (right ? 10 : -10), 0, 100);
            audio.masterVolume.store(static_cast<float>(volumePercent) / 100.0f);
            if (volumePercent > 0) PostCue(4);
        } else if (id == "resume" && confirm) {
            paused = false;
            CaptureMouse();
        } else if (id == "reset" && confirm) {
            paused = false;
            CaptureMouse();
            StartRewind(false);
        }
        return;
    }
    const auto& items = data.tuning.pause.graphics_items;
    if (items.empty()) return;
    const int count = static_cast<int>(items.size());
    if (up || down) graphicsRow = Mod(graphicsRow + (down ? 1 : 0) - (up ? 1 : 0), count);
    const std::string& id = items[static_cast<size_t>(Mod(graphicsRow, count))].id;
    // Left wins over right here, and confirm counts as a step forward, so a single button can
    // cycle through the values.
    const int step = left ? -1 : (right || confirm) ? 1 : 0;
    if (step == 0) return;
    if (id == "back") {
        if (confirm || left) {
            pausePage = 0;
            PostCue(4);
        }
        return;
    }
    // The numbered settings wrap in both directions, while the on/off ones flip whichever way the
    // step goes. Shadow quality runs 0 to 3, and 0 makes RenderShadowMap skip its work.
    if (id == "resolution") resolutionMode = Mod(resolutionMode + step, 4);
    else if (id == "widescreen") widescreen = !widescreen;
    else if (id == "fullscreen") display.mode = display.mode == 1 ? 0 : 1;
    else if (id == "blur") blurOn = !blurOn;
    else if (id == "shadows") shadowQuality = Mod(shadowQuality + step, 4);
    else if (id == "ssao") ssaoQuality = Mod(ssaoQuality + step, 3);
    else if (id == "textures") SetTextureQuality(Mod(textureQuality + step, 3));
    else if (id == "vsync") display.vsync = !display.vsync;
    else if (id == "fps") display.frameLimit = NextFrameLimit(display.frameLimit, step);
    PostCue(4);
}

// The steps run in a fixed order and most of the later ones return, so one mode owns the input at
// a time: boot, rewind, editor, ending, keypad, then pause menu or play. Moving a step changes
// which mode sees a key first.
void Session::HandleKeys(GLFWwindow* w) {
    Vorn::Input::InputState& in = Vorn::Input::State();
    // 1. Mouse capture.
    window = w;
    // CaptureMouse works on the window member, so that is set first. It also clears the left click
    // before step 4 reads it, so the click that comes with a recapture does not act on the game.
    if (w && !editor.open && !settingsOpen && Vorn::Window::Focused(w) &&
        glfwGetInputMode(w, GLFW_CURSOR) != GLFW_CURSOR_DISABLED)
        CaptureMouse();
    // 2. The pad.
    pad.Poll(w, data.tuning.controller, lookDelta[0] != 0.0f || lookDelta[1] != 0.0f);
    // The hints name the pad's buttons while the pad is what was used last.
    padPrompts = pad.padInUse;
    if (pad.startPressed && (paused || keypadOpen || ending)) pad.bHeld = false;
    // 3. Fullscreen.
    padUse = false;
    const bool alt = Held(GLFW_KEY_LEFT_ALT) || Held(GLFW_KEY_RIGHT_ALT);
    // Enter is taken only together with Alt. A plain Enter stays for the menu, and Alt+Enter does
    // not also confirm a menu row.
    if (Take(GLFW_KEY_F11) || (alt && in.keyPressed[GLFW_KEY_ENTER] && Take(GLFW_KEY_ENTER)))
        display.mode = display.mode == 1 ? 0 : 1;
    // 4.
    const bool nPressed = Take(GLFW_KEY_N);
    bool click = false;
    // With the editor open the click is left in the input state.
    if (!editor.open) {
        click = in.leftClick;
        in.leftClick = false;
    }
    // 5. Shield the game from keys it must not see now.
    if (!paused && !editor.open) {
        // Only the press flags are dropped. The keyDown flags stay, so code that reads held keys
        // still sees them.
        if (!keypadOpen)
            for (int key : {GLFW_KEY_W, GLFW_KEY_A, GLFW_KEY_S, GLFW_KEY_D, GLFW_KEY_C, GLFW_KEY_LEFT, GLFW_KEY_RIGHT,
                            GLFW_KEY_UP, GLFW_KEY_DOWN})
                Take(key);
        // Enter and Space are kept during the ending and the boot intro, because steps 6 and 10
        // still look for them.
        if (!keypadOpen && !ending && bootState == 0)
            for (int key : {GLFW_KEY_ENTER, GLFW_KEY_SPACE}) Take(key);
    }
    // E confirms on the pause menu; it is read before the shield below keeps it from the play.
    const bool menuE = paused && in.keyPressed[GLFW_KEY_E];
    if (paused || keypadOpen || ending || tapeLoading || editor.open || rewinding || bootState != 0) {
        for (int key : {GLFW_KEY_T, GLFW_KEY_Q, GLFW_KEY_TAB, GLFW_KEY_X, GLFW_KEY_E, GLFW_KEY_F}) Take(key);
        // An open keypad keeps its backspace, digit and d-pad presses.
        if (!keypadOpen) {
            for (int key : {GLFW_KEY_BACKSPACE, GLFW_KEY_1, GLFW_KEY_2}) Take(key);
            pad.dpadLeftPressed = pad.dpadRightPressed = false;
        }
    }
    // 6. Boot intro.
    if (bootState != 0) {
        lookDelta[0] = lookDelta[1] = 0.0f;
        // The single | makes every Take run. With || the first hit would leave the other keys
        // pending for a later step.
        const bool skip = Take(GLFW_KEY_ESCAPE) | Take(GLFW_KEY_SPACE) | Take(GLFW_KEY_ENTER) | Take(GLFW_KEY_KP_ENTER) |
                          pad.aPressed | pad.bPressed | pad.startPressed;
        Take(GLFW_KEY_F3);
        Take(GLFW_KEY_F5);
        // Skipping takes two presses. One after 0.35 s shows the hint, and another while the hint
        // time is still above zero ends the intro, so skip_prompt_sec must be positive. Presses at
        // other moments are swallowed.
        if (bootState == 1 && skip && bootTime >= 0.35f) {
            if (bootSkipHintTime > 0) {
                video.Close();
                bootState = 0;
                bootHandoffTime = bootSkipHintTime = 0.0f;
                lookDelta[0] = lookDelta[1] = 0.0f;
                rewindAmount = 0.45f;
                PostCue(9);
            } else {
                bootSkipHintTime = data.tuning.boot_intro.skip_prompt_sec;
            }
        }
        return;
    }
    // 7. Rewind.
    if (rewinding) {
        // Escape is swallowed so that it does not open the pause menu once the rewind is over.
        Take(GLFW_KEY_ESCAPE);
        return;
    }
    // 8. Editor toggle.
    if (Take(GLFW_KEY_F3)) {
        if (!editor.open) {
            editor.open = true;
            // Pause and keypad are closed here, so leaving the editor leads back to play and not
            // into a menu.
            paused = keypadOpen = false;
            editor.flyPos = playerPos + glm::vec3(0, 2.6f, 3.2f);
            editor.yaw = camYaw;
            editor.pitch = -0.28f;
            editor.SetStatus("3D World Editor ON \xE2\x80\x94 Right-Click+WASD/Q/E fly | Left-Click pick | Ctrl+S Save Lua");
            if (w) glfwSetInputMode(w, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
        } else {
            editor.open = false;
            if (w) glfwSetInputMode(w, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
        }
        return;
    }
    // 9. Editor open.
    if (editor.open) {
        if (Take(GLFW_KEY_F5)) ReloadScripts();
        if (Take(GLFW_KEY_ESCAPE)) {
            editor.open = false;
            if (w) glfwSetInputMode(w, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
        }
        return;
    }
    // 10. Ending.
    if (ending) {
        // Enter is taken before the time is compared, so a press that comes before prompt_sec is
        // used up and does not count later.
        if ((Take(GLFW_KEY_ENTER) | Take(GLFW_KEY_KP_ENTER) || pad.aPressed) && endingTime >= data.tuning.ending.prompt_sec)
            ResetGame();
        Take(GLFW_KEY_ESCAPE);
        return;
    }
    // 11. Keypad.
    if (keypadOpen) {
        HandleKeypad(w);
        return;
    }
    // 12. Pause menu, or play.
    if (Take(GLFW_KEY_ESCAPE) || (paused ? pad.bPressed : pad.startPressed)) {
        TogglePause();
        return;
    }
    if (!paused) {
        // Cleared in step 3 of each call and set only here, so a pad A press reaches the play as a
        // use only when no other mode took the frame.
        padUse = pad.aPressed;
        if (click) CaptureMouse();
        // N, a click or the pad's X ask for the negative view, but only with the camcorder raised.
        // The click was copied in step 4, since CaptureMouse has just cleared the original.
        if (!fading && !rewinding && !tapeLoading && camcorderRaised && (click || nPressed || pad.xPressed))
            negativePress = true;
        if (Take(GLFW_KEY_F5)) ReloadScripts();
        return;
    }
    if (pad.startPressed) return;
    // W, A, S and D double as arrows. Both keys of a pair are taken, so pressing both at once
    // moves one row and leaves nothing behind.
    const bool up = Take(GLFW_KEY_UP) | Take(GLFW_KEY_W) | pad.menuUp;
    const bool down = Take(GLFW_KEY_DOWN) | Take(GLFW_KEY_S) | pad.menuDown;
    const bool left = Take(GLFW_KEY_LEFT) | Take(GLFW_KEY_A) | pad.menuLeft;
    const bool right = Take(GLFW_KEY_RIGHT) | Take(GLFW_KEY_D) | pad.menuRight;
    // E comes from the copy made in step 5, because the shield has already cleared its press flag.
    const bool confirm =
        Take(GLFW_KEY_ENTER) | Take(GLFW_KEY_KP_ENTER) | Take(GLFW_KEY_SPACE) | menuE | pad.aPressed;
    MenuPage(up, down, left, right, confirm);
}

}  // namespace Veyl
