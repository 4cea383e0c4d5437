// The touch tour: plays the tutorial's tea order by touches at window pixels aimed at named
// controls and projected stations, then prints its verdict. This platform layer (GLFW) can
// inject neither touches nor a background/foreground cycle, so the first touch records that
// and the tour stops there.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "Engine/Platform/Window.h"
#include "Games/Tamsek/Data/ControlPrompt.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

namespace {

// Inject prints anything over 10 frames as a press, so 4 reads as a tap and 42 as a press. At 60
// frames a second, 42 frames is 0.7 s.
constexpr int32_t kTapFrames = 4;
constexpr int32_t kLongPressFrames = 42;

float CreditsScroll(const Session& s) { return s.story.roll.scroll; }

bool ChefWalking(const Session& s) { return s.pointer.walk.active; }

// Adds up the pieces' counts rather than the number of pieces: two pieces with counts 2 and 1 give
// 3. An empty hand (negative index) and an item that is not there both give 0, the same as an
// empty dish.
int32_t ContentsOf(const Sim& sim, int32_t item) {
    const Dish* d = item >= 0 ? sim.Item(item) : nullptr;
    if (!d) return 0;
    int32_t n = 0;
    for (const Dish::Piece& p : d->contents) n += p.count;
    return n;
}

int32_t FinishedOf(const Sim& sim, int32_t item) {
    const Dish* d = item >= 0 ? sim.Item(item) : nullptr;
    return d && d->finished ? 1 : 0;
}

}  // namespace

// The step number only has meaning together with the layout flag: index 4 is the first kettle tap
// in the desktop list (12 steps) and the stick in the phone list (14 steps).
const std::vector<TouchTourStep>& TouchTour::Steps(bool compact) {
    // One list per layout: the phone layout adds the stick and hand-button steps.
    const auto build = [](bool compact) {
        std::vector<TouchTourStep> list = {{"window", TouchStep::WalkCancel},
                                           {"", TouchStep::Credits},
                                           {"pantry_tea", TouchStep::TapStation},
                                           {"", TouchStep::PauseResume}};
        if (compact) {
            list.push_back({"", TouchStep::Stick});
            list.push_back({"", TouchStep::HandButtons});
        }
        // The order matters: a station that appears more than once is a separate step each time,
        // and each visit is judged against a snapshot taken at its own tap.
        const TouchTourStep rest[] = {{"kettle", TouchStep::TapStation},    {"kettle", TouchStep::TapStation},
                                      {"kettle", TouchStep::AwaitReady},    {"rack_cups", TouchStep::TapStation},
                                      {"kettle", TouchStep::TapStation},    {"assembly", TouchStep::TapStation},
                                      {"window", TouchStep::TapServe},      {"", TouchStep::Lifecycle}};
        list.insert(list.end(), std::begin(rest), std::end(rest));
        return list;
    };
    // Both lists are built on the first call and live until the program ends, so callers may hold
    // the returned reference.
    static const std::vector<TouchTourStep> desktop = build(false), phone = build(true);
    return compact ? phone : desktop;
}

// The step handlers use tries as their phase and stepFrames as their clock, so both must start the
// next step at zero. Sub is not cleared here; the steps that use it clear it in their first phase.
// The pause is about 15 frames.
void TouchTour::Advance() {
    step += 1;
    delay = 0.25f;
    tries = 0;
    stepFrames = 0;
}

// Logs the touch and records the failure. Step returns early once failure is set, so the next
// frame does no more tour work, but the rest of the calling handler still runs in this frame.
void TouchTour::Inject(Point at, int32_t frames) {
    std::cout << "touch tour: " << (frames > 10 ? "press" : "tap") << " at (" << int(at.x) << "," << int(at.y)
              << ") px, step " << step << ", frame " << frame << "\n";
    std::cout.flush();
    // An earlier failure is kept, so the verdict names the first cause.
    if (failure.empty()) failure = "touch injection unavailable (needs the SDL3 backend)";
}

