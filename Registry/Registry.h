#pragma once
// The registry: the one place above the engine and the games that lists every game. Each game
// offers its entry from its own folder; adding a game is its folder and one line here.
#include "Engine/App/GameFactory.h"

namespace Vorn::Registry {

// Every game the executable carries, with the Launcher's hub for any other id. Built once.
const Vorn::Games::GameCatalog& Games();

}  // namespace Vorn::Registry
