#pragma once
// The kitchen game's self-test suites, in the runner's order. Each records its checks through the
// check callable and builds and tears down its own fixtures.
#include <filesystem>
#include <string>

#include "Engine/App/GameSpec.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Tests/Check.h"

namespace Tamsek::Tests {

// network.cfg's reader and the release-notice parser: 9 checks, no file or socket.
void NetworkConfig(Check check);
// The engine's Discord client: its codec, then a live client against MockDiscordPipe: 30 checks.
void DiscordPresence(Check check);

// The patio kitchen of q06 for crews 1, 2, 4 and 8 with its incidents and tables, the six
// chapter days, the incident scheduler and the first patio lesson; the count grows with the data.
void PatioAudit(const Vorn::Games::GameSpec& spec, Check check);
// The television goal: its exact patience freeze, snapshots and safe-window scheduling: 45 checks.
void GoalEvent(const Vorn::Games::GameSpec& spec, Check check);
// Targeting, every layout's clearances and reachability, hands, the finishing board, the lossy
// input journal, bubbles, queues, guest looks, the tutorial, races, orders, curated kitchens and
// the shift end; the count grows with the layouts and stations.
void KitchenFixtures(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check);
// Stars buying upgrades and paying results, the save file and its migration, upgrade effects and
// which upgrades a day and a session use: 25 checks.
void StarsAndSave(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check);

// Prompt devices and glyphs, pad activity against drift and held buttons, keyboard frames
// through the camera turn and a chef stopping at a pot: 33 checks.
void DeviceGlyphs(const DataSet& data, Check check);

// A lost controller and its reclaim, device routing, content modifiers, the oven, the endless
// shift, the salad board, saved arrangements and the takeaway bonus: 40 checks.
void DisconnectAndMods(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check);

// The voice pause, the shipped scenes, malformed scene scripts, a story session (opening, ending,
// credits, chef voice bank, Studio timeline) and the finale; the count grows with the actors.
void Cinematics(const Vorn::Games::GameSpec& spec, Check check);

// The play screen's reference keys, the music loops, the settings file and the mixer: 33 checks.
void InputAndMusic(const Vorn::Games::GameSpec& spec, Check check);

// Writes text to folder/name in binary mode, replacing what was there.
void WriteProjectFile(const std::filesystem::path& folder, const std::string& name, const std::string& text);

}  // namespace Tamsek::Tests

namespace Tamsek {

// The Studio's documents, sandbox, event graphs, the editor in a running session, two practice
// scenarios and mod selection: 57 checks (the malformed graphs counted one each).
void RunStudioTests(const Vorn::Games::GameSpec& spec, Tests::Check check);

}  // namespace Tamsek