// Compares the kitchen with the last TakeSnapshot. The same dish may stay in the hand and still
// count as a change: contents going from 0 to 1 is enough. A negative station skips only the
// station test.
bool TouchTour::Changed(const Session& s, int32_t station) const {
    if (!s.sim) return false;
    const Sim& k = *s.sim;
    const Chef& c = k.chefs[0];
    if (c.hands[0] != snapRight || ContentsOf(k, c.hands[0]) != snapContents ||
        FinishedOf(k, c.hands[0]) != snapFinished)
        return true;
    if (station >= 0 && int32_t(k.stations[size_t(station)].state) != snapState) return true;
    return k.TutorialStep() != snapTutorial || k.served != snapServed;
}

// Needs a running kitchen, because sim is dereferenced unchecked; Step returns before any handler
// when there is none.
void TouchTour::TakeSnapshot(const Session& s, int32_t station) {
    const Sim& k = *s.sim;
    const Chef& c = k.chefs[0];
    chefStart = c.position;
    snapRight = c.hands[0];
    snapLeft = c.hands[1];
    snapContents = ContentsOf(k, c.hands[0]);
    snapFinished = FinishedOf(k, c.hands[0]);
    snapState = station >= 0 ? int32_t(k.stations[size_t(station)].state) : 0;
    snapTutorial = k.TutorialStep();
    snapServed = k.served;
}

// The index must not be negative; callers test it first. The point is projected again for each
// tap, so it follows the view of that moment.
Point TouchTour::StationPoint(const Session& s, int32_t station) const {
    const Station& st = s.sim->stations[size_t(station)];
    // The aim height depends on the kind of station: 0.9 for these three, 1.2 for the rest.
    const bool low = st.kind == uint8_t(StationKind::Assembly) || st.kind == uint8_t(StationKind::Service) ||
                     st.kind == uint8_t(StationKind::Counter);
    const glm::vec2 p = s.renderer.WorldToScreen(glm::vec3(st.position.x, st.position.y, low ? 0.9f : 1.2f));
    return {p.x, p.y};
}

void TouchTour::Suspended(int32_t frameNow, int64_t tickNow) {
    suspendSeen = true;
    suspendFrame = frameNow;
    suspendTick = tickNow;
}

// Ignored unless Suspended came first. Both counters must match exactly: suspended at frame 900
// and tick 1200, the check passes only if it resumes at 900 and 1200 and is paused. One extra tick
// leaves lifecycle unset.
void TouchTour::Resumed(int32_t frameNow, int64_t tickNow, bool pausedNow) {
    if (!suspendSeen) return;
    const int32_t frames = frameNow - suspendFrame;
    const int64_t ticks = tickNow - suspendTick;
    if (frames == 0 && ticks == 0 && pausedNow) lifecycle = true;
    std::printf("Tamsek touch tour: framesWhileSuspended=%d ticksWhileSuspended=%lld resumedPaused=%d\n", int(frames),
                (long long)ticks, pausedNow ? 1 : 0);
}

// Every ten seconds, where the tour stands.
void TouchTour::ReportProgress(Session& s) const {
    // Without a kitchen, tutorial and carried print as -1 and served as 0.
    std::cout << "touch tour: frame " << frame << " step " << step << " tries " << tries << " ui " << int(s.screen)
              << " intro " << s.flow.introTip << " tutorial " << (s.sim ? s.sim->TutorialStep() : -1) << " served "
              << (s.sim ? s.sim->served : 0) << " walking " << (ChefWalking(s) ? 1 : 0) << " paused "
              << (s.paused ? 1 : 0) << " carried " << (s.sim ? s.sim->chefs[0].hands[0] : -1);
    if (!failure.empty()) std::cout << " FAILED: " << failure;
    std::cout << "\n";
}

