// The camp world's session side: each frame the painters in Games/Nivo/Screens (CampWorld.cpp,
// WorldUi.cpp) get a view of the run and the play view filled from the session, and what they
// leave (the shake length, the guide, the edge pins, the labels drawn) comes back here.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "Engine/Platform/Input.h"
#include "Engine/Platform/Util.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Screens/CampWorldView.h"
#include "Games/Nivo/Screens/WorldUiView.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

namespace {
// Puts the label scale back when the pass ends, also on an exception.
struct KeepScale {
    double& ref;
    double kept;
    ~KeepScale() { ref = kept; }
};

WorldCamera CameraOf(const SessionState& s) {
    WorldCamera cam;
    cam.x = s.cameraX;
    cam.y = s.cameraY;
    cam.zoom = s.worldZoom;
    cam.viewW = s.viewW;
    cam.viewH = s.viewH;
    cam.ratio = s.ratio;
    cam.fbW = s.fbW;
    cam.fbH = s.fbH;
    return cam;
}
}  // namespace

void Session::LightHole(double x, double y, double radius, double strength) {
    PaintLightHole(canvas, CameraOf(*this), x, y, radius, strength);
}

void Session::DrawWorld() {
    // The shake's two draws come from the session's random source, before anything is painted.
    shakeLength = 0;
    double dx = 0, dy = 0;
    if (simLive && shake > 0) {
        const double p = user.screenShake * shake * 5;
        dx = (Random() - 0.5) * p;
        dy = (Random() - 0.5) * p;
        shakeLength = std::hypot(dx, dy);
    }
    CampWorldView v(sim);
    v.camera = CameraOf(*this);
    v.clock = clock;
    v.labelScale = labelScale;
    v.shakeX = dx;
    v.shakeY = dy;
    v.live = simLive;
    v.titleCamp = titleCamp;
    v.reducedEffects = user.reducedEffects;
    v.mode = mode;
    v.aura = save.aura;
    v.snowImage = snowImage;
    v.boatTime = boatTime;
    v.brightness = GetDisplaySettings().brightness;
    v.rescueZoom = rescueZoom;
    v.rescueZoomT = rescueZoomT;
    v.rescueIndex = rescueIndex;
    v.decor = sights.decor;
    v.particles = sights.particles;
    v.footprints = sights.footprints;
    v.bursts = bursts;
    v.snowflakes = sights.snowflakes;
    v.wolfGaits = sights.wolfGaits;
    if (!PaintCampWorld(canvas, v)) return;
    if (!titleCamp) DrawWorldUI(clock, 0);
    canvas.SetTransform(ratio, 0, 0, ratio, 0, 0);
    // A mouse drag steers with the stick on any device; the hint and the fixed stick are for touch.
    if (mode == 1 && (stick.held || captureOn || TouchPlay())) DrawTouchStick(clock);
    canvas.SetGlobalAlpha(1);
    canvas.ResetTransform();
}

bool Session::TouchPlay() const {
    const std::string form = Vorn::Util::GetEnvOr("VORN_FORM_FACTOR", "");
    return Vorn::Input::State().touchMode || form == "phone" || form == "tablet";
}

void Session::DrawTouchStick(double t) {
    TouchStickView v;
    v.held = stick.held;
    v.fixed = touchStickMode == 1;
    v.moved = sim.moved;
    v.anchorX = stick.anchorX;
    v.anchorY = stick.anchorY;
    v.x = stick.x;
    v.y = stick.y;
    v.size = touchStickSize;
    StickCentre(v.centreX, v.centreY, v.radius);
    v.viewW = viewW;
    v.viewH = viewH;
    v.bottomInset = insets[2];
    v.labelScale = labelScale;
    v.text = [this](const char* key) { return gate.UiTextV("texts", key, false); };
    v.queueGlyph = Glyphs();
    PaintTouchStick(canvas, v, t);
}

void Session::DrawWorldUI(double t, double) {
    // Every label painter reads the scale with the UI size in it; the old scale comes back after.
    KeepScale keep{labelScale, labelScale};
    labelScale *= uiSize;
    Lua::EnsureScripts();
    WorldUiView v(sim);
    if (auto& sets = Lua::ScriptSets(); !sets.empty() && sets.back()) v.layout = sets.back()->ui.labels;
    v.objective = CurrentObjective();
    v.camera = CameraOf(*this);
    v.time = t;
    v.labelScale = labelScale;
    v.uiSize = uiSize;
    v.thanksNotes = sights.thanksNotes;
    v.floatTexts = sights.floatTexts;
    v.hudSlots = hudState.hudSlots;
    v.hudTopBand = hudState.hudBottomPx;
    v.pointers = mode == 1 && user.guides && hud;
    std::copy(std::begin(insets), std::end(insets), v.insets);
    v.text = [this](const std::string& key, const std::vector<UiArg>& args) {
        return gate.UiTextV("texts", key, false, args.data(), static_cast<int>(args.size()));
    };
    WorldUiMarks marks{guideShown, edgePinCount, worldLabelHits};
    PaintWorldUi(canvas, v, marks);
}

}  // namespace Nivo
