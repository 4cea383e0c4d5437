// The ad-clip and rescue ops of capture scenarios: drawn frames, screenshots, the moment search
// and fast-forward, camera, caption and the touch marker, and the scripted digger.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "Games/Nivo/Automation/Capture.h"
#include "Games/Nivo/Rescue/Rescue.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

namespace {

using Vorn::Canvas2D::Paint;
using Colour = Vorn::Canvas2D::Rgba;

// Runs the clip and rescue ops of a capture scenario against a live session and draws the caption
// and touch marker over it. StepClipOp does the current step's work and answers 0 for an op it
// does not know, 1 for a step done without a frame, 2 for a frame with more to come and 3 for the
// step's last frame. The methods share the clip and digger state: seek leaves the moment and idle
// share there, play advances the timers and the marker before each frame, and the two Draw methods
// only read them. A lookevent therefore needs a seek before it.
constexpr double kRescueStep = 1.0 / 60.0;

// One decimal with a trailing ".0" dropped.
std::string OneDecimal(double x) {
    char buf[64];
    // Rounding comes before the cut, so 3.96 prints as "4.0" and ends as "4", while 3.46 gives
    // "3.5".
    std::snprintf(buf, sizeof buf, "%.1f", x);
    std::string s = buf;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

// The numbers are values of the round's auto_mode. A name not listed here, the empty one included,
// gives 0.
int32_t PolicyOf(const std::string& name) {
    if (name == "best") return 1;
    if (name == "left") return 2;
    if (name == "right") return 3;
    return 0;
}

// The point 14 units beyond a pin's ring end (before its start for an "a" pin).
void PinHandle(const BonusRounds::PinState& p, double& x, double& y) {
    // An "a" pin has its ring at (x1, y1), other pins at (x2, y2), and the handle lies on the line
    // from the far end through the ring. A pin from (0, 0) to (10, 0) has it at (24, 0), or at
    // (-14, 0) as an "a" pin. When both ends coincide the length is 0 and the ring end itself is
    // used, which avoids a division by zero.
    const bool a = p.ring == 'a';
    const double ex = a ? p.x1 : p.x2, ey = a ? p.y1 : p.y2, ox = a ? p.x2 : p.x1, oy = a ? p.y2 : p.y1;
    const double dx = ex - ox, dy = ey - oy, len = std::hypot(dx, dy);
    x = ex + (len > 0 ? dx / len * 14 : 0);
    y = ey + (len > 0 ? dy / len * 14 : 0);
}

}  // namespace

std::string SixDecimals(double x) {
    char buf[64];
    // The size given to snprintf bounds the write, so a very long number is cut short instead of
    // running past the buffer.
    std::snprintf(buf, sizeof buf, "%.6f", x);
    return buf;
}

// Depends on nothing but its arguments, so the search in FindAdMoment and the replay in
// FastForward idle at the same times. An idle of 1 or more is idle throughout, because the hashed
// fraction stays below 1.
bool CaptureDriver::IdleAt(double t, double idle) {
    if (idle <= 0) return false;
    // Rounding centres each window on a multiple of three seconds: window 1 runs from t = 1.5 to
    // 4.5. The low 32 bits of the product, divided by 2^32, give the window a fixed fraction.
    // Window 1 gets about 0.618 and window 2 about 0.236, so with idle 0.5 the first plays and the
    // second idles. Window 0 hashes to 0 and idles for any positive share.
    const uint32_t h = static_cast<uint32_t>(static_cast<uint64_t>(std::llround(t / 3)) * 0x9E3779B1ull);
    return idle > h / 4294967296.0;
}

// Both tests are needed: a round paused from play stays active while the mode is no longer 4, and
// must not be driven then.
bool CaptureDriver::RescueRunning() const { return session.mode == 4 && session.rescue.roundActive; }

void CaptureDriver::SetRescuePolicy(const std::string& policy) { session.rescue.round.auto_mode = PolicyOf(policy); }

void CaptureDriver::FastForward(double dt, double idle) {
    // Time is turned into whole steps at 60 a second, so a 30 fps frame runs 2. The loop stops
    // early once the run has a result.
    const int steps = static_cast<int>(std::lround(dt * 60));
    for (int i = 0; i < steps && session.simLive && session.sim.result == 0; ++i) {
        const SimInput input = IdleAt(session.sim.t, idle) ? SimInput{} : session.sim.AutoInput(session.bot);
        // The last step's input stays in the clip, where UpdateTouchMarker eases the drawn stick
        // toward it.
        clip.stickX = input.x;
        clip.stickY = input.y;
        session.sim.Step(Session::kStep, input);
        session.HandleSimEvents();
    }
}

// Plays the real session ahead until the moment comes, then puts it back and returns the sim time
// of the moment. The place of the moment is left in clip.momentX and momentY, which are not
// restored because seek and lookevent read them afterwards.
double CaptureDriver::FindAdMoment(const CaptureStep& step) {
    const Sim savedSim = session.sim;
    const AutoPlan savedBot = session.bot;
    // Both random states belong to the snapshot: if the replay started from other ones, it could
    // take a different course from the search and miss the moment.
    const uint32_t savedRandom = session.randomState, savedCaptureRandom = captureRandomState;
    const std::map<std::string, int32_t> savedCounts = session.eventCounts;
    auto restore = [&] {
        session.sim = savedSim;
        session.bot = savedBot;
        session.randomState = savedRandom;
        captureRandomState = savedCaptureRandom;
        session.eventCounts = savedCounts;
    };
    const std::string what = step.event.empty() ? step.cond : step.event;
    // An unset max searches up to 900 seconds of sim time.
    const double limit = step.max > 0 ? step.max : 900;
    int32_t kind = -1;
    for (int k = 0; k < kEvCount; ++k)
        if (!step.event.empty() && step.event == EvNames[static_cast<size_t>(k)]) kind = k;
    // An event name takes precedence over a condition. "max4" asks for a full stack with a
    // capacity of at least 4, and plain "max" accepts any capacity. An unknown event or condition
    // leaves both kind and byCond unset, so the loop never starts and the search ends in the error
    // below.
    const bool byCond = step.event.empty() && step.cond.rfind("max", 0) == 0;
    const int32_t capNeed = byCond && step.cond.size() > 3 ? std::atoi(step.cond.c_str() + 3) : 0;
    bool found = false;
    double at = 0;
    try {
        while (session.simLive && session.sim.result == 0 && session.sim.t < limit && !found && (kind >= 0 || byCond)) {
            // Events are emptied around each step, so a match can come only from the step just
            // taken. HandleSimEvents is not called here, unlike in FastForward.
            session.sim.events.clear();
            session.sim.Step(Session::kStep,
                             IdleAt(session.sim.t, step.idle) ? SimInput{} : session.sim.AutoInput(session.bot));
            if (kind >= 0) {
                for (const SimEvent& e : session.sim.events)
                    if (e.kind == kind && (step.night == 0 || session.sim.phase == 1) && session.sim.t >= step.min) {
                        found = true;
                        clip.momentX = e.x;
                        clip.momentY = e.y;
                        break;
                    }
            } else {
                const Player& p = session.sim.player;
                // The moment needs a full stack, more than step.far units from the origin, and a
                // player moving faster than 40.
                if (session.sim.t >= step.min && p.stack >= p.cap2 && p.cap2 >= capNeed &&
                    std::hypot(p.x, p.y) > step.far && std::hypot(p.vx, p.vy) > 40) {
                    found = true;
                    clip.momentX = p.x;
                    clip.momentY = p.y;
                }
            }
            session.sim.events.clear();
            if (found) at = session.sim.t;
        }
    } catch (...) {
        // A failing step must not leave the session in the searched future, so the snapshot goes
        // back before the error passes on.
        restore();
        throw;
    }
    restore();
    if (!found) throw std::runtime_error("NIVO ad: no " + what + " moment before " + SixDecimals(limit) + " s");
    return at;
}

// The step is changed in place: frames and play count n down inside it, so the same step object
// has to be passed until the answer is 1 or 3.
int32_t CaptureDriver::StepClipOp(CaptureStep& step, double frameStep) {
    const std::string& op = step.op;
    // A drawn frame: the frame's step, the session clock and one update.
    auto drawFrame = [&](double dt) {
        session.frameDt = dt;
        session.prevClock = session.clock;
        session.clock += dt;
        session.UpdateStep(dt);
        // The held camera is set after the update, so it overrides any camera movement made there.
        if (clip.look) {
            session.cameraX = clip.lookX;
            session.cameraY = clip.lookY;
        }
    };
    if (op == "bonus") {
        // Any type other than pins, carve or nails, an empty one included, starts kind 1.
        const int32_t kind = step.type == "pins" ? 0 : step.type == "carve" ? 2 : step.type == "nails" ? 3 : 1;
        BonusRounds::Plan plan(kind, step.lvl, 0, step.night);
        session.rescue.StartBonus(plan);
        return 1;
    }
    if (op == "pull") {
        if (session.rescue.roundActive && session.rescue.round.kind == BonusRounds::kPins) {
            session.rescue.round.PullPin(step.i);
            // The marker moves to the pulled pin, and a timer of 0 starts its press ring.
            if (clip.touch) {
                clip.pin = step.i;
                clip.pressTimer = 0;
            }
        }
        return 1;
    }
    if (op == "bonusadvance") {
        if (!RescueRunning()) return 1;
        SetRescuePolicy(step.policy);
        // Runs the round without drawing: sec=2 makes 120 steps. Once the round has ended, the
        // remaining steps only add to ended_for, which DrawTouchMarker reads to hide the marker
        // after half a second.
        const int steps = static_cast<int>(std::lround(step.sec * 60));
        for (int i = 0; i < steps; ++i) {
            if (session.rescue.round.ended) {
                session.rescue.round.ended_for += kRescueStep;
                continue;
            }
            session.rescue.round.Step(kRescueStep, 0);
        }
        return 1;
    }
    if (op == "bonusend") {
        if (session.rescue.roundActive) session.rescue.EndBonus();
        return 1;
    }
    if (op == "policy") {
        if (RescueRunning()) SetRescuePolicy(step.policy);
        return 1;
    }
    if (op == "retry") {
        if (session.rescue.roundActive) {
            // The policy is carried over the retry, so the new try plays the same way.
            const int32_t policy = session.rescue.round.auto_mode;
            session.rescue.RetryRescue();
            session.rescue.round.auto_mode = policy;
        }
        return 1;
    }
    if (op == "frames") {
        // With n=3 the answers are 2, 2 and 3. A count of zero or less finishes without a frame.
        if (step.n <= 0) return 1;
        --step.n;
        drawFrame(frameStep);
        return step.n <= 0 ? 3 : 2;
    }
    if (op == "shot") {
        // An update of zero seconds refreshes the session without adding time to it before the
        // screenshot is requested.
        session.UpdateStep(0);
        const std::string name = step.name.empty() ? captureName : step.name;
        session.pendingShot = (std::filesystem::path(captureOut) / (name + ".ppm")).string();
        return 3;
    }
    if (op == "seek") {
        const double moment = FindAdMoment(step);
        // A moment at 42.5 s with lead=1.5 replays to 41 s, and a lead longer than the moment
        // stops at 0. The small tolerance in the loop keeps rounding in the summed step times from
        // adding one step too many.
        const double until = std::max(0.0, moment - step.lead);
        while (session.simLive && session.sim.result == 0 && session.sim.t < until - 1e-9)
            FastForward(Session::kStep, step.idle);
        // Later play steps without an idle of their own use this share. It has to match the
        // search, or the run would leave the course that leads to the moment.
        clip.idle = step.idle;
        session.cameraX = session.sim.player.x + 0.22 * session.sim.player.vx;
        session.cameraY = session.sim.player.y + 0.22 * session.sim.player.vy - 40;
        // The replay handled events for the skipped time; their effects are dropped so they do not
        // show in the first recorded frame.
        session.bursts.clear();
        session.embers.clear();
        std::cout << "NIVO ad: " << (step.event.empty() ? step.cond : step.event) << " at t=" << OneDecimal(moment)
                  << " s (x=" << std::lround(clip.momentX) << " y=" << std::lround(clip.momentY) << "), recording from "
                  << OneDecimal(session.sim.t) << " s" << std::endl;
        return 1;
    }
    if (op == "zoom") {
        // Starting from the current zoom lets a new zoom interrupt a running one without a jump.
        // The minimum duration keeps the division in play valid and marks the zoom as active.
        clip.zoomFrom = clip.zoom;
        clip.zoomTo = step.to <= 0 ? 1 : step.to;
        clip.zoomElapsed = 0;
        clip.zoomDuration = std::max(step.sec, 0.001);
        return 1;
    }
    if (op == "look" || op == "lookevent") {
        clip.look = true;
        // For lookevent, x and y are offsets from the moment found by the last seek.
        clip.lookX = step.x + (op == "lookevent" ? clip.momentX : 0);
        clip.lookY = step.y + (op == "lookevent" ? clip.momentY : 0);
        session.cameraX = clip.lookX;
        session.cameraY = clip.lookY;
        return 1;
    }
    if (op == "follow") {
        clip.look = false;
        return 1;
    }
    if (op == "hud") {
        clip.hud = step.n != 0;
        session.hud = clip.hud;
        return 1;
    }
    if (op == "caption") {
        clip.caption = step.text;
        // Spaces separate the fields of a step, so captions are written with underscores.
        std::replace(clip.caption.begin(), clip.caption.end(), '_', ' ');
        clip.captionElapsed = 0;
        clip.captionDuration = step.sec;
        clip.captionY = step.y <= 0 ? 0.14 : step.y;
        return 1;
    }
    if (op == "endcard") {
        clip.endVariant = step.n == 2;
        if (step.n != 0) {
            session.ShowCard("adend");
            // The caption and marker are switched off so they do not lie over the end card.
            clip.caption.clear();
            clip.touch = false;
        } else {
            session.ShowCard("");
        }
        session.focusIndex = session.hover = session.pressed = -1;
        return 1;
    }
    if (op == "touch") {
        clip.touch = step.n != 0;
        // A negative position means not yet placed: the marker's first target is taken at once
        // instead of being eased toward.
        clip.markerX = clip.markerY = -1;
        clip.pressTimer = -1;
        return 1;
    }
    if (op == "point") {
        clip.pin = step.i;
        return 1;
    }
    if (op == "dig") {
        clip.dig = true;
        // A fresh digger starts again from the first point of the first path.
        digger = Digger{};
        session.rescue.pointerDown = false;
        return 1;
    }
    if (op == "hammer") {
        clip.hammer = true;
        clip.hammerTimer = 0;
        return 1;
    }
    if (op != "play") return 0;

    // The frame count is worked out once, on the step's first call: 30 fps for 2.5 s gives 75
    // frames, and a very short play still gets one.
    if (!step.started) {
        step.started = true;
        const double fps = step.fps <= 0 ? 30 : step.fps;
        step.fps = fps;
        step.n = std::max(1, static_cast<int32_t>(std::lround(fps * step.sec)));
    }
    if (step.n <= 0) return 1;
    --step.n;
    const double j = 1 / step.fps;
    const double idle = step.idle > 0 ? step.idle : clip.idle;
    // Input and bots run before the marker update and the drawing, so the frame shows the marker
    // for this frame's positions.
    if (session.mode == 1 && session.simLive && session.sim.result == 0 && step.bot) FastForward(j, idle);
    if (clip.dig && RescueRunning() && session.rescue.round.kind == BonusRounds::kBath && session.screen.empty()) AutoDig(j);
    if (clip.hammer && RescueRunning() && session.rescue.round.kind == BonusRounds::kNails && session.screen.empty()) {
        clip.hammerTimer += j;
        // At 30 fps the timer passes 0.34 on the eleventh frame, and the excess is dropped.
        // Clearing rescueBotWait removes the bot's own delay, and the press ring starts only if
        // BonusBot reports an action.
        if (clip.hammerTimer >= 0.34) {
            clip.hammerTimer = 0;
            session.rescue.rescueBotWait = 0;
            if (session.rescue.BonusBot()) clip.pressTimer = 0;
        }
    }
    if (RescueRunning()) session.rescue.BonusInput(j);
    if (clip.zoomDuration > 0) {
        clip.zoomElapsed += j;
        const double a = std::clamp(clip.zoomElapsed / clip.zoomDuration, 0.0, 1.0);
        // The smooth curve starts and ends at zero speed. Going from 1 to 2, a quarter of the time
        // gives about 1.16 and half of it 1.5.
        clip.zoom = clip.zoomFrom + (clip.zoomTo - clip.zoomFrom) * a * a * (3 - 2 * a);
    }
    clip.captionElapsed += j;
    UpdateTouchMarker(j);
    clipRecording = step.rec;
    session.sound->capturing = step.rec;
    drawFrame(j);
    // With rec=0 the frame is still played and drawn, but it is neither requested as a shot nor
    // counted.
    if (step.rec) {
        session.pendingShot = (std::filesystem::path(captureOut) / "frames.ppm").string();
        ++clipFrames;
    }
    return step.n <= 0 ? 3 : 2;
}

// Follows the bath level's solution one stroke at a time: one call presses at a path's first
// point, later calls drag along it, and the last lifts the pointer. AutoPress uses the same
// digger, so its place is shared with the dig op.
void CaptureDriver::AutoDig(double dt) {
    if (!RescueRunning() || session.rescue.round.kind != BonusRounds::kBath || session.rescue.round.ended || session.rescue.round.t < 0.8 ||
        !session.rescue.boardView.valid || !session.rescue.round.bath_level)
        return;
    const auto& paths = session.rescue.round.bath_level->solution;
    if (digger.path >= paths.size()) {
        digger.pressing = false;
        return;
    }
    const auto& path = paths[digger.path];
    if (path.empty()) {
        ++digger.path;
        return;
    }
    auto toScreen = [&](double x, double y, double& sx, double& sy) {
        sx = session.rescue.boardView.scale * x + session.rescue.boardView.x;
        sy = session.rescue.boardView.scale * y + session.rescue.boardView.y;
    };
    if (!digger.pressing) {
        digger.pressing = true;
        digger.point = 1;
        digger.x = path[0].x;
        digger.y = path[0].y;
        double sx = 0, sy = 0;
        toScreen(digger.x, digger.y, sx, sy);
        session.rescue.BonusPointer(sx, sy);
        return;
    }
    // The digger covers 400 board units a second, 13.3 in a 30 fps frame. Distance left over at a
    // point goes into the next stretch: with a point 5 units away, 8.3 remain beyond it. In the
    // else branch d exceeds a positive budget, so it cannot be zero.
    double budget = 400 * dt;
    while (budget > 0 && digger.point < path.size()) {
        const double tx = path[digger.point].x, ty = path[digger.point].y;
        const double d = std::hypot(tx - digger.x, ty - digger.y);
        if (d <= budget) {
            digger.x = tx;
            digger.y = ty;
            budget -= d;
            ++digger.point;
        } else {
            digger.x += (tx - digger.x) / d * budget;
            digger.y += (ty - digger.y) / d * budget;
            budget = 0;
        }
    }
    double sx = 0, sy = 0;
    toScreen(digger.x, digger.y, sx, sy);
    // The drag goes out before the release, so the stroke reaches its last point.
    session.rescue.BonusDrag(sx, sy);
    if (digger.point >= path.size()) {
        session.rescue.pointerDown = false;
        digger.pressing = false;
        ++digger.path;
    }
}

// Gives the centre of the on-screen stick in DrawTouchMarker. At scale 1 and a view height of 900
// the result is 180, one fifth of the height, instead of 190.
double CaptureDriver::CaptionSpot(double& x, double& y) const {
    const double h = std::min(190 * session.UiScale(), 0.2 * session.viewH);
    x = session.viewW / 2;
    y = session.viewH - session.insets[2] - h;
    return h;
}

void CaptureDriver::UpdateTouchMarker(double dt) {
    if (clip.pressTimer >= 0) clip.pressTimer += dt;
    // The exponential makes easing independent of frame rate: one 30 fps frame closes about 33% of
    // the gap, the same as two 60 fps frames.
    const double k = 1 - std::exp(-12 * dt);
    if (!RescueRunning()) {
        clip.smoothX += (clip.stickX - clip.smoothX) * k;
        clip.smoothY += (clip.stickY - clip.smoothY) * k;
        // The smoothed stick keeps the marker moving for a while after the input has gone to zero.
        clip.markerMoving = std::hypot(clip.stickX, clip.stickY) > 0.05 || std::hypot(clip.smoothX, clip.smoothY) > 0.12;
        return;
    }
    double tx = 0, ty = 0;
    bool has = false;
    if (session.rescue.round.kind == BonusRounds::kPins && clip.pin >= 0 &&
        clip.pin < static_cast<int32_t>(session.rescue.round.pin_states.size())) {
        PinHandle(session.rescue.round.pin_states[static_cast<size_t>(clip.pin)], tx, ty);
        has = true;
    } else if (session.rescue.round.kind == BonusRounds::kBath && clip.dig) {
        tx = digger.x;
        ty = digger.y;
        // Between two strokes nothing is pressed, but a finished path keeps the marker in place.
        has = digger.pressing || digger.path > 0;
    } else if (session.rescue.round.kind == BonusRounds::kNails && clip.hammer) {
        const auto& n = session.rescue.round.nails;
        if (n.selected >= 0) {
            tx = n.strikes[static_cast<size_t>(n.selected)].x;
            ty = n.strikes[static_cast<size_t>(n.selected)].y + 22;
        } else {
            tx = 180;
            ty = 330;
        }
        has = true;
    } else if (session.rescue.round.kind == BonusRounds::kRun) {
        tx = 180 + session.rescue.round.crowd_x * 60;
        ty = session.rescue.round.crowd_y;
        has = true;
    }
    // Without a target or a valid board mapping the marker keeps its last position.
    if (!has || !session.rescue.boardView.valid) return;
    const double sx = session.rescue.boardView.scale * tx + session.rescue.boardView.x,
                 sy = session.rescue.boardView.scale * ty + session.rescue.boardView.y;
    if (clip.markerX < 0) {
        clip.markerX = sx;
        clip.markerY = sy;
    } else {
        clip.markerX += (sx - clip.markerX) * k;
        clip.markerY += (sy - clip.markerY) * k;
    }
}

void CaptureDriver::DrawTouchMarker() {
    if (!clip.touch) return;
    const bool inRun = session.mode == 1 && session.simLive;
    if (!inRun && !session.rescue.roundActive) return;
    if (session.rescue.roundActive && session.rescue.round.ended && session.rescue.round.ended_for > 0.5) return;
    double x = clip.markerX, y = clip.markerY;
    bool pressed = clip.pressTimer >= 0 && clip.pressTimer < 0.16;
    if (inRun && !session.rescue.roundActive) {
        double cx = 0, cy = 0;
        CaptionSpot(cx, cy);
        const double len = std::hypot(clip.smoothX, clip.smoothY);
        // A stick longer than 1 is scaled back to the unit circle, so the marker stays within
        // radius r.
        const double k = len > 1 ? 1 / len : 1;
        const double r = session.touchStickSize * std::min(session.UiScale(), 1.2) * 58;
        x = cx + clip.smoothX * k * r;
        y = cy + clip.smoothY * k * r;
        pressed = true;
    } else if (x < 0) {
        return;
    }
    // A view 430 wide gives a radius of 22, or 18.9 while pressed.
    const double f = std::clamp(session.viewW * 22 / 430, 18.0, 34.0) * (pressed ? 0.86 : 1);
    session.canvas.Save();
    // The transform is replaced so that drawing is in view coordinates, whatever camera transform
    // was set. Save and Restore must stay paired, which is why the early returns all come before
    // them.
    session.canvas.SetTransform(session.ratio, 0, 0, session.ratio, 0, 0);
    if (clip.pressTimer >= 0 && clip.pressTimer < 0.45) {
        const double g = EaseBezier(clip.pressTimer / 0.45);
        session.canvas.BeginPath();
        session.canvas.Arc(x, y, f + g * 34 * f / 22, 0, 6.283185307179586);
        session.canvas.SetLineWidth(3);
        session.canvas.SetStrokeStyle(Paint::Solid(Colour::FromHex("#FFFCF0", 0.9 * (1 - g))));
        session.canvas.Stroke();
    }
    auto disc = [&](double cx, double cy, double r, const Colour& colour) {
        session.canvas.BeginPath();
        session.canvas.Arc(cx, cy, r, 0, 6.283185307179586);
        session.canvas.SetFillStyle(Paint::Solid(colour));
        session.canvas.Fill();
    };
    disc(x + 2, y + 4, f, Colour::FromHex("#182B27", 0.22));
    disc(x, y, f, Colour::FromHex("#FFFCF0", pressed ? 0.78 : 0.6));
    session.canvas.BeginPath();
    session.canvas.Arc(x, y, f - 1.25, 0, 6.283185307179586);
    session.canvas.SetLineWidth(2.5);
    session.canvas.SetStrokeStyle(Paint::Solid(Colour::FromHex("#273936", 0.55)));
    session.canvas.Stroke();
    session.canvas.Restore();
}

void CaptureDriver::DrawCaption() {
    if (clip.caption.empty() || clip.captionElapsed > clip.captionDuration) return;
    const double e = clip.captionElapsed, d = clip.captionDuration;
    // The caption fades in over its first quarter second and out over its last. One shorter than
    // half a second never becomes fully opaque: at 0.4 s the value before easing peaks at 0.8.
    const double a = EaseBezier(std::min(std::clamp(4 * e, 0.0, 1.0), std::clamp(4 * (d - e), 0.0, 1.0)));
    CssText style{800, std::clamp(session.viewW / 12.5, 22.0, 40.0), 0, 0, Colour::FromHex("#273936", 1)};
    const std::vector<std::string> lines = Ui::WrapBalanced(
        session.canvas, clip.caption, style, session.viewW - 72 - session.insets[3] - session.insets[1], true);
    double widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, Ui::MeasureText(session.canvas, l, style));
    const double lineH = Ui::LineHeight(session.canvas, style);
    // The extra 40 and 26 are the padding of 20 at each side and 13 above and below, matching the
    // text offsets in the last loop.
    const double w = widest + 40, h = static_cast<double>(lines.size()) * lineH + 26;
    const double x = (session.viewW - w) / 2;
    // captionY sets the middle of the box, so longer captions grow both ways. The box sits 10
    // units lower while transparent and rises as it fades in.
    const double y = clip.captionY * session.viewH + session.insets[0] - h / 2 + (1 - a) * 10;
    session.canvas.Save();
    session.canvas.SetTransform(session.ratio, 0, 0, session.ratio, 0, 0);
    session.canvas.SetGlobalAlpha(a);
    session.canvas.BeginPath();
    session.canvas.RoundRectRadius(x, y + 5, w, h, 18);
    session.canvas.SetFillStyle(Paint::Solid(Colour::FromHex("#182B27", 0.14)));
    session.canvas.Fill();
    session.canvas.BeginPath();
    session.canvas.RoundRectRadius(x, y, w, h, 18);
    session.canvas.SetFillStyle(Paint::Solid(Colour::FromHex("#FFFCF0", 0.97)));
    session.canvas.Fill();
    session.canvas.BeginPath();
    session.canvas.RoundRectRadius(x + 1, y + 1, w - 2, h - 2, 17);
    session.canvas.SetLineWidth(2);
    session.canvas.SetStrokeStyle(Paint::Solid(Colour::FromHex("#E0DAC7", 1)));
    session.canvas.Stroke();
    for (size_t i = 0; i < lines.size(); ++i)
        Ui::DrawText(session.canvas, lines[i], style, x + 20, y + 13 + static_cast<double>(i) * lineH, w - 40, 0, 1);
    session.canvas.Restore();
}

}  // namespace Nivo