// Before the steps: the film skipped, the shift started from the title, play reached.
void TouchTour::StartTour(Session& s) {
    Point at;
    if (s.screen == Screen::Story) {
        filmSkipTried = true;
        if (FindControl("storySkip", at)) {
            Inject(at, kTapFrames);
            delay = 1.0f;
        }
    } else {
        // The skip is judged by the screen: once it is no longer the story after an attempt, the
        // tap counts as answered.
        if (filmSkipTried) filmSkipAnswered = true;
        if (s.screen == Screen::Title && !s.settings.settingsModal) {
            // One local player, since the steps read and judge chef 0 only. Both settings have to
            // be in place before StartShift.
            s.localCrew = 1;
            s.flow.quickStart = false;
            s.StartShift();
        } else if (s.screen == Screen::Play && s.sim) {
            started = true;
            delay = 0.5f;
        }
    }
}

// A station tapped (or served at) until it changes, up to four tries.
void TouchTour::StepTap(Session& s, const TouchTourStep& st, int32_t station) {
    Sim& k = *s.sim;
    if (station < 0) {
        failure = "no station " + st.station;
        return;
    }
    // After the first tap this branch waits, and lets a new tap through only on a multiple of 360
    // frames with nothing changed. By the counters alone, taps fall at step frames 1, 360, 720 and
    // 1080, and the step gives up at 1440, before Step's own limit of 1500.
    if (tries > 0 && (stepFrames % 360 != 0 || Changed(s, station))) {
        // Serving needs the served count to rise. If only the hand changes, there is no further
        // tap and the step waits for the count or for Step's time limit.
        const bool ok = st.type == TouchStep::TapServe ? k.served > snapServed : Changed(s, station);
        // Waits for the chef to stand still, so the next step does not begin in the middle of a
        // walk.
        if (ok && !ChefWalking(s)) Advance();
        return;
    }
    if (tries >= 4) {
        failure = "taps on " + st.station + " had no effect";
        return;
    }
    // Must come before the tap: taken afterwards, the snapshot could already hold the change it is
    // meant to reveal.
    TakeSnapshot(s, station);
    Inject(StationPoint(s, station), kTapFrames);
    tries += 1;
}

// Waits for the station to be ready (the HUD is shot on the way).
void TouchTour::StepAwaitReady(Session& s, const TouchTourStep& st, int32_t station) {
    Sim& k = *s.sim;
    if (station < 0) {
        failure = "no station " + st.station;
        return;
    }
    // Tested for equality so the picture is asked for once. A station that is ready earlier ends
    // the step without one.
    if (stepFrames == 30) screenshot = "touch-hud.ppm";
    if (k.stations[size_t(station)].state == 3 || k.stations[size_t(station)].state == 4) Advance();
}

// A far station tapped to start a walk, then a long press on the floor beside the chef to cancel it.
void TouchTour::StepWalkCancel(Session& s, const TouchTourStep& st, int32_t station) {
    Sim& k = *s.sim;
    // Tries is the phase here: 0 taps the far station, 1 presses the floor, 2 judges the result.
    if (tries == 0) {
        if (station < 0) {
            failure = "no far station";
            return;
        }
        Inject(StationPoint(s, station), kTapFrames);
        tries = 1;
        // Gives the walk time to begin before the next phase checks for it.
        delay = 0.2f;
        return;
    }
    if (tries == 1) {
        if (!ChefWalking(s)) {
            failure = "tap did not start a walk";
            return;
        }
        const Point c = k.chefs[0].position;
        // Falls back to the chef's own spot when all four neighbours are blocked.
        Point floor = c;
        const Point offsets[4] = {{0.8f, 0}, {-0.8f, 0}, {0, 0.8f}, {0, -0.8f}};
        for (const Point& o : offsets) {
            const Point p{c.x + o.x, c.y + o.y};
            // Takes the first free spot. For a chef at (2, 3) the candidates are (2.8, 3), (1.2,
            // 3), (2, 3.8) and (2, 2.2), each needing the chef's radius plus 0.05 of clearance.
            if (!k.IsBlocked(p, s.data.chefRadius + 0.05f)) {
                floor = p;
                break;
            }
        }
        const glm::vec2 px = s.renderer.WorldToScreen(glm::vec3(floor.x, floor.y, 0.0f));
        Inject({px.x, px.y}, kLongPressFrames);
        tries = 2;
        longPresses += 1;
        return;
    }
    longPressCancel = !ChefWalking(s);
    if (!longPressCancel) failure = "long press on the floor did not cancel the walk";
    else Advance();
}

