#pragma once
// The rooftop game's entry in the registry: id "corvane" and its session.
#include "Engine/App/GameFactory.h"

namespace Corvane {

Vorn::Games::GameEntry Entry();

}  // namespace Corvane
