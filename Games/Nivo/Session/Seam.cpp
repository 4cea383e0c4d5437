// The screens in their least form: the world draw paints the sky, the furnace, buildings, trees and people with the camp painters,
// the other passes draw nothing, banners and toasts are queued records. The screens' own code replaces this file.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Engine/Assets/AssetRoot.h"
#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace fs = std::filesystem;

namespace Nivo {

using Vorn::Canvas2D::Paint;

bool Session::InitGraphics() {
    const char* names[4] = {"OpenSans-Regular.ttf", "OpenSans-Semibold.ttf", "OpenSans-Bold.ttf", "OpenSans-ExtraBold.ttf"};
    for (int i = 0; i < 4; ++i) {
        // A relative game folder is under the asset root, wherever the program was started.
        const fs::path dir = spec.dir.is_relative() && !Vorn::Package::AssetRoot.empty() ? Vorn::Package::AssetRoot / spec.dir : spec.dir;
        const fs::path path = dir / "Fonts" / names[i];
        std::error_code ec;
        if (!fs::exists(path, ec)) return false;
        fonts[size_t(i)] = canvas.LoadFont(path.string());
        if (fonts[size_t(i)] < 0) return false;
    }
    Ui::FaceRegular = fonts[0];
    Ui::FaceSemibold = fonts[1];
    Ui::FaceBold = fonts[2];
    Ui::FaceExtraBold = fonts[3];
    graphicsReady = true;
    return true;
}

void Session::SetViewport(int width, int height) {
    fbW = width;
    fbH = height;
    ratio = dprOverride > 0 ? dprOverride : 1.0;
    viewW = width / ratio;
    viewH = height / ratio;
}

void Session::StartGame(int32_t seed, bool attract, const RunConfig& config) {
    if (!BuildSim(seed, config)) return;
    stepAccum = 0;
    rescuePending = false;
    rescueSurvivor = -1;
    titleCamp = attract;
    mode = attract ? 0 : 1;
    cameraX = sim.player.x;
    cameraY = sim.player.y;
}


void Session::HandleSimEvents() {
    for (const SimEvent& e : sim.events) {
        if (e.kind < 0 || e.kind >= kEvCount) continue;
        const std::string name = EvNames[static_cast<size_t>(e.kind)];
        ++eventCounts[name];
        if (mode != 0) sound->PlayCue(name, CueParams::At(e.x, e.y, 1));
    }
    sim.events.clear();
}

void Session::UpdateCamera(double dt) {
    if (!simLive) return;
    const double k = 1 - std::exp(-dt * 4);
    cameraX += (sim.player.x - cameraX) * k;
    cameraY += (sim.player.y - cameraY) * k;
}

double Session::Darkness() const {
    if (!simLive) return 0;
    const double len = std::max(1e-6, sim.PhaseLength());
    const double p = std::clamp(sim.phase_t / len, 0.0, 1.0);
    return sim.phase == 1 ? 0.6 * std::sin(p * 3.14159265358979) + 0.2 : 0.0;
}

double Session::UiZoom() const { return 1.0; }

void Session::DrawMenus() {}
void Session::DrawPauseScreen() {}

void Session::DrawWorld() {
    canvas.ResetTransform();
    const bool night = sim.phase == 1;
    const Draw::Sky sky = Draw::SkyPalette(0, night);
    // Snow under everything, then the valley's tint of the hour.
    canvas.SetFillStyle(Paint::Solid(night ? Vorn::Canvas2D::Rgba::FromHex("#9FB2C8", 1) : Vorn::Canvas2D::Rgba::FromHex("#EEF3F7", 1)));
    canvas.FillRect(0, 0, fbW, fbH);
    canvas.SetFillStyle(Paint::Solid(sky.wash));
    canvas.FillRect(0, 0, fbW, fbH);
    if (!simLive) return;
    const double s = std::max(0.25, std::min(fbW, fbH) / 720.0);
    canvas.SetTransform(s, 0, 0, s, fbW / 2.0 - cameraX * s, fbH / 2.0 - cameraY * s);
    const double time = clock;
    // Ground patches round the fire give the snow some shape.
    canvas.SetFillStyle(Paint::Solid(sky.tone1));
    Draw::FillEllipse(canvas, 0, 10, sim.fire_r_eased, sim.fire_r_eased * 0.55);
    for (const Building& b : sim.buildings) {
        switch (b.kind) {
        case BuildKind::hut: Draw::Cabin(canvas, b, night); break;
        case BuildKind::tower: Draw::Tower(canvas, b, night, time); break;
        case BuildKind::shed: Draw::Shed(canvas, b); break;
        case BuildKind::torch: Draw::Torch(canvas, b, time, night); break;
        case BuildKind::cook: Draw::Cookfire(canvas, b, night, time); break;
        case BuildKind::beacon: Draw::Beacon(canvas, b, time); break;
        case BuildKind::fence: Draw::Fence(canvas, b); break;
        case BuildKind::lighthouse: Draw::Lighthouse(canvas, b, time, night); break;
        case BuildKind::pyre: Draw::Pyre(canvas, b, time); break;
        case BuildKind::hearth: Draw::Hearth(canvas, b, time); break;
        default: break;
        }
    }
    Draw::CampFire(canvas, sim, time);
    for (const Tree& t : sim.trees) Draw::Tree(canvas, t.x, t.y, t.scale, t.logs <= 0, t.growth, t.chop, time);
    for (const Survivor& v : sim.survivors) {
        if (!v.found) continue;
        Draw::PersonStyle style;
        Draw::SurvivorStyle(style, v.number);
        style.facing = v.facing;
        style.walking = v.moving;
        style.walkPhase = v.walk;
        style.frozen = v.state == SurvivorState::frozen;
        style.time = time;
        Draw::Person(canvas, v.x, v.y, style);
        if (style.frozen) Draw::FrostShell(canvas, v.x, v.y, v.nivo, time);
    }
    Draw::PersonStyle me;
    Draw::PlayerStyle(me);
    me.facing = sim.player.facing;
    me.walking = sim.player.running;
    me.walkPhase = sim.player.walk;
    me.logs = sim.player.stack;
    me.time = time;
    Draw::Person(canvas, sim.player.x, sim.player.y, me);
    canvas.ResetTransform();
}

}  // namespace Nivo
