/*
 * Records the trailer clips by playing each staged shift twice from the same state: a rehearsal
 * that writes a trace and checks the beats, then a take whose frames are read back from OpenGL and
 * piped to ffmpeg. RecordAll stages a clip's shift, orders, chefs and lanes of beats, and
 * RecordClip plays it through DirectorStep, two ticks per step and two steps per video frame, so
 * 120 ticks make one second. The session, the lanes and cookingStation are shared between clips,
 * so every staging begins with StartClipShift. A failed staging, check or encode throws and ends
 * the run.
 */
#include "Games/Tamsek/Capture/TrailerCapture.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "Engine/App/LoadingArt.h"
#include "Engine/App/LoadingScreen.h"
#include "Engine/App/Settings.h"
#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Graphics/PostProcess.h"
#include "Engine/Platform/Present.h"
#include "Engine/Platform/Process.h"
#include "Engine/Platform/Util.h"
#include "Engine/Platform/Window.h"
#include "Games/Tamsek/Simulation/Feedback/CueObserver.h"
#include "Games/Tamsek/Data/Sound/SoundCatalog.h"
#include "Games/Tamsek/Capture/CaptureInterface.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Capture/StoreCapture.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Capture/Capture.h"

namespace Tamsek {

namespace fs = std::filesystem;

namespace {

using K = TrailerBeatKind;
constexpr float kPi = 3.1415927f;

// The one-tick edges of a frame; held buttons (work, the stick) stay.
void ClearEdges(InputFrame& f) {
    f.ClearButtons();
    f.cueStep = 0;
    f.cueStation = -1;
    f.cueBatch = 0;
}

// The first station whose hands-on worker is the chef, -1 for none.
int32_t HandsOnStationOf(const Sim& sim, int32_t chef) {
    for (const Station& s : sim.stations)
        if (s.cueChef == chef && s.cueActive) return s.id;
    return -1;
}

// The tick at which gesture j of the station's batch lands in the middle of its beat.
int64_t HitTick(const Station& s, int j) { return s.cueStart + j * s.beat + s.beat / 2; }

// Counts the set bits among the lowest n: bits 1011 with n = 3 give 2, as the fourth bit is left
// out. The limit of 32 keeps the shift within the width of the type.
int CountBits(uint32_t bits, int n) {
    int count = 0;
    for (int j = 0; j < n && j < 32; ++j) count += (bits >> j) & 1u;
    return count;
}

}  // namespace

// The folder becomes part of the encoder's arguments and log path, so quotes, shell operators,
// expansion signs and line breaks are refused before anything is created. Spaces are allowed.
void CheckTrailerFolder(const std::string& folder) {
    if (folder.find_first_of("\"&|<>%^!\r\n") != std::string::npos) throw std::runtime_error("Unsafe trailer output path");
}

// The frames reach ffmpeg on its standard input without any header, so the format, size and rate
// before -i have to match what RecordClip writes. The vflip is needed because OpenGL reads the
// bottom row first. With yuv420p, libx264 needs an even width and height. An existing clip is
// overwritten (-y).
std::vector<std::string> EncoderArguments(const std::string& mp4Path, int width, int height) {
    return {"ffmpeg",   "-hide_banner", "-loglevel", "warning", "-y",         "-f",    "rawvideo",  "-pixel_format",
            "rgb24",    "-video_size",  std::to_string(width) + "x" + std::to_string(height), "-framerate", "30",
            "-i",       "-",            "-vf",       "vflip",   "-an",        "-c:v",  "libx264",   "-threads",
            "4",        "-preset",      "fast",      "-crf",    "16",         "-pix_fmt", "yuv420p", "-movflags",
            "+faststart", fs::absolute(fs::path(mp4Path)).string()};
}

TrailerCapture::TrailerCapture(Session& s, GLFWwindow* w, const std::string& f)
    : session(s), director(s), folder(f), window(w) {
    post = std::make_unique<Vorn::Post::PostProcess>();
    post->msaa = Vorn::Post::HiddenRunSamples(4);
    post->retro = false;
    overlay = std::make_unique<Vorn::Post::CrtOverlay>();
    // Taken from the game's defaults rather than the session's settings, so a saved display choice
    // does not change the look of the clips.
    crt = Vorn::Settings::DefaultsFor(session.spec.id).display.crt;
    target = Vorn::Gl::RenderTarget(Vorn::Gl::TargetFormat{
        Vorn::Gl::TargetColour::Rgba8, {Vorn::Gl::TargetFilter::Linear, Vorn::Gl::TargetWrap::Unset, false}});
    target.Resize(width, height);
    Vorn::Window::BindScreenFramebuffer();
    TrailerLane::InitLanes(director.lanes);
    // Both tables are emptied at the start of a run, even when onlyClips picks a few clips, so
    // rows from an earlier run are lost.
    events.open(fs::path(folder) / "events.tsv", std::ios::binary | std::ios::trunc);
    events << "clip\tseconds\tsound\tevent\tchef\n";
    checks.open(fs::path(folder) / "capture-checks.tsv", std::ios::binary | std::ios::trunc);
    checks << "clip\tframes\tdishes\tbytes\tstatus\n";
    // A file that could not be opened stops the run here, before any clip is staged.
    if (!events || !checks) throw std::runtime_error("Trailer capture could not write to " + folder);
}

TrailerCapture::~TrailerCapture() { ReleaseTarget(); }

void TrailerCapture::ReleaseTarget() {
    target.Release();
}

// Starts the shift, then takes away its own timeline so that what happens comes from the staging
// alone. It has to run before PlaceChef, AddOrder, GiveItem and the filling of the lanes, because
// it resets what they set. With `fill`, the stations start with finished food.
void TrailerCapture::StartClipShift(const std::string& shift, int32_t chefs, bool fill) {
    session.shiftPath = "shifts/" + shift + ".lua";
    session.localCrew = chefs;
    session.StartShift();
    TrailerLane::InitLanes(director.lanes);
    // Without this a clip after the cooking take would still be stepped by StepCookingTake and its
    // lanes would be ignored.
    cookingStation = -1;
    Sim& sim = *session.sim;
    session.flow.introTip = -1;
    session.screen = Screen::Play;
    sim.clockHeld = 0;
    sim.phase = 1;
    // 28800 ticks are 240 seconds of video, far more than the longest clip of 28 seconds.
    sim.phaseDeadline = 28800;
    // With the runners gone, no wave or event of the shift can add to the scene; the guests are
    // those that AddOrder admits.
    sim.waveRunners.clear();
    sim.eventRunners.clear();
    sim.profile.maxOrders = 6;
    session.renderer.effects.clear();
    session.renderer.time = 0;
    session.loop.clock = 0;
    session.loop.lastStep = 1.0f / 30.0f;
    session.seats.Reset();
    session.seats.keyboardSeat = chefs == 1 ? 0 : -1;
    for (int32_t i = 0; i < chefs && i < kSeats; ++i) {
        Chef& c = sim.chefs[size_t(i)];
        c.active = c.present = 1;
        // The different moduli keep up to eight looks apart: chefs 0 and 6 share the first value,
        // 0, but their second values are 0 and 6.
        c.look = {uint8_t(i % 6), uint8_t(i % 8), uint8_t((i + 1) % 6), uint8_t(i % 4)};
        c.name = "Chef " + std::to_string(i + 1);
    }
    if (fill) {
        for (Station& s : sim.stations) {
            // Stations without a component have nothing to portion out and keep their state.
            if (s.component < 0) continue;
            s.state = uint8_t(CookState::Ready);
            s.portions = s.maxPortions;
        }
    }
    session.loop.frameCounter = 0;
    session.settingValues.viewTilt = 1.0f;
}

// Puts the chef 0.86 in front of the station, along its facing, and turns the chef back towards
// it. A station at (3, 2) with facing 0 gives position (3.86, 2) and facing pi.
float TrailerCapture::PlaceChef(int32_t chef, const std::string& station) {
    const int32_t index = session.StationByName(station);
    if (index < 0) throw std::runtime_error("Capture missing station " + station);
    Sim& sim = *session.sim;
    const Station& s = sim.stations[size_t(index)];
    Chef& c = sim.chefs[size_t(chef)];
    c.position = {s.position.x + 0.86f * std::cos(s.facing), s.position.y + 0.86f * std::sin(s.facing)};
    // The old position and the velocity are set as well, so that the jump does not count as
    // movement.
    c.previousPosition = c.position;
    c.velocity = {};
    c.target = index;
    c.facing = s.facing + kPi;
    return c.facing;
}

// Admits a guest through the simulation and replaces the order with a single line for the recipe.
// `guestType` is an index into the shift's customer types, not a type itself.
void TrailerCapture::AddOrder(const std::string& recipe, int32_t guestType, bool seated) {
    Sim& sim = *session.sim;
    const std::vector<int32_t>& types = session.data.shift.customerTypes;
    if (guestType < 0 || size_t(guestType) >= types.size())
        throw std::runtime_error("Capture missing guest type " + std::to_string(guestType));
    // The admission can fail without a sign of its own. The count shows it; otherwise back() would
    // be an earlier guest, whose order would be overwritten.
    const size_t before = sim.customers.size();
    sim.AdmitCustomer(types[size_t(guestType)]);
    if (sim.customers.size() == before) throw std::runtime_error("Capture could not admit a guest for " + recipe);
    Customer& c = sim.customers.back();
    OrderLine line;
    const auto it = session.data.recipeIndex.find(recipe);
    line.recipe = it == session.data.recipeIndex.end() ? -1 : it->second;
    c.lines = {line};
    c.patienceTicks = 21600;
    // 21600 ticks from now are 180 seconds of video, so no guest's patience runs out within a
    // clip.
    c.patienceDeadline = sim.tick + 21600;
    // A seated guest is put at the end of the walk and is there in the first frame. The tea scene
    // passes false, so that its guest is seen arriving.
    if (seated && c.walker >= 0 && size_t(c.walker) < sim.walkers.size()) {
        sim.walkers[size_t(c.walker)].state = 1;
        sim.walkers[size_t(c.walker)].progress = 1.0f;
    }
}

// Puts a new dish in the chef's hands, so that a clip can begin with the container already
// fetched. The extra component is added before the dish is moved; an empty name adds nothing, and
// an unknown name stops the run.
void TrailerCapture::GiveItem(int32_t chef, const std::string& container, const std::string& extra, int32_t extraCount) {
    Sim& sim = *session.sim;
    const auto it = session.data.containerIndex.find(container);
    if (it == session.data.containerIndex.end()) throw std::runtime_error("Capture missing container " + container);
    Dish& d = sim.CreateDish(it->second, 0);
    if (!extra.empty()) {
        const auto comp = session.data.componentIndex.find(extra);
        if (comp == session.data.componentIndex.end()) throw std::runtime_error("Capture missing component " + extra);
        d.AddCount(comp->second, extraCount);
    }
    ItemPlace place;
    place.kind = ItemPlace::Chef;
    place.holder = int16_t(chef);
    place.slot = -1;
    sim.MoveDish(d.id, place);
}

// Both tea clips use this staging, so they show the same performance and differ in the crop. The
// kitchen is not filled: the kettle starts loaded, and the lane holds it, fetches a cup and waits
// until the tea is ready. The opening pause leaves 2.8 seconds for the guest to walk in.
void TrailerCapture::SetUpTeaScene() {
    StartClipShift("b01", 1, false);
    AddOrder("tea", 0, false);
    PlaceChef(0, "kettle");
    session.sim->stations[size_t(session.StationByName("kettle"))].state = uint8_t(CookState::Loaded);
    director.lanes[0].beats = {Beat("", K::Pause, 2.8f),        Beat("kettle", K::Hold),   Beat("rack_cups", K::Act),
                               Beat("kettle", K::WaitReady),     Beat("kettle", K::Act),    Beat("assembly", K::Hold),
                               Beat("window", K::Serve)};
}

void TrailerCapture::SetUpCookingTake() {
    StartClipShift("b02", 1, false);
    PlaceChef(0, "salad_board");
    cookingStation = session.StationByName("salad_board");
    Sim& sim = *session.sim;
    Station& board = sim.stations[size_t(cookingStation)];
    // A dish without a container (-1) carries one unit of the board's own component.
    Dish& d = sim.CreateDish(-1, 0);
    if (board.component >= 0) d.AddCount(board.component, 1);
    ItemPlace place;
    place.kind = ItemPlace::Chef;
    place.holder = 0;
    sim.MoveDish(d.id, place);
    Chef& chef = sim.chefs[0];
    std::string text;
    // The board is loaded and started through the simulation's own calls instead of by writing its
    // state, so the batch is set up as it is in play.
    sim.PickUpOrServe(chef, text);
    chef.work = uint8_t(WorkKind::StartCook);
    sim.FinishWork(chef, board);
    chef.work = 0;
    chef.workLatch = 0;
    std::array<InputFrame, kSeats> frames{};
    // The work button is held for 24 ticks, 0.2 seconds, and the interact press is given on the
    // first tick only, as a press is an edge.
    for (int t = 0; t < 24; ++t) {
        frames[0].interact = t == 0 ? 1 : 0;
        frames[0].work = frames[0].workHeld = 1;
        sim.Tick(frames);
        for (InputFrame& f : frames) f = InputFrame{};
    }
    // StepCookingTake sends nothing but gestures, so the chef has to be at work on the board
    // before the clip begins.
    if (HandsOnStationOf(sim, 0) != cookingStation) throw std::runtime_error("Trailer could not enter cooking via E hold");
}

// Plays the cooking take without the director: each gesture is sent in the one tick that HitTick
// names. The inputs are cleared before every tick, so a gesture cannot be sent twice.
void TrailerCapture::StepCookingTake() {
    Sim& sim = *session.sim;
    for (int sub = 0; sub < 2; ++sub) {
        InputFrames::Clear(session.seats.frames);
        const Station& s = sim.stations[size_t(cookingStation)];
        for (int j = 0; j < int(s.steps); ++j) {
            if (HitTick(s, j) != sim.tick) continue;
            InputFrame& f = session.seats.frames[0];
            // A set bit means 1 and a clear one -1: directions 101 give 1, -1, 1.
            f.cueDirection = (s.directions >> j) & 1u ? 1 : -1;
            // The gesture names its step, station and batch along with the direction, taken from
            // the station's current state.
            f.cueStep = uint8_t(j);
            f.cueStation = int16_t(cookingStation);
            f.cueBatch = s.batchNumber;
        }
        sim.Tick(session.seats.frames);
    }
}

// One step is 1/60 second of video. The director is asked once per step, and the same inputs serve
// both ticks.
void TrailerCapture::DirectorStep() {
    if (cookingStation >= 0) {
        StepCookingTake();
        return;
    }
    Sim& sim = *session.sim;
    std::array<InputFrame, kSeats>& frames = session.seats.frames;
    InputFrames::Clear(frames);
    for (int32_t i = 0; i < sim.chefCount && i < kSeats; ++i) frames[size_t(i)] = director.Step(i);
    sim.Tick(frames);
    // Cleared between the two ticks, so that a press acts once while held buttons and the stick
    // carry on.
    for (InputFrame& f : frames) ClearEdges(f);
    sim.Tick(frames);
}

// Writes a row per chef. A chef who is stuck shows the same beat in row after row; "done" means
// the lane has run past its last beat, and "-" that no station is targeted.
void TrailerCapture::WriteTrace(std::ofstream& trace, int step) {
    const Sim& sim = *session.sim;
    for (int32_t i = 0; i < sim.chefCount && i < kSeats; ++i) {
        const TrailerLane& lane = director.lanes[size_t(i)];
        const Chef& c = sim.chefs[size_t(i)];
        const std::string station = lane.index < lane.beats.size() ? lane.beats[lane.index].station : "done";
        std::string reach = "-";
        if (c.target >= 0 && size_t(c.target) < sim.stations.size()) reach = sim.DefOf(sim.stations[size_t(c.target)]).id;
        trace << float(step) / 60.0f << '\t' << i << '\t' << lane.index << '\t' << station << '\t' << c.position.x << '\t'
              << c.position.y << '\t' << c.serves << '\t' << c.status << '\t' << lane.goal.x << '\t' << lane.goal.y
              << '\t' << lane.path.size() << '\t' << reach << '\n';
    }
}

// Rehearses the staged clip, restores the state and records it. Mode 0 draws the game with its
// interface, 1 a single turning chef, 2 the kitchen without the interface, and 3 the game behind
// the loading wall. A crop with x0 not below x1 keeps the whole picture. `dishes` is what the
// director checks the clip against, in both passes.
void TrailerCapture::RecordClip(const std::string& clip, float seconds, float zoom, int32_t dishes, bool logGuests,
                                int mode, TrailerCrop crop) {
    Sim& sim = *session.sim;
    session.settingValues.viewZoom = zoom;
    // Set before the lanes are saved, so that the rehearsal and the take share the same starting
    // places.
    for (int32_t i = 0; i < kSeats; ++i) director.lanes[size_t(i)].start = sim.chefs[size_t(i)].position;
    const std::unique_ptr<Sim> snapshot = std::make_unique<Sim>(sim);
    const std::array<TrailerLane, kSeats> savedLanes = director.lanes;

    const auto cookingScored = [&]() {
        const Station& s = sim.stations[size_t(cookingStation)];
        return s.steps > 0 && CountBits(s.hitBits, s.steps) == 3;
    };
    {
        std::ofstream trace(fs::path(folder) / (clip + "-trace.tsv"), std::ios::binary | std::ios::trunc);
        if (!trace) throw std::runtime_error("Trailer capture could not write " + clip + "-trace.tsv");
        trace << "seconds\tchef\tbeat\tstation\tx\ty\tserved\tfeedback\tgoal_x\tgoal_y\tpath\ttarget\n";
        // Adding 0.5 rounds to the nearest step, since a product such as 5.7 * 60 may fall just
        // short of 342 as a float.
        const int steps = int(seconds * 60.0f + 0.5f);
        for (int step = 0; step < steps; ++step) {
            DirectorStep();
            // Nothing reads the events during the rehearsal, so they are dropped before they pile
            // up.
            sim.events.clear();
            if (step % 15 == 0) WriteTrace(trace, step);
        }
        // A missed beat stops the run before the encoder starts, and the trace is left behind to
        // show where it happened.
        director.CheckClip(clip, dishes);
        if (cookingStation >= 0 && !cookingScored()) throw std::runtime_error("Trailer cooking take must score three real hits");
    }
    // Assigned in place, so that `sim` and the session still refer to the same object.
    sim = *snapshot;
    // The layout is a pointer, and it has to point at this simulation's own kitchen after the
    // copy, not at another one's.
    sim.layout = &sim.kitchen;
    director.lanes = savedLanes;
    // A rehearsal-only run ends here with the state restored, without a video and without a row in
    // the checks table.
    if (Vorn::Util::GetEnvOr("TAMSEK_TRAILER_REHEARSE", "") == "1") {
        std::printf("Rehearsed %s: %d dishes, all beats complete\n", clip.c_str(), dishes);
        std::fflush(stdout);
        return;
    }

    const fs::path mp4 = fs::absolute(fs::path(folder) / (clip + ".mp4"));
    const fs::path log = fs::absolute(fs::path(folder) / (clip + ".log"));
    Vorn::Util::PipeProcess encoder;
    if (!encoder.Start(EncoderArguments(mp4.string(), width, height), log.string()))
        throw std::runtime_error("Could not start capture encoder");
    std::vector<uint8_t> frame(size_t(width) * size_t(height) * 3);
    // At 30 frames a second, 5.7 seconds give 171 frames, which at two steps each match the 342
    // steps of the rehearsal.
    const int frames = int(seconds * 30.0f + 0.5f);
    CueObserver cues;
    // Both observers are armed after the state is restored, so that what happened in the rehearsal
    // does not count as new.
    cues.Arm(sim);
    session.cues.Arm(sim);
    std::printf("Capturing %s (%d frames)\n", clip.c_str(), frames);
    std::fflush(stdout);

    Vorn::Loading::LoadingScreen& loading = Vorn::Loading::LoadingScreen::Instance();
    if (mode == 3) {
        // One unshown frame first, so that nothing loaded on first use counts as loading work.
        const float clock = session.renderer.time;
        ImGui::GetIO().DisplaySize = ImVec2(float(width), float(height));
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        post->Begin(width, height);
        session.slots.RenderWorld(width, height);
        post->End(width, height);
        Vorn::Window::BindScreenFramebuffer();
        session.slots.DrawUi();
        ImGui::Render();
        if (ImDrawData* data = ImGui::GetDrawData(); data && data->Valid) ImGui_ImplOpenGL3_RenderDrawData(data);
        if (crt) overlay->Draw(width, height, 1.0f);
        Vorn::Window::BindScreenFramebuffer();
        session.renderer.time = clock;
        const fs::path timing = fs::path(folder) / "loading-preview.ini";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // loading starts. Its 120 ticks match the four pulses in each of the first 30 frames
        // below.
        std::ofstream(timing, std::ios::binary | std::ios::trunc) << "ticks=120\n";
        Vorn::Loading::LoadingConfig config;
        config.window = window;
        config.style = Vorn::Loading::KitchenStyle();
        config.style.wallColour = 0x273936;
        config.style.patternColour = 0x3a4b47;
        config.timingFile = timing;
        config.redrawInterval = 1.0 / 30.0;
        config.seed = 20261021;
        config.fixedClearStep = 1.0 / 30.0;  // the wall falls in video time, however slow a frame renders
        loading.Start(config);
    }
    // Ends the encoder and the loading screen before throwing. The loading screen is a shared
    // instance and would otherwise stay active after the failed clip.
    const auto fail = [&](const std::string& message) {
        encoder.Close();
        if (mode == 3 && loading.active) loading.Stop();
        throw std::runtime_error(message);
    };

    bool guestLogged = false;
    for (int f = 0; f < frames; ++f) {
        glfwPollEvents();
        if (mode == 3) {
            // Loading fills the first second of video: 30 frames of four pulses make the 120 ticks
            // of the timing file, and frame 30 ends it.
            if (f < 30)
                for (int k = 0; k < 4; ++k) Vorn::Loading::Pulse();
            if (f == 30) Vorn::Loading::Finish(0);
        }
        for (int sub = 0; sub < 2; ++sub) {
            DirectorStep();
            // The time is that of the half frame: frame 45 with sub 1 is 45.5 / 30, about 1.52
            // seconds.
            const double t = (sub * 0.5 + f) / 30.0;
            // Logged once per clip, when the first guest's walk is over.
            if (logGuests && !guestLogged && !sim.walkers.empty() && sim.walkers[0].state >= 1) {
                events << clip << '\t' << t << '\t' << 19 << '\t' << 10 << '\t' << sim.walkers[0].customer << '\n';
                guestLogged = true;
            }
            // Events without a sound have a negative CueSound and leave no row.
            for (const SimEvent& e : sim.events)
                if (CueSound(e.kind) >= 0)
                    events << clip << '\t' << t << '\t' << CueSound(e.kind) << '\t' << int(e.kind) << '\t' << e.a << '\n';
            // Cues share the sound column, moved up by 49, so cue 3 is written as 52. The -1
            // stands where a simulation event would have its kind.
            for (int cue : cues.Poll(sim, -1)) events << clip << '\t' << t << '\t' << cue + 49 << '\t' << -1 << '\t' << 0 << '\n';
            session.IncidentToasts();
            // Cleared after every step, once its readers are done, so that no event is logged
            // twice.
            sim.events.clear();
        }
        // The clock moves by the length of a video frame, not by real time, so slow rendering does
        // not show in the clip.
        session.renderer.time += 1.0f / 30.0f;

        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(float(width), float(height));
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        post->Begin(width, height);
        if (mode == 0 || mode == 3) {
            session.slots.RenderWorld(width, height);
            post->End(width, height);
            Vorn::Window::BindScreenFramebuffer();
            session.slots.DrawUi();
        } else if (mode == 1) {
            glClearColor(0.98f, 0.96f, 0.9f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // 0 for the first 90 frames and 1 from then on, which changes the look and the hand
            // style halfway through the six seconds.
            const int v = std::min(f / 90, 1);
            std::array<Chef, kSeats> row{};
            // Works on a copy, so that the simulation's chef keeps its own look.
            row[0] = sim.chefs[0];
            row[0].look = {uint8_t(v), uint8_t((v + 1) % 8), uint8_t(v % 6), uint8_t(v % 4)};
            row[0].twoHands = uint8_t(v % 2);
            // Sweeps from -0.55 at frame 0 to 1.1 - 0.55 = 0.55 at frame 89, then starts over at
            // frame 90 with the second look.
            const float turn = float(f - 90 * (f / 90)) * 1.1f / 89.0f - 0.55f;
            session.renderer.RenderChefLineup(row.data(), 1, width, height, Renderer::Rect{0, 0, width, height},
                                              1.0f / 30.0f, turn, 0);
            post->End(width, height);
        } else {
            glClearColor(0.82f, 0.85f, 0.77f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            session.renderer.zoom = zoom;
            session.renderer.Render(session.data, sim.Layout(), sim, width, height, 1.0f / 30.0f,
                                    Renderer::Rect{0, 0, width, height});
            post->End(width, height);
        }
        Vorn::Window::BindScreenFramebuffer();
        glViewport(0, 0, width, height);
        ImGui::Render();
        if (ImDrawData* data = ImGui::GetDrawData(); data && data->Valid) ImGui_ImplOpenGL3_RenderDrawData(data);
        // The crop counts from the top and OpenGL from the bottom, so y is turned round: at height
        // 1080, the rows 140 to 725 are read from 355 to 940. The region is stretched into the
        // target and copied back, because a blit between overlapping areas of one framebuffer is
        // undefined.
        if (crop.x0 < crop.x1) {
            const unsigned screen = Vorn::Window::ScreenFramebuffer();
            glBindFramebuffer(GL_READ_FRAMEBUFFER, screen);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.Framebuffer());
            glBlitFramebuffer(crop.x0, height - crop.y1, crop.x1, height - crop.y0, 0, 0, width, height,
                              GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, target.Framebuffer());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screen);
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            Vorn::Window::BindScreenFramebuffer();
        }
        // Drawn after the crop, so that the overlay keeps its own scale and is not stretched with
        // the picture.
        if (crt) overlay->Draw(width, height, 1.0f);
        Vorn::Window::BindScreenFramebuffer();
        if (mode == 3) Vorn::Loading::CheckWallCleared(width, height);
        Vorn::Window::BindScreenFramebuffer();
        // Empties older errors first, so that the check below speaks for the read-back alone.
        while (glGetError() != GL_NO_ERROR) {
        }
        Vorn::Gl::ReadPixelsRgb(width, height, frame.data());
        if (glGetError() != GL_NO_ERROR) fail("Capture GL error");
        if (!encoder.Write(frame.data(), frame.size())) fail("Capture encoder stopped");
    }
    // Waits for the encoder to end, so that the file size taken below is the final one. The error
    // message names the log.
    if (encoder.Close() != 0) throw std::runtime_error("Capture encode failed: " + log.string());
    if (mode == 3 && (loading.active || loading.clearing)) throw std::runtime_error("Trailer loading wall did not clear");
    // The take is checked like the rehearsal, since a video of a performance that went differently
    // must not pass.
    director.CheckClip(clip, dishes);
    if (cookingStation >= 0 && !cookingScored()) throw std::runtime_error("Captured cooking take lost a hit");
    const auto bytes = fs::file_size(mp4);
    // The row is written once every check has passed, and flushed so that finished clips stay
    // listed if a later one throws.
    checks << clip << '\t' << frames << '\t' << dishes << '\t' << bytes << "\tpassed\n";
    checks.flush();
    std::printf("%s: dishes=%d, completed orders=%d, beats=%zu\n", clip.c_str(), dishes, sim.served,
                director.lanes[0].index);
    std::fflush(stdout);
}

namespace {

// An empty list means all clips; otherwise the name has to match in full.
bool Wanted(const TrailerCapture& c, const std::string& clip) {
    if (c.onlyClips.empty()) return true;
    for (const std::string& n : c.onlyClips)
        if (n == clip) return true;
    return false;
}

// The setting and the interface's global language have to change together.
void SetLanguage(Session& s, int language) { s.settingValues.language = UI::Language = language; }

}  // namespace

void TrailerCapture::RecordAll() {
    if (Wanted(*this, "made-with")) {
        StartClipShift("b01", 1, false);
        PlaceChef(0, "kettle");
        // No order and no beats: the 84 frames are 30 of loading and 54 for the wall to clear.
        RecordClip("made-with", 2.8f, 1.12f, 0, false, 3);
    }
    if (Wanted(*this, "tea-story")) {
        SetUpTeaScene();
        RecordClip("tea-story", 24, 1.12f, 1, true, 0);
    }
    if (Wanted(*this, "tea-close")) {
        SetUpTeaScene();
        RecordClip("tea-close", 24, 1.12f, 1, true, 0, {380, 140, 1420, 725});
    }
    if (Wanted(*this, "koshary")) {
        StartClipShift("k01", 1, true);
        AddOrder("koshary", 0, true);
        PlaceChef(0, "pot_rice");
        GiveItem(0, "bowl_small");
        // The chef starts with the bowl in hand, and the beats are the route past the filled
        // stations in the order of the walk.
        director.lanes[0].beats = {Beat("pot_rice", K::Act),     Beat("pot_pasta", K::Act),    Beat("pot_lentils", K::Act),
                                   Beat("pot_sauce", K::Act),    Beat("fryer_onions", K::Act), Beat("assembly", K::Hold),
                                   Beat("window", K::Serve)};
        RecordClip("koshary", 16, 1.12f, 1, false, 0);
    }
    const char* twoChefs[] = {"two-chefs", "two-chefs-arabic", "two-chefs-keyart"};
    const int twoModes[] = {0, 0, 2};
    // The same performance is recorded three times: in English, in Arabic and, in mode 2, without
    // the interface.
    for (int k = 0; k < 3; ++k) {
        if (!Wanted(*this, twoChefs[k])) continue;
        SetLanguage(session, k == 1 ? 1 : 0);
        StartClipShift("b02", 2, true);
        AddOrder("ful_sandwich", 1, true);
        AddOrder("tea", 4, true);
        PlaceChef(0, "pot_ful");
        GiveItem(0, "roll");
        PlaceChef(1, "rack_cups");
        session.sim->chefs[1].twoHands = 0;  // the quick-hands style
        director.lanes[0].beats = {Beat("pot_ful", K::Act), Beat("salad_board", K::Act), Beat("assembly", K::Hold),
                                   Beat("window", K::Serve)};
        director.lanes[1].beats = {Beat("", K::Pause, 1.15f), Beat("rack_cups", K::Act), Beat("kettle", K::Act),
                                   Beat("assembly", K::Hold), Beat("window", K::Serve)};
        RecordClip(twoChefs[k], 20, 1.12f, 2, false, twoModes[k]);
        // Put back after each take, so that the Arabic text does not reach the clips that follow.
        SetLanguage(session, 0);
    }
    if (Wanted(*this, "four-chefs")) {
        StartClipShift("g06", 4, true);
        AddOrder("tea", 0, true);
        AddOrder("canned_drink", 1, true);
        AddOrder("rice_pudding", 2, true);
        AddOrder("pickles", 4, true);
        PlaceChef(0, "kettle");
        GiveItem(0, "cup");
        PlaceChef(1, "rack_cans");
        PlaceChef(2, "jar_dessert");
        GiveItem(2, "dessert_cup");
        PlaceChef(3, "jar_pickles");
        GiveItem(3, "side_plate");
        auto& l = director.lanes;
        l[0].beats = {Beat("kettle", K::Act), Beat("assembly", K::Hold), Beat("window", K::Serve, 0, 0), Beat("", K::Return)};
        l[1].beats = {Beat("rack_cans", K::Act), Beat("window", K::Serve, 0, 1), Beat("", K::Return)};
        l[2].beats = {Beat("jar_dessert", K::Act), Beat("assembly", K::Hold), Beat("window", K::Serve, 0, 1),
                      Beat("", K::Return)};
        l[3].beats = {Beat("jar_pickles", K::Act), Beat("assembly", K::Hold), Beat("window", K::Serve, 0, 0),
                      Beat("", K::Return)};
        RecordClip("four-chefs", 20, 1.12f, 4, false, 0);
    }
    if (Wanted(*this, "salad")) {
        SetUpCookingTake();
        RecordClip("salad", 5.7f, 1.12f, 0, false, 0);
    }
    if (Wanted(*this, "chef-style")) {
        StartClipShift("b01", 1, true);
        RecordClip("chef-style", 6, 1.0f, 0, false, 1);
    }
    if (Wanted(*this, "eight-chefs")) {
        StartClipShift("g06", 8, true);
        AddOrder("kofta_sandwich", 0, true);
        AddOrder("tea", 1, true);
        AddOrder("canned_drink", 2, true);
        AddOrder("rice_pudding", 3, true);
        AddOrder("pickles", 4, true);
        AddOrder("molokhia_rice", 5, true);
        // The six orders have to give the eight dishes that the clip is checked for, so the guests
        // of types 0 and 5, the kofta sandwich and the molokhia, get their line twice: 6 + 2 = 8.
        for (Customer& c : session.sim->customers) {
            const int32_t type = c.kind;
            const auto& types = session.data.shift.customerTypes;
            if ((types.size() > 0 && type == types[0]) || (types.size() > 5 && type == types[5]))
                if (!c.lines.empty()) c.lines.push_back(c.lines[0]);
        }
        const char* starts[8][2] = {{"grill_kofta", "roll"}, {"kettle", "cup"},           {"rack_cans", ""},
                                    {"jar_dessert", "dessert_cup"}, {"salad_board", "roll"}, {"pot_molokhia", "plate"},
                                    {"jar_pickles", "side_plate"},  {"pot_rice", "plate"}};
        for (int32_t i = 0; i < 8; ++i) {
            PlaceChef(i, starts[i][0]);
            // An empty container name leaves the chef's hands free, as for chef 2. Chef 4 starts
            // with two kofta in the roll and chef 7 with one molokhia on the plate.
            if (*starts[i][1]) GiveItem(i, starts[i][1], i == 4 ? "kofta" : i == 7 ? "molokhia" : "", i == 4 ? 2 : 1);
        }
        auto& l = director.lanes;
        // Two acts at the grill give this sandwich the same two kofta that chef 4 starts with.
        l[0].beats = {Beat("grill_kofta", K::Act),      Beat("grill_kofta", K::Act),      Beat("salad_board", K::Act),
                      Beat("assembly", K::Hold, 0, 2),  Beat("window", K::Serve, 0, 0),   Beat("", K::Return)};
        l[1].beats = {Beat("kettle", K::Act), Beat("assembly", K::Hold, 0, 2), Beat("window", K::Serve, 0, 0), Beat("", K::Return)};
        l[2].beats = {Beat("rack_cans", K::Act), Beat("window", K::Serve, 0, 1), Beat("", K::Return)};
        l[3].beats = {Beat("jar_dessert", K::Act), Beat("assembly", K::Hold, 0, 3), Beat("window", K::Serve, 0, 1),
                      Beat("", K::Return)};
        l[4].beats = {Beat("salad_board", K::Act), Beat("assembly", K::Hold, 0, 1), Beat("window", K::Serve, 0, 0),
                      Beat("", K::Return)};
        l[5].beats = {Beat("pot_molokhia", K::Act), Beat("pot_rice", K::Act), Beat("assembly", K::Hold, 0, 0),
                      Beat("window", K::Serve, 0, 1), Beat("", K::Return)};
        l[6].beats = {Beat("jar_pickles", K::Act), Beat("assembly", K::Hold, 0, 3), Beat("window", K::Serve, 0, 1),
                      Beat("", K::Return)};
        l[7].beats = {Beat("pot_rice", K::Act), Beat("assembly", K::Hold, 0, 0), Beat("window", K::Serve, 0, 1),
                      Beat("", K::Return)};
        RecordClip("eight-chefs", 28, 1.12f, 8, false, 2);
    }
}

// Returns false when no folder is set, so that the caller can go on as usual, and true after a
// complete recording. Failures leave as exceptions.
bool RunTrailerCapture(const Vorn::Games::GameSpec& spec) {
    const std::string folder = Vorn::Util::GetEnvOr("TAMSEK_TRAILER_DIR", "");
    if (folder.empty()) return false;
    CheckTrailerFolder(folder);
    fs::create_directories(folder);
    GLFWwindow* window = glfwGetCurrentContext();
    if (window) {
        glfwSetWindowAttrib(window, GLFW_DECORATED, GLFW_FALSE);
        FitWindow(window, 1920, 1080);
    }
    // Without waiting for the screen's refresh, frames are recorded as fast as they can be drawn
    // and encoded.
    Vorn::Present::SetSwapInterval(0);
    // Made before the session and outside its scope, so that it is still there while the session
    // is taken down.
    const CaptureInterface interface(1.0f / 30.0f, ImVec2(1920, 1080));
    {
        // The session gets a save path inside the output folder and a fresh profile, so the clips
        // do not depend on a player's progress.
        Session session(false, Vorn::Games::GameSpec(spec), (fs::path(folder) / "capture-save.ini").string());
        session.profile = CampaignProfile{};
        session.profile.discord_presence = false;
        session.tours.kind = 2;
        TrailerCapture capture(session, window, folder);
        capture.RecordAll();
    }
    std::printf("Trailer capture complete: %s\n", folder.c_str());
    std::fflush(stdout);
    return true;
}

}  // namespace Tamsek
