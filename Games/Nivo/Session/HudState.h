#pragma once
// The in-run HUD as laid out this frame (HudState.cpp; painted in Screens/HudPaint.cpp): its
// layout, the objective line shown and its alert, and what it leaves for the world labels; and
// the rescue game's foot buttons, laid out and drawn.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/App/Settings.h"
#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Rescue/Game.h"
#include "Games/Nivo/Screens/CampView.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/Screens/RunScreens.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/Session/ScreenKit.h"
#include "Games/Nivo/Session/Navigation.h"
#include "Games/Nivo/Session/Overlays.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {

// What the HUD sees of the session: the canvas, the scripts' gate, the frame's buttons and the
// session's own list beside them, the run's camp, banner and objective, the screen and mode
// shown, the view's measures, the input in use and the rescue game under the foot buttons, and
// the calls for what it asks or changes beyond them.
struct HudSessionView {
    ScreenKit kit;
    std::vector<UiButton>& layout;
    Sim& sim;
    RunBanner& runBanner;
    const std::string& objectiveText;
    const std::string& screen;
    const int32_t& mode;
    const bool& simLive;
    const bool& rulesFailed;
    const bool& captureOn;
    const bool& attract;
    const double (&insets)[4];
    const double& ratio;
    const int32_t& hover;
    const int32_t& focusIndex;
    const int32_t& pressed;
    const Vorn::Settings::UserSettings& user;
    const RescueGame& rescue;
    std::function<bool()> adPending;
    // The view in UI units and its zoom.
    std::function<double()> uiW, uiH, uiZoom;
    // The rules threw: the run stops with the message.
    std::function<void(const std::string& message)> rulesFailedWith;
    // The session's buttons follow the frame's.
    std::function<void()> layoutFromButtons;
};

class HudState {
public:
    explicit HudState(HudSessionView view) : session(std::move(view)) {}

    void LayoutHud(double dt);
    // LayoutHud's parts, in its order.
    struct TopRow {
        double toolW = 0, peopleX = 0;  // where the tool ends and the people start
    };
    TopRow LayOutTopRow();
    double LayOutObjectiveAndChip(double dt, const TopRow& row);
    bool LayOutBanner(double dt, double stackBottom);
    void ListHudSlots(bool collides);
    void AddRunButtons();
    double HudScale() const;
    double CentreHudBox(double width) const;
    bool FitObjective(double width);
    bool AskChipText(std::string& text, std::string& shorter, int32_t& icon, bool& done);
    void MeasureBanner(double textWidth, double scale);
    double PlaceBanner(double stackTop, double stackBottom, double top, double room, bool& collides);
    void DrawInstaCard();

    Menus::HudLayout hudLayout;
    std::string objectiveShown;
    double objectiveAge = 1, objectiveAlert = 0;
    bool objectiveAlertOn = false;
    // Written by the in-run HUD before the world is drawn: its bottom in framebuffer pixels and
    // its panels, which the world labels keep clear of.
    double hudBottomPx = 0;
    std::vector<HudSlot> hudSlots;

private:
    HudSessionView session;
};

}  // namespace Nivo
