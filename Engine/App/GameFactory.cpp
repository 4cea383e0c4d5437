/*
 * Checks a list of games once, at construction, and then answers questions about it by walking it
 * in order. Lookups go through For, which folds the asked id and compares it with ids already
 * proven lower case. An id that no entry has ends at the fallback, so Create and SoundNames need
 * no not-found path. The combined lists are built afresh on each call and returned by value.
 */
#include "Engine/App/GameFactory.h"

#include <stdexcept>
#include <utility>

namespace Vorn::Games {

namespace {

void CheckEntry(const GameEntry& entry) {
    if (entry.id.empty() || !entry.create) throw std::invalid_argument("a game entry needs an id and a session");
    // For folds just the asked id, so an entry stored as "Upper" could never match; it is refused
    // here instead.
    if (LowerId(entry.id) != entry.id) throw std::invalid_argument("game id '" + entry.id + "' is not lower case");
}

}  // namespace

GameCatalog::GameCatalog(std::vector<GameEntry> games, GameEntry fallback)
    : games_(std::move(games)), fallback_(std::move(fallback)) {
    // Checks the members, not the parameters: those were moved from in the initializer list.
    CheckEntry(fallback_);
    for (size_t i = 0; i < games_.size(); ++i) {
        CheckEntry(games_[i]);
        for (size_t j = 0; j < i; ++j)
            if (games_[j].id == games_[i].id) throw std::invalid_argument("game id '" + games_[i].id + "' is listed twice");
    }
}

std::vector<std::string> GameCatalog::Ids() const {
    std::vector<std::string> ids;
    for (const GameEntry& entry : games_) ids.push_back(entry.id);
    return ids;
}

// The reference points into the catalog and is valid only as long as the catalog lives.
const GameEntry& GameCatalog::For(const std::string& id) const {
    const std::string lower = LowerId(id);
    for (const GameEntry& entry : games_)
        if (entry.id == lower) return entry;
    return fallback_;
}

// The spec goes on unchanged: "ALPHA" picks the entry "alpha", but the session still sees "ALPHA"
// in spec.id.
std::unique_ptr<IGame> GameCatalog::Create(bool audio, const GameSpec& spec, const std::string& savePath) const {
    return For(spec.id).create(audio, spec, savePath);
}

std::vector<std::string> GameCatalog::SoundNames(const GameSpec& spec) const {
    const GameEntry& entry = For(spec.id);
    if (!entry.soundNames) return {};
    return entry.soundNames(spec);
}

std::vector<std::string> GameCatalog::StudioFolders() const {
    std::vector<std::string> folders;
    for (const GameEntry& entry : games_)
        if (!entry.studioFolder.empty()) folders.push_back(entry.studioFolder);
    return folders;
}

std::vector<std::string> GameCatalog::OutputArgs() const {
    std::vector<std::string> keys;
    for (const GameEntry& entry : games_) keys.insert(keys.end(), entry.outputArgs.begin(), entry.outputArgs.end());
    keys.insert(keys.end(), fallback_.outputArgs.begin(), fallback_.outputArgs.end());
    return keys;
}

std::vector<std::pair<std::string, std::string>> GameCatalog::OutputCompanions() const {
    std::vector<std::pair<std::string, std::string>> companions;
    for (const GameEntry& entry : games_)
        companions.insert(companions.end(), entry.outputCompanions.begin(), entry.outputCompanions.end());
    companions.insert(companions.end(), fallback_.outputCompanions.begin(), fallback_.outputCompanions.end());
    return companions;
}

bool GameCatalog::Holds(const std::string& folderName) const {
    const std::string lower = LowerId(folderName);
    // For returns fallback_ itself on a miss, so comparing addresses tells a listed game from an
    // unknown name. The fallback's own id needs the first test, because it comes back as a miss
    // too.
    return lower == fallback_.id || &For(lower) != &fallback_;
}

std::vector<std::string> GameCatalog::FolderNames() const {
    std::vector<std::string> names = Ids();
    names.push_back(fallback_.id);
    return names;
}

std::string StudioProjectHint(const std::vector<std::string>& folders) {
    std::string hint;
    for (const std::string& folder : folders) hint += (hint.empty() ? "" : " or ") + ("--studio --project " + folder);
    return hint;
}

int GameCatalog::RunSelfTests() const {
    int failed = 0;
    for (const GameEntry& entry : games_)
        if (entry.selfTest) failed += entry.selfTest();
    return failed;
}

}  // namespace Vorn::Games
