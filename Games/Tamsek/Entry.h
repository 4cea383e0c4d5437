#pragma once
// The kitchen game's entry in the registry: id "tamsek", its session, its sound catalogue and its --self-test group.
#include "Engine/App/GameFactory.h"

namespace Tamsek {

Vorn::Games::GameEntry Entry();

}  // namespace Tamsek
