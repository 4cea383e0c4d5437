#pragma once
// The two small records that the UI scripts' readers fill and the screens lay out and draw: a
// laid-out button of a screen or card, and one item of a hearth tab.
#include <cstdint>
#include <string>

#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

// One item of a hearth tab: kind 0..10 and its index in the kind's list.
struct HItem {
    int32_t kind = 0;
    int32_t i = 0;
    std::string heading;
};

namespace Menus {

struct Button {
    std::string id, label;
    double x = 0, y = 0, w = 0, h = 0;
    bool primary = false, hidden = false, disabled = false, accent = false, scrolls = false, gold = false;
    int icon = 0, iconOff = Ui::IconLock;
};

}  // namespace Menus
}  // namespace Nivo
