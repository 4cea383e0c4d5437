#pragma once
// The trophies screen as a part the session owns (Trophies.cpp): ui/menus.lua's texts, the
// leaderboard and achievements links, a card per milestone and per feat.
#include <cstdint>

#include "Games/Nivo/Session/MetaScreens.h"
#include "Games/Nivo/Session/Navigation.h"

namespace Nivo {

class Session;

namespace Lua {
class Field;
}

class TrophiesScreen {
public:
    explicit TrophiesScreen(Session& session) : s(session) {}

    void OpenTrophies();
    void LayoutTrophies();
    void ReadTrophiesScreen(const Lua::Field& result);
    void DrawTrophies();
    void DrawMilestoneCard(int32_t milestone, const UiButton& button, bool focused);
    void DrawFeatCard(int32_t feat, const UiButton& button, bool focused);
    MilestoneTexts CallTrophyScript(int32_t milestone);

    TrophiesScreenState trophiesScreen;

private:
    Session& s;
};

}  // namespace Nivo
