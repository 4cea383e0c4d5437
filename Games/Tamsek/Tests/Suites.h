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

// Click walks on a lab session at 120, 60 and 30 frames a second, the right button, the kettle
// and an offered minigame, routes, blocked and unreachable clicks, manual takeover: 20 checks.
void Pointer(const Vorn::Games::GameSpec& spec, Check check);
// The pointer suite, then a lost controller and its reclaim, device routing, content modifiers,
// the oven, the endless shift, the salad board, saved arrangements and the takeaway bonus: 60.
void DisconnectAndMods(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check);

// What a developer launch opens and leaves alone, the day choice of a developer host, the four
// practice lessons for crews of 1, 2 and 8, and online practice: 150 checks.
void DeveloperAccess(const Vorn::Games::GameSpec& spec, Check check);
// The hand animation, the close-up, starting and judging minigames, their lesson, the stirring
// assist, network gestures and broken hooks; the count grows with the perfect-run stations.
void CookingAnimation(const Vorn::Games::GameSpec& spec, Check check);
// The tea lesson, feedback cues, the progress reset and the feedback clips.
void Tutorial(const Vorn::Games::GameSpec& spec, Check check);
// The input frame and snapshot codecs, then a room host and client over loopback UDP on the
// fixed port 47123: 36 checks.
void WireCodec(const Vorn::Games::GameSpec& spec, Check check);

// Room, invitation, language and goal screens staged on one session; PPM pictures of them into
// TAMSEK_UI_CAPTURE_DIR (filtered by TAMSEK_UI_CAPTURE_FILTER); the count grows with the data.
void UiCapture(const Vorn::Games::GameSpec& spec, Check check);
// Room codes and bare rooms through a mock rendezvous on port 47234, an invited host and guest,
// and eight sessions with a ninth chef turned away.
void Rendezvous(const Vorn::Games::GameSpec& spec, Check check);
// Every campaign day and endless with eight chefs: party spawns, service balance, carried dishes,
// the snapshot codec and the compressed payload budget; seven checks a day, then two refusals.
void EightChefs(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check);

// A file's whole bytes; empty when it cannot be opened.
std::string ReadWholeFile(const std::filesystem::path& path);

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