// The pause button pauses and the resume button resumes.
void TouchTour::StepPauseResume(Session& s, const TouchTourStep& st, int32_t station) {
    Point at;
    // Seeing the run paused is the proof that the pause tap worked, so this test comes before the
    // tries are looked at. If the resume button is not drawn yet, the next frame looks again.
    if (s.paused) {
        pauseTap = true;
        if (FindControl("resume", at)) {
            Inject(at, kTapFrames);
            delay = 0.3f;
        }
        return;
    }
    // Not paused now, but paused earlier in this step: the resume worked.
    if (tries > 0 && pauseTap) {
        resumeTap = true;
        Advance();
    } else if (tries > 3) {
        failure = "pause button did not pause";
    } else if (FindControl("pause", at)) {
        Inject(at, kTapFrames);
        tries += 1;
        delay = 0.3f;
    }
}

// After a suspend, the run resumes paused, and the prompts show the touch glyph.
void TouchTour::StepLifecycle(Session& s, const TouchTourStep& st, int32_t station) {
    Point at;
    // Fails at once instead of waiting out the time limit for a suspension that cannot be made.
    if (!lifecycleInjection) {
        failure = "lifecycle injection unavailable";
        return;
    }
    if (!suspendSeen) return;
    if (s.paused) {
        if (FindControl("resume", at)) {
            Inject(at, kTapFrames);
            delay = 0.3f;
        }
        return;
    }
    // The seat's control mode and the prompt text must both show touch. A false result does not
    // stop the step; Verdict reports it.
    touchPrompts = s.seats.ControlMode(0) == 4 &&
                   ControlPrompt("Collect the highlighted refill with E / A.").find("\xEE\x84\xAF") !=
                       std::string::npos;
    Advance();
}

// The on-screen stick held walks the chef, with retries.
void TouchTour::StepStick(Session& s, const TouchTourStep& st, int32_t station) {
    Point at;
    Sim& k = *s.sim;
    // Looked up on every frame of the step, so the stick must stay on screen through all phases,
    // not just at the start.
    if (!FindControl("ctlStick", at)) {
        failure = "the on-screen stick was not shown";
        return;
    }
    if (tries == 0) {
        chefStart = k.chefs[0].position;
        swipeStart = at;
        sub = 0;
        tries = 1;
        delay = 0.2f;
        return;
    }
    if (tries == 1) {
        // The touch is sent once, on the first frame of the hold; sub then counts the 61 frames it
        // lasts.
        if (sub == 0) Inject(swipeStart, 61);
        sub += 1;
        if (sub >= 61) {
            tries = 2;
            delay = 0.3f;
        }
        return;
    }
    const Point c = k.chefs[0].position;
    // Straight-line distance from the start: a move of (0.8, 0.7) is about 1.06 and passes, (0.7,
    // 0.7) is about 0.99 and does not.
    if (std::hypot(c.x - chefStart.x, c.y - chefStart.y) > 1.0f) {
        stickWalk = true;
        Advance();
    } else if (stepFrames > 120) {
        // Three misses start the step over and the fourth fails it. Going back to phase 0 also
        // records a new starting position.
        retries += 1;
        if (retries < 4) {
            delay = 0.3f;
            tries = 0;
            stepFrames = 0;
        } else {
            failure = "the on-screen stick did not move the chef";
        }
    }
}

// The right and left hand buttons tapped.
void TouchTour::StepHandButtons(Session& s, const TouchTourStep& st, int32_t station) {
    Point at;
    if (tries == 0) {
        Point left;
        // Both buttons must be on screen before either is tapped; the left one's centre is kept
        // for the next phase.
        if (!FindControl("ctlRight", at) || !FindControl("ctlLeft", left)) {
            failure = "the hand buttons were not shown";
            return;
        }
        Inject(at, kTapFrames);
        leftButton = left;
        tries = 1;
        delay = 0.3f;
    } else if (tries == 1) {
        Inject(leftButton, kTapFrames);
        tries = 2;
        delay = 0.3f;
    } else {
        Advance();
    }
}

