#pragma once
// Turns the resolved GameSpec into the run's one session, and answers the per-game questions
// the shell asks without a session: the loading-screen style and the audio test's sound names.
// All of them compare the lower-cased id as a whole string.
#include <memory>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/App/IGame.h"

namespace Vorn::Games {

// ASCII capitals made small; every other byte unchanged.
std::string LowerId(const std::string& id);

// "ossel", "corvane", "ferrant", "tamsek", "nivo", "veyl"; any other id gets the Launcher.
// A session constructor's exception propagates.
std::unique_ptr<IGame> CreateGame(bool audio, const GameSpec& spec, const std::string& savePath);

// The kitchen game has its own loading style; every other id has the default one.
enum class LoadingStyleKind { Default, Kitchen };
LoadingStyleKind LoadingStyleKindFor(const GameSpec& spec);

// The sound names the audio test plays; empty for games without a list. May throw what the
// game's scripts throw.
std::vector<std::string> GameSoundNames(const GameSpec& spec);

}  // namespace Vorn::Games
