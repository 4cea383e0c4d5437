#pragma once
// The Ossel game's entry in the registry: id "ossel", its session and the sounds score.lua names.
#include "Engine/App/GameFactory.h"

namespace Ossel {

Vorn::Games::GameEntry Entry();

}  // namespace Ossel
