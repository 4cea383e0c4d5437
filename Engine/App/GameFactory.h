#pragma once
// The games the run can start, as handed to the engine by the executable: the engine knows no
// game, each game offers one GameEntry from its own folder and the registry above both lists
// them. Ids compare lower-cased as a whole string.
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/App/IGame.h"
#include "Engine/Platform/Refusal.h"

namespace Vorn::Games {

// ASCII capitals made small; every other byte unchanged.
std::string LowerId(const std::string& id);

// A game file the session refused (a script that fails, a table out of range, a missing map):
// the player's to mend, not a fault of the program. Start-up prints "Vorn: " and the message and
// exits 1 without a crash report.
class RefusedFile : public Vorn::Util::Refusal {
public:
    explicit RefusedFile(const std::string& message) : Vorn::Util::Refusal(message) {}
};

// A check or tour whose verdict is a failure: the run's result, not a fault of the program.
// Start-up prints "Vorn: " and the message and exits 1 without a crash report, as for RefusedFile.
class FailedVerdict : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs one load step of a session's constructor: what it throws becomes RefusedFile.
template <class Step>
decltype(auto) RefuseOnError(Step&& step) {
    try {
        return step();
    } catch (const RefusedFile&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;  // the machine's memory, said as such by the shell
    } catch (const std::exception& e) {
        throw RefusedFile(e.what());
    }
}

// What a game offers the shell. Only id and create are required.
struct GameEntry {
    std::string id;  // lower case, as --game names it
    // Builds the run's one session; its constructor's exception propagates.
    std::function<std::unique_ptr<IGame>(bool audio, const GameSpec& spec, const std::string& savePath)> create;
    // The sound names the audio test plays; may throw what the game's scripts throw.
    std::function<std::vector<std::string>(const GameSpec& spec)> soundNames;
    // The game's group of --self-test, run after the engine's; returns its failed checks.
    std::function<int()> selfTest;
    // The folder --studio --project opens to edit this game (e.g. "Games/Tamsek"); empty for a
    // game whose session hosts no Studio.
    std::string studioFolder;
    // The --game-arg keys whose value names a file the game writes (a report, a recording): the
    // shell looks at each as at --profile before the run.
    std::vector<std::string> outputArgs;
    // Files written beside such an output, each as its key and the ending added to its path (the
    // music recording's log, "<path>.txt"): looked at before the run as the output itself is.
    std::vector<std::pair<std::string, std::string>> outputCompanions;
};

// "--studio --project A" (or "... or --studio --project B") for the given folders; empty for none.
std::string StudioProjectHint(const std::vector<std::string>& folders);

// The create of a game whose session is built from (audio, spec, save path).
template <class SessionType>
std::unique_ptr<IGame> CreateSession(bool audio, const GameSpec& spec, const std::string& savePath) {
    return std::make_unique<SessionType>(audio, spec, savePath);
}

class GameCatalog {
public:
    // fallback serves every id no entry names (the Launcher's hub). Throws std::invalid_argument
    // for an entry without id or create, or for an id listed twice.
    GameCatalog(std::vector<GameEntry> games, GameEntry fallback);

    const GameEntry& For(const std::string& id) const;
    std::unique_ptr<IGame> Create(bool audio, const GameSpec& spec, const std::string& savePath) const;
    // Empty for games without a list.
    std::vector<std::string> SoundNames(const GameSpec& spec) const;
    // Every game's self-test group in list order; the sum of their failed checks.
    int RunSelfTests() const;

    const std::vector<GameEntry>& Games() const { return games_; }
    // The ids --game takes, in list order (the fallback's is none of them).
    std::vector<std::string> Ids() const;
    // The studio folders of the games that host Studio, in list order.
    std::vector<std::string> StudioFolders() const;
    // Every game's outputArgs, in list order.
    std::vector<std::string> OutputArgs() const;
    // Every game's outputCompanions, in list order.
    std::vector<std::pair<std::string, std::string>> OutputCompanions() const;
    // Whether a game folder of this name is a game's: an entry's id or the fallback's, in any case.
    bool Holds(const std::string& folderName) const;
    // Every id, the fallback's last: what a game folder may be named.
    std::vector<std::string> FolderNames() const;

private:
    std::vector<GameEntry> games_;
    GameEntry fallback_;
};

// The kitchen game has its own loading style; every other id has the default one.
enum class LoadingStyleKind { Default, Kitchen };
LoadingStyleKind LoadingStyleKindFor(const GameSpec& spec);

}  // namespace Vorn::Games
