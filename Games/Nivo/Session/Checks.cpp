// The game playing and checking itself: the button presser of autoplay and tours, the
// controller tour, the lifecycle check and the verdicts the shell asks for when a tour ends.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Lifecycle.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

namespace {

// Plays a session without a player and judges the result. AutoPress presses buttons and steers
// rescue rounds, while ControllerTourCheck starts rescues one by one, notes in `controller` what
// has been shown and ends in ControllerPads, which writes the state of one static pad.
// LifecycleCheck walks through numbered stages, queueing suspends and resumes and collecting
// failures in `life`. At the end VerifyTour picks the verdict that fits: failures leave as a
// runtime_error, a pass prints a line.
std::string FailureList(const std::string& head, const std::vector<std::string>& failures) {
    std::string text = head;
    for (const std::string& f : failures) text += " " + f + ";";
    return text;
}

// The tour's own gamepad: one "Xbox Controller" in slot 0 whose state the tour sets each frame.
class TourPad : public Vorn::Pads::JoystickSource {
public:
    // ControllerPads writes this and GamepadState copies it out, so it holds until the next write.
    GLFWgamepadstate state{};
    bool Present(int id) override { return id == 0; }
    const char* Name(int id) override { return id == 0 ? "Xbox Controller" : nullptr; }
    const char* GamepadName(int id) override { return id == 0 ? "Xbox Controller" : nullptr; }
    const char* Guid(int id) override { return id == 0 ? "030000005e0400008e02000000000000" : nullptr; }
    bool IsGamepad(int id) override { return id == 0; }
    bool GamepadState(int id, GLFWgamepadstate* out) override {
        if (id != 0 || !out) return false;
        *out = state;
        return true;
    }
};

// A function static, so the pointer handed to SetSources stays valid however long the pad is
// installed.
TourPad& Pad() {
    static TourPad pad;
    return pad;
}

}  // namespace

// An inert button counts as not there, because pressing it is no choice a player has.
bool Session::LaidOut(const std::string& id) const {
    for (const UiButton& b : layout)
        if (b.id == id && !b.inert) return true;
    return false;
}

void Session::AutoPress() {
    // The controller tour digs with its pad.
    if (RescueRunning() && round.kind == BonusRounds::kBath && !adPending && screen.empty() && !controllerCheck)
        AutoDig(frameDt);
    // Digging above runs on every call, the rest on each 20th: calls 1 to 19 stop here and call 20
    // acts.
    if (++pressCalls % 20 != 0) return;
    // Past autoplayUntil no new play is started and no ad is collected, but intro and coach cards
    // and the rescue's end card are still answered.
    const bool active = autoplay && sim.t < autoplayUntil;
    // Presses only what is laid out and says whether it did, so callers can chain fallbacks.
    auto press = [&](const std::string& id) {
        if (!LaidOut(id)) return false;
        Activate(id);
        return true;
    };
    if (screen == "adbreak") {
        if (active && adElapsed >= 5) press("adCollect");
        return;
    }
    if (screen == "intro") {
        press("introGo");
        return;
    }
    if (screen == "coach") {
        press("coachGo");
        return;
    }
    if (mode == 0 && active) {
        // A title that lays out no buttons at all still has its play action.
        if (!press("play") && layout.empty()) Activate("play");
        return;
    }
    if (mode == 3 && active) {
        press("relight");
        return;
    }
    if (mode == 5) {
        // Tries the buttons in order: beMain, then beRetry, then beCamp.
        if (!press("beMain") && !press("beRetry")) press("beCamp");
        return;
    }
    // In the controller tour the tour's own pad plays the rescue games.
    if (RescueRunning() && !round.ended && screen.empty() && !controllerCheck) {
        // One instant rescue a run, on its first run game, so the ad break's payout is seen too.
        if (active && round.kind == BonusRounds::kRun && rescues.insta == runStartRescues.insta && round.t > 1) {
            // The insta count still equals the one noted at the run's start, so this happens once
            // a run; the return leaves the round to the button's effect.
            Activate("insta");
            return;
        }
        // Mode 2 is used only when the plan has a survivor and nothing was lost or retried yet;
        // after the first loss or retry it is mode 1.
        if (round.kind == BonusRounds::kRun)
            round.auto_mode = round.plan.survivor >= 0 && rescues.lost == 0 && rescues.retries == 0 ? 2 : 1;
        if (round.kind == BonusRounds::kPins && boardView.valid) {
            // Time is cut into windows of 2 s with at most one pull in each, during its first
            // second. At t = 4.3 the window is 2 and a pin is pulled; the next pull waits for t =
            // 6.
            const int32_t window = static_cast<int32_t>(round.t / 2);
            // A window below the remembered one means the round's clock began again, so the memory
            // is cleared.
            if (window < pinWindow) pinWindow = -1;
            if (round.t - window * 2.0 < 1 && window != pinWindow && round.pin_level) {
                pinWindow = window;
                // The solution's order matters: only its first pin not yet pulled is taken.
                for (int32_t pin : round.pin_level->solution)
                    if (!round.pin_states[static_cast<size_t>(pin)].pulled) {
                        round.PullPin(pin);
                        break;
                    }
            }
        }
    }
}

