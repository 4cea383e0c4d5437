#pragma once
// The trophies screen as a part the session owns (TrophiesScreen.cpp): ui/menus.lua's texts, the
// leaderboard and achievements links, a card per milestone and per feat.
#include <cstdint>
#include <functional>
#include <utility>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Data/NivoSave.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/Session/ScreenKit.h"
#include "Games/Nivo/Session/MetaScreens.h"
#include "Games/Nivo/Session/Navigation.h"

namespace Nivo {

namespace Lua {
class Field;
}

// What the trophies screen sees of the session: the scrolled layer it lays its cards on, the
// frame and canvas, the scripts' gate, the save and the clock, and the call that opens its card.
struct TrophiesSessionView {
    ScreenKit kit;
    ScrollLayer layer;
    const NivoSave& save;
    // The trophies card shown over the screen it was opened from (the way back), with the
    // focus, press, hover, scroll and drag let go and the layer's buttons cleared.
    std::function<void()> openCard;
};

class TrophiesScreen {
public:
    explicit TrophiesScreen(TrophiesSessionView view) : s(std::move(view)) {}

    void OpenTrophies();
    void LayoutTrophies();
    void ReadTrophiesScreen(const Lua::Field& result);
    void DrawTrophies();
    void DrawMilestoneCard(int32_t milestone, const UiButton& button, bool focused);
    void DrawFeatCard(int32_t feat, const UiButton& button, bool focused);
    MilestoneTexts CallTrophyScript(int32_t milestone);

    TrophiesScreenState trophiesScreen;

private:
    TrophiesSessionView s;
};

}  // namespace Nivo
