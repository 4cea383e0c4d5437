#pragma once
// The Steam client, loaded by name when its library lies beside the executable. Without the
// library (or when it does not initialise) every call here is a no-op and the game runs on.
//
//   Client, GetClient the process-wide record (games may add upper-cased ids to its queue)
//   Start             load and initialise once, for the game's application id
//   Connected         whether achievements and the persona name are available
//   PersonaName       the player's Steam display name, or empty
//   QueueAchievement  an achievement to set on the next pump (upper-cased; only while connected)
//   Pump              once per frame: callbacks, queued achievements, storing the stats
//   Shutdown          at tear-down: a last pump, then the library's shutdown
//
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace Vorn::Steam {

// "libsteam_api.so": the file looked up beside the executable.
extern const char* const kLibraryName;

struct Client {
    void* module = nullptr;     // the loaded library; null until loaded
    void* userStats = nullptr;  // null unless connected
    void* friends = nullptr;
    const char* (*getPersonaName)(void* friends) = nullptr;
    void (*shutdown)() = nullptr;
    void (*runCallbacks)() = nullptr;
    bool (*setAchievement)(void* stats, const char* id) = nullptr;
    bool (*storeStats)(void* stats) = nullptr;
    std::set<std::string> achievements;  // upper-cased ids waiting to be set
    bool statsDirty = false;             // set, but the stats not yet stored
    std::filesystem::path folderOverride;

    bool Connected() const { return userStats != nullptr; }
};

// Created on first use; main thread only.
Client& GetClient();

bool Start(uint32_t appId);
bool Connected();
std::string PersonaName();
void QueueAchievement(const std::string& id);
void Pump();
void Shutdown();

// Tests: look for the library in this folder instead of the executable's (empty: the default),
// and forget a loaded library so that the next Start loads again.
void SetLibraryFolder(const std::filesystem::path& folder);
void ResetForTests();
// Tests: the ids waiting in the achievement queue, sorted.
std::string QueuedAchievements();

}  // namespace Vorn::Steam