// Installs the tour's pad once, writes its state for this frame and takes it out when the tour is
// done.
void Session::ControllerPads() {
    if (!controller.installed && controller.stage >= 0 && !controller.done) {
        Vorn::Pads::SetSources(&Pad(), nullptr);
        controller.installed = true;
    }
    if (!controller.installed) return;
    GLFWgamepadstate& s = Pad().state;
    // Start from a pad at rest. Each early return below then leaves the stick centred and the
    // buttons up.
    s = GLFWgamepadstate{};
    if (controller.done) {
        Vorn::Pads::SetSources(nullptr, nullptr);
        controller.installed = false;
        return;
    }
    if (!RescueRunning() || round.ended) return;
    padInUse = true;
    const int32_t held = frame % 40;  // a press held for 30 frames, then let go for 10
    if (round.kind == BonusRounds::kPins) {
        // Confirm held on the next pin of the solution: one pull however long it is held.
        if (!controller.shotTaken || !round.pin_level) return;
        // The focus moves on only in the 10 frames with the button up. A pull during the 30 held
        // frames therefore leaves the focus on the pulled pin, and a second pull under the same
        // press would show.
        if (held >= 30) {
            for (int32_t pin : round.pin_level->solution)
                if (!round.pin_states[static_cast<size_t>(pin)].pulled) {
                    pinFocus = pin;
                    break;
                }
        } else {
            s.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
        }
    } else if (round.kind == BonusRounds::kBath && round.bath_level) {
        const auto& paths = round.bath_level->solution;
        // Gives the round half a second before moving and rests once the last path is dug.
        if (round.t < 0.5 || controller.path >= paths.size()) return;
        const auto& path = paths[controller.path];
        BonusRounds::BathState& b = round.bath;
        b.cursor_shown = true;
        // Points within 3.5 of the cursor count as reached, several in one frame if they lie close
        // together.
        while (controller.point < path.size() &&
               std::hypot(path[controller.point].x - b.cursor_x, path[controller.point].y - b.cursor_y) < 3.5)
            ++controller.point;
        // Returning here leaves the button up for this frame, which ends the dig before the next
        // path begins.
        if (controller.point >= path.size()) {
            ++controller.path;
            controller.point = 0;
            return;
        }
        const double dx = path[controller.point].x - b.cursor_x, dy = path[controller.point].y - b.cursor_y;
        // The loop above stopped at a point 3.5 or more away, so d is never zero in the divisions
        // below.
        const double d = std::hypot(dx, dy), k = std::clamp(d / 3.2, 0.25, 1.0);
        s.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = static_cast<float>(dx / d * k);
        s.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = static_cast<float>(dy / d * k);
        // Dig from the path's first point on; walk to it with the button up.
        if (controller.point > 0) s.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
    }
}

