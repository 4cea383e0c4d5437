// The screen dispatcher: one screen a frame, the Studio, invite and settings owners, the
// screen-change record and the fade into and out of the full-page menus; the screen header;
// the debug rows and the screenshot hand-over.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Menus/Dispatcher.h"
#include "Games/Tamsek/Menus/ScreenHeader.h"
#include "Games/Tamsek/Session/Session.h"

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

void Session::TrackScreenChange() {
    // Starting only stands for one frame before Play: the change into play keeps the screen it
    // came from, so a fade out of a menu goes on over the first play frames.
    if (lastSeenScreen == Screen::Starting && screen == Screen::Play) lastSeenScreen = Screen::Play;
    if (screen != lastSeenScreen) {
        previousScreen = lastSeenScreen;
        screenChangedAt = clock;
        lastSeenScreen = screen;
        if (screen != Screen::Results && screen != Screen::Shop) {
            resultsKey = -1;
            return;
        }
    }
    if (screen == Screen::Results && sim && sim->tick != resultsKey) {
        resultsAnimation = ResultsAnimation{};
        resultsAnimation.start = clock;
        resultsKey = sim->tick;
    }
}

void Session::DrawScreen() {
    if (!ImGui::GetCurrentContext()) return;
    if (studio.open) {
        const ImVec2 d = ImGui::GetIO().DisplaySize;
        const float s = std::min(d.y / 900.0f, d.x / 1600.0f);
        if (studio.tab == 3 && !studio.playing && !studioState.studioSceneKey.empty()) {
            UI::Restore<UI::PixelRect> keep(UI::ViewportOverride, {270 * s, 128 * s, d.x - 635 * s, d.y - 465 * s});
            DrawStory(true);
        }
        if (studio.PlayingLive()) {
            UI::Restore<UI::PixelRect> keep(UI::ViewportOverride, {0, 64 * s, d.x, d.y - 110 * s});
            DrawPlay();
        }
        StudioUI();
        return;
    }

    UI::Restore<int> family(UI::ControlFamily);
    const int seat = std::max(0, KeyboardChefSeat());
    UI::SetControlFamily(seats.ControlMode(seat));
    UI::PadFamily = seats.lastPadFamily;

    if (inviteHelp || pendingInvite != 0 || !inviteError.empty()) {
        DrawDiscordInvite();
        return;
    }
    if (settings.settingsModal) return;
    if (screen == Screen::Play && (paused || settingsOpen)) return;

    TrackScreenChange();
    switch (screen) {
        case Screen::Title: DrawTitle(); break;
        case Screen::Lobby: DrawLobby(); break;
        case Screen::Starting: screen = Screen::Play; break;
        case Screen::Play: DrawPlay(); break;
        case Screen::Results: DrawResults(); break;
        case Screen::Shop: DrawShop(); break;
        case Screen::Help: DrawHelp(); break;
        case Screen::Arrange: DrawLayoutEditor(); break;
        case Screen::Chef: DrawChefCreator(); break;
        case Screen::Network: DrawNetwork(); break;
        case Screen::ReadyRoom: DrawReadyRoom(); break;
        case Screen::TestKitchen: DrawTestKitchen(); break;
        case Screen::Story: DrawStory(false); break;
        case Screen::Credits: DrawCredits(); break;
        case Screen::Trophies: DrawTrophies(); break;
        default: break;  // no such screen: nothing to draw
    }

    const float T = data.feel.transitionTime;
    bool fade = T > 0;
    if (fade && transitionSeconds < 0) {
        if (reducedEffects) fade = false;
        if (uiScreenFixture && !fixtureLive) fade = false;
    }
    if (fade && !IsFadeScreen(screen) && !IsFadeScreen(previousScreen)) fade = false;
    if (fade) {
        const float t = transitionSeconds >= 0 ? transitionSeconds : clock - screenChangedAt;
        if (t >= 0 && t < T) {
            const float u = 1 - t / T;
            UI::Canvas canvas(false);
            canvas.list = ImGui::GetForegroundDrawList();
            canvas.Dim(UI::Theme.DimColour, u * u * (3 - 2 * u));
        }
    }
    if (cheatsOpen && screen == Screen::Play) DrawCheats();
}

void Session::DrawScreenHeader(UI::Canvas& canvas, const std::string& title, const std::string& subtitle) {
    Tamsek::DrawScreenHeader(canvas, brandArt, title, subtitle);
}

void Session::DebugRows() {
    for (const std::string& row : DebugRowLines(sim.get())) ImGui::TextUnformatted(row.c_str());
}

}  // namespace Tamsek
