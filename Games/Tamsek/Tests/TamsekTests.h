#pragma once
// The kitchen game's self-test dispatcher, run by --self-test after the engine's checks.

namespace Tamsek {

// Runs the game's suites on standard output ("Tamsek tests:" first, "Tamsek: <passed>/<total>
// checks passed." last); an exception inside a suite counts as one failure. Returns the number
// of failed checks (0 when all passed).
int RunTamsekTests();

}  // namespace Tamsek
