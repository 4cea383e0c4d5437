#pragma once
// The nine UI modules under ui/: their tables by short name, and the three records copied out
// of them (card text styles, the HUD layout and the label layout).
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Scripting/Sol.h"

namespace Nivo {

struct CardStyle {
    int32_t weight = 400;
    double px = 16;
    double spacing = 0;
    double line = 0;
    std::string color = "ink";
};

struct HudLayout {
    double edge = 0, row_gap = 0, stack_gap = 0, chip_gap = 0, toast_gap = 0, banner_gap = 0, banner_y = 0,
           banner_max = 0;
};

struct LabelLayout {
    double margin = 0, fade = 0, overlap = 0, gauge_push = 0, nudge = 0, name_near = 0, name_fade = 0,
           edge_hearth_out = 0;
    int32_t edge_each = 0;
};

struct UiData {
    std::map<std::string, sol::reference> modules;  // lib, cards, actions, settings, ...
    std::map<std::string, CardStyle> styles;
    HudLayout hud;
    LabelLayout labels;
};

namespace Lua {
class Field;
struct Tables;

extern const std::array<const char*, 16> CardNames;

Field OpenUiModule(Tables& set, const std::string& name);
void CheckFunctions(const Field& view, const std::vector<std::string>& names);
void CheckTabs(const Field& view);
void ReadUi(Tables& set);
}  // namespace Lua
}  // namespace Nivo
