// The story state: items, prop and trigger gates, tapes, scene transitions, the rewind of the
// time loop, the new-game reset and the keypad.
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include "Engine/Platform/Input.h"
#include "Games/Veyl/Session/Session.h"

namespace Veyl {

// Holds the rules that move the story on and the resets that take it back. StartTape saves the
// player's place and pose, and EndPlayback returns to them. StartTransition and StartRewind just
// mark a change as pending or running and leave the scene itself alone, while ResetGame and
// EndPlayback enter a scene at once. Sounds go to the audio side through single slots, where a new
// value replaces the one before.
void Session::PostCue(int value) {
    if (audioEnabled) audio.cue.exchange(value);
}

// Used when a tape starts and when the loop rewinds, so that no call or hint sound carries over.
// PlaceCaller comes last because the caller must already be marked as back at the post.
void Session::ResetBooth() {
    boothStage = 0;
    boothStageTime = callerTravel = callerStridePhase = receiverTimer = 0.0f;
    callerMoved = false;
    callerAtPost = true;
    ringing = false;
    ringRemaining = 0.0f;
    hintSoundIndex = -1;
    audio.hintIndex.store(0);
    audio.hintGain.store(0.0f);
    audio.hintSound.store(nullptr);
    PlaceCaller();
}

bool Session::OwnsItem(const std::string& id) const {
    if (id == "watch") return hasWatch;
    if (id == "camcorder") return hasCamcorder;
    if (id == "tape1") return hasTape1;
    if (id == "tape2") return hasTape2;
    return false;
}

// A loop limit of 0 means no limit, and both limits are inclusive: min_loop 2 with max_loop 3
// shows the prop in loops 2 and 3. hide_if wins over only_if. An unknown word in hide_if hides
// nothing, and an empty or unknown only_if shows the prop.
bool Session::PropActive(const PropDef& prop) const {
    if (prop.min_loop > 0 && loopCount < prop.min_loop) return false;
    if (prop.max_loop > 0 && loopCount > prop.max_loop) return false;
    const std::string& hide = prop.hide_if;
    if (!hide.empty()) {
        const bool holds = (hide == "has_watch" && hasWatch) || (hide == "has_camcorder" && hasCamcorder) ||
                           (hide == "has_tape1" && hasTape1) || (hide == "has_tape2" && hasTape2) ||
                           (hide == "climax" && climax) || (hide == "camcorder_on" && camcorderRaised);
        if (holds) return false;
    }
    const std::string& only = prop.only_if;
    if (only == "climax") return climax;
    if (only == "has_camcorder") return hasCamcorder;
    if (only == "has_tape1") return hasTape1;
    if (only == "has_tape2") return hasTape2;
    if (only == "guarding") return callerAtPost;
    if (only == "negative") return camcorderRaised && negativeOn;
    if (only == "camcorder_on") return camcorderRaised;
    return true;
}

bool Session::TriggerAllowed(const std::string& require) const {
    if (require == "apt_unlocked") return apartmentUnlocked;
    if (require == "keypad_unlocked") return keypadUnlocked;
    // The climax alone is not enough; the observer must also have reached state 3.
    if (require == "climax") return climax && observerState == 3;
    // An empty or unknown requirement leaves the trigger open.
    return true;
}

// One tape at most can start: the selected one if it is owned, otherwise tape 2 before tape 1.
// With both owned and tape 1 selected, a call for tape 2 does nothing. During playback or loading,
// allowed stays 0, which matches no tape.
void Session::StartTape(int tapeId) {
    if (tapeId != 1 && tapeId != 2) return;
    int allowed = 0;
    if (playbackTape == 0 && !tapeLoading) {
        if ((selectedTape == 1 && hasTape1) || (selectedTape == 2 && hasTape2)) allowed = selectedTape;
        else if (hasTape2) allowed = 2;
        else if (hasTape1) allowed = 1;
    }
    if (allowed != tapeId) return;
    // Saved before anything below changes, since EndPlayback puts these values back.
    returnScene = sceneIndex;
    returnPos = playerPos;
    returnBodyYaw = bodyYaw;
    returnCamYaw = camYaw;
    returnCamPitch = camPitch;
    returnCamDistance = camDistance;
    returnCrouch = crouch;
    returnRaise = raiseBlend;
    inventoryIdleTime = 0.0f;
    focusKind.clear();
    focusPos = glm::vec3(0.0f);
    focusIndex = -1;
    ResetBooth();
    tapeLoading = true;
    loadingTapeId = tapeId;
    tapeLoadTime = 0.0f;
    tapeLoadStage = 0;
    camcorderRaised = false;
    watchRaise = 0.0f;
    suspicion = 0.0f;
}

void Session::EndPlayback() {
    if (playbackTape == 0) return;
    playbackTape = 0;
    playbackTime = 0.0f;
    rewindAmount = 0.9f;
    PostCue(9);
    EnterScene(returnScene, "");
    // The saved pose is written after EnterScene so that it has the last word.
    playerPos = returnPos;
    bodyYaw = returnBodyYaw;
    camYaw = returnCamYaw;
    camPitch = returnCamPitch;
    camDistance = returnCamDistance;
    crouch = returnCrouch;
    negativeOn = data.tuning.negative.default_on;
    const Vorn::Input::InputState& in = Vorn::Input::State();
    // The camcorder comes back up just if a raise control is held at this moment, so the view
    // agrees with the player's hands and not with the state before the tape.
    if (hasCamcorder && (pad.triggerHeld || in.mouseDown[1] || in.keyDown[GLFW_KEY_V])) {
        camcorderRaised = true;
        raiseBlend = returnRaise;
    } else {
        camcorderRaised = false;
        raiseBlend = 0.0f;
    }
    inventoryIdleTime = 0.0f;
    climax = false;
    // Runs once position and crouch are both restored.
    ResolvePlayerCollision(playerPos);
}

void Session::StartTransition(int targetScene, const std::string& entry, int sound) {
    // Tested before the fading check, so the ending starts even in the middle of a fade.
    if (entry == "ending") {
        ending = true;
        rewindAmount = 0.0f;
        endingTime = 0.0f;
        return;
    }
    // A request made during a fade is dropped, which keeps the pending scene and entry from being
    // swapped midway.
    if (fading) return;
    ringing = false;
    fading = fadeIn = true;
    pendingScene = targetScene;
    pendingEntry = entry;
    if (audioEnabled) audio.transitionSound.exchange(sound);
}

// Cancels a running fade, tape load or playback, but keeps items and unlocked doors. A second call
// during a rewind is ignored, so the first cause decides whether a hard reset follows.
void Session::StartRewind(bool caught) {
    if (rewinding) return;
    rewinding = true;
    fading = fadeIn = false;
    fade = 0.0f;
    hardResetPending = caught && data.rules.npc_catch_hard_reset;
    negativePress = false;
    pickupPopTime = raiseBlend = suspicion = 0.0f;
    camcorderRaised = climax = false;
    tapeLoading = false;
    loadingTapeId = tapeLoadStage = 0;
    tapeLoadTime = 0.0f;
    crouch = snapTimer = watchRaise = 0.0f;
    playbackTape = 0;
    playbackTime = 0.0f;
    ResetBooth();
    keypadOpen = paused = false;
    rewindAmount = 1.0f;
    PostCue(7);
}

// Unlike StartRewind, this also takes away items, unlocks, clues and the loop count. User settings
// such as the volume are not touched.
void Session::ResetGame() {
    tvClueSeen = wallClueSeen = hintsDone = false;
    inventoryIdleTime = 0.0f;
    negativePress = hardResetPending = false;
    pickupPopTime = 0.0f;
    negativeOn = data.tuning.negative.default_on;
    climax = ending = false;
    endingTime = 0.0f;
    hasWatch = clockSnapped = apartmentUnlocked = hasCamcorder = keypadUnlocked = hasTape1 = hasTape2 = false;
    selectedTape = playbackTape = 0;
    playbackTime = 0.0f;
    rightMouseHeld = camcorderRaised = false;
    ringing = false;
    tapeLoading = false;
    loadingTapeId = tapeLoadStage = 0;
    tapeLoadTime = 0.0f;
    crouch = playTime = snapTimer = watchRaise = raiseBlend = fade = rewindAmount = 0.0f;
    clock = 0.0;
    paused = quitArmed = keypadOpen = fadeIn = fading = rewinding = false;
    pendingScene = -1;
    pendingEntry.clear();
    lastPickup.clear();
    keypadEntry.clear();
    pauseRow = keypadCursor = 0;
    keypadWrongFlash = keypadOkFlash = 0.0f;
    lookDelta[0] = lookDelta[1] = 0.0f;
    returnScene = 0;
    returnPos = glm::vec3(0.0f);
    returnBodyYaw = returnCamYaw = returnCamPitch = returnCamDistance = returnCrouch = returnRaise = 0.0f;
    observerState = 0;
    observerTimer = observerStridePhase = observerBlend = 0.0f;
    observerRouteIndex = 0;
    observerPos = glm::vec3(0.0f);
    observerWalking = false;
    callerWalkBlend = 0.0f;
    censorValid = lungeActive = false;
    hintsPlayedMask = 0;
    boothUses = 0;
    hintZone = -1;
    hintZoneTime = 0.0f;
    wallClockSec = data.rules.wall_start_sec;
    watchClockSec = data.rules.wrist_start_sec;
    for (auto& list : npcStates) list.clear();
    loopLength = loopRemaining = data.rules.loop_initial_sec;
    loopActive = false;
    loopCount = 1;
    // Must stay last, so that the scene is entered with the cleared story flags, loop count and
    // character lists.
    EnterScene(0, "");
}

void Session::HandleKeypad(GLFWwindow* w) {
    Vorn::Input::InputState& in = Vorn::Input::State();
    // Reading a key also clears it, so later code does not act on the same press.
    auto take = [&](int key) {
        const bool pressed = in.keyPressed[key];
        in.keyPressed[key] = false;
        return pressed;
    };
    for (int digit = 0; digit <= 9; ++digit) {
        // Both keys are read before the test, so both presses are used up even when the entry is
        // full.
        const bool main = take(GLFW_KEY_0 + digit), keypad = take(GLFW_KEY_KP_0 + digit);
        if ((main || keypad) && keypadEntry.size() < 4) {
            keypadEntry += static_cast<char>('0' + digit);
            PostCue(4);
        }
    }
    // The single | evaluates all its operands, so each key is cleared; || would stop at the first
    // one pressed.
    const bool back = take(GLFW_KEY_BACKSPACE) | take(GLFW_KEY_C) | pad.xPressed2;
    pad.xPressed2 = false;
    if (back && !keypadEntry.empty()) {
        keypadEntry.pop_back();
        PostCue(4);
    }
    // The twelve keys form three columns, and adding 11 or 9 steps back by 1 or 3 without going
    // negative. From "1" at index 0, left leads to "OK" at 11 and up to "C" at 9.
    if (take(GLFW_KEY_LEFT) | take(GLFW_KEY_A) | pad.menuLeft) keypadCursor = (keypadCursor + 11) % 12;
    if (take(GLFW_KEY_RIGHT) | take(GLFW_KEY_D) | pad.menuRight) keypadCursor = (keypadCursor + 1) % 12;
    if (take(GLFW_KEY_UP) | take(GLFW_KEY_W) | pad.menuUp) keypadCursor = (keypadCursor + 9) % 12;
    if (take(GLFW_KEY_DOWN) | take(GLFW_KEY_S) | pad.menuDown) keypadCursor = (keypadCursor + 3) % 12;
    if (take(GLFW_KEY_ENTER) | take(GLFW_KEY_KP_ENTER) | take(GLFW_KEY_SPACE) | pad.aPressed) {
        static const char* kKeys[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "0", "OK"};
        const std::string key = kKeys[keypadCursor];
        // With four digits entered, confirming submits whichever key the cursor is on. "OK" also
        // submits a shorter entry, and SubmitKeypad decides on it.
        if (keypadEntry.size() == 4 || key == "OK") {
            SubmitKeypad();
        } else if (key == "C") {
            keypadEntry.clear();
            PostCue(4);
        } else if (keypadEntry.size() <= 3) {
            keypadEntry += key;
            PostCue(4);
        }
    }
    if (take(GLFW_KEY_ESCAPE) | pad.bPressed) {
        keypadOpen = false;
        recaptureCursor = true;
        if (w) glfwSetInputMode(w, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
        // The cursor, click, scroll and look state is reset so that input made at the keypad does
        // not turn into a look or an action in the game.
        in.firstCursorEvent = true;
        in.leftClick = in.rightClick = false;
        in.scrollTotal = 0.0;
        in.scrollSteps = 0;
        lookDelta[0] = lookDelta[1] = 0.0f;
    }
}

// A right code keeps the digits and leaves the keypad open; it sets the flag that TriggerAllowed
// tests. A wrong one clears the entry for another try.
void Session::SubmitKeypad() {
    if (keypadEntry == data.rules.keypad_code) {
        keypadUnlocked = true;
        keypadOkFlash = 0.7f;
        PostCue(5);
    } else {
        keypadWrongFlash = 0.6f;
        keypadEntry.clear();
        PostCue(6);
    }
}

}  // namespace Veyl
