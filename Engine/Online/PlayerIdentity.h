#pragma once
// Who is playing, and through which platform: the Steam persona when Steam runs the game, else the
// account the Launcher signed in with (handed over in VORN_PLAYER_VIA, VORN_PLAYER_NAME and
// VORN_PLAYER_TICKET). The ticket goes to scripts only through the online table's `account` and
// is never printed or logged.
//
//   PlayerIdentity     the Launcher's account, read once per process
//   ReadIdentity       the validation rule, for a given triple
//   PlatformIdentity   Steam, else the Launcher's account, else the name source ("phone")
//   NameSource, InstallName   the process-wide source of the player's display name
#include <functional>
#include <string>

namespace Vorn::Online {

struct Identity {
    std::string via;     // the platform or service that signed the player in
    std::string name;    // display name
    std::string ticket;  // sign-in ticket; never logged
};

struct Account {
    std::string platform;
    std::string name;
    std::string ticket;
};

// Kept only when via is set, the name is 1 to 200 bytes and the ticket at most 200; else all empty.
Identity ReadIdentity(const std::string& via, const std::string& name, const std::string& ticket);
const Identity& PlayerIdentity();

Account PlatformIdentity();

// Empty until InstallName runs.
std::function<std::string()>& NameSource();
// Installs the Steam-or-Launcher name source when none is installed.
void InstallName();

}  // namespace Vorn::Online
