#pragma once
// The 3D world game's entry in the registry: id "veyl" and its session.
#include "Engine/App/GameFactory.h"

namespace Veyl {

Vorn::Games::GameEntry Entry();

}  // namespace Veyl
