#pragma once
// Start-up steps from the resolved asset root to the loaded settings: the run's GameSpec with the
// command line copied in, the game's version and the crash reporter's identity and upload switch.
//
//   BuildRunSpec          Studio project or named game, then the options that go into the spec
//   ReadGameVersion       VERSION.txt of the game folder, "0.0.0" when absent or empty
//   CrashSetupFor         version, channel, upload switch and endpoint for the crash reporter
//   (GameResolveCrash.h installs the crash reporter with that setup)
#include <string>
#include <vector>

#include "Engine/App/CommandLine.h"
#include "Engine/App/GameSpec.h"

namespace Vorn::App {

// gameIds: what --game takes, named when the game's folder is not there.
Vorn::Games::GameSpec BuildRunSpec(const Options& options, const std::vector<std::string>& gameIds = {});

std::string ReadGameVersion(const Vorn::Games::GameSpec& spec);

struct CrashSetup {
    std::string version;
    std::string channel;  // "dev" or "release"
    bool uploadEnabled = false;
    std::string endpoint;  // the "crash.server" game argument; empty keeps the built-in one
};
CrashSetup CrashSetupFor(const Vorn::Games::GameSpec& spec, const Options& options);

}  // namespace Vorn::App