// Runs the controller tour: throws at once on a broken rule, starts the next rescue between
// rounds, and gathers proof during them for VerifyTour to read.
void Session::ControllerTourCheck() {
    if (controller.stage < 0) throw std::runtime_error("Controller tour needs an SDL3 build with virtual gamepads");
    if (ads.shown > 0 || adsRequested > 0) throw std::runtime_error("Controller gameplay opened an unwanted ad");
    if (mode == 1 && !roundActive && controller.stage < 3) {
        // The stage moves on only after a new win. A round that ends without one starts the same
        // stage again.
        if (rescues.won > controller.stageWins) {
            ++controller.stage;
            controller.stageWins = rescues.won;
        }
        if (controller.stage < 3 && static_cast<size_t>(controller.stage) < sim.survivors.size()) {
            const size_t who = static_cast<size_t>(controller.stage);
            // The dig and the pin focus belong to one round; left over, they would point into the
            // last level.
            controller.path = controller.point = 0;
            pinFocus = -1;
            // The run game is retried once: the player carries the logs a retry spends.
            sim.player.stack = std::max(sim.player.stack, sim.survivors[who].cost);
            StartRescue(controller.stage);
        }
        controller.shotTaken = false;
    }
    if (controller.stage >= 3) {
        controller.done = true;
        captureHold = true;
    }
    if (mode == 5 && !controller.endSeen) {
        // Kept once, at the first end card: the logs held here are what the retry's price is
        // checked against.
        controller.endSeen = true;
        controller.endLogs = sim.player.stack;
    }
    if (RescueRunning()) {
        // The pins wait for shotTaken before the pad presses anything, so the flag is set even if
        // no folder for pictures was given.
        if (!controller.shotTaken && round.t > (controller.stage == 0 ? 3 : 1)) {
            controller.shotTaken = true;
            auto it = spec.gameArgs.find("nivo.controller-shots");
            if (it != spec.gameArgs.end() && !it->second.empty()) {
                static const char* names[3] = {"pins.ppm", "bath.ppm", "gate.ppm"};
                pendingShot = (std::filesystem::path(it->second) / names[std::clamp(controller.stage, 0, 2)]).string();
            }
        }
        if (round.kind == BonusRounds::kPins) {
            int32_t pulled = 0;
            for (const auto& p : round.pin_states) pulled += p.pulled ? 1 : 0;
            // The count may rise by exactly one, and not again while hold is above zero. Two pins
            // at once or a second too soon ends the tour.
            if (pulled > controller.pinsCounted) {
                if (pulled != controller.pinsCounted + 1 || controller.hold > 0)
                    throw std::runtime_error("Holding confirm pulled more than one pin");
                // The countdown below starts in this same call, so hold reaches 0 after 17 more.
                // If no further pin went in that time, one press has been shown to pull one pin.
                controller.hold = 18;
            }
            controller.pinsCounted = pulled;
            if (controller.hold > 0 && --controller.hold == 0) controller.pinConfirmed = true;
        } else {
            // Clears the count so the next pins round isn't measured against an old one.
            controller.pinsCounted = 0;
        }
        if (round.kind == BonusRounds::kRun && !controller.endSeen && round.t < 0.05 && round.run_level) {
            // The first try takes the way that brings the fewest to the wall, so the retry is seen.
            int32_t worst = 0, fewest = 1 << 30;
            // Tries both policies on the level and keeps the smaller crowd; on a tie policy 2
            // stays, since only a strictly smaller one replaces it.
            for (int32_t policy : {2, 3}) {
                const int32_t crowd = BonusRounds::TryRun(*round.run_level, policy);
                if (crowd < fewest) fewest = crowd, worst = policy;
            }
            round.auto_mode = worst;
        }
        if (round.kind == BonusRounds::kRun && controller.endSeen && !controller.retryVerified) {
            // Checked on the first running frame after the end card: exactly one retry, the logs
            // down by RescueCost() and the clock at 0.1 or less. With 10 logs and a cost of 4, 6
            // must be left.
            if (rescues.retries != 1 || sim.player.stack != controller.endLogs - RescueCost() || round.t > 0.1)
                throw std::runtime_error("Controller retry did not spend the nivo's logs on a fresh run");
            controller.retryVerified = true;
        }
        if (round.kind == BonusRounds::kRun && controller.retryVerified && !round.ended) {
            // The retry plays in mode 1 and is stepped from here too; the crowd has to get more
            // than 30 from the middle to count as moved.
            round.auto_mode = 1;
            round.StepRun(1.0 / 60, 0);
            if (std::abs(round.crowd_x) > 30) controller.crowdMoved = true;
        }
    }
    // Last, so the pad acts on the stage, path and shotTaken set in this same call.
    ControllerPads();
}

