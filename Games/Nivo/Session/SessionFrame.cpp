/*
 * Runs the session frame by frame: Update takes in time and input and moves the game on, and
 * RenderWorld paints the result. Update hands its time to UpdateStep, and StepSim cuts that into
 * fixed steps of kStep, fed by PlayerInput or by the bot. A pending pick, boat or boon holds the
 * stepping until UpdateStep or StepSim has dealt with it. A script error caught here goes to
 * RulesFailed, whose flag stops further steps and is turned into a card on the next UpdateStep.
 * RenderWorld reads what Update left behind, such as frameDt and prevClock, so Update has to run
 * first.
 */
#include <GLFW/glfw3.h>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "Engine/Platform/Window.h"
#include "Engine/Platform/Input.h"
#include "Games/Nivo/Simulation/Rounds.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Screens/HudPaint.h"
#include "Games/Nivo/Rescue/Rescue.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

namespace {
// "%.1f" with a trailing ".0" cut and no "-0".
std::string Tenths(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", x);
    std::string s = buf;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    // Has to follow the cut above: -0.04 prints as "-0.0", is cut to "-0" and only then matches
    // here.
    if (s == "-0") s = "0";
    return s;
}
// The interface's zoom for one block of painters: the view metrics scaled by the UI zoom and put
// back afterwards, also when a painter throws.
class ZoomSpace {
public:
    // The ratio grows by the zoom and the insets shrink by it, so an inset covers the same pixels
    // as before: 30 at ratio 2 is 60 pixels, and with zoom 1.5 it is 20 at ratio 3.
    ZoomSpace(SessionState& s, double z) : s_(s), w_(s.viewW), h_(s.viewH), ratio_(s.ratio) {
        std::copy(std::begin(s.insets), std::end(s.insets), insets_);
        s.ratio *= z;
        for (double& v : s.insets) v /= z;
        s.glyphZoom = true;
    }
    ~ZoomSpace() {
        s_.viewW = w_;
        s_.viewH = h_;
        s_.ratio = ratio_;
        std::copy(std::begin(insets_), std::end(insets_), s_.insets);
        // Sets the flag to false instead of to its earlier value, so two of these must not be
        // nested: the inner one's end would switch it off for the rest of the outer block.
        s_.glyphZoom = false;
    }
    ZoomSpace(const ZoomSpace&) = delete;
    ZoomSpace& operator=(const ZoomSpace&) = delete;

private:
    SessionState& s_;
    double w_, h_, ratio_;
    double insets_[4];
};

}  // namespace

// A display trial past its time ends as the frame starts.
void Session::BeginFrame(double now) {
    if (settingsScreen.settings.trial && now >= settingsScreen.settings.keepDeadline) settingsScreen.DisplayTimeout(true);
}

void Session::Update(float givenDt, const Vorn::Input::PlayerInput&, bool) {
    ++frame;
    if (GLFWwindow* window = glfwGetCurrentContext()) {
        int w = 0, h = 0;
        Vorn::Window::FramebufferSize(window, w, h);
        // A minimised window can report a size of zero; the last good viewport is then kept.
        if (w > 0 && h > 0) SetViewport(w, h);
    }
    // The cap keeps one long hitch from reaching the game as a single large time step. With
    // fixedFrames the real frame time is ignored.
    const double dt = fixedFrames ? kStep : std::min(static_cast<double>(givenDt), 0.1);
    frameDt = dt;
    // A capture is driven wholly by the driver, so none of the navigation, stepping or clock code
    // below runs for it from here.
    if (captureOn) {
        completions.RunQueuedCompletions();
        driver->StepCapture();
        return;
    }
    completions.RunQueuedCompletions();
    ReloadScripts(dt, false);
    PointerNav(glfwGetCurrentContext());
    PadNav(glfwGetCurrentContext());
    UpdateStep(dt);
    // Gets the uncapped frame time, since the capped or fixed dt would hide how slow the frames
    // really are.
    LiteCheck(givenDt);
    if (driver) {
        if (autoplay || controllerCheck) driver->AutoPress();
        if (controllerCheck) driver->ControllerTourCheck();
        if (lifecycleCheck) driver->LifecycleCheck();
        if (volcanoCheck) driver->VolcanoCheck();
    }
    // Keeps the clock from before this frame's advance; RenderWorld paints the rescue round with
    // it.
    prevClock = clock;
    clock += dt;
    if (testToasts > 0 && clock >= testToastsAt) ShowTestToasts();
    if (trace.IsOpen() && frame % 2 == 0) StateJson();
    if (shotEvery > 0 && frame % shotEvery == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "shot-%06d.ppm", frame);
        pendingShot = (std::filesystem::path(shotDir) / name).string();
    }
    if (autoplay && frame % 3600 == 0) std::cout << ProgressLine() << std::endl;
    // The bot's verdict is settled once the chapter's end card has been laid out (half a second
    // after it shows): later frames change nothing, so the run ends there, unless it was asked
    // for its frames all the same (shots, a trace, its sound, its last frame or a profile).
    const bool wholeRunAsked = spec.wholeRun || shotEvery > 0 || trace.IsOpen() || !audioRecord.empty();
    if (autoplay && mode == 6 && screen == "end" && !wholeRunAsked) {
        if (endSeenFrame < 0) endSeenFrame = frame;
        // Thirty frames are the half second at 60 frames a second. The count starts at the first
        // frame that finds the end card.
        if (frame - endSeenFrame >= 30)
            if (GLFWwindow* window = glfwGetCurrentContext()) glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
}

