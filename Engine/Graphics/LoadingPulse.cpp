#include "Engine/Graphics/LoadingPulse.h"

namespace Vorn::Loading {

// Weak, so the loading screen's own definition replaces it wherever that is linked in; programs
// without a loading screen (tests, tools) get this no-op.
__attribute__((weak)) void Pulse() {}

}  // namespace Vorn::Loading
