/*
 * Runs one frame of a session and draws it. Update refreshes clocks, sounds, toasts and the online
 * room, then turns the elapsed time into fixed ticks of the Sim when play may move on. The ticks
 * leave events in the Sim, which IncidentToasts turns into sounds and toasts before emptying the
 * list. Render comes at the same state from the other side: it picks the picture by screen and
 * falls back to the kitchen. It also sets the safe area that the interface kit works in.
 */
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Engine/App/AppShell.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/SessionInterface.h"
#include "Games/Tamsek/Session/ShiftFlow.h"

namespace Tamsek {

namespace {

// Length of one Sim tick in seconds. The tick length does not follow the frame rate: a frame of
// 1/60 s at time scale 1 yields two ticks.
constexpr float kTick = 1.0f / 120.0f;

// Draws the kitchen of a Sim into a window rectangle (x, y, width, height from the top left)
// through the renderer's frame pass.
void DrawKitchen(Renderer& r, const DataSet& dataSet, const Kitchen& k, const Sim& kitchenSim, int width, int height,
                 float step, const UI::Rect& viewport) {
    Renderer::Rect rect;
    rect.x = viewport.x;
    rect.y = viewport.y;
    rect.width = int32_t(viewport.width);
    rect.height = int32_t(viewport.height);
    r.Render(dataSet, k, kitchenSim, width, height, step, rect);
}

}  // namespace

void Session::Update(float dt, const Vorn::Input::PlayerInput&, bool active) {
    // An online check takes the whole frame. The return comes before the clocks advance, so no
    // timer, toast or tick moves in that frame.
    if (room.TakeOnlineCheck()) {
        RunOnlineCheck();
        return;
    }
    DisplayTrialTimeout(glfwGetTime());
    {
        // The list is emptied before the conditions are tested, and just the first invite of a
        // batch is passed on.
        std::vector<std::string> secrets = presenceLink.presence.TakeInvites();
        if (!secrets.empty() && profile.discord_presence && tours.kind == 0 && !presenceLink.InviteShown())
            TakeInvites(secrets.front());
    }

    // loop.clock is the sum of the frame times. The hit flash and the screen's opening time are
    // measured on it, while cue cooldowns count Sim ticks instead.
    loop.lastStep = dt;
    loop.clock += dt;
    if (sim) playHud.NoteSteps(sim->runId, sim->TutorialStep(), sim->HandsOnStage(), loop.clock);
    feelSession.clock = loop.clock;
    feelSession.screen = int32_t(screen);
    feelSession.suppressed = settingValues.reducedEffects || (!spec.uiScreen.empty() && !fixture.live);
    feel.TrackResultsScreen(screen == Screen::Results, screen == Screen::Shop, sim ? sim->runId : 0);

    // The screen number sits in the low bits, with 256 added for a display trial and 512 for a
    // paused shift, so pausing counts as a new screen. Keep the screen numbers below 256 or the
    // parts overlap.
    const uint32_t key =
        uint32_t(screen) + (settings.displayTrial ? 256u : 0u) + (paused && screen == Screen::Play ? 512u : 0u);
    if (key != loop.screenKey) {
        loop.screenKey = key;
        loop.screenKeyTime = loop.clock;
    }

    // Must follow the key check above: it compares the clock with screenKeyTime to tell whether
    // the screen has just opened.
    PlayMenuSounds(*this);
    if (!recorder.path.empty()) recorder.Record(sound, dt);
    UpdateStory(dt);
    feedback.Tick(dt);
    // The voice timer stands still while a story is paused, and otherwise runs down to zero.
    if (!(screen == Screen::Story && story.paused)) loop.voiceBusy = std::max(0.0f, loop.voiceBusy - dt);
    for (Toast& t : toasts) t.seconds -= dt;
    toasts.erase(std::remove_if(toasts.begin(), toasts.end(), [](const Toast& t) { return t.seconds <= 0; }),
                 toasts.end());

    // HandleKeys sets autoStart on the title screen when the window is hidden. It is cleared
    // before the start so that one request starts one shift, and a forced crew below 1 becomes a
    // crew of one.
    if (seatKeys.autoStart && screen == Screen::Title && !settings.displayTrial) {
        seatKeys.autoStart = false;
        const int forced = ForcedCrew();
        localCrew = forced >= 1 ? forced : 1;
        flow.quickStart = true;
        StartShift();
        std::printf("Tamsek: started shift %s by itself (crew %d)\n", data.shift.id.c_str(), int(localCrew));
    }
    if (screen == Screen::Play && tours.kind == 0) OnPadLost();
    CheckEventTrophies();

    // Online() is 1 for the host and 2 for a client, whose kitchen is not ticked by the loop
    // below. An open intro tip (0 or more), a pause or a lost pad also holds the kitchen.
    const bool stepping = active && room.Online() != 2 && screen == Screen::Play && !paused && !seatKeys.padLostPause &&
                          flow.introTip == -1 && sim && !sim->finished;
    if (!stepping && room.Online() != 2 && sim && sim->finished && screen == Screen::Play) OfferRevive();

    // Feedback works on copies of the session's state, so these are refreshed before UpdateMusic.
    // The Sim pointer is borrowed and is set again each time because the session may have replaced
    // or dropped its Sim.
    feedbackSession.playScreen = screen == Screen::Play;
    feedbackSession.paused = paused;
    feedbackSession.waitingForPad = seatKeys.padLostPause;
    feedbackSession.introTip = flow.introTip;
    feedbackSession.settingsOpen = settings.settingsModal || slots.settingsOpen;
    feedbackSession.clock = loop.clock;
    feedbackSession.masterVolume = slots.volume;
    feedbackSession.ambienceVolume = settingValues.ambienceVolume;
    feedbackSession.musicVolume = settingValues.musicVolume;
    feedback.sim = sim.get();
    feedback.UpdateMusic();

    OpenWindow(dt);
    PublishPresence();
    if (room.Online() == 2) TickOnline(dt);
    if (room.Online() == 1 && sim) {
        room.PauseCrew(paused || screen == Screen::Arrange);  // the crew waits while the host arranges
        room.TickHost(*sim, shiftPath, localCrew, glfwGetTime());
        UpdateRoomRoster(dt);
    }

    loop.ticksLastFrame = 0;
    if (!stepping) {
        // The part of a tick left over from earlier frames is dropped, so play resumes from a
        // whole tick.
        loop.accumulator = 0;
        // The crew keeps seeing a finished or paused kitchen.
        if (room.Online() == 1 && sim && !room.InLobby()) {
            loop.snapshotTimer += dt;
            // The timer restarts at zero and loses any excess, so 15 per second is an upper bound.
            // With frames of 0.02 s the limit is passed on the fourth frame, at 0.08 s, which
            // gives 12.5 snapshots per second.
            if (loop.snapshotTimer >= 1.0f / 15.0f) {
                room.BroadcastSnapshot(*sim);
                loop.snapshotTimer = 0;
            }
        }
        return;
    }
    // The cap makes a long hitch slow the kitchen down instead of causing a burst of catch-up
    // ticks. At time scale 1 a frame adds at most 0.05 s, so it runs at most 6 ticks.
    loop.accumulator += std::min(dt, 0.05f) * flow.timeScale;
    std::array<InputFrame, kSeats> frames{};
    bool first = true;
    // The small tolerance lets a tick run when float rounding leaves the sum just short of it. The
    // accumulator may therefore end slightly below zero.
    while (loop.accumulator + 0.000001f >= kTick) {
        if (first) {
            // Local input is taken on the first tick of the frame. Later ticks reuse the same
            // frames with the buttons cleared, so one press does not act two or three times while
            // the rest of the input carries on.
            seats.TakeFrames(frames);
            if (seatKeys.emoteRequest != 0) {
                // The emote goes to the keyboard chef, or to seat 0 when KeyboardChefSeat gives a
                // negative number. Clearing the request sends it on one tick.
                const int seat = std::max(0, KeyboardChefSeat());
                frames[size_t(seat)].emote = uint8_t(seatKeys.emoteRequest);
                seatKeys.emoteRequest = 0;
            }
            first = false;
        } else {
            for (InputFrame& f : frames) f.ClearButtons();
        }
        // Guest input is merged in on each tick, after the local frames are ready and before the
        // Sim reads them.
        if (room.Online() == 1) room.TakeGuestInputs(frames);
        sim->Tick(frames);
        ++loop.ticksLastFrame;
        loop.accumulator -= kTick;
    }
    if (room.Online() == 1) {
        loop.snapshotTimer += dt;
        if (loop.snapshotTimer >= 1.0f / 15.0f) {
            room.BroadcastSnapshot(*sim);
            loop.snapshotTimer = 0;
        }
    }
    // Runs once after all ticks of the frame, so it handles the events of several ticks together.
    IncidentToasts();
}

// Turns the Sim's events into sounds and toasts and then empties the list, so an event is shown
// once. VoiceTriggers has to run before the list is cleared.
void Session::IncidentToasts() {
    if (!sim) return;
    feedback.VoiceTriggers();
    // Whose cues are heard: -1 when offline, seat 0 on the host, and the own slot on a client.
    const int filter = room.Online() == 0 ? -1 : (room.Online() == 1 ? 0 : ClientSlot());
    // A negative or out-of-range cue counts as not ready, which is how "no sound" passes through.
    // Otherwise the cue has to wait until its own cooldown tick.
    auto ready = [&](int cue, int64_t tick) {
        return cue >= 0 && size_t(cue) < loop.cueCooldowns.size() && tick >= loop.cueCooldowns[size_t(cue)];
    };
    for (int k : cues.Poll(*sim, filter)) {
        const int cue = kFirstFeedbackCue + k;
        if (!ready(cue, sim->tick)) continue;
        feedback.Play(cue);
        // 14 ticks are about 0.12 s, so the same cue cannot pile up on itself.
        loop.cueCooldowns[size_t(cue)] = sim->tick + 14;
        if (k == 0 || k == 1) loop.hitFlash = loop.clock + 1.3f;
    }
    for (const SimEvent& e : sim->events) {
        renderer.CollectEvents(e);
        // A work start with b equal to 1 makes no sound, but the event still reaches the switch
        // below.
        if (!(e.kind == EvWorkStart && e.b == 1)) {
            // In an online room a status change of another seat is silent here. Offline all of
            // them may sound.
            const bool foreignCue = e.kind == EvStatus && room.Online() != 0 && e.a != filter;
            const int cue = foreignCue ? -1 : feedback.SoundFor(e);
            if (ready(cue, e.tick)) {
                feedback.Play(cue);
                // Gaps in ticks: 78 is 0.65 s, 38 is about 0.32 s and 11 is about 0.09 s.
                const int gap = e.kind == EvStatus ? 78 : (e.kind == EvWorkStart ? 38 : 11);
                loop.cueCooldowns[size_t(cue)] = e.tick + gap;
            }
        }
        switch (e.kind) {
            case EvWalkout:
                AddToast("A customer walked out!", 2.5f);
                break;
            case EvIncident:
                // Incidents are announced only while the clock is held; with the clock running the
                // event passes without a toast.
                if (sim->clockHeld)
                    AddToast(e.a == 2 ? "Football on the patio!"
                                      : (e.a == 4 ? "Something spilled! Mop it up" : "Sparks! Grab the extinguisher"),
                             2.5f);
                break;
            case EvRush:
                AddToast("Rush incoming!", 2.5f);
                break;
            case EvPowerCut:
                // A cut with a breaker to reset carries the breaker's spot.
                if (e.payload == 0) AddToast("Power cut \xE2\x80\x94 fryers down!", 2.5f);
                else if (sim->clockHeld) AddToast("Power cut - reset the outside breaker", 2.5f);
                break;
            case EvBurnt:
                AddToast("Something burned!", 2.5f);
                break;
            case EvCleared:
                if (e.a >= 1) AddToast("Wasted food  /  -" + std::to_string(e.a) + " EGP", 2.5f);
                break;
            default:
                break;
        }
    }
    // The log takes its copy before the events are cleared.
    if (loop.eventLog) loop.eventLog->insert(loop.eventLog->end(), sim->events.begin(), sim->events.end());
    sim->events.clear();
}

// Moves to the next intro tip, where -1 means that none is open. With three tips the index runs 0,
// 1, 2, and the step to 3 sets it back to -1, which lets Update tick the kitchen again.
void Session::NextIntroTip() {
    if (flow.introTip < 0) return;
    ++flow.introTip;
    if (flow.introTip >= int32_t(data.shift.intro.size())) {
        flow.introTip = -1;
        // Studio previews and sandbox shifts leave the profile untouched.
        if (!studioState.studioPreview && !data.shift.sandbox) {
            profile.MarkIntroSeen(data.shift.id);
            SaveProfile(*this);
        }
        if (sim && !data.shift.tutorial) {
            // After the tips the clock stays held with no countdown running. HandleKeys can then
            // start the countdown.
            sim->clockHeld = 1;
            loop.windowCountdown = 0;
        }
    }
    seats.ResetLocalInput();
}

void Session::CountFrame() { ++loop.frameCounter; }

void Session::Suspend() {
    if (spec.touchTour) tours.touch.Suspended(loop.frameCounter, sim ? sim->tick : 0);
    // exchange returns the old value, so a second Suspend does not pause the sound again.
    if (!loop.soundSuspended.exchange(true)) sound.Pause();
    std::printf("Tamsek: suspended (tick %lld, paused %d)\n", (long long)(sim ? sim->tick : 0), paused ? 1 : 0);
    // Flushed at once, since a suspended process may be stopped before its output buffer is
    // written.
    std::fflush(stdout);
}

void Session::Resume() {
    // In revive state 2 the exchange is not reached, so the sound stays marked as suspended and a
    // later Resume can still start it.
    if (flow.reviveState != 2 && loop.soundSuspended.exchange(false)) sound.Resume();
    std::printf("Tamsek: resumed (tick %lld, paused %d)\n", (long long)(sim ? sim->tick : 0), paused ? 1 : 0);
    if (spec.touchTour) tours.touch.Resumed(loop.frameCounter, sim ? sim->tick : 0, IsPaused());
    std::fflush(stdout);
}

void Session::Render(int width, int height) {
    const Palette& palette = Palettes::All()[size_t(paletteIndex)];
    glClearColor(palette.background.r, palette.background.g, palette.background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Without a current context, or with an empty safe area, the whole frame is used. In the first
    // case compact keeps its last value.
    if (GLFWwindow* window = glfwGetCurrentContext()) {
        const Vorn::Window::SafeArea area = Vorn::Window::SafeAreaInsets(window);
        compact = Vorn::Window::IsPhoneLayout(window);
        safeRect = area.width > 0 && area.height > 0 ? UI::Rect{area.x, area.y, area.width, area.height}
                                                     : UI::Rect{0, 0, float(width), float(height)};
    } else {
        safeRect = {0, 0, float(width), float(height)};
    }
    // Copies safeRect and compact into the interface kit, so both must be set by now.
    ShareSafeArea(*this);
    renderer.softLighting = slots.display.softLighting;
    renderer.zoom = settingValues.viewZoom;
    renderer.eyeHeight = settingValues.viewTilt;
    renderer.narrowView = compact;

    if (studio.open && studio.tab == 3 && !studio.playing && !studioState.studioSceneKey.empty()) {
        // The Studio's cinematic preview shows the staged scene in its preview area.
        const float ps = std::min(float(height) / 900.0f, float(width) / 1600.0f);
        // The margins are given for a 1600 by 900 frame and scale with it. At that size the
        // preview is 965 by 435 at (270, 128).
        UI::Rect preview{270 * ps, 128 * ps, float(width) - 635 * ps, float(height) - 465 * ps};
        RenderStory(width, height, preview);
        // Sets the viewport back to the full frame, so later drawing is not held to the preview's
        // rectangle.
        glViewport(0, 0, width, height);
        return;
    }
    if (!studio.open && (screen == Screen::Story || screen == Screen::Credits)) {
        UI::Rect whole{0, 0, 0, 0};
        RenderStory(width, height, whole);
        glViewport(0, 0, width, height);
        return;
    }
    // All pictures below need a Sim. Without one the cleared background is what remains.
    if (!sim) return;
    // Fits the 1600 by 900 design into the safe area at one scale and centres it. A safe area of
    // 2000 by 900 at the origin gives s = 1, ox = 200 and oy = 0.
    const float s = std::min(safeRect.height / 900.0f, safeRect.width / 1600.0f);
    const float ox = safeRect.x + (safeRect.width - 1600 * s) * 0.5f, oy = safeRect.y + (safeRect.height - 900 * s) * 0.5f;
    // Maps a design rectangle to frame pixels. Sizes are kept at 1 or more, so a tiny window gives
    // no empty rectangle.
    auto design = [&](float x, float y, float w, float h) {
        Renderer::Rect r;
        r.x = ox + x * s;
        r.y = oy + y * s;
        r.width = std::max(1, int32_t(w * s));
        r.height = std::max(1, int32_t(h * s));
        return r;
    };
    switch (screen) {
        case Screen::Lobby: {
            // The planner's selected day in its kitchen window.
            const std::vector<std::string> days = PlayableShifts();
            if (!days.empty()) {
                // The index is clamped because the list of playable days may be shorter than it
                // was when the index was set.
                const std::string& day = days[size_t(std::clamp(shiftIndex, 0, int32_t(days.size()) - 1))];
                if (PreviewDay(day))
                    dayPreviewer.Render(renderer, width, height, design(1062, 52, 480, 214), loop.lastStep);
            }
            glViewport(0, 0, width, height);
            return;
        }
        case Screen::ReadyRoom: {
            const int count = std::min(sim->chefCount, kSeats);
            const bool browsing = readyRoom.dayListOpen && room.Online() == 1;
            if (browsing) {
                // The day page covers the crew.
            } else if (count <= 4) {
                // Up to four chefs share one row. A larger crew is split, so six become four above
                // and two below, and the frame's time is passed with the first row alone.
                renderer.RenderChefLineup(sim->chefs.data(), count, width, height, design(65, 174, 1470, 310),
                                          loop.lastStep * 0.5f, 0, 0);
            } else {
                renderer.RenderChefLineup(sim->chefs.data(), 4, width, height, design(65, 165, 1470, 172),
                                          loop.lastStep * 0.5f, 0, 0);
                renderer.RenderChefLineup(sim->chefs.data() + 4, count - 4, width, height, design(65, 343, 1470, 172),
                                          0, 0, 4);
            }
            const std::string day = SelectedShift();
            if (PreviewDay(day))
                dayPreviewer.Render(renderer, width, height,
                                    browsing ? design(874, 311, 674, 255) : design(64, 549, 414, 241), loop.lastStep);
            glViewport(0, 0, width, height);
            return;
        }
        case Screen::Chef: {
            const Chef me = LocalChef();
            renderer.RenderChefLineup(&me, 1, width, height, design(600, 112, 930, 480), loop.lastStep,
                                      chefCreator.turn, 0);
            glViewport(0, 0, width, height);
            return;
        }
        case Screen::Arrange: {
            // With no Sim to arrange, the normal kitchen is drawn below.
            if (!layoutEditor.arrangeSim) break;
            // The preview with the edited layout; the selected station is marked, differently when blocked.
            const float zoom = renderer.zoom;
            // These are settings of the shared renderer. The marks must be put back after the
            // draw, or the kitchen in play would show them too.
            renderer.zoom = std::min(zoom, 0.94f);
            renderer.markedStation = layoutEditor.selectedIndex;
            renderer.markerAlt = layoutEditor.arrangeBlocked;
            const Renderer::Rect r = design(8, 110, 1224, 650);
            DrawKitchen(renderer, data, layoutEditor.editedKitchen, *layoutEditor.arrangeSim, width, height, 0,
                        UI::Rect{r.x, r.y, float(r.width), float(r.height)});
            renderer.zoom = zoom;
            renderer.markedStation = -1;
            renderer.markerAlt = false;
            glViewport(0, 0, width, height);
            return;
        }
        default:
            break;
    }
    UI::Rect view = safeRect;
    // On a phone layout the kitchen leaves out the safe area's sides and keeps a strip free at the
    // top: 84 design units, so 42 pixels at s = 0.5.
    if (compact) view = {0, 84 * s, float(width), float(height) - 84 * s};
    // A paused shift is drawn with a step of 0, so the picture stands still along with the Sim.
    const float step = screen == Screen::Play && paused ? 0.0f : loop.lastStep;
    DrawKitchen(renderer, data, sim->Layout(), *sim, width, height, step, view);
}

}  // namespace Tamsek
