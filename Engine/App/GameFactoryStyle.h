#pragma once
// The loading-screen style of a game: the kitchen game's own, the default one for every other id.
// Apart from GameFactory.h: the loading screen needs only the style, not the game list.
#include "Engine/App/GameSpec.h"
#include "Engine/App/LoadingArt.h"

namespace Vorn::Games {

Vorn::Loading::LoadingStyle LoadingStyleFor(const GameSpec& spec);

}  // namespace Vorn::Games
