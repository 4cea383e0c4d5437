#pragma once
// Start-up step: install the crash reporter for the resolved game. Kept apart from
// GameResolveStartup.h so that only the executable, which links the crash reporter, includes it.
#include "Engine/App/GameResolveStartup.h"
#include "Engine/Online/Crash.h"

namespace Vorn::App {

inline void InstallCrashReporting(const Vorn::Games::GameSpec& spec, const CrashSetup& setup) {
    Vorn::Crash::Install(spec.id, setup.version, setup.channel);
    Vorn::Crash::UploadEnabled.exchange(setup.uploadEnabled);
    if (!setup.endpoint.empty()) Vorn::Crash::SetEndpoint(setup.endpoint);
}

}  // namespace Vorn::App