void Session::LiteCheck(double dt) {
    // Counting starts afresh whenever play is interrupted, so menu and title frames never mix into
    // the measured rate. Once lite_auto is saved the check stays off.
    if (save.lite_auto || user.reducedEffects || (quiet && !spec.gameArgs.count("nivo.lite-ms")) || mode != 1 || !screen.empty() || !simLive ||
        titleCamp) {
        lite.Reset();
        return;
    }
    const double fps = lite.Count(dt);
    // A negative rate is no verdict yet, and 29 or more is fast enough.
    if (fps < 0 || fps >= 29) return;
    user.reducedEffects = true;
    save.lite_auto = true;
    SaveProgress();
    RecordStat("lite_auto", ChapterCode(), RunModeName(), static_cast<int32_t>(std::clamp(fps, 0.0, 40.0)));
    PushBanner(gate.UiTextV("texts", "lite_auto.eye", false), gate.UiTextV("texts", "lite_auto.title", false),
               gate.UiTextV("texts", "lite_auto.sub", false), false);
}

std::string Session::ProgressLine() const {
    return "NIVO progress: frame=" + std::to_string(frame) + " mode=" + std::to_string(mode) + " t=" + Tenths(sim.t) +
           " day=" + std::to_string(sim.day) + " night=" + std::to_string(sim.night) +
           " rescued=" + std::to_string(sim.counters.rescued) + " games=" + std::to_string(rescues.games) +
           " perks=" + PerkDigits();
}

std::string Session::PerkDigits() const {
    std::string digits;
    for (uint8_t p : perks) digits.push_back(p ? '1' : '0');
    return digits;
}

