// The layout editor screen's session side: the kitchen, its projection and the pads it reads,
// and the preview, keep and discard it calls back (the screen in Games/Tamsek/Menus/LayoutEditor.h).
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/ScreenViews.h"

namespace Tamsek {

LayoutEditorView LayoutView(Session& s) {
    uint32_t pressed = 0;
    for (int pad = 0; pad < kPadSlots; ++pad) pressed |= s.seatKeys.padNewUi[size_t(pad)];
    LayoutEditorView v{.data = s.data,
                       .renderer = s.renderer,
                       .sim = s.sim.get(),
                       .padPressed = pressed,
                       .fromPlay = s.layoutEditor.returnTo == Screen::Play,
                       .pointerButtons = s.pointer.buttons};
    v.pushToSim = [&s] { s.PushLayoutToSim(); };
    v.preview = [&s](float x, float z) { s.ApplyLayoutPreview(x, z); };
    v.end = [&s](bool keep) { s.EndArrange(keep); };
    v.toast = [&s](const std::string& text, float seconds) { s.AddToast(text, seconds); };
    return v;
}

// The editor screen's input; true when it closed the editor.
bool Session::LayoutEditorInput() { return layoutEditor.Input(LayoutView(*this)); }

void Session::DrawLayoutEditor() { layoutEditor.Draw(LayoutView(*this)); }

}  // namespace Tamsek
