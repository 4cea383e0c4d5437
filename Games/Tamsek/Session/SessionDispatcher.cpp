// The screen dispatcher: one screen a frame, the Studio, invite and settings owners, the
// screen-change record and the fade into and out of the full-page menus; the screen header;
// the debug rows and the screenshot hand-over.
#include <imgui.h>
#include <imgui_internal.h>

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

void Session::TrackScreenChange() { router.Track(screen, loop.clock, sim ? int64_t(sim->tick) : -1); }

// One screen a frame, routed to the Studio, the invite dialog or the settings when they own
// it, with the fade into and out of the full-page menus.
void Session::DrawScreen() {
    screenFade = 0;
    if (!ImGui::GetCurrentContext()) return;
    UI::FixedFrames = tours.touch.started || spec.fixedStep;  // the same fixed frame as pointer play's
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

    if (presenceLink.inviteHelp || presenceLink.InviteShown()) {
        DrawDiscordInvite();
        return;
    }
    if (settings.settingsModal) return;
    if (screen == Screen::Play && (paused || slots.settingsOpen)) return;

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

    const bool quiet = settingValues.reducedEffects || (fixture.shown && !fixture.live);
    screenFade = router.FadeAmount(screen, loop.clock, data.feel.transitionTime, transitionSeconds, quiet);
    if (cheatsPanel.open && screen == Screen::Play) DrawCheats();
}

void Session::DrawScreenFade() {
    const float fade = screenFade;
    screenFade = 0;
    if (fade <= 0 || !ImGui::GetCurrentContext()) return;
    // A window of the game's own in front of its others, not the interface's foreground, which
    // would cover the engine's interface window too.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("##tamsek_fade", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    UI::Canvas canvas(true);
    canvas.Dim(UI::Theme.DimColour, fade);
    ImGui::End();
    ImGui::PopStyleVar(2);
}

void Session::DrawScreenHeader(UI::Canvas& canvas, const std::string& title, const std::string& subtitle) {
    Tamsek::DrawScreenHeader(canvas, brandArt, title, subtitle);
}

void Session::DebugRows() {
    for (const std::string& row : DebugRowLines(sim.get())) ImGui::TextUnformatted(row.c_str());
}

}  // namespace Tamsek
