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
#include "Games/Nivo/Automation/Checks.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

namespace {

// Plays the game through its buttons and a virtual gamepad, then judges the result. AutoPress and
// ControllerTourCheck act a little on each call according to the session's mode, screen and round,
// while LifecycleCheck walks through numbered stages timed by the session clock. Progress is kept
// in the driver's own state between calls. VerifyTour picks the verdict that fits the kind of run;
// the verdicts gather their failures into one list and throw a runtime error, so one run reports
// several problems together.
std::string FailureList(const std::string& head, const std::vector<std::string>& failures) {
    std::string text = head;
    for (const std::string& f : failures) text += " " + f + ";";
    return text;
}

// The tour's own gamepad: one "Xbox Controller" in slot 0 whose state the tour sets each frame.
class TourPad : public Vorn::Pads::JoystickSource {
public:
    // Starts with no button down and the sticks centred. ControllerPads rewrites it, and
    // GamepadState copies it out when asked.
    GLFWgamepadstate state{};
    bool Present(int id) override { return id == 0; }
    const char* Name(int id) override { return id == 0 ? "Xbox Controller" : nullptr; }
    const char* GamepadName(int id) override { return id == 0 ? "Xbox Controller" : nullptr; }
    const char* Guid(int id) override { return id == 0 ? "030000005e0400008e02000000000000" : nullptr; }
    bool IsGamepad(int id) override { return id == 0; }
    bool GamepadState(int id, GLFWgamepadstate* out) override {
        // Slots other than 0 and a null target are refused before anything is written.
        if (id != 0 || !out) return false;
        *out = state;
        return true;
    }
};

TourPad& Pad() {
    // One static object serves both the installation and the state changes. It lives until the
    // program ends, so the pointer given to SetSources stays valid.
    static TourPad pad;
    return pad;
}

}  // namespace

// An inert button does not count, so the presser uses only what a player could press at that time.
bool CheckDriver::LaidOut(const std::string& id) const {
    for (const UiButton& b : session.layout)
        if (b.id == id && !b.inert) return true;
    return false;
}

// Digging runs on each call because a stroke needs continuous movement, while the button presses
// further down run on every twentieth call. Intro and coach cards are dismissed even when autoplay
// is off or its time is over; the ad, title and relight presses need it active.
void CheckDriver::AutoPress() {
    // The controller tour digs with its pad.
    if (capture.RescueRunning() && session.rescue.round.kind == BonusRounds::kBath && !session.adService.adPending &&
        session.screen.empty() && !session.controllerCheck)
        capture.AutoDig(session.frameDt);
    if (++pressCalls % 20 != 0) return;
    const bool active = session.autoplay && session.sim.t < session.autoplayUntil;
    auto press = [&](const std::string& id) {
        if (!LaidOut(id)) return false;
        session.Activate(id);
        return true;
    };
    if (session.screen == "adbreak") {
        // The ad's collect button is left alone until the break has lasted five seconds.
        if (active && session.adElapsed >= 5) press("adCollect");
        return;
    }
    if (session.screen == "intro") {
        press("introGo");
        return;
    }
    if (session.screen == "coach") {
        press("coachGo");
        return;
    }
    if (session.mode == 0 && active) {
        // A title that lays out no buttons at all still has its play action.
        if (!press("play") && session.layout.empty()) session.Activate("play");
        return;
    }
    if (session.mode == 3 && active) {
        press("relight");
        return;
    }
    if (session.mode == 5) {
        // Tries the main button first, then retry, and returns to camp only if neither is laid
        // out.
        if (!press("beMain") && !press("beRetry")) press("beCamp");
        return;
    }
    // In the controller tour the tour's own pad plays the rescue games.
    if (capture.RescueRunning() && !session.rescue.round.ended && session.screen.empty() && !session.controllerCheck) {
        // One instant rescue a run, on its first run game, so the ad break's payout is seen too.
        if (active && session.rescue.round.kind == BonusRounds::kRun &&
            session.rescues.insta == session.runStartRescues.insta && session.rescue.round.t > 1) {
            session.Activate("insta");
            return;
        }
        if (session.rescue.round.kind == BonusRounds::kRun)
            session.rescue.round.auto_mode =
                session.rescue.round.plan.survivor >= 0 && session.rescues.lost == 0 && session.rescues.retries == 0 ? 2 : 1;
        if (session.rescue.round.kind == BonusRounds::kPins && session.rescue.boardView.valid) {
            // Pulls at most one pin in each two-second window, and only in its first second. At t
            // = 4.6 window 2 is 0.6 s old and a pin is pulled; at t = 5.3 it is too late. A window
            // number lower than the remembered one means a new round has restarted the clock, so
            // the memory is cleared.
            const int32_t window = static_cast<int32_t>(session.rescue.round.t / 2);
            if (window < pinWindow) pinWindow = -1;
            if (session.rescue.round.t - window * 2.0 < 1 && window != pinWindow && session.rescue.round.pin_level) {
                pinWindow = window;
                for (int32_t pin : session.rescue.round.pin_level->solution)
                    if (!session.rescue.round.pin_states[static_cast<size_t>(pin)].pulled) {
                        session.rescue.round.PullPin(pin);
                        break;
                    }
            }
        }
    }
}

