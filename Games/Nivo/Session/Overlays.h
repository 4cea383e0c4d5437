#pragma once
// What the session shows over its screens: queued banners and toasts, the in-run banner and the
// embers flying to the counter.
#include <cstdint>
#include <string>
#include <vector>

namespace Nivo {

// The record of a banner or toast the session pushed, for its reports and checks; the menu frame
// keeps the notice it shows (Menus::Notice).
struct NoticeRecord {
    std::string key, title, text;
    int32_t tone = 0;
    int32_t icon = 0;
    double at = 0;
    int32_t value = -1;  // a trophy toast: -1 for a feat, else the milestone's value
    bool muted = false;  // queued while look toasts were held back
};

// An ember flying from a claimed card to the ember counter (UI units).
struct FlyingEmber {
    double startX = 0, startY = 0, burstX = 0, burstY = 0, targetX = 0, targetY = 0;
    double time = 0, delay = 0;
};

// The in-run banner ui/texts.lua's banner entries fill.
struct RunBanner {
    std::string title, sub;
    int32_t tone = 0;  // 0 none, 1 cold, 2 warn
    double seconds = 0;
    bool shown = false;
    double fade = 0;
    std::vector<std::string> stars;
    int32_t earned = 0;
};

}  // namespace Nivo
