/*
 * Records screen changes on the caller's clock and works out from that record how dark the fade
 * is. Track comes before FadeAmount in a frame, because the fade reads the previous screen and the
 * change time that Track stores.
 */
#include "Games/Tamsek/Menus/ScreenRouter.h"

namespace Tamsek {

namespace {

bool IsFadeScreen(Screen s) {
    switch (s) {
        case Screen::Lobby:
        case Screen::Shop:
        case Screen::Help:
        case Screen::Chef:
        case Screen::Network:
        case Screen::Credits:
        case Screen::Trophies:
            return true;
        default:
            return false;
    }
}

}  // namespace

void ScreenRouter::Track(Screen screen, float clock, int64_t kitchenTick) {
    if (lastSeen == Screen::Starting && screen == Screen::Play) lastSeen = Screen::Play;
    if (screen != lastSeen) {
        previous = lastSeen;
        changedAt = clock;
        lastSeen = screen;
        // Results and Shop keep the key, so a visit to the shop does not restart the same
        // kitchen's results.
        if (screen != Screen::Results && screen != Screen::Shop) {
            resultsKey = -1;
            return;
        }
    }
    if (screen == Screen::Results && kitchenTick >= 0 && kitchenTick != resultsKey) {
        resultsAnimation = ResultsAnimation{};
        resultsAnimation.start = clock;
        resultsKey = kitchenTick;
    }
}

float ScreenRouter::FadeAmount(Screen screen, float clock, float fadeTime, float fixedSeconds, bool quiet) const {
    const float T = fadeTime;
    bool fade = T > 0;
    if (fade && fixedSeconds < 0 && quiet) fade = false;
    if (fade && !IsFadeScreen(screen) && !IsFadeScreen(previous)) fade = false;
    if (!fade) return 0;
    const float t = fixedSeconds >= 0 ? fixedSeconds : clock - changedAt;
    if (!(t >= 0 && t < T)) return 0;
    const float u = 1 - t / T;
    // Eases from 1 down to 0: half way, u = 0.5 gives 0.25 * 2 = 0.5.
    return u * u * (3 - 2 * u);
}

}  // namespace Tamsek