// Keeps the virtual pad installed from the tour's first valid stage until it is done.
// ControllerTourCheck calls this last, so the pad acts on the stage and flags set in the same
// call.
void CheckDriver::ControllerPads() {
    if (!controller.installed && controller.stage >= 0 && !controller.done) {
        Vorn::Pads::SetSources(&Pad(), nullptr);
        controller.installed = true;
    }
    if (!controller.installed) return;
    GLFWgamepadstate& s = Pad().state;
    // The state is cleared on each call, so every return below leaves the buttons up and the stick
    // centred.
    s = GLFWgamepadstate{};
    if (controller.done) {
        Vorn::Pads::SetSources(nullptr, nullptr);
        controller.installed = false;
        return;
    }
    if (!capture.RescueRunning() || session.rescue.round.ended) return;
    session.padInUse = true;
    const int32_t held = session.frame % 40;  // a press held for 30 frames, then let go for 10
    if (session.rescue.round.kind == BonusRounds::kPins) {
        // Confirm held on the next pin of the solution: one pull however long it is held.
        if (!controller.shotTaken || !session.rescue.round.pin_level) return;
        // The focus moves only during the ten frames with the button up, so a held press stays on
        // one pin.
        if (held >= 30) {
            for (int32_t pin : session.rescue.round.pin_level->solution)
                if (!session.rescue.round.pin_states[static_cast<size_t>(pin)].pulled) {
                    session.rescue.pinFocus = pin;
                    break;
                }
        } else {
            s.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
        }
    } else if (session.rescue.round.kind == BonusRounds::kBath && session.rescue.round.bath_level) {
        const auto& paths = session.rescue.round.bath_level->solution;
        if (session.rescue.round.t < 0.5 || controller.path >= paths.size()) return;
        const auto& path = paths[controller.path];
        BonusRounds::BathState& b = session.rescue.round.bath;
        b.cursor_shown = true;
        // Points within 3.5 units of the cursor count as reached, and several can be passed in one
        // call. What remains is at least 3.5 away, so the division by d below cannot be by zero.
        while (controller.point < path.size() &&
               std::hypot(path[controller.point].x - b.cursor_x, path[controller.point].y - b.cursor_y) < 3.5)
            ++controller.point;
        if (controller.point >= path.size()) {
            // Returning here leaves the button up for this call, which separates one stroke from
            // the next.
            ++controller.path;
            controller.point = 0;
            return;
        }
        const double dx = path[controller.point].x - b.cursor_x, dy = path[controller.point].y - b.cursor_y;
        const double d = std::hypot(dx, dy), k = std::clamp(d / 3.2, 0.25, 1.0);
        s.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = static_cast<float>(dx / d * k);
        s.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = static_cast<float>(dy / d * k);
        // Dig from the path's first point on; walk to it with the button up.
        if (controller.point > 0) s.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
    }
}

