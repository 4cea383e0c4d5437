// The session's hold on the interface kit: the kit's process-wide state is set here, so the
// session's other files need none of it; and the interface pass over a frame.
#include <imgui.h>

#include "Games/Tamsek/Menus/HandsOn.h"
#include "Games/Tamsek/Menus/Sheets.h"
#include "Games/Tamsek/UI/Canvas.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/SessionInterface.h"

namespace Tamsek {

void StartInterface(Session& session) {
    HandsOn::Sprites(session.closeUps.art, session.spec.dir);
    // Tours, touch tours and captures press controls by name.
    UI::RecordControls = true;
}

void StopInterface(Session& session) {
    HandsOn::Release(session.closeUps.art);
    UI::Shutdown();
}

void SetInterfaceLanguage(int32_t language) { UI::Language = language; }

void SetInterfacePalette(const Palette& palette) {
    UI::Theme = UI::ThemeFromPalette(palette);
    if (ImGui::GetCurrentContext()) UI::SelectFonts(palette.pixelFont);
}

void PlayMenuSounds(Session& session) {
    const uint32_t sounds = session.loop.widgetSounds | UI::TakeSoundRequests();
    session.loop.widgetSounds = 0;
    const Feel& defs = session.data.feel;
    if (sounds == 0 || !defs.read) return;
    const uint32_t cue = UI::MenuSound(sounds, session.loop.clock - session.loop.screenKeyTime >= defs.quietAfterOpen);
    if (cue == 4u) session.feel.PlayFeel(defs.pressMain);
    else if (cue == 2u) session.feel.PlayFeel(defs.press);
    else if (cue == 1u) session.feel.PlayFeel(defs.hover);
}

void ShareSafeArea(const Session& session) {
    const UI::Rect& safeRect = session.safeRect;
    UI::SafeArea() = safeRect;
    UI::SafeFrame = {safeRect.x, safeRect.y, safeRect.width, safeRect.height};
    UI::Compact = session.compact;
}

// The interface pass: a picture sheet when a fixture asks for one (Games/Tamsek/Menus/Sheets.h),
// else the screen, the trophy toast and the fade between screens over both.
void Session::DrawSheets() {
    if (fixture.trophySheetPage >= 0) {
        DrawTrophySheet(data.achievements, fixture.trophySheetPage,
                        [this](const UI::Canvas& canvas, const AchievementDef& trophy, float x, float y) {
                            TrophyArt(canvas, trophy.icon, x, y, 216, true, TrophyGoalText(trophy));
                        });
        return;
    }
    if (fixture.foodSheet) {
        FoodSheet().Draw(data);
        return;
    }
    DrawScreen();
    DrawTrophyToast();
    DrawScreenFade();
}

}  // namespace Tamsek
