// The trophy cabinet and the new-trophy toast over the session's data and profile, and the
// session's hand-off to the trophy, step and upgrade pictures.
#include "Games/Tamsek/Menus/TrophyCabinet.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/UI/CardPictures.h"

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
    PaintTrophyToast(trophies.toasts, data, screen == Screen::Play);
}

void Session::TrophyArt(const UI::Canvas& canvas, const std::string& icon, float x, float y, float size, bool unlocked,
                        const std::string& goalText) const {
    PaintTrophyArt(canvas, icon, x, y, size, unlocked, goalText, fixture.trophySheetPage < 0);
}

void Session::StepArt(const UI::Canvas& canvas, int step, float x, float y, float size) const {
    UI::StepArt(canvas, step, x, y, size);
}

void Session::UpgradeArt(const UI::Canvas& canvas, const std::string& id, float x, float y, float size,
                         bool badge) const {
    UI::UpgradeArt(canvas, id, x, y, size, badge);
}

}  // namespace Tamsek