// Takes the controller through three rescues, one for each stage, and throws as soon as something
// goes wrong. A stage advances only when the number of wins has risen, so a game that was not won
// is started again.
void CheckDriver::ControllerTourCheck() {
    if (controller.stage < 0) throw std::runtime_error("Controller tour needs an SDL3 build with virtual gamepads");
    if (session.adService.ads.shown > 0 || session.adService.adsRequested > 0)
        throw std::runtime_error("Controller gameplay opened an unwanted ad");
    if (session.mode == 1 && !session.rescue.roundActive && controller.stage < 3) {
        if (session.rescues.won > controller.stageWins) {
            ++controller.stage;
            controller.stageWins = session.rescues.won;
        }
        if (controller.stage < 3 && static_cast<size_t>(controller.stage) < session.sim.survivors.size()) {
            const size_t who = static_cast<size_t>(controller.stage);
            // The path position and pin focus belong to the previous board and must be reset
            // before the next round.
            controller.path = controller.point = 0;
            session.rescue.pinFocus = -1;
            // The run game is retried once: the player carries the logs a retry spends.
            session.sim.player.stack = std::max(session.sim.player.stack, session.sim.survivors[who].cost);
            session.rescue.StartRescue(controller.stage);
        }
        controller.shotTaken = false;
    }
    if (controller.stage >= 3) {
        // The call to ControllerPads at the end sees this flag at once and removes the virtual
        // pad.
        controller.done = true;
        session.captureHold = true;
    }
    if (session.mode == 5 && !controller.endSeen) {
        controller.endSeen = true;
        // The stack is noted on the first end card, before a retry is paid for, so the price can
        // be checked later.
        controller.endLogs = session.sim.player.stack;
    }
    if (capture.RescueRunning()) {
        // The first game is pictured after three seconds and the others after one. The flag is set
        // even without a shots folder, because the pin presses wait for it.
        if (!controller.shotTaken && session.rescue.round.t > (controller.stage == 0 ? 3 : 1)) {
            controller.shotTaken = true;
            auto it = session.spec.gameArgs.find("nivo.controller-shots");
            if (it != session.spec.gameArgs.end() && !it->second.empty()) {
                static const char* names[3] = {"pins.ppm", "bath.ppm", "gate.ppm"};
                session.pendingShot =
                    (std::filesystem::path(it->second) / names[std::clamp(controller.stage, 0, 2)]).string();
            }
        }
        if (session.rescue.round.kind == BonusRounds::kPins) {
            int32_t pulled = 0;
            for (const auto& p : session.rescue.round.pin_states) pulled += p.pulled ? 1 : 0;
            if (pulled > controller.pinsCounted) {
                // The count may rise by just one, and not again while the hold is running. A pull
                // sets the hold to 18 and the same call takes it to 17, so pinConfirmed comes on
                // the eighteenth call. That fits inside the 30-frame press, and the next press
                // starts after the hold has run out.
                if (pulled != controller.pinsCounted + 1 || controller.hold > 0)
                    throw std::runtime_error("Holding confirm pulled more than one pin");
                controller.hold = 18;
            }
            controller.pinsCounted = pulled;
            if (controller.hold > 0 && --controller.hold == 0) controller.pinConfirmed = true;
        } else {
            controller.pinsCounted = 0;
        }
        if (session.rescue.round.kind == BonusRounds::kRun && !controller.endSeen && session.rescue.round.t < 0.05 &&
            session.rescue.round.run_level) {
            // The first try takes the way that brings the fewest to the wall, so the retry is seen.
            int32_t worst = 0, fewest = 1 << 30;
            // 2 and 3 are "left" and "right". The strict comparison keeps 2 when both bring the
            // same crowd.
            for (int32_t policy : {2, 3}) {
                const int32_t crowd = BonusRounds::TryRun(*session.rescue.round.run_level, policy);
                if (crowd < fewest) fewest = crowd, worst = policy;
            }
            session.rescue.round.auto_mode = worst;
        }
        if (session.rescue.round.kind == BonusRounds::kRun && controller.endSeen && !controller.retryVerified) {
            // On the first check after the end card there must be one retry, the stack must be
            // down by exactly the rescue cost, and a clock of at most 0.1 s shows that the round
            // really started again.
            if (session.rescues.retries != 1 || session.sim.player.stack != controller.endLogs - session.rescue.RescueCost() ||
                session.rescue.round.t > 0.1)
                throw std::runtime_error("Controller retry did not spend the nivo's logs on a fresh run");
            controller.retryVerified = true;
        }
        if (session.rescue.round.kind == BonusRounds::kRun && controller.retryVerified && !session.rescue.round.ended) {
            session.rescue.round.auto_mode = 1;
            session.rescue.round.StepRun(1.0 / 60, 0);
            if (std::abs(session.rescue.round.crowd_x) > 30) controller.crowdMoved = true;
        }
    }
    ControllerPads();
}

