#pragma once
// The Launcher's entry: the registry's fallback, the hub every id no game names gets.
#include "Engine/App/GameFactory.h"

namespace Launcher {

Vorn::Games::GameEntry Entry();

}  // namespace Launcher
