#pragma once
// The process's whole run: options, tools, start-up, the frame loop and the end of run. The
// executable's main() hands it the games it was linked with; the engine names none of them.
#include "Engine/App/GameFactory.h"

namespace Vorn::App {

// The exit status of the process; an exception that escapes start-up prints "Vorn: <what>".
int Start(int argc, char** argv, const Vorn::Games::GameCatalog& games);

}  // namespace Vorn::App
