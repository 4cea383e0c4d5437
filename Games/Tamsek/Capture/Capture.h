#pragma once
// The kitchen game's capture modes, which the self-test runs in place of its suites when asked
// through their environment variables. Each returns true when it ran.
#include "Engine/App/GameSpec.h"

namespace Tamsek {

bool RunStoreCapture(const Vorn::Games::GameSpec& spec);    // PIM_STORE_CAPTURE
bool RunTrailerCapture(const Vorn::Games::GameSpec& spec);  // TAMSEK_TRAILER_DIR

}  // namespace Tamsek
