// Stepping a setting through a fixed list of values, and the settings tabs' names.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

double Session::NearestIndex(const std::vector<double>& list, double x, int32_t step) const {
    // Lists come from scripts: an empty one leaves the value as it is.
    if (list.empty()) return x;
    size_t best = 0;
    double bestDistance = 1e18;
    for (size_t i = 0; i < list.size(); ++i) {
        const double d = std::fabs(list[i] - x);
        if (d < bestDistance - 1e-9) {
            bestDistance = d;
            best = i;
        }
    }
    const int64_t n = static_cast<int64_t>(list.size());
    int64_t index = static_cast<int64_t>(best) + (step == 0 ? 1 : step);
    if (step == 0) index = ((index % n) + n) % n;
    else index = std::clamp<int64_t>(index, 0, n - 1);
    return list[static_cast<size_t>(index)];
}

// The tab names in order from ui/settings.lua's tabs (a tab without a name text is skipped).
std::vector<std::string> Session::SettingsTabNames() {
    settingsTabs.clear();
    Lua::Tables& set = NewestScripts();
    const auto it = set.ui.modules.find("settings");
    if (it == set.ui.modules.end() || !it->second.valid()) return settingsTabs;
    lua_State* L = set.lua.lua_state();
    const int top = lua_gettop(L);
    it->second.push(L);
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "tabs");
        if (lua_istable(L, -1))
            for (int i = 1; i <= 64; ++i) {
                lua_rawgeti(L, -1, i);
                if (!lua_istable(L, -1)) break;
                lua_getfield(L, -1, "name");
                if (lua_type(L, -1) == LUA_TSTRING) settingsTabs.emplace_back(lua_tostring(L, -1));
                lua_pop(L, 2);
            }
    }
    lua_settop(L, top);
    return settingsTabs;
}

}  // namespace Nivo