// Walks through the stages: start a run and suspend it, find it paused, resume into a rescue,
// suspend that, check its clock stood still, and check it goes on. Call it every frame; a stage
// waits by leaving the switch without next().
void Session::LifecycleCheck() {
    LifecycleState& l = life;
    if (l.finished) return;
    const double since = clock - l.stageStart;
    auto next = [&](int32_t stage) {
        l.stage = stage;
        l.stageStart = clock;
    };
    // Times below zero mean nothing is due. Each is cleared as it fires, so one request queues one
    // event.
    if (l.resumeAt >= 0 && clock >= l.resumeAt) {
        Vorn::Lifecycle::Queue(Vorn::Lifecycle::kResume);
        l.resumeAt = -1;
    }
    if (l.suspendAt >= 0 && clock >= l.suspendAt) {
        Vorn::Lifecycle::Queue(Vorn::Lifecycle::kSuspend);
        l.suspendAt = -1;
        l.resumeAt = clock + 0.5;
    }
    // Ends the check with this one reason, so the verdict doesn't also report an unfinished stage.
    const auto cantInject = [&] {
        l.failures.push_back("the lifecycle can't be injected (an SDL3 build is needed)");
        l.finished = true;
    };
    switch (l.stage) {
        case 0:
            // No intro card, no coach and no first-run rescue game in the way of the run.
            save.coached = true;
            save.intro_seen = 0xFFFF;
            save.prologue = true;
            rescueCount = std::max(rescueCount, 1);
            NewRun();
            next(1);
            // Queued right after the new run; stage 1 gives the pause 2 s to appear before it
            // decides that events don't arrive.
            Vorn::Lifecycle::Queue(Vorn::Lifecycle::kSuspend);
            l.resumeAt = clock + 0.5;
            break;
        case 1:
            if (mode == 2 && paused) {
                next(2);
                l.resumedAt = -1;
            } else if (since > 2) {
                cantInject();
            }
            break;
        case 2:
            // Notes when the resume was first seen. The pause card must still be up a full second
            // later, so a game that goes on by itself is caught.
            if (resumes >= 1 && l.resumedAt < 0) l.resumedAt = clock;
            if (l.resumedAt >= 0 && clock - l.resumedAt > 1) {
                if (!(mode == 2 && screen == "pause")) l.failures.push_back("back from play: the pause card was gone");
                Resume();
                if (mode != 1) l.failures.push_back("Resume did not go back to play");
                StartRescue(0);
                next(3);
                // The rescue gets half a second of play before it is suspended; stage 3 gives up
                // if its clock passes 1 s.
                l.suspendAt = clock + 0.5;
            }
            break;
        case 3:
            if (mode == 4 && roundActive && round.t > 1) {
                cantInject();
            } else if (!roundActive && since > 8) {
                l.failures.push_back("the rescue game never started");
                l.finished = true;
            } else if (mode == 2 && pauseFromRound) {
                // The round's clock as the pause found it, compared in stages 4 and 5.
                l.savedClock = round.t;
                next(4);
                l.resumedAt = -1;
            }
            break;
        case 4:
            // The count runs over the whole check, so the second resume is the one to wait for.
            if (resumes >= 2 && l.resumedAt < 0) l.resumedAt = clock;
            if (l.resumedAt >= 0 && clock - l.resumedAt > 1) {
                if (mode != 2) l.failures.push_back("back from a rescue game: not paused");
                // Compared exactly: a paused round must not advance by even one step.
                if (round.t != l.savedClock)
                    l.failures.push_back("the rescue game's clock ran while it was away (" + SixDecimals(l.savedClock) + " -> " +
                                         SixDecimals(round.t) + ")");
                Resume();
                if (mode != 4) l.failures.push_back("Resume did not go back to the rescue game");
                next(5);
            }
            break;
        case 5:
            if (since > 0.5) {
                // A round that ended meanwhile also counts as having gone on.
                if (!(round.t > l.savedClock || round.ended))
                    l.failures.push_back("the rescue game did not go on after Resume");
                next(6);
                l.finished = true;
            }
            break;
        default: break;
    }
}

