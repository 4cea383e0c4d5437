// The Steam client over dlopen: the library is never linked, only its few flat entry points are
// resolved by name, so the same executable runs with and without Steam.
#include "Engine/Online/Steam.h"
#include "Engine/Platform/Ascii.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "Engine/Platform/Util.h"

namespace Vorn::Steam {

const char* const kLibraryName = "libsteam_api.so";

namespace {

using InitFlatFn = int (*)(char* message);  // message: 1024 bytes
using InitFn = bool (*)();
using InterfaceFn = void* (*)();

// dlsym gives null for a name the library does not export, so callers test the result before
// calling through it.
template <class Fn>
Fn Resolve(void* module, const char* name) {
    return reinterpret_cast<Fn>(dlsym(module, name));
}
// Fn is deduced from the field, so the signature declared in Client is the one used for the call;
// nothing checks it against the library.
template <class Fn>
void ResolveInto(Fn& into, void* module, const char* name) {
    into = Resolve<Fn>(module, name);
}

// The first of the two interface versions that the library exports.
void* FirstInterface(void* module, const char* newer, const char* older) {
    InterfaceFn fn = Resolve<InterfaceFn>(module, newer);
    // The older name is tried when the newer one is not exported; a newer accessor that exists but
    // returns null gets no second try.
    if (!fn) fn = Resolve<InterfaceFn>(module, older);
    return fn ? fn() : nullptr;
}

std::string Upper(std::string text) {
    return Vorn::Util::ToAsciiUpper(text);
}

}  // namespace

Client& GetClient() {
    static Client client;
    return client;
}

bool Start(uint32_t appId) {
    Client& c = GetClient();
    // A recorded module makes this a one-time decision: a later call, even after Shutdown or a
    // failed initialisation, loads nothing and reports the present state. Id 0 returns before
    // loading, so a real id can still start later.
    if (c.module || appId == 0) return c.Connected();

    std::filesystem::path folder = c.folderOverride;
    if (folder.empty()) folder = Vorn::Util::ExePath().parent_path();
    if (folder.empty()) return false;
    // RTLD_LOCAL keeps the library's symbols out of the process's global namespace.
    void* module = dlopen((folder / kLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return false;
    // Recorded before initialisation, so a failure below is final too. A failed dlopen leaves it
    // null, and the next Start tries again.
    c.module = module;

    // Both ids go into the environment before the initialiser runs. A SteamAppId already present
    // wins, and SteamGameId is then left alone as well.
    if (!Vorn::Util::GetEnv("SteamAppId")) {
        const std::string id = std::to_string(appId);
        setenv("SteamAppId", id.c_str(), 1);
        setenv("SteamGameId", id.c_str(), 1);
    }

    bool initialised = false;
    // The flat initialiser returns 0 for success and otherwise explains itself in the message; the
    // plain one, used when the flat one is not exported, gives a bare bool, so its failure prints
    // nothing.
    if (auto initFlat = Resolve<InitFlatFn>(module, "SteamAPI_InitFlat")) {
        char message[1024] = {};
        if (initFlat(message) == 0) {
            initialised = true;
        } else {
            message[sizeof message - 1] = '\0';
            std::printf("Steam: not available (%s)\n", message);
        }
    } else if (auto init = Resolve<InitFn>(module, "SteamAPI_Init")) {
        initialised = init();
    }

    ResolveInto(c.shutdown, module, "SteamAPI_Shutdown");
    ResolveInto(c.runCallbacks, module, "SteamAPI_RunCallbacks");
    ResolveInto(c.setAchievement, module, "SteamAPI_ISteamUserStats_SetAchievement");
    ResolveInto(c.storeStats, module, "SteamAPI_ISteamUserStats_StoreStats");
    ResolveInto(c.getPersonaName, module, "SteamAPI_ISteamFriends_GetPersonaName");
    if (!initialised) {
        c.userStats = nullptr;
        return false;
    }

    c.userStats = FirstInterface(module, "SteamAPI_SteamUserStats_v013", "SteamAPI_SteamUserStats_v012");
    c.friends = FirstInterface(module, "SteamAPI_SteamFriends_v018", "SteamAPI_SteamFriends_v017");
    // Connected tests userStats alone, so it may stay set just when the three functions that Pump
    // calls without a null check were found. The friends interface is optional: without it
    // PersonaName is empty.
    if (c.userStats && c.setAchievement && c.storeStats && c.runCallbacks) {
        std::printf("Steam: connected for app %u\n", static_cast<unsigned>(appId));
        return true;
    }
    if (c.shutdown) c.shutdown();
    c.userStats = nullptr;
    return false;
}

bool Connected() { return GetClient().Connected(); }

std::string PersonaName() {
    Client& c = GetClient();
    if (!c.Connected() || !c.friends || !c.getPersonaName) return {};
    const char* name = c.getPersonaName(c.friends);
    return name ? std::string(name) : std::string();
}

void QueueAchievement(const std::string& id) {
    Client& c = GetClient();
    if (c.Connected()) c.achievements.insert(Upper(id));
}

void Pump() {
    Client& c = GetClient();
    if (!c.Connected()) return;
    c.runCallbacks();
    // Refused ids stay queued and are offered again on the next pump.
    for (auto it = c.achievements.begin(); it != c.achievements.end();) {
        if (c.setAchievement(c.userStats, it->c_str())) {
            it = c.achievements.erase(it);
            c.statsDirty = true;
        } else {
            ++it;
        }
    }
    // The flag outlives this call, so a refused store is tried again on the next pump even if no
    // further id is accepted.
    if (c.statsDirty && c.storeStats(c.userStats)) c.statsDirty = false;
}

void Shutdown() {
    Client& c = GetClient();
    if (c.Connected()) {
        Pump();
        if (c.shutdown) c.shutdown();
    }
    // Clearing userStats turns later calls into no-ops, while module stays set and keeps Start
    // from connecting again.
    c.userStats = nullptr;
    c.friends = nullptr;
}

void SetLibraryFolder(const std::filesystem::path& folder) { GetClient().folderOverride = folder; }

// Does not call the library's shutdown, so a connected client needs Shutdown first. The fresh
// Client drops the queue and the function pointers, which must not outlive dlclose; the folder
// override is carried over.
void ResetForTests() {
    Client& c = GetClient();
    std::filesystem::path folder = c.folderOverride;
    if (c.module) dlclose(c.module);
    c = Client{};
    c.folderOverride = folder;
}

std::string QueuedAchievements() {
    std::string out;
    for (const std::string& id : GetClient().achievements) out += (out.empty() ? "" : ",") + id;
    return out;
}

}  // namespace Vorn::Steam
