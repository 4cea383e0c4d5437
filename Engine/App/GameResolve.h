#pragma once
// Building the run's GameSpec: a game under Games (by name, or the root game.cfg), the
// Launcher, or a Studio project; the per-game game.cfg reader and mod validation.
//
//   ResolveGameSpec     a game by name (empty: the root game.cfg, else the Launcher)
//   StudioProjectSpec   a Studio project folder (empty path: the Studio on the asset root)
//   ReadGameConfig      game.cfg in the spec's folder into the spec
//   ApplyMod            validates a mod name against the game folder and stores it
//   AudioFolder, SplitList, CanonicalPath   small helpers the others share
//
// Failures throw std::runtime_error carrying the message for the user.
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"

namespace Vorn::Games {

// gameIds, when given, are named in the message for a game folder that is not there.
GameSpec ResolveGameSpec(const std::string& name, const std::vector<std::string>& gameIds = {});
// "ossel, corvane, ..." for the message and --help; empty for none.
std::string GameIdList(const std::vector<std::string>& gameIds);
GameSpec StudioProjectSpec(const std::filesystem::path& projectPath, bool studio);
void ReadGameConfig(GameSpec& spec);
void ApplyMod(GameSpec& spec, const std::string& name);

std::filesystem::path AudioFolder(const GameSpec& spec);
// Comma-separated items, each trimmed of spaces and tabs; empty items dropped.
std::vector<std::string> SplitList(const std::string& text);
// The asset path with links resolved where it exists, '/'-separated, ASCII lower-cased: the same
// text the script layer compares overrides and mods by.
std::string CanonicalPath(const std::filesystem::path& path);

}  // namespace Vorn::Games
