// The cheats panel beside play: the session hands it the local kitchen and takes its calls back.
#include "Games/Tamsek/Session/CheatsDraw.h"

#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

CheatsView MakeCheatsView(Session& s) {
    CheatsView v;
    v.sim = s.sim.get();
    v.data = &s.data;
    v.timeScale = &s.flow.timeScale;
    v.paletteIndex = s.paletteIndex;
    v.toast = [&s](const std::string& text, float seconds) { s.AddToast(text, seconds); };
    v.playSound = [&s](int32_t sound) { s.feedback.Play(sound); };
    v.setPalette = [&s](int index) { s.SetPalette(index); };
    return v;
}

void Session::DrawCheats() { cheatsPanel.Draw(MakeCheatsView(*this)); }

}  // namespace Tamsek
