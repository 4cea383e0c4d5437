// The trophy cabinet and the new-trophy toast over the session's data and profile.
#include "Games/Tamsek/Menus/TrophyCabinet.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

void Session::DrawTrophies() {
    TrophiesView view{data, profile, CampaignStarTotal(), nullptr};
    view.header = [this](UI::Canvas& canvas, const std::string& title, const std::string& subtitle) {
        DrawScreenHeader(canvas, title, subtitle);
    };
    if (PaintTrophies(view)) screen = Screen::Title;
}

void Session::DrawTrophyToast() {
    if (studioState.studioPreview) return;
    PaintTrophyToast(trophyToasts, data, screen == Screen::Play);
}

}  // namespace Tamsek
