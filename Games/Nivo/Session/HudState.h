#pragma once
// The in-run HUD as laid out this frame (HudLayout.cpp; painted in Screens/HudPaint.cpp): its
// layout, the objective line shown and its alert, and what it leaves for the world labels; and
// the rescue game's foot buttons, laid out and drawn.
#include <cstdint>
#include <string>
#include <vector>

#include "Games/Nivo/Screens/CampView.h"
#include "Games/Nivo/Screens/RunScreens.h"

namespace Nivo {

class Session;

class HudState {
public:
    explicit HudState(Session& owner) : session(owner) {}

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
    Session& session;
};

}  // namespace Nivo
