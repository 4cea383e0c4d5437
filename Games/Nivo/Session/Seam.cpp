// The screens in their least form: the title camp is an attract run, the other passes draw
// nothing, banners and toasts are queued records. The screens' own code replaces this file.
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


void Session::BuildTitleCamp() {
    RunConfig config;
    StartGame(static_cast<int32_t>(rng() % 100000) + 1, true, config);
}

void Session::StepTitleCamp(double dt) {
    if (simLive && !rulesFailed) StepSim(dt);
    // An attract run that ends gives way to a fresh camp.
    if (simLive && sim.result != 0) BuildTitleCamp();
}

void Session::DrawMenus() {}
void Session::DrawHud(double) {}
void Session::DrawPauseScreen() {}

}  // namespace Nivo