// Works on a copy of the failures and adds two of its own: a check that never finished, and counts
// other than the two suspends and resumes that stages 0 and 2 set off.
void Session::LifecycleVerdict() {
    std::vector<std::string> failures = life.failures;
    if (!life.finished) failures.push_back("the check did not finish (stage " + std::to_string(life.stage) + ")");
    if (suspends != 2 || resumes != 2)
        failures.push_back("suspended " + std::to_string(suspends) + " and resumed " + std::to_string(resumes) +
                           " times (wanted 2 and 2)");
    if (!failures.empty()) throw std::runtime_error(FailureList("NIVO lifecycle failed:", failures));
    std::cout << "NIVO lifecycle passed." << std::endl;
}

void Session::VolcanoVerdict() {
    std::vector<std::string> failures = volcano.failures;
    if (!volcano.finished) failures.push_back("the check did not finish (stage " + std::to_string(volcano.stage) + ")");
    // The passed checks are printed and flushed before a failure can throw, so the output shows
    // how far it got.
    for (const std::string& text : volcano.passed) std::cout << "  ok: " << text << "\n";
    std::cout.flush();
    if (!failures.empty()) throw std::runtime_error(FailureList("NIVO volcano failed:", failures));
    std::cout << "NIVO volcano passed (" << volcano.passed.size() << " checks)." << std::endl;
}