void Session::UpdateStep(double dt) {
    if (stats) stats->Poll();
    if (leaderboard.board && leaderboard.board->Poll(save)) leaderboard.KeepBoardPending();
    if (leaderboard.board) leaderboard.SyncBoardViews();
    // In modes 1 to 6 a rules error drops the waiting rescue and opens its card. In mode 0 no card
    // is shown: the flag is cleared and stepping goes on in this same pass.
    if (rulesFailed && screen != "rulesError") {
        if (mode >= 1 && mode <= 6) {
            mode = 2;
            rescuePending = false;
            ShowCard("rulesError");
        } else {
            rulesFailed = false;
        }
    }
    const bool botPlays = autoplay && sim.t < autoplayUntil;
    if (mode == 0 && titleCamp) title.StepTitleCamp(dt);
    else if (simLive && !captureHold && !rulesFailed && (mode == 1 || mode == 0)) StepSim(dt);
    HandleSimEvents();
    if (runActive && mode == 1 && simLive && !rulesFailed && sim.result != 0) EndRun();
    feats.CheckLiveMilestones();
    if (simLive && !rulesFailed && sim.boat_pending) {
        if (mode == 0 || (mode == 1 && (botPlays || captureOn))) {
            try {
                int32_t survivor = -1, tool = 0;
                sim.AskOffer(survivor, tool);
                int32_t waiting = 0;
                for (const Survivor& s : sim.survivors) waiting += s.state == SurvivorState::frozen || s.state == SurvivorState::hidden;
                // A survivor is taken when more than three still wait and one is on offer,
                // otherwise a tool if there is one, otherwise nothing. With 4 waiting and survivor
                // 2 offered the answer is 1; with 3 waiting and a nonzero tool it is 2.
                sim.boat_value = waiting > 3 && survivor >= 0 ? 1 : tool != 0 ? 2 : 0;
                sim.boat_pending = false;
            } catch (const Lua::Error& e) {
                RulesFailed(e.what());
            }
        } else if (mode == 1 && screen != "boat") {
            ShowCard("boat");
        }
    }
    if (simLive && !rulesFailed && sim.boon_pending && mode <= 1) {
        if (mode == 0 || botPlays || captureOn) {
            try {
                sim.ChooseBoon(sim.RarestOffer());
            } catch (const Lua::Error& e) {
                RulesFailed(e.what());
            }
        } else if (screen != "dawn") {
            ShowCard("dawn");
            // The cue sounds once per offer, even if the card has to be shown again; boonOnce is
            // cleared when no boon is pending.
            if (!boonOnce) sound->PlayCue("win");
            boonOnce = true;
        }
    } else {
        boonOnce = false;
    }
    if (rescuePending && mode == 1) {
        rescueDelay += dt;
        // The pause between reaching a survivor and the round is about 51 frames at 60 a second.
        // If the coach card comes first, rescueSurvivor keeps its value.
        if (rescueDelay >= 0.85) {
            rescuePending = false;
            if (save.coached || autoplay || captureOn) {
                const int32_t who = rescueSurvivor;
                rescueSurvivor = -1;
                rescue.StartRescue(who);
            } else {
                mode = 2;
                ShowCard("coach");
            }
        }
    }
    rescue.BonusTick(dt);
    // The in-game ad break runs its own clock; its collect button waits for five seconds of it.
    adElapsed = screen == "adbreak" ? adElapsed + dt : 0;
    sound->Update(dt, Ambience());
    if (mode == 0 || mode == 1 || mode == 6) UpdateCamera(dt);
}

void Session::StepSim(double dt) {
    stepAccum += dt;
    const bool botPlays = mode == 0 || (autoplay && sim.t < autoplayUntil);
    int steps = 0;
    bool stopped = false;
    try {
        while (stepAccum >= kStep) {
            // At most six steps are run per call. The time left over is dropped below, so a slow
            // machine slows the game down and does not build up a backlog.
            if (steps == 6) break;
            if (sim.pending_pick >= 0 || sim.boat_pending || sim.boon_pending) {
                stopped = true;
                break;
            }
            const SimInput input = botPlays ? sim.AutoInput(bot) : PlayerInput();
            sim.Step(kStep, input);
            stepAccum -= kStep;
            ++steps;
            // Events are handled after each step, so those of several steps in one frame are not
            // left to pile up.
            HandleSimEvents();
        }
    } catch (const Lua::Error& e) {
        RulesFailed(e.what());
        stepAccum = 0;
        return;
    }
    if (steps == 6 || stopped) stepAccum = 0;
    // The pick moves to rescueSurvivor and is cleared in the simulation, because a set
    // pending_pick blocks every step. While an earlier rescue still waits, a new pick stays put
    // and holds the stepping.
    if (sim.pending_pick >= 0 && !rescuePending) {
        rescuePending = true;
        rescueDelay = 0;
        rescueSurvivor = sim.pending_pick;
        sim.pending_pick = -1;
    }
}