// The credits opened from play, swiped to scroll, and closed back to play.
void TouchTour::StepCredits(Session& s, const TouchTourStep& st, int32_t station) {
    Point at;
    if (tries == 0) {
        // The swipe starts at (360, 460) of a 1600 x 900 layout, scaled to fit the safe area and
        // centred in it. For a 1920 x 1200 area at the origin the scale is 1.2, and the point is
        // (432, 612).
        const float scale = std::min(float(s.safeRect.width) / 1600.0f, float(s.safeRect.height) / 900.0f);
        swipeStart = {s.safeRect.x + (s.safeRect.width - 1600 * scale) * 0.5f + 360 * scale,
                      s.safeRect.y + (s.safeRect.height - 900 * scale) * 0.5f + 460 * scale};
        scrollStart = CreditsScroll(s);
        sub = 0;
        s.OpenCredits(s.screen, false);  // from the play screen, so closing returns there
        tries = 1;
        delay = 0.6f;
        return;
    }
    // Has to come before the screen test below, which would take the closed credits for credits
    // that never opened.
    if (tries == 3 && s.screen == Screen::Play) {
        Advance();
        return;
    }
    if (s.screen != Screen::Credits) {
        if (stepFrames > 300) failure = "credits did not open";
        return;
    }
    if (tries == 1) {
        if (sub == 0) Inject(swipeStart, 31);
        sub += 1;
        if (sub >= 31) {
            tries = 2;
            delay = 0.3f;
        }
        return;
    }
    if (tries == 2) {
        // Movement in either direction counts, as long as it exceeds 15.
        creditsSwipe = std::fabs(CreditsScroll(s) - scrollStart) > 15;
        if (creditsSwipe) {
            if (FindControl("creditsBack", at)) Inject(at, kTapFrames);
            tries = 3;
            delay = 0.4f;
        } else if (stepFrames >= 240) {
            // Two misses swipe again and the third fails.
            swipeRetries += 1;
            if (swipeRetries >= 3) {
                failure = "swiping did not scroll the credits";
            } else {
                tries = 1;
                sub = 0;
                // Gives the new swipe its own 240 frames; without this the old count would end it
                // at the first check. The scroll baseline is taken again too, so drift from the
                // last attempt is not counted.
                stepFrames = 0;
                scrollStart = CreditsScroll(s);
                delay = 0.3f;
            }
        }
    }
}

// Called once a frame. The checks run in a fixed order: failure, delay, start, intro tips, then
// the current step. The frame count and progress line come first, so they go on after a failure.
void TouchTour::Step(Session& s) {
    frame += 1;
    if (frame % 600 == 0) ReportProgress(s);
    if (!failure.empty()) return;
    // The frame that uses up the delay also returns, so the handler acts on the one after. Delayed
    // frames do not add to stepFrames.
    if (delay > 0) {
        delay -= kTourFrame;
        return;
    }
    Point at;
    if (!started) {
        StartTour(s);
        return;
    }
    if (!s.sim) return;
    // Open intro tips are dismissed before any step runs, and this time is not charged to the
    // step.
    if (s.flow.introTip >= 0) {
        if (FindControl("introNext", at)) {
            Inject(at, kTapFrames);
            delay = 0.4f;
        }
        return;
    }
    const std::vector<TouchTourStep>& list = Steps(s.compact);
    // The list is finished, so there is nothing left to do until the verdict.
    if (step >= int32_t(list.size())) return;
    const TouchTourStep& st = list[size_t(step)];
    const int32_t station = s.StationByName(st.station);
    stepFrames += 1;
    // 1500 counted frames are 25 s at 60 a second. Delays are not counted and some retries reset
    // the count, so a step may take longer in real time.
    if (stepFrames > 1500) {
        failure = "step " + std::to_string(step) + " (" + st.station + ") made no progress in 25 s";
        return;
    }
    switch (st.type) {
        case TouchStep::TapStation:
        case TouchStep::TapServe: StepTap(s, st, station); return;
        case TouchStep::AwaitReady: StepAwaitReady(s, st, station); return;
        case TouchStep::WalkCancel: StepWalkCancel(s, st, station); return;
        case TouchStep::PauseResume: StepPauseResume(s, st, station); return;
        case TouchStep::Lifecycle: StepLifecycle(s, st, station); return;
        case TouchStep::Stick: StepStick(s, st, station); return;
        case TouchStep::HandButtons: StepHandButtons(s, st, station); return;
        case TouchStep::Credits: StepCredits(s, st, station); return;
    }
}

