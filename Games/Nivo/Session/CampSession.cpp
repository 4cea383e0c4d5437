// The play view's set-up and per-frame motion: fonts and the snow texture, view metrics, the
// start of a run, decor, particles, darkness, the camera with its effect lists, and the
// objective line.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "Engine/App/AppShell.h"
#include "Engine/Assets/AssetRoot.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace fs = std::filesystem;

namespace Nivo {

using Vorn::Canvas2D::Paint;
using CRgba = Vorn::Canvas2D::Rgba;

namespace {
constexpr double kPi = 3.141592653589793;

// The tileable snow: soft patches drawn nine times round the tile, then specks.
void PaintSnow(Vorn::Canvas2D::Context& c) {
    // The generator starts from a fixed seed, so the snow looks the same each time it is painted.
    // Its first step gives 7 * 16807 = 117649. The state must be 64-bit, because the product
    // before the modulo can far exceed the 32-bit range.
    int64_t s = 7;
    auto U = [&] {
        s = s * 16807 % 2147483647;
        return static_cast<double>(s) / 2147483647;
    };
    c.SetGlobalAlpha(1);
    c.SetFillStyle(Paint::Solid(CRgba::FromHex("#E8F0EE", 1)));
    c.FillRect(0, 0, 256, 256);
    for (int i = 0; i < 46; ++i) {
        // The four values are drawn from left to right, so reordering them or adding a draw
        // changes every patch after it. The patches are 18 to 64 wide in radius and 0.35 to 0.65
        // of that in height.
        const double x = 256 * U(), y = 256 * U(), rx = 46 * U() + 18, ry = (0.3 * U() + 0.35) * rx;
        c.SetFillStyle(Paint::Solid(i % 3 == 0 ? CRgba(255, 255, 255, 140 / 255.0) : CRgba(206, 222, 221, 56 / 255.0)));
        // A patch that crosses one edge has to come in again at the opposite one, or the seams
        // would show. No radius exceeds 64, so a single ring of copies round the 256 tile is
        // enough.
        for (int ox = -256; ox <= 256; ox += 256)
            for (int oy = -256; oy <= 256; oy += 256) {
                c.BeginPath();
                c.Ellipse(x + ox, y + oy, rx, ry, 0, 0, 2 * kPi);
                c.Fill();
            }
    }
    c.SetFillStyle(Paint::Solid(CRgba(255, 255, 255, 230 / 255.0)));
    for (int i = 0; i < 70; ++i) {
        const double x = 256 * U(), y = 256 * U();
        c.FillRect(x, y, 1.4, 1.4);
    }
}

// These are the states whose survivors can leave footprints in UpdateCamera.
bool Walks(int32_t state) {
    return state == SurvivorState::follow || state == SurvivorState::to_hut || state == SurvivorState::to_seat ||
           state == SurvivorState::worker;
}
}  // namespace

// Returns false at the first font file that is missing, and graphicsReady is then left as it was.
bool Session::InitGraphics() {
    fs::path dir = spec.dir / "Fonts";
    // A relative game folder is looked up under the asset root when one is set; an absolute one is
    // used as it stands.
    if (dir.is_relative() && !Vorn::Package::AssetRoot.empty()) dir = Vorn::Package::AssetRoot / dir;
    dir = dir.lexically_normal();
    const char* names[4] = {"OpenSans-Regular.ttf", "OpenSans-Semibold.ttf", "OpenSans-Bold.ttf", "OpenSans-ExtraBold.ttf"};
    for (int i = 0; i < 4; ++i) {
        // With the error code, exists reports a failed lookup as false instead of throwing.
        std::error_code ec;
        // A session made without the game folder (tests of other parts) draws nothing.
        if (!fs::exists(dir / names[i], ec)) return false;
        fonts[size_t(i)] = canvas.LoadFont((dir / names[i]).string());
    }
    // The faces are shared by all of the UI, so they are set only after all four files have been
    // found. The indices follow the order of the names above.
    Ui::FaceRegular = fonts[0];
    Ui::FaceSemibold = fonts[1];
    Ui::FaceBold = fonts[2];
    Ui::FaceExtraBold = fonts[3];
    // The texture needs the window's GL context; without one the ground is a plain fill.
    if (glfwGetCurrentContext()) snowImage = canvas.CreateImage(256, 256, PaintSnow);
    graphicsReady = true;
    return true;
}

// Takes framebuffer pixels and derives the view in UI units: 2560 by 1440 at a ratio of 2 gives
// 1280 by 720. The rescue zoom is applied here from the time that UpdateCamera counts, so the zoom
// only moves on when this is called again.
void Session::SetViewport(int width, int height) {
    fbW = width;
    fbH = height;
    if (GLFWwindow* window = glfwGetCurrentContext()) {
        float sx = 1, sy = 1;
        glfwGetWindowContentScale(window, &sx, &sy);
        ratio = UiScaleFor(dprOverride, sx > 0 ? sx : 1);
        const Vorn::Window::SafeArea safe = Vorn::Window::SafeAreaInsets(window);
        // The insets are stored as top, right, bottom and left, in UI units. With a width of 2400,
        // safe.x at 100, safe.width at 2200 and a ratio of 2, left and right are both 50. An empty
        // safe area leaves the earlier insets in place.
        if (safe.width > 0 && safe.height > 0) {
            insets[0] = safe.y / ratio;
            insets[1] = (width - safe.x - safe.width) / ratio;
            insets[2] = (height - safe.y - safe.height) / ratio;
            insets[3] = safe.x / ratio;
        }
    } else if (dprOverride > 0) {
        // Without a window only the override can set the ratio; otherwise the last one stays.
        ratio = dprOverride;
    }
    viewH = height / ratio;
    viewW = width / ratio;
    // An ad clip's shot may ease the zoom.
    worldZoom = user.viewZoom * ViewSizeFactor(viewW, viewH) * (captureOn && driver->ClipZoom() > 0 ? driver->ClipZoom() : 1.0);
    if (rescueZoom) {
        const double u = std::min(rescueZoomT / 0.85, 1.0);
        // Eases in and out over 0.85 seconds. A quarter of the way e is 0.125, halfway it is 0.5
        // and the zoom 1.225 times, and at the end it holds at 1.45 times.
        const double e = u < 0 ? 0 : u < 0.5 ? 2 * u * u : 1 - (2 - 2 * u) * (2 - 2 * u) / 2;
        worldZoom *= 1 + 0.45 * e;
    }
    labelScale = LabelScaleFor(viewW, viewH);
    panelScale = PanelScaleFor(viewW, viewH);
    uiSize = user.uiScale;
    // The rescue foot card (12 + 52 UI units at the bottom, in the UI zoom) takes the room the
    // rescue screens keep free for it: 70 × the lower-card factor, or 70 u × the banner fraction.
    rescue.lowerCard = UiZoom();
    rescue.bannerFraction = UiZoom() / UiScale();
}

double Session::UiZoom() const { return uiSize; }

double Session::Darkness() const { return simLive ? PhaseDarkness(sim) : 0; }

double Session::AmbientLight() const { return simLive ? Nivo::AmbientLight(sim) : 0; }

void Session::StartGame(int32_t seed, bool attractRun, const RunConfig& config) {
    // The simulation is built first, since the camera below reads the player from it. If that
    // fails, nothing else is reset, simLive is false so that the per-frame code does nothing, and
    // a game meant for play goes to mode 2 instead of 1.
    if (!BuildSim(seed, config)) {
        simLive = false;
        mode = attractRun ? 0 : 2;
        return;
    }
    stepAccum = 0;
    rescuePending = false;
    rescueSurvivor = -1;
    titleCamp = attractRun;
    if (sim.params.infinite) sights.decor.clear();
    else ScatterDecor(seed);
    sights.particles.clear();
    sights.footprints.clear();
    sights.floatTexts.clear();
    bursts.clear();
    sights.wolfGaits.clear();
    // These flags and the hearth count let HandleSimEvents give its once-only banners afresh in
    // each run.
    hearthOutShown = false;
    coldHearths = 0;
    guardBanner = false;
    rescueZoom = false;
    boatTime = -1;
    // The camera is put straight on the player, with the same 40 unit offset that UpdateCamera
    // aims for, so it does not glide in from the previous camp. In the title camp it then stays
    // here.
    cameraX = sim.player.x;
    cameraY = sim.player.y - 40;
    mode = attractRun ? 0 : 1;
    objectiveText.clear();
    if (!attractRun && !captureOn && stats) {
        const RunConfig& c = sim.config;
        // Code 8 is kept for endless play, so chapters 0 to 7 count under their own number and
        // chapter 8 becomes 9.
        const int32_t code = c.endless ? 8 : c.chapter < 8 ? c.chapter : c.chapter + 1;
        stats->Count("run_start", code, c.storm != 0 ? "storm" : c.deep ? "deep" : "", -1, 0);
    }
}

void Session::ScatterDecor(int32_t seed) { sights.decor = DecorRing(seed, LiveTuning().world_radius); }

// Each particle varies round the given values: 0.4 to 1.2 times the speed, 0.6 to 1.3 times the
// rise, and 0.7 to 1.3 times the life and size. With reduced effects about six in ten are skipped,
// so a call for 30 gives about 12.
void Session::SpawnParticles(int32_t kind, double x, double y, int32_t count, const ParticleParams& p) {
    for (int32_t i = 0; i < count; ++i) {
        if (user.reducedEffects && Random() < 0.6) continue;
        const double a = 2 * kPi * Random();
        const double s = (0.8 * Random() + 0.4) * p.speed;
        Particle q;
        q.kind = kind;
        q.x = x;
        q.y = y;
        q.z = p.height;
        q.vx = std::cos(a) * s;
        // Halving the y part flattens the circle of directions into an ellipse on the ground; the
        // height above the ground is kept apart in z.
        q.vy = std::sin(a) * s * 0.5;
        q.vz = (0.7 * Random() + 0.6) * p.rise;
        q.life = (0.6 * Random() + 0.7) * p.life;
        q.size = (0.6 * Random() + 0.7) * p.size;
        q.spin = 2 * kPi * Random();
        q.colour = p.colour;
        sights.particles.push_back(q);
    }
}

void Session::AddFloatText(double x, double y, const std::string& text, const CRgba& colour) {
    sights.floatTexts.push_back({x, y, text, colour, 0});
}

// Uses up what the event handlers left behind: the shake, the boat's clock, the rescue zoom and
// the stolen logs.
void Session::UpdateCamera(double dt) {
    if (!simLive) return;
    // The zoom leads into a rescue game; it is over once the game has begun or was let go.
    if (rescueZoom) {
        rescueZoomT += dt;
        // While a rescue is pending the zoom holds at its full size beyond 0.85 seconds. Leaving
        // mode 1 ends it at once.
        if (mode != 1 || (!rescuePending && rescueZoomT > 0.85)) rescueZoom = false;
    }
    // The camera looks a little ahead of the player: at 200 units per second it aims 44 units in
    // front. The cases below overwrite this target in turn, so the last that applies wins, and a
    // rescue beats them all.
    double tx = sim.player.x + 0.22 * sim.player.vx, ty = sim.player.y + 0.22 * sim.player.vy - 40;
    if (lookOn) tx = lookX, ty = lookY;
    if (captureOn) driver->ClipLook(tx, ty);
    // Aiming at its own position keeps the camera still.
    if (titleCamp && mode == 0) tx = cameraX, ty = cameraY;
    const bool zooming = rescueZoom && rescueIndex >= 0 && static_cast<size_t>(rescueIndex) < sim.survivors.size();
    if (zooming) {
        tx = sim.survivors[size_t(rescueIndex)].x;
        ty = sim.survivors[size_t(rescueIndex)].y - 50;
    }
    // The exponential makes the glide independent of the frame rate, because two half steps cover
    // the same way as one whole step. At rate 5 and a dt of 0.1, k is about 0.61 and the camera
    // closes 39 percent of the gap.
    const double k = std::exp(-(rescueZoom ? 9.0 : 5.0) * dt);
    cameraX += (tx - cameraX) * (1 - k);
    cameraY += (ty - cameraY) * (1 - k);
    shake = std::max(0.0, shake - 2.2 * dt);
    // The list is walked from the end so that erasing moves only elements already handled. The
    // continue after the erase is needed, since p no longer refers to the same particle.
    for (size_t i = sights.particles.size(); i-- > 0;) {
        Particle& p = sights.particles[i];
        p.age += dt;
        if (p.age >= p.life) {
            sights.particles.erase(sights.particles.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.spin += 6 * dt;
        // Kinds 1 and 2 float on without gravity. The others fall and bounce: one that lands at
        // 200 downwards leaves at 50 upwards, with its sideways speed cut to 60 percent.
        if (p.kind == 1 || p.kind == 2) {
            p.z += p.vz * dt;
            p.vx *= 0.98;
        } else {
            p.vz -= 520 * dt;
            p.z += p.vz * dt;
            if (p.z < 0) {
                p.z = 0;
                p.vz = -0.25 * p.vz;
                p.vx *= 0.6;
                p.vy *= 0.6;
            }
        }
    }
    auto age = [dt](auto& list, auto gone) {
        for (size_t i = list.size(); i-- > 0;) {
            list[i].age += dt;
            if (gone(list[i])) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
    };
    age(sights.floatTexts, [](const FloatText& f) { return f.age > 1.6; });
    age(bursts, [](const Burst& b) { return b.age >= b.duration; });
    age(sights.thanksNotes, [](const ThanksNote& n) { return n.age > 3.4; });
    // Negative means no boat, so the clock only runs once Ev::boat has set it to 0.
    if (boatTime >= 0) boatTime = std::min(1000.0, boatTime + dt);
    age(sights.footprints, [](const Footprint& f) { return f.age > 7; });
    const double warm = sim.FireRadius();
    // Adds up the distance walked and sets a print every 24 units or so, on alternate sides: the
    // side starts at 0, becomes -1 and then flips. Close to the fire, within 0.8 of its radius,
    // the steps still count but leave no print.
    auto walk = [&](double x, double y, double vx, double vy, bool moving, double& stride, int32_t& side) {
        if (!moving) return;
        double speed = std::hypot(vx, vy);
        stride += speed * dt;
        if (stride > 24) {
            stride = 0;
            side = side == 0 ? -1 : -side;
            if (std::hypot(x, y) > 0.8 * warm) {
                if (speed == 0) speed = 1;
                // The print lies 5 units to the side of the path, at right angles to the movement.
                // Walking along +x with side -1 puts it at y - 5 and the next one at y + 5.
                sights.footprints.push_back({x - vy / speed * 5 * side, y + vx / speed * 5 * side, std::atan2(vy, vx), 0});
                // Beyond 260 prints the oldest, at the front, is dropped.
                if (sights.footprints.size() > 260) sights.footprints.erase(sights.footprints.begin());
            }
        }
    };
    walk(sim.player.x, sim.player.y, sim.player.vx, sim.player.vy, sim.player.running, sights.playerStride, sights.playerSide);
    // The stride lists run parallel to sim.survivors by index. When the number of survivors
    // changes they are resized and everyone starts a new stride; without this the loop below could
    // read past their end.
    if (sights.walkerStride.size() != sim.survivors.size()) {
        sights.walkerStride.assign(sim.survivors.size(), 0);
        sights.walkerSide.assign(sim.survivors.size(), 0);
    }
    for (size_t i = 0; i < sim.survivors.size(); ++i) {
        const Survivor& v = sim.survivors[i];
        if (Walks(v.state)) walk(v.x, v.y, v.vx, v.vy, v.moving, sights.walkerStride[i], sights.walkerSide[i]);
    }
    Draw::WolfScene scene;
    scene.dt = dt;
    scene.time = clock;
    scene.playerX = sim.player.x;
    scene.playerY = sim.player.y;
    scene.night = sim.phase == 1;
    // Logs still on their way to the stack count as carried.
    scene.tempting = sim.player.stack + sim.player.incoming > LiveTuning().wolves_raid_logs;
    scene.biteLogs = stolenLogs;
    std::vector<Draw::WolfTrack> tracks;
    tracks.reserve(sim.wolves.size());
    for (const Wolf& w : sim.wolves) tracks.push_back(Draw::TrackOf(w));
    Draw::BuildPoses(sights.wolfGaits, tracks, scene, sights.wolfGaitCounter);
    // Cleared after the poses are built, so that one bite is not passed on again in the next
    // frame.
    stolenLogs = -1;
    // At least 1, so the division below cannot be by zero.
    const double cap = std::max(1, sim.FuelCap());
    // A chance per frame that works out as a rate per second: 6 puffs with a full fire, 4 with a
    // half-full one, and none when it is out. At 60 frames a second a full fire has a 0.1 chance
    // in each frame.
    if (sim.fuel > 0 && (sim.fuel / cap * 4 + 2) * dt > Random()) {
        Particle p;
        p.kind = 2;
        p.x = 0;
        p.y = 10;
        // The smoke starts 16 higher with each furnace level, the same step that the objective's
        // furnace marker uses.
        p.z = 108 + 16 * sim.furnace_level;
        p.vx = 8 + 10 * Random();
        p.vz = 40 + 20 * Random();
        p.life = 2.4;
        p.size = 9;
        p.colour = CRgba::Floats(0, 0, 0, 1);
        sights.particles.push_back(p);
    }
    for (const Building& b : sim.buildings) {
        if (b.kind != BuildKind::hut || b.residents <= 0) continue;
        if (1.2 * dt > Random()) {
            Particle p;
            p.kind = 2;
            p.x = b.x + 28;
            p.y = b.y;
            p.z = 118;
            p.vx = 6 + 6 * Random();
            p.vz = 30;
            p.life = 2;
            p.size = 6;
            p.colour = CRgba::Floats(0, 0, 0, 1);
            sights.particles.push_back(p);
        }
    }
    const double dark = PhaseDarkness(sim);
    const bool blizzard = sim.gust_left > 0;
    // The first match wins, so spring thins the snow even if a gust is blowing. Reduced effects
    // keep 40 percent, which turns 260 flakes into 104.
    int32_t want = sim.spring ? 18 : sim.params.lantern ? 26 : blizzard ? 260 : dark > 0.2 ? 170 : 80;
    if (user.reducedEffects) want = static_cast<int32_t>(want * 0.4);
    while (static_cast<int32_t>(sights.snowflakes.size()) < want) {
        Snowflake f;
        f.x = Random() * viewW;
        f.y = Random() * viewH;
        f.size = Random();
        f.phase = 2 * kPi * Random();
        sights.snowflakes.push_back(f);
    }
    // Surplus flakes normally go at once, but in spring at most three per frame, so the snow dies
    // away: from 260 down to 18 takes 81 frames.
    for (int n = 0; static_cast<int32_t>(sights.snowflakes.size()) > want && (!sim.spring || n < 3); ++n) sights.snowflakes.pop_back();
    // In the dark the wind swings slowly between 30 and 110.
    const double drift = blizzard ? 520 : dark > 0.2 ? 40 * std::sin(0.5 * sim.t) + 70 : 18;
    for (Snowflake& f : sights.snowflakes) {
        f.phase += 2 * dt;
        f.y += (50 * f.size + 24) * dt * labelScale;
        f.x += (12 * std::sin(f.phase) + (f.size + 0.5) * drift) * dt;
        // Flakes wrap 6 units outside the view, where the jump is less noticeable. One that has
        // fallen through gets a new x, so the same pattern does not come round again.
        if (f.y > viewH + 6) {
            f.y = -6;
            f.x = Random() * viewW;
        }
        if (f.x > viewW + 6) f.x = -6;
        if (f.x < -6) f.x = viewW + 6;
    }
    if (mode == 1 && sim.player.running && sim.player.respawn <= 0) {
        sights.playerStep += std::hypot(sim.player.vx, sim.player.vy) * dt;
        // One step sound for every 40 units or so, switching to the snow sound beyond 0.85 of the
        // fire's radius.
        if (sights.playerStep > 40) {
            sights.playerStep = 0;
            sound->PlayCue(std::hypot(sim.player.x, sim.player.y) > 0.85 * warm ? "step_snow" : "step_soft", CueParams{});
        }
    }
    // The line the HUD shows this frame.
    if (mode == 1) {
        // In modes other than 0 and 1 neither branch runs, so the last line and its alert stay as
        // they were.
        const Objective objective = CurrentObjective();
        objectiveText = objective.text;
        hudState.objectiveAlertOn = objective.urgent;
    } else if (mode == 0) {
        objectiveText.clear();
        hudState.objectiveAlertOn = false;
    }
    if (runBanner.seconds > 0) {
        runBanner.seconds -= dt;
        if (runBanner.seconds <= 0) runBanner.shown = false;
    }
}

std::string Session::ObjectiveText(const std::string& name, const std::vector<UiArg>& args) {
    return gate.UiTextV("texts", "objective." + name, false, args.data(), static_cast<int>(args.size()));
}

// The order of the tests is the order of importance: the first that applies sets the line, perhaps
// a marker and the alert, and returns. Moving a test changes what the player is told when several
// apply. Without a live simulation the objective is empty.
Objective Session::CurrentObjective() {
    Objective o;
    if (!simLive) return o;
    const Tuning& T = LiveTuning();
    const Player& p = sim.player;
    const double cap = std::max(1, sim.FuelCap());
    auto target = [&](double x, double y, double r) {
        o.hasTarget = true;
        o.x = x;
        o.y = y;
        o.radius = r;
    };
    // The marker rises with the furnace: at level 2 its y is -(32 + 134) = -166.
    auto furnaceTop = [&] { target(0, -(16.0 * sim.furnace_level + 134), 20); };
    auto nearestTree = [&] {
        const Tree* best = nullptr;
        double bd = 1e300;
        for (const Tree& t : sim.trees) {
            // Trees without logs are passed over; if none has any, no marker is set.
            if (t.logs <= 0) continue;
            const double d = std::hypot(t.x - p.x, t.y - p.y);
            if (d < bd) bd = d, best = &t;
        }
        if (best) target(best->x, best->y - 122 * best->scale, 0);
    };
    auto nearestFrozen = [&] {
        const int32_t i = sim.NearestFrozen(p.x, p.y);
        if (i >= 0) target(sim.survivors[size_t(i)].x, sim.survivors[size_t(i)].y - 100, 26);
        return i;
    };
    // Reads through the pointer without a test, so callers must check for null first.
    auto outlineTarget = [&](const Outline* ol) { target(ol->x, ol->y - ol->h / 2 - 22, 40); };
    auto buildingTarget = [&](const Building& b) { target(b.x, b.kind == BuildKind::torch ? b.y - 100 : b.y - 70, 20); };
    auto say = [&](const std::string& key, const std::vector<UiArg>& args = {}) { o.text = ObjectiveText(key, args); };
    if (p.respawn > 0) {
        say("warming");
        return o;
    }
    if (!sim.tut_done) {
        // A step outside 0 to 4 falls through to the ordinary objectives.
        switch (sim.tut) {
        case 0: say("tut_chop"); nearestTree(); return o;
        case 1: say("tut_carry"); furnaceTop(); return o;
        case 2: {
            const Outline* ol = sim.FindOutline(0);
            if (p.stack > 0 && ol) {
                say("tut_build");
                outlineTarget(ol);
            } else {
                say("tut_wood");
                nearestTree();
            }
            return o;
        }
        case 3: {
            const int32_t i = sim.NearestFrozen(p.x, p.y);
            int32_t F = 0;
            // With no frozen survivor to be found the need stays 0, so the line asks for the
            // rescue rather than for more logs.
            if (i >= 0) F = std::max(0, sim.LogsStillNeeded(i));
            bool someReady = false;
            for (const Survivor& v : sim.survivors)
                someReady |= v.state == SurvivorState::frozen && v.found && v.paid >= v.cost;
            say(p.stack + p.incoming >= F || someReady ? "tut_nivo" : "tut_grab", {UiArg(F)});
            nearestFrozen();
            return o;
        }
        case 4: say("lead_home"); furnaceTop(); return o;
        default: break;
        }
    }
    if (sim.spring) {
        say("spring");
        return o;
    }
    // The lane number is tested here because the next line uses it as an index.
    if (sim.params.avalanches && (sim.av_warn > 0 || sim.av_active) && sim.av_lane >= 0 && sim.av_lane < 5) {
        const AvalancheLane& lane = T.avalanche_lanes[size_t(sim.av_lane)];
        // The warning reaches 60 units above the lane's top and allows a margin of 30 to its
        // sides.
        if (LaneContains(sim.av_lane, p.x, 30) && p.y > lane.top - 60 && p.y < lane.bottom) {
            say("avalanche");
            o.urgent = true;
            return o;
        }
    }
    if (sim.params.volcano)
        for (const Stone& st : sim.stones)
            if (std::hypot(st.x - p.x, st.y - p.y) < T.volcano_stone_r + 20) {
                say("stone");
                o.urgent = true;
                return o;
            }
    if (p.crack > 0) {
        say("cracking");
        o.urgent = true;
        return o;
    }
    if (sim.params.lantern && p.lantern < 30 && !sim.InLight(p.x, p.y, 0)) {
        say("lantern", {UiArg(p.lantern <= 0)});
        furnaceTop();
        o.urgent = true;
        return o;
    }
    if (sim.fuel < 0.3 * cap) {
        say("fire", {UiArg(sim.fuel <= 0)});
        furnaceTop();
        o.urgent = true;
        return o;
    }
    bool idle = false;
    for (const Survivor& v : sim.survivors) idle |= v.state == SurvivorState::idle;
    if (const Outline* ol = sim.FindOutline(0); idle && ol) {
        say("newcomer");
        outlineTarget(ol);
        return o;
    }
    const bool night = sim.phase == 1;
    // At night the huge value makes the tests for the last 25 seconds of the day false.
    const double dayLeft = night ? 1e9 : sim.PhaseLength() - sim.phase_t;
    const Building* emptiest = nullptr;
    // Starts above any fraction a fire can have, so the first fire that counts is taken.
    // Afterwards only a strictly emptier one replaces it.
    double least = 2;
    int32_t lit = 0, all = 0;
    for (const Building& b : sim.buildings) {
        if (b.kind != BuildKind::torch && b.kind != BuildKind::beacon) continue;
        ++all;
        lit += b.fuel > 0;
        const double f = b.cap > 0 ? b.fuel / b.cap : 0;
        // A beacon counts below 30 percent at any hour. A torch counts below 50 percent, but only
        // at night or in the last 25 seconds of the day; in a lantern camp it counts below 30
        // percent at any hour.
        const bool counts = b.kind == BuildKind::beacon
                                ? f < 0.3
                                : f < (sim.params.lantern ? 0.3 : 0.5) && (night || sim.params.lantern || dayLeft < 25);
        if (counts && f < least) least = f, emptiest = &b;
    }
    if (emptiest) {
        const char* word = emptiest->kind == BuildKind::beacon ? "beacon" : sim.params.lantern ? "lamp" : "torch";
        say("feed_fires", {UiArg(emptiest->fuel <= 0), UiArg(word), UiArg(lit), UiArg(all)});
        buildingTarget(*emptiest);
        return o;
    }
    if (sim.params.infinite) {
        int32_t first = -1;
        // Sends the player to the hearth that has been cold longest, while the banner in
        // HandleSimEvents sounds at the newest one.
        const int32_t n = ColdDistrictHearths(&first);
        if (n > 0 && first >= 0) {
            say("district_cold", {UiArg(n)});
            buildingTarget(sim.buildings[size_t(first)]);
            o.urgent = true;
            return o;
        }
    }
    for (const Building& b : sim.buildings) {
        if (b.pad != PadId::lighthouse) continue;
        const double f = b.cap > 0 ? b.fuel / b.cap : 0;
        if (night && f < 0.45) {
            say("lighthouse_night", {UiArg(sim.deliveries)});
            buildingTarget(b);
            return o;
        }
        // Before dusk the light should be nearly full, so anything under 90 percent is asked for,
        // until enough boats have come.
        if (!night && dayLeft < 25 && f < 0.9 && sim.deliveries < T.harbour_boats_needed) {
            say("lighthouse_dusk");
            buildingTarget(b);
            return o;
        }
        // Only the first lighthouse is looked at; if it needs nothing, the later objectives get
        // their turn.
        break;
    }
    if (!night && sim.pier >= 1) {
        say("pier", {UiArg(sim.params.coal), UiArg(sim.pier)});
        target(T.harbour_pier_x, T.harbour_pier_y - 70, 20);
        return o;
    }
    // Camps without a day skip this countdown, so at night they go on to the rescue and building
    // lines below.
    if (night && !sim.params.no_day) {
        const int32_t s = static_cast<int32_t>(std::lround(sim.PhaseLength() - sim.phase_t));
        if (sim.pile <= 0 && sim.fuel < 0.6 * cap) {
            say("asleep", {UiArg(s)});
            furnaceTop();
        } else if (sim.followers.empty() && sim.NearestFrozen(p.x, p.y) >= 0) {
            say("night_rescue", {UiArg(s)});
            nearestFrozen();
        } else {
            say("night", {UiArg(s)});
        }
        return o;
    }
    if (!night && !sim.followers.empty()) {
        say("lead_home");
        furnaceTop();
        return o;
    }
    int32_t frozen = 0, unfound = 0, hidden = 0;
    for (const Survivor& v : sim.survivors) {
        frozen += v.state == SurvivorState::frozen;
        // The unfound are also counted among the frozen, so this number is never larger than that
        // one.
        unfound += v.state == SurvivorState::frozen && !v.found;
        hidden += v.state == SurvivorState::hidden;
    }
    if (frozen > 0) {
        // NearestFrozen can give -1 even though some are frozen. The line then speaks of
        // searching, or of the wolves on guard, and no marker is set.
        if (sim.NearestFrozen(p.x, p.y) >= 0) {
            say("rescue", {UiArg(frozen)});
            nearestFrozen();
        } else if (unfound > 0) {
            say("search", {UiArg(unfound)});
        } else {
            bool guarded = false;
            for (const Wolf& w : sim.wolves) guarded |= w.guarded >= 0;
            if (guarded) say("guarded", {UiArg(night)});
            else say("rescue", {UiArg(frozen)});
        }
        return o;
    }
    if (hidden > 0) {
        // The pads are suggested in this order, and one without an outline is passed over. The
        // cookhouse also waits until 13 pads are built. If none fits, the count of pads left
        // decides below.
        const std::pair<int32_t, const char*> steps[] = {
            {PadId::furn2, "furnace2"}, {PadId::tower, "tower"}, {PadId::furn3, "furnace3"}, {PadId::cook, "cookhouse"}};
        for (const auto& [pad, key] : steps) {
            const Outline* ol = sim.FindOutline(pad);
            if (!ol || (pad == PadId::cook && sim.counters.built < 13)) continue;
            say(key);
            outlineTarget(ol);
            return o;
        }
    }
    const int32_t left = sim.PadsLeft();
    if (left == 1 && sim.FindOutline(PadId::pyre)) {
        say("pyre");
        outlineTarget(sim.FindOutline(PadId::pyre));
    } else if (left == 0) {
        std::string key;
        std::vector<UiArg> args;
        bool asked = false;
        // The rules script may throw. The assignment then never happens, asked stays false, and
        // the plain line is shown after the error has been reported.
        try {
            asked = sim.AskObjectiveKey(key, args) && !key.empty();
        } catch (const Lua::Error& e) {
            RulesFailed(e.what());
        }
        if (asked) o.text = gate.UiTextV("texts", "objective." + key, false, args.data(), static_cast<int>(args.size()));
        else say("keep_burning");
    } else {
        say("finish", {UiArg(left)});
        const Outline* best = nullptr;
        double bd = 1e300;
        for (const Outline& ol : sim.outlines) {
            // Points to the nearest outline that is more than 60 percent paid: 13 of 20 logs
            // qualifies, 12 of 20 does not. The cost is tested first so that the division is never
            // by zero.
            if (ol.cost <= 0 || static_cast<double>(ol.given) / ol.cost <= 0.6) continue;
            const double d = std::hypot(ol.x - p.x, ol.y - p.y);
            if (d < bd) bd = d, best = &ol;
        }
        if (best) outlineTarget(best);
    }
    return o;
}

}  // namespace Nivo