// The controller, lifecycle and volcano checks each replace the usual tour's checks. Without them
// a tour is judged only if its kind is 2 or autoplay is on; otherwise this returns silently.
void Session::VerifyTour(int tourKind, int, int, int) {
    if (controllerCheck) {
        const ControllerTour& c = controller;
        // Every proof is needed. Four games for three wins make room for the try that was lost and
        // retried.
        if (c.done && c.pinConfirmed && c.endSeen && c.retryVerified && c.crowdMoved && rescues.won >= 3 &&
            rescues.baths >= 1 && rescues.games >= 4 && rescues.retries >= 1 && ads.shown == 0 && adsRequested == 0 &&
            sim.counters.rescued > 2) {
            std::cout << "NIVO controller rescues passed." << std::endl;
            return;
        }
        throw std::runtime_error("Controller rescue tour incomplete: stage=" + std::to_string(c.stage) +
                                 " won=" + std::to_string(rescues.won) + " retries=" + std::to_string(rescues.retries));
    }
    if (lifecycleCheck) return LifecycleVerdict();
    if (volcanoCheck) return VolcanoVerdict();
    if (tourKind != 2 && !autoplay) return;

    std::vector<std::string> failures;
    // An event that never came has no entry and counts as 0; find() keeps the lookup from adding
    // one.
    auto count = [&](const std::string& name) {
        auto it = eventCounts.find(name);
        return it == eventCounts.end() ? 0 : it->second;
    };
    const int32_t S = static_cast<int32_t>(sim.survivors.size());
    if (!simLive || sim.result != 1 || !sim.spring) failures.push_back("the bot did not complete Pine Hollow (spring never came)");
    if (!simLive || sim.PadsLeft() > 0 || !sim.AllSettled())
        failures.push_back("the chapter ended before the camp was built and everyone was home");
    const int32_t W = rescues.won, I = rescues.insta;
    if (W != S || W - I < S - 2)
        failures.push_back("not every survivor was freed by a rescue game (" + std::to_string(W) + " of " + std::to_string(S) +
                           " freed, " + std::to_string(I) + " by insta-nivo)");
    int32_t B = 0, N = 0;
    // Every fourth survivor is expected to have a bath (1, 5, ...) or nails (3, 7, ...), so 8
    // survivors give B = 2 and N = 2.
    for (int32_t k = 0; k < S; ++k) {
        B += k % 4 == 1;
        N += k % 4 == 3;
    }
    if (rescues.baths < B || rescues.bathEmbers < B)
        failures.push_back("the hot baths were not all won by digging, or their water found no embers (" +
                           std::to_string(rescues.baths) + " of " + std::to_string(B) + " baths, " +
                           std::to_string(rescues.bathEmbers) + " embers)");
    if (rescues.nailBoards < N)
        failures.push_back("the blocks of ice were not all broken with nails (" + std::to_string(rescues.nailBoards) + " of " +
                           std::to_string(N) + ")");
    // The larger of the two counts is taken, and each of those ads must have ended as either
    // rewarded or closed.
    const int32_t shown = std::max(ads.shown, adsRequested);
    if (I < 1 || ads.rewarded < 1 || ads.rewarded + ads.closed != shown || adPending)
        failures.push_back("the insta-nivo ad break did not pay out (" + std::to_string(shown) + " shown, " +
                           std::to_string(ads.rewarded) + " rewarded)");
    if (std::find(perks.begin(), perks.end(), 0) != perks.end()) failures.push_back("not every survivor's gift arrived");
    // Read back from the file, so what was really written is judged and not the save in memory.
    const NivoSave saved = NivoSave::Read(savePath);
    if (saved.embers <= 0 || saved.valley_wins[0] <= 0) failures.push_back("the win's embers and the Pine Hollow win were not saved");
    if (sim.counters.rescued < S) failures.push_back("fewer than " + std::to_string(S) + " survivors rescued");
    for (const char* name : {"chop", "feed", "built", "rescue", "nivoed", "home", "revealed", "night", "dawn", "gust", "spring", "win"}) {
        if (count(name) > 0) continue;
        // Gusts start at a certain night: if that is 3 and only 2 nights came, a missing gust is
        // no failure.
        if (std::string(name) == "gust" && count("night") < sim.params.gusts.from_night) continue;
        failures.push_back(std::string("no ") + name + " event reached the presentation");
    }
    // The stars the run earned by the chapter's own rule: the win, the par day and the goal.
    const int32_t wanted = StarMask();
    const int32_t starsSaved = saved.stars[0];
    // The saved stars and the end card's must both equal the mask exactly, so a star too many
    // fails as well.
    if (starsSaved != wanted || endCard.stars != wanted)
        failures.push_back("the stars were not saved or shown (wanted " + std::to_string(wanted) + ", saved " +
                           std::to_string(starsSaved) + (endCard.stars != wanted ? ", not on the end card" : "") + ")");
    if (mode != 6 || screen != "end") {
        failures.push_back("the end card is not showing");
    } else {
        // Stays empty if all buttons are inert, which then fails the comparison too.
        std::string first;
        for (const UiButton& b : layout)
            if (!b.inert) {
                first = b.id;
                break;
            }
        if (first != "next") failures.push_back("the end card's first button is not the next chapter");
    }
    const std::string audio = sound->StatusLine();
    if (audio.find("music on") == std::string::npos) failures.push_back("audio: " + audio);
    // Everything is collected first, so one run reports all its failures together.
    if (!failures.empty()) throw std::runtime_error(FailureList("NIVO tour failed:", failures));
    std::cout << "NIVO tour passed." << std::endl;
}

}  // namespace Nivo
