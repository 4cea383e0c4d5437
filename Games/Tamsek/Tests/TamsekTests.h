#pragma once
// The kitchen game's built-in self-test, run by --self-test after the engine's checks.

namespace Tamsek {

// Prints "Tamsek tests:", one "  FAIL " line per failed check and "Tamsek: <passed>/<run> checks
// passed."; returns the number of failed checks (an exception counts as one and ends the run).
int RunTamsekTests();

}  // namespace Tamsek
