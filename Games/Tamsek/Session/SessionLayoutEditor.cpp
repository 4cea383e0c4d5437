// The layout editor screen's session side: the kitchen, its projection and the pads it reads,
// and the preview, keep and discard it calls back (the screen in Games/Tamsek/Menus/LayoutEditor.h).
#include "Games/Tamsek/Menus/LayoutEditor.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

LayoutEditorView Session::LayoutView() {
    uint32_t pressed = 0;
    for (int pad = 0; pad < kPadSlots; ++pad) pressed |= seatKeys.padNewUi[size_t(pad)];
    LayoutEditorView v{.data = data,
                       .renderer = renderer,
                       .sim = sim.get(),
                       .padPressed = pressed,
                       .fromPlay = arrangeReturn == Screen::Play,
                       .pointerButtons = pointerButtons};
    v.pushToSim = [this] { PushLayoutToSim(); };
    v.preview = [this](float x, float z) { ApplyLayoutPreview(x, z); };
    v.end = [this](bool keep) { EndArrange(keep); };
    v.toast = [this](const std::string& text, float seconds) { AddToast(text, seconds); };
    return v;
}

bool Session::LayoutEditorInput() { return layoutEditor.Input(LayoutView()); }

void Session::DrawLayoutEditor() { layoutEditor.Draw(LayoutView()); }

}  // namespace Tamsek
