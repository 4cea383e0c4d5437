#pragma once
// The kitchen game's self-test suites, in the runner's order. Each records its checks through the
// check callable and builds and tears down its own fixtures.
#include "Engine/App/GameSpec.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Tests/Check.h"

namespace Tamsek::Tests {

// network.cfg's reader and the release-notice parser: 9 checks, no file or socket.
void NetworkConfig(Check check);
// The engine's Discord client: its codec, then a live client against MockDiscordPipe: 30 checks.
void DiscordPresence(Check check);

}  // namespace Tamsek::Tests
