#pragma once
// What navigation over the screens works with: a frame of keys and pad, the open screen's laid-out
// buttons, the scrolled column, the on-screen stick of a run played by touch and what it
// remembers of the pointer and the pad.
#include <array>
#include <string>

namespace Nivo {

// One frame of keys and pad over the screens.
struct NavInput {
    bool tab = false, shift = false, confirm = false, back = false, previous = false, next = false;
    bool left = false, right = false, up = false, down = false, padSouth = false, north = false;
};

// A laid-out button of the open screen (UI units).
struct UiButton {
    std::string id;
    double x = 0, y = 0, w = 0, h = 0;
    bool inert = false, scrolls = false;
};

// The scrolled content's column on the trophies and board screens (UI units).
struct ContentArea {
    double x = 0, top = 0, w = 0, viewH = 0;
};

// The on-screen stick of a pointer held down in a run: its anchor and its point (UI units).
struct TouchStick {
    bool held = false;
    double anchorX = 0, anchorY = 0, x = 0, y = 0;
};

// What navigation remembers of the pointer and the pad from one frame to the next.
struct NavMemory {
    bool pointerWasDown = false, pressOutsideSheet = false;
    double dragAnchorX = 0, dragAnchorY = 0, dragScroll = 0;
    std::array<bool, 10> padLast{};  // south, east, north, up, down, left, right, lb, rb, back
    bool padBackLast = false;
    std::string padName;
    // The pad's stick and d-pad as a run steers by them.
    double padStickX = 0, padStickY = 0;
    bool padDpad[4] = {false, false, false, false};  // up, down, left, right
};

}  // namespace Nivo
