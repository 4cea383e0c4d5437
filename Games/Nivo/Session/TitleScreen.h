#pragma once
// The title screen and the living camp behind it: title()'s answer read, the wordmark and the
// bottom panel laid out (TitleScreen.cpp; painted in Games/Nivo/Screens/TitleView.cpp), and the camp
// built from a fixed seed and dressed to the player's progress (TitleCamp.cpp).
#include <cstdint>
#include <functional>
#include <utility>

#include "Engine/App/Settings.h"
#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Data/NivoSave.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/Screens/RunScreens.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/Session/ScreenKit.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {

namespace Lua {
struct Tables;
}

// What the title sees of the session: the frame and canvas it lays out and paints on, the
// scripts' gate, the view's measures, the input in use, the save it dresses the camp to and the
// camp it builds, and the calls for what it changes in the session beyond them.
struct TitleSessionView {
    ScreenKit kit;
    // The view in UI units.
    std::function<double()> uiW, uiH;
    const double (&insets)[4];
    const double& ratio;
    const Vorn::Settings::UserSettings& user;
    const int32_t& mode;
    const bool& titleCamp;
    const bool& simLive;
    const NivoSave& save;
    Sim& sim;
    // The camera's look point while the title camp shows.
    std::function<void(double x, double y)> lookAt;
    // Before the camp is built: no step left over and no rescue waiting.
    std::function<void()> clearRunSteps;
    // The camp is up, its decor scattered from the seed and the last run's effects gone; or it
    // could not be built and the title shows over nothing.
    std::function<void(int32_t decorSeed)> campBuilt;
    std::function<void()> campFailed;
    std::function<void()> checkMetaFeats;
};

class TitleScreen {
public:
    explicit TitleScreen(TitleSessionView view) : s(std::move(view)) {}

    Menus::UiTitle uiTitle;
    Menus::TitleLayout titleLayout;
    void LayoutTitle();
    void CallTitleScript(Lua::Tables& set, int table);
    void DrawTitle();
    // The title camp: built when the title shows, its chopper and log carrier stepped by hand.
    void BuildTitleCamp();
    void StepTitleCamp(double dt);
    void TitleBuildPad(int32_t pad);
    int32_t TitleNearestTree(double x, double y) const;

private:
    TitleSessionView s;
};

}  // namespace Nivo