// Suspends and resumes the game twice, once in the run and once in a rescue game, and checks that
// each pause holds until Resume is called. Failures are only collected here; LifecycleVerdict
// reports them.
void CheckDriver::LifecycleCheck() {
    LifecycleState& l = life;
    if (l.finished) return;
    const double since = session.clock - l.stageStart;
    auto next = [&](int32_t stage) {
        l.stage = stage;
        l.stageStart = session.clock;
    };
    // Due times use the session clock, with -1 for none, so that clock has to keep running while
    // the game is suspended. Resume is tested before suspend: a suspend queued at 10.5 sets its
    // resume for 11.0, which a later call picks up.
    if (l.resumeAt >= 0 && session.clock >= l.resumeAt) {
        Vorn::Lifecycle::Queue(Vorn::Lifecycle::kResume);
        l.resumeAt = -1;
    }
    if (l.suspendAt >= 0 && session.clock >= l.suspendAt) {
        Vorn::Lifecycle::Queue(Vorn::Lifecycle::kSuspend);
        l.suspendAt = -1;
        l.resumeAt = session.clock + 0.5;
    }
    const auto cantInject = [&] {
        l.failures.push_back("the lifecycle can't be injected (an SDL3 build is needed)");
        l.finished = true;
    };
    switch (l.stage) {
        case 0:
            // No intro card, no coach and no first-run rescue game in the way of the run.
            session.save.coached = true;
            session.save.intro_seen = 0xFFFF;
            session.save.prologue = true;
            session.rescueCount = std::max(session.rescueCount, 1);
            session.NewRun();
            next(1);
            Vorn::Lifecycle::Queue(Vorn::Lifecycle::kSuspend);
            l.resumeAt = session.clock + 0.5;
            break;
        case 1:
            if (session.mode == 2 && session.paused) {
                next(2);
                // Cleared so that the next stage records when it first sees the new resume. The
                // resumes counter itself keeps growing, which is why stage 2 waits for 1 and stage
                // 4 for 2.
                l.resumedAt = -1;
            } else if (since > 2) {
                cantInject();
            }
            break;
        case 2:
            if (session.resumes >= 1 && l.resumedAt < 0) l.resumedAt = session.clock;
            // The pause is examined a full second after the resume, so a game that starts itself
            // again late is caught too.
            if (l.resumedAt >= 0 && session.clock - l.resumedAt > 1) {
                if (!(session.mode == 2 && session.screen == "pause"))
                    l.failures.push_back("back from play: the pause card was gone");
                session.Resume();
                if (session.mode != 1) l.failures.push_back("Resume did not go back to play");
                session.rescue.StartRescue(0);
                next(3);
                l.suspendAt = session.clock + 0.5;
            }
            break;
        case 3:
            // The suspend was due half a second after this stage began. A round that has played
            // for more than a second shows that it never arrived.
            if (session.mode == 4 && session.rescue.roundActive && session.rescue.round.t > 1) {
                cantInject();
            } else if (!session.rescue.roundActive && since > 8) {
                l.failures.push_back("the rescue game never started");
                l.finished = true;
            } else if (session.mode == 2 && session.pauseFromRound) {
                l.savedClock = session.rescue.round.t;
                next(4);
                l.resumedAt = -1;
            }
            break;
        case 4:
            if (session.resumes >= 2 && l.resumedAt < 0) l.resumedAt = session.clock;
            if (l.resumedAt >= 0 && session.clock - l.resumedAt > 1) {
                if (session.mode != 2) l.failures.push_back("back from a rescue game: not paused");
                // An exact comparison is intended: a paused round takes no step, so even one extra
                // would show.
                if (session.rescue.round.t != l.savedClock)
                    l.failures.push_back("the rescue game's clock ran while it was away (" + SixDecimals(l.savedClock) + " -> " +
                                         SixDecimals(session.rescue.round.t) + ")");
                session.Resume();
                if (session.mode != 4) l.failures.push_back("Resume did not go back to the rescue game");
                next(5);
            }
            break;
        case 5:
            if (since > 0.5) {
                // A round that has ended also counts as having gone on, since its clock may stand
                // still by then.
                if (!(session.rescue.round.t > l.savedClock || session.rescue.round.ended))
                    l.failures.push_back("the rescue game did not go on after Resume");
                next(6);
                l.finished = true;
            }
            break;
        default: break;
    }
}

