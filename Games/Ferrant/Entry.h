#pragma once
// The delivery game's entry in the registry: id "ferrant" and its session.
#include "Engine/App/GameFactory.h"

namespace Ferrant {

Vorn::Games::GameEntry Entry();

}  // namespace Ferrant
