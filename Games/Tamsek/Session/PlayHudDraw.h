#pragma once
// The play HUD's view over the session (Session/PlayHudDraw.cpp): what the HUD reads this frame
// and the calls it makes back.
#include "Games/Tamsek/Play/PlayHudScreen.h"

namespace Tamsek {

class Session;

PlayHudView HudView(Session& s);

}  // namespace Tamsek
