/*
 * Runs the runner's default plan and returns what RunPlan returns.
 */
#include "Games/Tamsek/Tests/TamsekTests.h"

#include "Games/Tamsek/Tests/Runner.h"

namespace Tamsek {

int RunTamsekTests() { return Tests::RunPlan(Tests::DefaultPlan()); }

}  // namespace Tamsek
