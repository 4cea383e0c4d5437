#include "Games/Tamsek/Tests/Capture.h"

namespace Tamsek {

bool RunStoreCapture(const Vorn::Games::GameSpec&) { return false; }

}  // namespace Tamsek
