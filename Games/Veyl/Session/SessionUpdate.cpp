// One frame of play: clocks, the time loop and its rewind, tapes, fades, the watch and the clock
// snap, look and movement with collision, walk-in triggers, and the sound parameters.
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "Engine/Platform/Input.h"
#include "Games/Veyl/Session/Session.h"

namespace Veyl {

namespace {

constexpr float kPi = 3.14159265358979f;

float Wrap(float a) { return std::remainder(a, 2.0f * kPi); }

// Reads a key press and clears it, so one press acts once and a later Take of the same key in the
// frame finds nothing. Callers join several calls with | instead of ||, because short-circuiting
// would leave the second press pending.
bool Take(int key) {
    Vorn::Input::InputState& in = Vorn::Input::State();
    const bool pressed = in.keyPressed[key];
    in.keyPressed[key] = false;
    return pressed;
}

bool Held(int key) { return Vorn::Input::State().keyDown[key]; }

}  // namespace

// Turns the state of the game into sound parameters. Every parameter starts from a default and is
// written on every call, whichever path is taken, so a value from play, such as hum or ring,
// cannot linger into a menu or a rewind.
void Session::PublishSound(SoundPath path, float ringLevel) {
    const SceneData& scene = data.scenes[static_cast<size_t>(sceneIndex)];
    const float vol = static_cast<float>(volumePercent) / 100.0f;
    float lamp = 0, edge = 0, master = vol, susp = 0, hum = 0;
    bool muffled = false, tape = false, bell = false, switched = false;
    float ring = 0;
    switch (path) {
        case SoundPath::bootIntro: master = 0; muffled = true; break;
        case SoundPath::bootHandoff: {
            lamp = 0.35f;
            // The same 0.05 floor as in UpdateBoot, so the volume ramp ends together with the
            // hand-off and the division below cannot be by zero. With a hand-off of 2 s, 0.5 s in
            // gives a quarter of the volume.
            const float h = std::max(data.tuning.boot_intro.handoff_sec, 0.05f);
            master = vol * std::clamp(bootHandoffTime / h, 0.0f, 1.0f);
            break;
        }
        case SoundPath::ending:
            // The bell sounds from bell_sec up to but not including switch_sec; from that moment
            // switched takes over, so the two are not on together.
            bell = endingTime >= data.tuning.ending.bell_sec && endingTime < data.tuning.ending.switch_sec;
            switched = endingTime >= data.tuning.ending.switch_sec;
            break;
        case SoundPath::rewind: break;
        case SoundPath::editor: lamp = 0.1f; muffled = true; break;
        case SoundPath::menu: lamp = 0.25f; muffled = true; break;
        case SoundPath::tapeLoading: lamp = 0.25f; break;
        case SoundPath::tapeStart: susp = suspicion; break;
        case SoundPath::play:
            susp = suspicion;
            ring = ringLevel;
            tape = playbackTape != 0;
            if (camcorderRaised && negativeOn) hum = data.tuning.negative.hum_gain;
            if (scene.has_lamp_audio) {
                // Distance is measured on the ground plane. The lamp is at 0.5 from 7 units away
                // and settles at 0.08 beyond 12.88 units, so it does not fade out entirely.
                const float d = glm::length(glm::vec2(playerPos.x - scene.lamp_audio.x, playerPos.z - scene.lamp_audio.z));
                lamp = std::clamp(1.0f - d / 14.0f, 0.08f, 1.0f);
            } else {
                lamp = 0.35f;
            }
            // Rises as the player's z comes down towards the void: 0 at 16 units past void_z, 0.5
            // at 9 units, and full from 2 units on.
            if (scene.void_enabled) edge = std::clamp(1.0f - (playerPos.z - scene.void_z - 2.0f) / 14.0f, 0.0f, 1.0f);
            break;
    }
    audio.scene.exchange(sceneIndex);
    audio.clockSnapped.exchange(clockSnapped);
    audio.lampLevel.exchange(lamp);
    audio.edgeLevel.exchange(edge);
    audio.masterVolume.exchange(master);
    audio.suspicion.exchange(susp);
    audio.muffled.exchange(muffled);
    audio.ringLevel.exchange(ring);
    audio.tapePlaying.exchange(tape);
    audio.humGain.exchange(hum);
    audio.bellOn.exchange(bell);
    audio.switched.exchange(switched);
}

// The boot intro playing (its video decoded, its end handing off), then the hand-off to the first
// scene; true while either runs.
bool Session::UpdateBoot(float dt) {
    // States run 1 for the intro, 2 for the hand-off and 0 for done. In mode "boot_intro" the
    // video and the hand-off timer stand still, so the picture holds.
    if (bootState == 1) {
        bootTime += dt;
        if (bootSkipHintTime > 0 && modeName != "boot_intro") bootSkipHintTime = std::max(0.0f, bootSkipHintTime - dt);
        if (modeName != "boot_intro" && video.stream) {
            if (!video.ended) {
                video.stream->Decode(static_cast<double>(std::clamp(dt, 0.0f, 0.05f)));
                video.time = video.stream->time;
                // The end is latched and tested again just below, so the hand-off state is set in
                // the same frame as the last decode.
                if (video.stream->has_ended) video.ended = true;
            }
            if (video.ended) {
                bootState = 2;
                bootHandoffTime = bootSkipHintTime = 0.0f;
                if (video.audio) video.audio->SetMusicDeck(0, 0.0f, 0.08f);
            }
        }
        PublishSound(SoundPath::bootIntro);
        return true;
    }
    if (bootState == 2) {
        const float h = std::max(data.tuning.boot_intro.handoff_sec, 0.05f);
        if (modeName != "boot_intro") {
            bootHandoffTime += dt;
            if (bootHandoffTime >= h) {
                // The video stays open through the hand-off and is closed only when that is over.
                video.Close();
                bootState = 0;
            }
        }
        // Look input from the hand-off is thrown away; otherwise it would pile up and swing the
        // camera on the first frame of play.
        lookDelta[0] = lookDelta[1] = 0.0f;
        PublishSound(SoundPath::bootHandoff);
        return true;
    }
    return false;
}

// The ending playing: the switch off at its time; true while it runs.
bool Session::UpdateEnding(float dt) {
    if (ending) {
        const float before = endingTime;
        endingTime += dt;
        const float at = data.tuning.ending.switch_sec;
        // True just on the frame that crosses the switch time, for example from 2.98 to 3.01 with
        // a time of 3, so the cue is posted once. Sound length and gain are stored before the cue
        // that goes with them.
        if (before < at && endingTime >= at) {
            audio.switchSec.exchange(data.tuning.ending.collapse_sec);
            audio.switchGain.exchange(data.tuning.ending.switch_gain);
            PostCue(13);
        }
        PublishSound(SoundPath::ending);
        return true;
    }
    return false;
}

// The rewind settling, then the loop starting again (or the game reset); true while it runs.
bool Session::UpdateRewind(float dt) {
    // Decays even when no rewind is running, because a finished tape load and the negative view's
    // flash also raise this value.
    if (rewindAmount > 0) rewindAmount = std::max(0.0f, rewindAmount - 1.45f * dt);
    if (rewinding) {
        // From 1 down to 0.42 at 1.45 per second takes 0.4 s. The remainder fades out over the new
        // scene.
        if (rewindAmount < 0.42f) {
            rewinding = false;
            // A pending hard reset replaces the loop bookkeeping below, which would otherwise
            // carry a shortened loop into the new game.
            if (hardResetPending) {
                ResetGame();
                return true;
            }
            lungeActive = false;
            hintsPlayedMask = 0;
            boothUses = 0;
            hintZone = -1;
            hintZoneTime = 0.0f;
            ++loopCount;
            // Each rewind shortens the next loop, down to a floor: with a length of 100, a shrink
            // of 10 and a minimum of 30, the next loop is 90.
            loopLength = std::max(data.rules.loop_min_sec, loopLength - data.rules.loop_shrink_sec);
            loopRemaining = loopLength;
            // Stops the countdown in CountPlayClocks until something turns it on again, which
            // entering the street does.
            loopActive = false;
            EnterScene(0, "");
            return true;
        }
        PublishSound(SoundPath::rewind);
        return true;
    }
    return false;
}

// The editor or a menu over the world; true while one is open.
bool Session::UpdateEditorOrMenus(float dt) {
    // Returning true ends the frame before CountPlayClocks, so loop time and play time stand still
    // while the editor or a menu is open.
    if (editor.open) {
        editor.Update(dt, window, data.scenes[static_cast<size_t>(sceneIndex)]);
        lookDelta[0] = lookDelta[1] = 0.0f;
        PublishSound(SoundPath::editor);
        return true;
    }
    if (paused || keypadOpen) {
        lookDelta[0] = lookDelta[1] = 0.0f;
        PublishSound(SoundPath::menu);
        return true;
    }
    return false;
}

// The play clocks, then the time loop running out; true when it did and the rewind started.
bool Session::CountPlayClocks(float dt) {
    playTime += dt;
    pickupPopTime = std::max(0.0f, pickupPopTime - dt);
    lockedMsgTimer = std::max(0.0f, lockedMsgTimer - dt);
    inventoryIdleTime += dt;
    if (inspectTimer > 0) {
        inspectTimer = std::max(0.0f, inspectTimer - dt);
        // Reached only from a timer above zero, so the cue is posted once, on the frame the timer
        // runs out.
        if (inspectTimer == 0) PostCue(9);
    }
    watchClockSec += dt;
    // The wall clock runs at its own rate and stops for as long as the clock is snapped; the watch
    // above keeps real time.
    if (!clockSnapped) wallClockSec += dt * data.rules.clock_fast_rate;
    entryGrace = std::max(0.0f, entryGrace - dt);
    // The loop does not lose time during the climax, while a tape plays or while one loads.
    if (loopActive && !climax && playbackTape == 0 && !tapeLoading) {
        loopRemaining -= dt;
        if (loopRemaining <= 0) {
            loopRemaining = 0;
            StartRewind(false);
            return true;
        }
    }
    return false;
}

// A tape loading, its cues on the way, its scene entered when done; true while it loads.
bool Session::UpdateTapeLoading(float dt) {
    // In mode "vhsc_load" the whole block is skipped, so the loading state is held and the rest of
    // the frame runs.
    if (tapeLoading && modeName != "vhsc_load") {
        tapeLoadTime += dt;
        const float p = std::clamp(tapeLoadTime / std::max(data.tuning.tape_view.load_sec, 0.2f), 0.0f, 1.0f);
        const Vec3& cues = data.tuning.tape_view.cues;
        // The three tests follow one another without else, so a long step that passes several cue
        // points still posts each cue once and in order.
        if (tapeLoadStage == 0 && p >= cues.x) tapeLoadStage = 1, PostCue(9);
        if (tapeLoadStage == 1 && p >= cues.y) tapeLoadStage = 2, PostCue(10);
        if (tapeLoadStage == 2 && p >= cues.z) tapeLoadStage = 3, PostCue(11);
        if (p >= 1.0f) {
            // Copied before the loading state is cleared, because the search below still needs the
            // id. The state is cleared first so that EnterScene sees no load in progress.
            const int tape = loadingTapeId;
            tapeLoading = false;
            loadingTapeId = 0;
            tapeLoadTime = 0.0f;
            // rewinding stays false, so this is only a flash that UpdateRewind lets decay.
            rewindAmount = 1.0f;
            PostCue(7);
            for (int i = 0; i < 6; ++i) {
                const SceneData& scene = data.scenes[static_cast<size_t>(i)];
                // The first scene that plays this tape is entered. If none matches, the current
                // scene stays.
                if (scene.tape_scene && scene.tape_id == tape) {
                    EnterScene(i, "");
                    break;
                }
            }
        }
        lookDelta[0] = lookDelta[1] = 0.0f;
        PublishSound(SoundPath::tapeLoading);
        return true;
    }
    return false;
}

// The tape a number key or the d-pad asks for, 0 for none.
int Session::ReadNumberTape() {
    int numberTape = 0;
    bool digits[7] = {};
    // All six number keys are taken, so a press of 3 to 6 is dropped here too. Tape 2 wins over
    // tape 1, and the keys win over the d-pad.
    for (int k = 1; k <= 6; ++k) digits[k] = Take(GLFW_KEY_0 + k);
    if (digits[2]) numberTape = 2;
    else if (digits[1]) numberTape = 1;
    else if (pad.dpadRightPressed) numberTape = 2;
    else if (pad.dpadLeftPressed) numberTape = 1;
    return numberTape;
}

// A scene transition: fading out into the pending scene, then in.
void Session::UpdateSceneFade(float dt) {
    if (fading) {
        // While fadeIn is set, fade climbs to 1 in about 0.31 s and the scene changes at the top,
        // where the fade is full. It then falls back to 0 in about 0.36 s, and only then does
        // fading end and let the player act again.
        if (fadeIn) {
            fade = std::min(1.0f, fade + 3.2f * dt);
            if (fade >= 1.0f) {
                EnterScene(pendingScene, pendingEntry);
                fadeIn = false;
            }
        } else {
            fade = std::max(0.0f, fade - 2.8f * dt);
            if (fade <= 0.0f) fading = false;
        }
    }
}

// Crouching eases with the key, the pad's B or the stealth mode; whether it is held.
bool Session::UpdateCrouch(float dt) {
    const bool crouchHeld = Held(GLFW_KEY_LEFT_CONTROL) || Held(GLFW_KEY_C) || pad.bHeld || modeName == "stealth_mart";
    crouchInput = crouchHeld;
    const float crouchSec = std::max(data.tuning.crouch_sec, 0.0001f);
    // Moves linearly and takes crouch_sec from one end to the other. Letting go halfway starts
    // back from the present value, so the height does not jump.
    crouch = std::clamp(crouch + (crouchHeld ? dt : -dt) / crouchSec, 0.0f, 1.0f);
    return crouchHeld;
}

// The camcorder raised or lowered, the negative view toggled, and the tape swapped.
void Session::UpdateCamcorder(float dt, const SceneData& scene) {
    // The state before this frame's changes; the tests below compare against it to find the moment
    // of raising and the moment the negative view ends.
    const bool wasUp = camcorderRaised, wasNegative = camcorderRaised && negativeOn;
    const bool mayUp = (hasCamcorder || scene.tape_scene) && !tapeLoading;
    const bool wantUp = pad.triggerHeld || Vorn::Input::State().mouseDown[1] || Held(GLFW_KEY_V) ||
                        modeName == "cam_tv" || modeName == "cam_alley" || modeName == "climax";
    camcorderRaised = mayUp && wantUp;
    // Every raise starts from the tuning's default, whatever the view was when the camcorder was
    // lowered.
    if (camcorderRaised && !wasUp) negativeOn = data.tuning.negative.default_on;
    if (negativePress && camcorderRaised) {
        negativeOn = !negativeOn;
        // Takes the larger value so that a toggle does not weaken a stronger flash still decaying.
        rewindAmount = std::max(rewindAmount, data.tuning.negative.flash);
        audio.beepHz.exchange(data.tuning.negative.beep_hz);
        audio.beepSec.exchange(data.tuning.negative.beep_sec);
        audio.beepGain.exchange(data.tuning.negative.beep_gain);
        PostCue(12);
    }
    // Cleared even when the camcorder is down, so a press made then does not toggle the view at
    // the next raise.
    negativePress = false;
    // Runs when the negative view ends, by toggle or by lowering, so the position is resolved at
    // once even if the player does not move.
    if (wasNegative && !(camcorderRaised && negativeOn)) ResolvePlayerCollision(playerPos);
    // Closes a share of the gap each frame, 0.6 of it at a step of 0.05. The cap at 1 prevents
    // overshoot.
    raiseBlend += ((camcorderRaised ? 1.0f : 0.0f) - raiseBlend) * std::min(12.0f * dt, 1.0f);
    const bool swap = Take(GLFW_KEY_Q) | Take(GLFW_KEY_TAB) | pad.rightBumperPressed;
    if (swap && camcorderRaised && playbackTape == 0 && hasTape1 && hasTape2) {
        selectedTape = selectedTape == 2 ? 1 : 2;
        PostCue(4);
    }
}

// A tape's playback scene: its clock, and its end or eject; true when it ended.
bool Session::UpdatePlayback(float dt, const SceneData& scene) {
    // playbackClock counts from the start of the tape, while playbackTime waits for
    // playbackClockRunning, which is set here or on entry.
    if (playbackTape != 0 && modeName.empty()) {
        playbackClock += dt;
        const Vec3& mouth = data.rules.alley_mouth;
        // alley_mouth is not a point: x is the centre line, y the z value to get below, and z half
        // the width. Once started, the tape's clock is not stopped here.
        if (observerState == 3 || (playerPos.z < mouth.y && std::fabs(playerPos.x - mouth.x) < mouth.z))
            playbackClockRunning = true;
        if (playbackClockRunning) playbackTime += dt;
        const bool eject = Take(GLFW_KEY_X) | Take(GLFW_KEY_BACKSPACE) | pad.dpadDownPressed;
        // A duration of 0 or less means the tape has no time limit and ends only by eject.
        if (eject || (scene.tape_duration_sec > 0 && playbackTime >= scene.tape_duration_sec)) {
            EndPlayback();
            return true;
        }
    }
    return false;
}

// Tapes started by number or the T key, the focus used, movement and triggers; true when a tape
// started.
bool Session::UpdatePlayerActions(float dt, const Vorn::Input::PlayerInput& input, int numberTape, bool crouchHeld) {
    int start = 0;
    // A number starts a tape without the camcorder being raised, as long as the player has it and
    // owns that tape. The T key below does need it raised.
    if (hasCamcorder && playbackTape == 0 && numberTape != 0 && OwnsItem(numberTape == 1 ? "tape1" : "tape2")) {
        selectedTape = numberTape;
        start = numberTape;
    } else if ((Take(GLFW_KEY_T) | pad.dpadUpPressed) && camcorderRaised && playbackTape == 0 && !tapeLoading &&
               (hasTape1 || hasTape2)) {
        // Plays the selected tape if it is owned, otherwise tape 2 if there is one, and otherwise
        // tape 1.
        start = OwnsItem(selectedTape == 1 ? "tape1" : selectedTape == 2 ? "tape2" : "") ? selectedTape
                : hasTape2                                                             ? 2
                                                                                       : 1;
    }
    if (start != 0) {
        inventoryIdleTime = 0.0f;
        StartTape(tapeLoading ? 0 : start);
        PublishSound(SoundPath::tapeStart);
        return true;
    }
    const bool use = Take(GLFW_KEY_E) | Take(GLFW_KEY_F) | padUse;
    if (use && playbackTape == 0 && !focusKind.empty()) UseFocus();
    // Movement comes before triggers, so a trigger is tested against the position reached in this
    // frame.
    UpdateMovement(dt, input, crouchHeld, camcorderRaised);
    UpdateTriggers();
    return false;
}

// Runs one frame as a chain of stages, each of which may take over the frame by returning true.
// The order is the priority: boot, ending, rewind, editor or menu, the loop running out, tape
// loading, and then play itself. A stage that takes over publishes its own sound or has handed
// over to another scene or state, so the stages after it neither run nor advance their clocks.
void Session::Update(float dt, const Vorn::Input::PlayerInput& input, bool active) {
    // 1. Trailer clips drive their own camera (nothing else runs).
    if (!trailerClip.empty()) {
        TrailerCamera();
        return;
    }
    // 2.
    dt = std::clamp(dt, 0.001f, 0.05f);
    stepSec = dt;
    // Advances before the stages that can end the frame, so it also counts through menus, boot and
    // rewinds, where playTime does not.
    clock += dt;
    // 3, 4. Boot intro and the hand-off from it.
    if (UpdateBoot(dt)) return;
    // 5. Ending.
    if (UpdateEnding(dt)) return;
    // 6. Keypad feedback.
    keypadWrongFlash = std::max(0.0f, keypadWrongFlash - dt);
    // Holds the keypad open until the confirming flash has run out. It comes before the menu
    // stage, which returns while the keypad is open, so the timer could not run down after it.
    if (keypadOkFlash > 0) {
        keypadOkFlash = std::max(0.0f, keypadOkFlash - dt);
        if (keypadOkFlash == 0 && keypadOpen) keypadOpen = false;
    }
    // 7. Rewind.
    if (UpdateRewind(dt)) return;
    // 8, 9. Editor, menus.
    if (UpdateEditorOrMenus(dt)) return;
    // 10.1, 10.2 Clocks and the time loop.
    if (CountPlayClocks(dt)) return;
    // 10.3 Tape loading.
    if (UpdateTapeLoading(dt)) return;
    // 10.4 Number keys.
    const int numberTape = ReadNumberTape();
    // 10.5 Scene transition.
    UpdateSceneFade(dt);
    // 10.6 Crouch.
    const bool crouchHeld = UpdateCrouch(dt);
    // 10.7, 10.8 Camcorder and tape swap.
    const SceneData& scene = data.scenes[static_cast<size_t>(sceneIndex)];
    // scene is looked up after UpdateSceneFade because the fade may have just entered another
    // scene, and an earlier reference would describe the old one.
    UpdateCamcorder(dt, scene);
    // 10.9 Playback scene.
    if (UpdatePlayback(dt, scene)) return;
    // 10.10 Watch, look.
    UpdateWatch(dt);
    if (active && !fading && !rewinding) UpdateLook(dt);
    // Cleared whether or not the look was applied, so mouse movement made during a fade does not
    // turn the camera afterwards.
    lookDelta[0] = lookDelta[1] = 0.0f;
    if (watchEngaged || camcorderRaised) inventoryIdleTime = 0.0f;
    // 10.11 Focus.
    UpdateInteractions();
    // 10.12 Tapes, use, movement and triggers.
    moveDistance = 0.0f;
    // Both are reset each frame because UpdateMovement sets them only when the player really
    // moves; a stale distance would keep the gait going.
    running = false;
    if (active && !fading && !rewinding && UpdatePlayerActions(dt, input, numberTape, crouchHeld)) return;
    // 10.13 Snap hold, then what the negative view reveals.
    UpdateSnapHold(dt, active);
    if (active && !fading) {
        ClimaxTest();
        ScanClues();
    }
    // 10.14 - 10.17 Street, NPCs, blends and gait.
    const float ring = StreetStep(dt);
    UpdateNpcs(dt);
    // Rises over 0.28 s of walking and falls over 0.22 s, so walk and idle blend without a jump.
    observerBlend = std::clamp(observerBlend + (observerWalking ? dt / 0.28f : -dt / 0.22f), 0.0f, 1.0f);
    callerWalkBlend = std::clamp(callerWalkBlend + (callerMoved && !callerAtPost ? dt / 0.24f : -dt / 0.2f), 0.0f, 1.0f);
    UpdateGait(moveDistance, dt, scene.surface);
    // 10.18
    PublishSound(SoundPath::play, ring);
}

// Raises the watch and, if the view meets the apartment clock at that moment, turns the camera
// onto the clock face while the watch comes up. The turn follows the progress of the watch and not
// time, so both arrive together.
void Session::UpdateWatch(float dt) {
    const bool up = hasWatch && !camcorderRaised && !tapeLoading &&
                    (Held(GLFW_KEY_Q) || Held(GLFW_KEY_TAB) || pad.leftBumperHeld || modeName == "watch");
    const float r = data.rules.snap_face.watch_raised;
    // Progress towards the raised mark before this step, 1 once it is reached.
    const float b = std::min(watchRaise / r, 1.0f);
    float target = 0.0f;
    if (up) {
        // The turn is worked out once, on the frame the watch starts up, and then kept, so the
        // player can still look around on top of it.
        if (!watchEngaged) {
            snapYawRate = snapPitchRate = 0.0f;
            glm::vec3 hit;
            // b below 1 also keeps the divisions by 1 - b away from zero.
            if (sceneIndex == 0 && !clockSnapped && b < 1.0f && ViewHitsClockFace(eyePos, hit)) {
                // Full crouch brings the eye from 1.54 down to 1.06 above the feet.
                const float ey = playerPos.y + 1.54f - 0.48f * crouch;
                // The angle still to turn is spread over the progress that is left. With b at 0.5
                // and 0.2 to turn, the rate is 0.4, and the remaining 0.5 of progress gives
                // exactly 0.2. Wrap picks the shorter way round.
                snapYawRate = Wrap(std::atan2(-(hit.x - playerPos.x), -(hit.z - playerPos.z)) - camYaw) / (1 - b);
                const float horizontal = glm::length(glm::vec2(hit.x - playerPos.x, hit.z - playerPos.z));
                // Pitch grows downwards, hence the minus: a clock face above the eye gives a
                // negative angle.
                snapPitchRate = (std::atan2(-(hit.y - ey), horizontal) - camPitch) / (1 - b);
            }
            watchEngaged = true;
        }
        target = 1.0f;
    } else {
        watchEngaged = false;
    }
    watchRaise += std::min(dt * data.tuning.watch_view.raise_rate, 1.0f) * (target - watchRaise);
    if (up) {
        const float after = std::min(watchRaise / r, 1.0f);
        camYaw += (after - b) * snapYawRate;
        camPitch += (after - b) * snapPitchRate;
    }
}

void Session::UpdateLook(float dt) {
    const Tuning& t = data.tuning;
    const float keys = (Held(GLFW_KEY_LEFT) ? 1.0f : 0.0f) - (Held(GLFW_KEY_RIGHT) ? 1.0f : 0.0f);
    // Keys and stick are rates and are multiplied by dt. The mouse delta is already the distance
    // moved in the frame and is not, or the feel would change with the frame rate.
    camYaw += (keys * t.cam_key_yaw_speed - t.controller.yaw * pad.look.x) * dt - t.cam_mouse_sens * lookDelta[0];
    const float limit = t.cam_pitch_limit;
    camPitch = std::clamp(camPitch + t.controller.pitch * pad.look.y * dt - t.cam_mouse_sens * lookDelta[1], -limit,
                          limit);
}

void Session::UpdateMovement(float dt, const Vorn::Input::PlayerInput& input, bool crouchHeld, bool camUp) {
    const float forward = input.move[0], strafe = input.move[1];
    const float s = -std::sin(camYaw), c = std::cos(camYaw);
    // At yaw 0, forward is -z and strafe is +x: move (1, 0) gives (0, -1) and move (0, 1) gives
    // (1, 0).
    const glm::vec2 wish(strafe * c + forward * s, strafe * s - forward * c);
    const float len = glm::length(wish);
    const WorldMap& map = maps[static_cast<size_t>(sceneIndex)];
    if (len > 0.01f) {
        const Tuning& t = data.tuning;
        float speed = t.walk_speed;
        // Crouching wins over running, and a raised camcorder rules running out.
        if (crouchHeld) {
            speed = t.crouch_speed;
        } else if (input.flags[1] && !camUp) {
            speed = t.run_speed;
            running = true;
        }
        if (camUp) speed *= 0.72f;
        // Only lengths above 1 are scaled down. A diagonal of 1.41, or keys and stick adding up to
        // 2, moves at full speed, and a half-pushed stick keeps half speed.
        const glm::vec2 step = wish / std::max(len, 1.0f) * speed * dt;
        const glm::vec3 before = playerPos;
        playerPos.x += step.x;
        playerPos.z += step.y;
        ResolvePlayerCollision(playerPos);
        // Measured after collision, so walking against a wall yields the distance really covered
        // and not the one asked for.
        const glm::vec2 moved(playerPos.x - before.x, playerPos.z - before.z);
        const float actual = glm::length(moved);
        // Capped at one step's length, because being pushed out of a wall can move the player
        // farther than a stride.
        moveDistance = std::min(actual, dt * speed);
        // Skipped for tiny moves, which keeps the last direction and avoids dividing by zero when
        // blocked.
        if (actual > 0.0005f) moveDir = moved / actual;
        if (camUp)
            bodyYaw = camYaw;
        else
            bodyYaw += std::min(dt * t.turn_rate, 1.0f) * Wrap(std::atan2(-wish.x, -wish.y) - bodyYaw);
    } else {
        // Standing still, the body follows the camera only while the camcorder is up. Otherwise it
        // keeps its heading and the camera can look around it.
        if (camUp) bodyYaw = camYaw;
        if (map.loaded)
            playerPos.y += (map.FloorHeight(playerPos.x, playerPos.z, playerPos.y) - playerPos.y) * std::min(12.0f * dt, 1.0f);
    }
}

void Session::UpdateTriggers() {
    // The grace time set on entry lets a player who arrives inside a trigger walk out before it
    // can send them back.
    if (entryGrace > 0) return;
    for (const TriggerDef& trigger : data.scenes[static_cast<size_t>(sceneIndex)].triggers) {
        if (trigger.mode == "interact" || !TriggerAllowed(trigger.require)) continue;
        const float d = glm::length(glm::vec2(playerPos.x - trigger.pos.x, playerPos.z - trigger.pos.z));
        // Triggers of other modes react at 0.65 of their radius, so a radius of 2 reaches 1.3.
        const float reach = trigger.mode == "walk" ? trigger.radius : 0.65f * trigger.radius;
        if (d <= reach) {
            // The first trigger in range wins and ends the search, so their order in the scene
            // matters where they overlap.
            StartTransition(trigger.target, trigger.entry, trigger.sound);
            return;
        }
    }
}

// Snaps the clock once the raised watch has been held against the clock face long enough. If any
// condition fails for a single frame, the timer drops to 0 and the hold starts over.
void Session::UpdateSnapHold(float dt, bool active) {
    const bool watchUp = hasWatch && !camcorderRaised && !tapeLoading &&
                         (Held(GLFW_KEY_Q) || Held(GLFW_KEY_TAB) || pad.leftBumperHeld || modeName == "watch");
    glm::vec3 hit;
    if (sceneIndex == 0 && active && !fading && !rewinding && !clockSnapped && watchUp &&
        watchRaise >= data.rules.snap_face.watch_raised && ViewHitsClockFace(PlayerEye(1.54f), hit)) {
        snapTimer += dt;
        // After a first success snapDone selects snap_retry_sec, so later snaps have their own
        // hold time.
        if (snapTimer >= (snapDone ? data.rules.snap_retry_sec : data.rules.snap_hold_sec)) {
            // Setting clockSnapped makes the condition above fail from the next frame on, so the
            // cue is posted once per snap.
            clockSnapped = apartmentUnlocked = snapDone = true;
            PostCue(1);
        }
        return;
    }
    snapTimer = 0.0f;
}

}  // namespace Veyl
