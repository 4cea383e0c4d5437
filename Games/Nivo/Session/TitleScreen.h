#pragma once
// The title screen and the living camp behind it: title()'s answer read, the wordmark and the
// bottom panel laid out (Title.cpp; painted in Games/Nivo/Screens/TitlePaint.cpp), and the camp
// built from a fixed seed and dressed to the player's progress (TitleCamp.cpp).
#include <cstdint>

#include "Games/Nivo/Screens/RunScreens.h"

namespace Nivo {

class Session;

namespace Lua {
struct Tables;
}

class TitleScreen {
public:
    explicit TitleScreen(Session& session) : s(session) {}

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
    Session& s;
};

}  // namespace Nivo