// Later sources replace earlier ones: keys, then the touch stick, then the pad's stick, then its
// direction buttons. Opposite keys cancel out, and y grows downwards.
SimInput Session::PlayerInput() {
    const auto& down = Vorn::Input::State().keyDown;
    SimInput in;
    if (down[GLFW_KEY_A] || down[GLFW_KEY_LEFT]) in.x -= 1;
    if (down[GLFW_KEY_D] || down[GLFW_KEY_RIGHT]) in.x += 1;
    if (down[GLFW_KEY_W] || down[GLFW_KEY_UP]) in.y -= 1;
    if (down[GLFW_KEY_S] || down[GLFW_KEY_DOWN]) in.y += 1;
    if (stick.held) {
        const double dx = stick.x - stick.anchorX, dy = stick.y - stick.anchorY, d = std::hypot(dx, dy);
        if (d > 8) {
            const double full = 58 * UiZoom();
            // Dividing by d leaves the direction, scaled by how far the stick is pulled. At zoom 1
            // a pull of 29 gives 0.5, and 58 or more gives 1.
            const double k = std::min(d, full) / full / d;
            in.x = dx * k;
            in.y = dy * k;
        }
    }
    const double pad = std::hypot(navMemory.padStickX, navMemory.padStickY);
    if (pad > 0.18) {
        // Strength starts from zero at the dead zone's edge and is full at 0.9: a tilt of 0.54
        // gives 0.5.
        const double k = std::min((pad - 0.18) / 0.72, 1.0) / pad;
        in.x = navMemory.padStickX * k;
        in.y = navMemory.padStickY * k;
    }
    // The pad's direction buttons win over its stick.
    if (navMemory.padDpad[0] || navMemory.padDpad[1] || navMemory.padDpad[2] || navMemory.padDpad[3]) {
        in.x = (navMemory.padDpad[3] ? 1 : 0) - (navMemory.padDpad[2] ? 1 : 0);
        in.y = (navMemory.padDpad[1] ? 1 : 0) - (navMemory.padDpad[0] ? 1 : 0);
    }
    return in;
}

SoundScene Session::Ambience() const {
    SoundScene s;
    s.x = cameraX;
    s.y = cameraY;
    s.mood = mode == 2 ? 2 : mode == 0 ? 1 : mode == 3 ? 3 : mode == 5 ? 4 : 0;
    if (simLive) {
        const double d = Darkness();
        const double f = std::clamp(d / 0.6, 0.0, 1.0);
        // Loudness by distance from the point (0, -20): 1 there, one half at 320 away.
        const double e = 1 / (std::hypot(cameraX, cameraY + 20) / 320 + 1);
        // At least 1, so the division below never meets a zero cap.
        const double cap = std::max(1, sim.FuelCap());
        const double g = sim.fuel / cap;
        // Even a little fuel starts at 0.35, while none leaves 0.08. A quarter full gives 0.675,
        // full gives 1.
        const double h = g > 0 ? std::sqrt(g) * 0.65 + 0.35 : 0.08;
        const bool storm = sim.config.storm != 0;
        s.crackle = 0.7 * f * (storm ? 1.35 : 1);
        s.cutoff = storm ? 9000 : 2000 * f + 5000;
        s.wind = 0.5 * (1 - f) * (storm ? 1.3 : 1);
        s.fire = 0.9 * h * e;
        s.cutoff2 = 5500 * std::pow(e, 1.2) + 500;
        s.warmth = f;
        s.pan = std::clamp(-sim.player.x / 700, -0.8, 0.8);
        s.night = sim.phase == 1 ? 1 : 0;
    }
    return s;
}

void Session::ReloadScripts(double dt, bool force) {
    const Lua::ScriptLoadResult r = force ? Lua::LoadScripts() : Lua::ReloadIfChanged(dt);
    // Leaves quietly on the usual frame, when no reload was tried.
    if (!r.attempted && !force) return;
    if (r.ok) {
        ++reloads;
        lastScriptError.clear();
        shownErrors.clear();
        std::cout << "NIVO scripts reloaded (" << r.files << " files)" << std::endl;
        for (auto& set : Lua::ScriptSets())
            if (set && !set->uiBound) gate.BindUi(*set);
        if (mode == 0 && titleCamp) title.BuildTitleCamp();
        PushBanner("SCRIPTS", "Scripts reloaded",
                   std::to_string(r.files) + " files from " + Lua::ScriptsFolder.generic_string(), 0);
    } else {
        lastScriptError = r.error;
        std::cerr << "NIVO scripts: " << r.error << " (still running on the scripts it had)" << std::endl;
        if (!captureOn) PushToast("SCRIPT ERROR", "Still running on the old scripts", r.error, 0);
    }
}

