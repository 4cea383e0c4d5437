#pragma once
// Test support for the winter game's session: a look at its state (Probe, SessionTestProbe.h),
// and the game spec the tests start from (the checkout's game folder, the given game arguments,
// and the run report sent into the test's own folder).
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "Engine/App/GameSpec.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Automation/Drivers.h"
#include "Games/Nivo/Session/SessionTestProbe.h"

namespace Nivo {

// The tests' sessions are driven by the game's own drivers.
inline const bool kTestDrivers = (InstallDrivers(), true);

inline Vorn::Games::GameSpec TestSpec(const std::filesystem::path& dir, std::map<std::string, std::string> args = {}) {
    Vorn::Games::GameSpec spec;
    spec.id = "nivo";
    spec.dir = std::filesystem::path(VORN_SOURCE_DIR) / "Games/Nivo";
    spec.gameArgs = std::move(args);
    spec.gameArgs["nivo.report"] = (dir / "unused.json").string();
    return spec;
}

inline Vorn::Games::GameSpec TestSpec(const Vorn::Testing::TempDir& dir, std::map<std::string, std::string> args = {}) {
    return TestSpec(dir.Path(), std::move(args));
}

}  // namespace Nivo
