// The screens in their least form: the other passes draw nothing. The screens' own code
// replaces this file.
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

void Session::DrawMenus() {}
void Session::DrawPauseScreen() {}

}  // namespace Nivo
