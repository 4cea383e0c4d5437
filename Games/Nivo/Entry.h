#pragma once
// The winter game's entry in the registry: id "nivo", its session and the files of its audio script.
#include "Engine/App/GameFactory.h"

namespace Nivo {

Vorn::Games::GameEntry Entry();

}  // namespace Nivo