// Prints the result line, then returns on a pass and throws on a failure.
void TouchTour::Verdict(Session& s, GLFWwindow* window) {
    std::cout.setf(std::ios::fixed);
    std::cout.precision(2);
    const bool tutorial = s.sim && s.sim->TutorialStep() == 9 && s.sim->served >= 1;
    // Stays 1 without a window or with a zero width, which also avoids a division by zero. A
    // framebuffer 2880 wide in a window 1440 wide prints 2.00.
    float ratio = 1;
    if (window) {
        int fw = 0, fh = 0, ww = 0, wh = 0;
        Vorn::Window::FramebufferSize(window, fw, fh);
        glfwGetWindowSize(window, &ww, &wh);
        if (fw > 0 && ww > 0) ratio = float(fw) / float(ww);
    }
    auto b = [](bool v) { return v ? 1 : 0; };
    // filmSkipTap is -1 when no film was met, so 0 means a skip was tried and not answered.
    std::cout << "Tamsek touch tour: tutorial=" << b(tutorial) << " served=" << (s.sim ? s.sim->served : 0)
              << " filmSkipTap=" << (filmSkipTried ? b(filmSkipAnswered) : -1)
              << " longPressCancel=" << b(longPressCancel) << " pauseTap=" << b(pauseTap)
              << " resumeTap=" << b(resumeTap) << " touchPrompts=" << b(touchPrompts) << " lifecycle=" << b(lifecycle)
              << " stickWalk=" << b(stickWalk) << " buttonPickup=" << b(buttonPickup)
              << " creditsSwipe=" << b(creditsSwipe) << " taps=" << taps << " longPresses=" << longPresses
              << " pixelRatio=" << ratio << " compact=" << b(s.compact) << " step=" << step << "/"
              << Steps(s.compact).size() << "\n";
    std::cout.flush();
    // A failure recorded during the run takes precedence. The flags are examined only when there
    // is none, and the first unmet check supplies the text.
    std::string text = failure;
    if (text.empty()) {
        if (!tutorial) text = "tutorial not finished by touch";
        else if (!(longPressCancel && pauseTap && resumeTap)) text = "a touch check did not run";
        else if (filmSkipTried && !filmSkipAnswered) text = "the film's skip button did not answer a tap";
        else if (!touchPrompts) text = "prompts did not switch to touch";
        else if (!creditsSwipe) text = "credits roll did not swipe";
        else if (s.compact && !(stickWalk && buttonPickup && leftButtonUsed)) text = "on-screen controls check did not run";
        else if (!lifecycle) text = "background/foreground cycle failed";
    }
    if (text.empty()) {
        std::cout << "Tamsek touch tour passed.\n";
        return;
    }
    throw std::runtime_error("Tamsek touch tour: " + text);
}

// The touch tour finds the controls the interface kit recorded this frame.
bool TouchTour::FindControl(const std::string& id, Point& centre) {
    // When the control was not drawn, centre is left as it was, so callers must use it only on
    // true.
    const std::optional<UI::ControlRect> drawn = UI::FindControl(id);
    if (!drawn) return false;
    centre = {(drawn->left + drawn->right) * 0.5f, (drawn->top + drawn->bottom) * 0.5f};
    return true;
}

}  // namespace Tamsek
