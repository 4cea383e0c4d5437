#pragma once
// The saved chef's name and the way into the chef creator (SessionChef.cpp).
#include <string>

#include "Games/Tamsek/Menus/Screen.h"

namespace Tamsek {

class Session;

// The chef creator's screen to go back to and its turntable's angle.
struct ChefCreatorState {
    Screen returnTo = Screen::Title;
    float turn = 0;
};

// The saved chef's name without control characters, ";" and "=", at most 24 bytes cut on a
// UTF-8 character boundary; "Chef" when nothing is left.
std::string CleanChefName(const std::string& name);
// The chef creator, its turntable at the start, going back to `returnTo` when it closes.
void OpenChefCreator(Session& session, Screen returnTo);

}  // namespace Tamsek