void CheckDriver::LifecycleVerdict() {
    // Works on a copy, so the verdict adds its own findings without changing the check's state.
    std::vector<std::string> failures = life.failures;
    if (!life.finished) failures.push_back("the check did not finish (stage " + std::to_string(life.stage) + ")");
    // One pair comes from stage 0 and the other from stage 3. Any other count means that events
    // were lost or doubled.
    if (session.suspends != 2 || session.resumes != 2)
        failures.push_back("suspended " + std::to_string(session.suspends) + " and resumed " +
                           std::to_string(session.resumes) + " times (wanted 2 and 2)");
    if (!failures.empty()) throw std::runtime_error(FailureList("NIVO lifecycle failed:", failures));
    std::cout << "NIVO lifecycle passed." << std::endl;
}

void CheckDriver::VolcanoVerdict() {
    std::vector<std::string> failures = volcano.failures;
    if (!volcano.finished) failures.push_back("the check did not finish (stage " + std::to_string(volcano.stage) + ")");
    // The passed checks are printed and flushed before a possible throw, so they are seen for a
    // failed run too.
    for (const std::string& text : volcano.passed) std::cout << "  ok: " << text << "\n";
    std::cout.flush();
    if (!failures.empty()) throw std::runtime_error(FailureList("NIVO volcano failed:", failures));
    std::cout << "NIVO volcano passed (" << volcano.passed.size() << " checks)." << std::endl;
}

