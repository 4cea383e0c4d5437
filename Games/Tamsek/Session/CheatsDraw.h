#pragma once
// The cheats panel's view of the session (CheatsDraw.cpp): the local kitchen and the calls the
// panel makes back. Its tests act on rows through it.
#include "Games/Tamsek/Menus/Cheats.h"

namespace Tamsek {

class Session;

CheatsView MakeCheatsView(Session& s);

}  // namespace Tamsek
