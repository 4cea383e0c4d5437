#pragma once
// The credits: the roll read from credits.lua beside the ending's last picture, and its buttons.
// It reads the roll, the layout, the brand art, the engine's logo and whether frames are fixed
// steps, and calls back to go back or to watch a film.
#include <functional>

#include "Engine/Graphics/BrandLogo.h"
#include "Games/Tamsek/Data/Art/Palettes.h"
#include "Games/Tamsek/Story/Credits.h"
#include "Games/Tamsek/UI/Canvas.h"

namespace Tamsek {

struct CreditsView {
    const Credits& credits;
    const BrandArt& brandArt;
    Vorn::App::BrandLogo& engineLogo;  // loaded on first draw
    bool compact = false;
    UI::Rect safeRect;  // pixels; empty: the whole display
    bool endingReplay = false;
    bool fixedStep = false;  // a hidden or frame-counted run: the stick scrolls by 1/60 s a frame
    std::function<void()> back, watchOpening, watchEnding;
};

// The roll's own state, which the 3D backdrop and the touch tour read too.
struct CreditsRoll {
    float scroll = 0;        // the roll's last scroll offset, pixels
    float clock = 0;         // keeps the backdrop's figures breathing
    bool scrollReset = false;
    UI::Rect viewport;       // the compact layout's backdrop rectangle, pixels

    // Opens its own "##credits" window.
    void Draw(const CreditsView& view);
};

}  // namespace Tamsek