// The controller, lifecycle and volcano checks come first, each with a verdict of its own. The
// full-tour rules below apply only to tour kind 2 or autoplay; other runs return without a
// verdict.
void CheckDriver::VerifyTour(int tourKind, int, int, int) {
    if (session.controllerCheck) {
        const ControllerTour& c = controller;
        if (c.done && c.pinConfirmed && c.endSeen && c.retryVerified && c.crowdMoved && session.rescues.won >= 3 &&
            session.rescues.baths >= 1 && session.rescues.games >= 4 && session.rescues.retries >= 1 &&
            session.adService.ads.shown == 0 && session.adService.adsRequested == 0 &&
            session.sim.counters.rescued > 2) {
            std::cout << "NIVO controller rescues passed." << std::endl;
            return;
        }
        throw std::runtime_error("Controller rescue tour incomplete: stage=" + std::to_string(c.stage) +
                                 " won=" + std::to_string(session.rescues.won) +
                                 " retries=" + std::to_string(session.rescues.retries));
    }
    if (session.lifecycleCheck) return LifecycleVerdict();
    if (session.volcanoCheck) return VolcanoVerdict();
    if (tourKind != 2 && !session.autoplay) return;

    std::vector<std::string> failures;
    auto count = [&](const std::string& name) {
        // A lookup with find gives 0 for an event that never happened and leaves the map as it
        // was.
        auto it = session.eventCounts.find(name);
        return it == session.eventCounts.end() ? 0 : it->second;
    };
    const int32_t S = static_cast<int32_t>(session.sim.survivors.size());
    if (!session.simLive || session.sim.result != 1 || !session.sim.spring)
        failures.push_back("the bot did not complete Pine Hollow (spring never came)");
    if (!session.simLive || session.sim.PadsLeft() > 0 || !session.sim.AllSettled())
        failures.push_back("the chapter ended before the camp was built and everyone was home");
    const int32_t W = session.rescues.won, I = session.rescues.insta;
    // All survivors must be freed, and at most two of them by an instant rescue: with 8 survivors,
    // at least 6 have to be won by playing.
    if (W != S || W - I < S - 2)
        failures.push_back("not every survivor was freed by a rescue game (" + std::to_string(W) + " of " + std::to_string(S) +
                           " freed, " + std::to_string(I) + " by insta-nivo)");
    int32_t B = 0, N = 0;
    for (int32_t k = 0; k < S; ++k) {
        // Every fourth survivor has a bath, starting with index 1, and every fourth has nails,
        // starting with index 3. With 6 survivors that makes two baths (1 and 5) and one nail
        // board (3).
        B += k % 4 == 1;
        N += k % 4 == 3;
    }
    if (session.rescues.baths < B || session.rescues.bathEmbers < B)
        failures.push_back("the hot baths were not all won by digging, or their water found no embers (" +
                           std::to_string(session.rescues.baths) + " of " + std::to_string(B) + " baths, " +
                           std::to_string(session.rescues.bathEmbers) + " embers)");
    if (session.rescues.nailBoards < N)
        failures.push_back("the blocks of ice were not all broken with nails (" +
                           std::to_string(session.rescues.nailBoards) + " of " + std::to_string(N) + ")");
    // Takes the larger of the two ad counts, so an ad known to only one counter still has to be
    // accounted for. Each must have been rewarded or closed, with none pending.
    const int32_t shown = std::max(session.adService.ads.shown, session.adService.adsRequested);
    if (I < 1 || session.adService.ads.rewarded < 1 ||
        session.adService.ads.rewarded + session.adService.ads.closed != shown || session.adService.adPending)
        failures.push_back("the insta-nivo ad break did not pay out (" + std::to_string(shown) + " shown, " +
                           std::to_string(session.adService.ads.rewarded) + " rewarded)");
    if (std::find(session.perks.begin(), session.perks.end(), 0) != session.perks.end())
        failures.push_back("not every survivor's gift arrived");
    // Read back from the file, so the test covers what was written and not just what the session
    // holds in memory.
    const NivoSave saved = NivoSave::Read(session.savePath);
    if (saved.embers <= 0 || saved.valley_wins[0] <= 0) failures.push_back("the win's embers and the Pine Hollow win were not saved");
    if (session.sim.counters.rescued < S) failures.push_back("fewer than " + std::to_string(S) + " survivors rescued");
    for (const char* name : {"chop", "feed", "built", "rescue", "nivoed", "home", "revealed", "night", "dawn", "gust", "spring", "win"}) {
        if (count(name) > 0) continue;
        // A run with fewer nights than gusts.from_night need not have had a gust, so its absence
        // is accepted.
        if (std::string(name) == "gust" && count("night") < session.sim.params.gusts.from_night) continue;
        failures.push_back(std::string("no ") + name + " event reached the presentation");
    }
    // The stars the run earned by the chapter's own rule: the win, the par day and the goal.
    const int32_t wanted = session.StarMask();
    const int32_t starsSaved = saved.stars[0];
    // The value must match exactly in both the save and the end card, so an extra star fails just
    // as a missing one does.
    if (starsSaved != wanted || session.endCard.stars != wanted)
        failures.push_back("the stars were not saved or shown (wanted " + std::to_string(wanted) + ", saved " +
                           std::to_string(starsSaved) +
                           (session.endCard.stars != wanted ? ", not on the end card" : "") + ")");
    if (session.mode != 6 || session.screen != "end") {
        failures.push_back("the end card is not showing");
    } else {
        // The first button that is not inert must lead on to the next chapter; an empty layout
        // leaves the name empty and fails as well.
        std::string first;
        for (const UiButton& b : session.layout)
            if (!b.inert) {
                first = b.id;
                break;
            }
        if (first != "next") failures.push_back("the end card's first button is not the next chapter");
    }
    const std::string audio = session.sound->StatusLine();
    // The whole status line goes into the failure text, so the report shows the state the sound
    // was in.
    if (audio.find("music on") == std::string::npos) failures.push_back("audio: " + audio);
    if (!failures.empty()) throw std::runtime_error(FailureList("NIVO tour failed:", failures));
    std::cout << "NIVO tour passed." << std::endl;
}

}  // namespace Nivo
