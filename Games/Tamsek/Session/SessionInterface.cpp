// The session's hold on the interface kit: the kit's process-wide state is set here, so the
// session's other files need none of it; and the interface pass over a frame.
#include <imgui.h>

#include "Games/Tamsek/Menus/HandsOn.h"
#include "Games/Tamsek/Menus/Sheets.h"
#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

void Session::StartInterface() {
    HandsOn::Sprites(closeUps.art, spec.dir);
    // Tours, touch tours and captures press controls by name.
    UI::RecordControls = true;
}

void Session::StopInterface() {
    HandsOn::Release(closeUps.art);
    UI::Shutdown();
}

void Session::SetInterfaceLanguage() { UI::Language = language; }

void Session::SetInterfacePalette(const Palette& palette) {
    UI::Theme = UI::ThemeFromPalette(palette);
    if (ImGui::GetCurrentContext()) UI::SelectFonts(palette.pixelFont);
}

void Session::PlayMenuSounds() {
    const uint32_t sounds = widgetSounds | UI::TakeSoundRequests();
    widgetSounds = 0;
    if (sounds == 0 || !data.feel.read) return;
    const uint32_t cue = UI::MenuSound(sounds, clock - screenKeyTime >= data.feel.quietAfterOpen);
    if (cue == 4u) feel.PlayFeel(data.feel.pressMain);
    else if (cue == 2u) feel.PlayFeel(data.feel.press);
    else if (cue == 1u) feel.PlayFeel(data.feel.hover);
}

void Session::ShareSafeArea() {
    UI::SafeArea() = safeRect;
    UI::SafeFrame = {safeRect.x, safeRect.y, safeRect.width, safeRect.height};
    UI::Compact = compact;
}

void Session::DrawSheets() {
    if (trophySheetPage >= 0) {
        DrawTrophySheet(data.achievements, trophySheetPage,
                        [this](const UI::Canvas& canvas, const AchievementDef& trophy, float x, float y) {
                            TrophyArt(canvas, trophy.icon, x, y, 216, true, TrophyGoalText(trophy));
                        });
        return;
    }
    if (foodSheet) {
        FoodSheet().Draw(data);
        return;
    }
    DrawScreen();
    DrawTrophyToast();
}

}  // namespace Tamsek