void Session::RulesFailed(const std::string& message) {
    // The same failure is reported once, not on every frame that meets it again.
    if (rulesFailed && rulesError == message) return;
    std::cerr << "NIVO rules: " << message << " (the run stopped)" << std::endl;
    lastScriptError = message;
    rulesError = message;
    rulesFailed = true;
    PushBanner("SCRIPT ERROR", "A rules script failed: the run stopped", message, true);
}

bool Session::BuildSim(int32_t seed, const RunConfig& config) {
    // Started apart from the current run, so a script error leaves the old sim and bot plan as
    // they were.
    Sim fresh;
    try {
        fresh.Start(seed, config);
    } catch (const Lua::Error& e) {
        RulesFailed(e.what());
        return false;
    }
    sim = std::move(fresh);
    bot = AutoPlan{};
    simLive = true;
    return true;
}

void Session::RenderWorld(int width, int height) {
    if (!graphicsReady) return;
    SetViewport(width, height);
    canvas.Begin(width, height, -1, 1.0);
    glyphs.clear();  // the glyphs of the frame drawn now; DrawUi drew the last frame's
    Ui::CutTexts.clear();
    hudState.hudSlots.clear();
    hudState.hudLayout.laidOut = false;
    hudState.hudLayout.noticeY = -1;
    menus.hudLaidOut = false;
    menus.hudSlotY = -1;
    // A medal takes the whole picture, so the canvas is ended here and nothing else is drawn.
    if (!medal.empty()) {
        canvas.SetTransform(ratio, 0, 0, ratio, 0, 0);
        DrawMedal();
        canvas.ResetTransform();
        canvas.End();
        return;
    }
    {
        // The braces end the zoom before the world or the rescue round is drawn, as both use the
        // plain metrics.
        ZoomSpace zoom(*this, UiZoom());
        LayoutMenus();
        DrawMenus();
    }
    if ((mode == 4 || mode == 5 || (mode == 2 && pauseFromRound)) && rescue.roundActive) {
        canvas.ResetTransform();
        rescue.RenderRescue(prevClock);
        if (mode == 4) {
            ZoomSpace zoom(*this, UiZoom());
            hudState.DrawInstaCard();
        }
    } else {
        const bool menuScreen = screen == "hearth" || screen == "trophies" || screen == "board" || screen == "settings" ||
                                screen == "chapters";
        const bool withHud = mode != 0 && hud && !menuScreen;
        // The HUD is laid out before the world (whose labels keep clear of it) and painted after.
        if (withHud) {
            ZoomSpace zoom(*this, UiZoom());
            hudState.LayoutHud(frameDt);
        }
        DrawWorld();
        if (withHud) {
            ZoomSpace zoom(*this, UiZoom());
            DrawHud();
            DrawPauseScreen();
        }
    }
    if (captureOn) {
        canvas.ResetTransform();
        driver->DrawTouchMarker();
        driver->DrawCaption();
    }
    {
        ZoomSpace zoom(*this, UiZoom());
        DrawMenuScreens();
        canvas.ResetTransform();
        // Inside this block ratio already includes the UI zoom, so the embers are drawn at the
        // interface's scale.
        canvas.SetTransform(ratio, 0, 0, ratio, 0, 0);
        DrawFlyingEmbers(frameDt);
        canvas.ResetTransform();
        DrawNotices(frameDt);
    }
    canvas.End();
}

// The HUD's painter works from a view of the session that it is handed.
void Session::DrawHud() {
    HudView v(hudState.hudLayout, menus.buttons);
    v.scale = hudState.HudScale();
    v.ratio = ratio;
    v.tool = sim.config.tool;
    v.night = sim.phase == 1;
    v.temperature = sim.Temperature();
    // The floor avoids dividing by zero for a phase of no length.
    v.phaseProgress = sim.phase_t / std::max(1e-6, sim.PhaseLength());
    v.running = screen.empty() && mode == 1;
    v.objectivePop = 1 + 0.06 * (1 - EaseBezier(hudState.objectiveAge * 4));
    v.banner.tone = runBanner.tone;
    v.banner.stars = runBanner.stars;
    v.banner.earned = runBanner.earned;
    v.keysInUse = keysInUse;
    v.padInUse = padInUse;
    v.padFamily = padFamily;
    v.hover = hover;
    v.focusIndex = focusIndex;
    v.pressed = pressed;
    v.queueGlyph = Glyphs();
    PaintHud(canvas, v);
}

}  // namespace Nivo
