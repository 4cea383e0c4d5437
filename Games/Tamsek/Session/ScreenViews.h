#pragma once
// The views the session fills for the layout editor, the hands-on close-ups and pointer play
// (SessionLayoutEditor.cpp, SessionHandsOn.cpp, SessionPointer.cpp), shared by the session's
// files and its tests.
#include "Games/Tamsek/Menus/CloseUps.h"
#include "Games/Tamsek/Menus/LayoutEditor.h"
#include "Games/Tamsek/Menus/PointerPlay.h"

namespace Tamsek {

class Session;

LayoutEditorView LayoutView(Session& s);
HandsOn::CloseUpsView HandsOnView(const Session& s);
PointerPlayView PointerView(const Session& s);

}  // namespace Tamsek
