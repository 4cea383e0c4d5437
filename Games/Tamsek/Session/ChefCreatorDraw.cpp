// The chef creator over the session's profile; closing it applies the chef and goes back (or on
// to play on the first start).
#include "Games/Tamsek/Menus/ChefCreator.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

void Session::DrawChefCreator() {
    // The first start opens the creator on its way to play; it comes back to the title.
    const bool firstRun = chefCreator.returnTo == Screen::Play;
    const ChefCreatorChoice choice = PaintChefCreator({profile, firstRun, chefCreator.turn});
    if (choice != ChefCreatorChoice::None) CloseChefCreator(choice);
}

// The Back button, Escape and a pad's B all end here, so each applies the chef and goes back alike.
void Session::CloseChefCreator(ChefCreatorChoice choice) {
    const bool firstRun = chefCreator.returnTo == Screen::Play;
    ApplyChefProfile();
    screen = firstRun ? Screen::Title : chefCreator.returnTo;
    chefCreator.returnTo = Screen::Title;
    screenTime = 0;
    if (choice == ChefCreatorChoice::Done && firstRun) PlayFromTitle();
}

}  // namespace Tamsek
