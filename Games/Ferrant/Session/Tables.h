#pragma once
// The registrars of the script tables, one file each; Session::Bind calls them in table order.
#include "Engine/Scripting/Sol.h"

namespace Ferrant {

class Session;

void BindHost(Session& session, sol::table host);  // HostTable.cpp, first part
void BindHostTail(Session& session, sol::table host);  // HostTable.cpp, after the online entries
void BindUi(Session& session, sol::table ui);      // UiTable.cpp
void BindSnd(Session& session, sol::table snd);    // SoundTable.cpp

}  // namespace Ferrant
