#pragma once
// The release identity: the game id and the SHA-256 of its script package, carried as read-only
// data named VORN_SCRIPT_PACKAGE in a release executable ("<game id>\n<64 hex digits>").
// A development build carries none.
#include <optional>
#include <string>
#include <string_view>

namespace Vorn::Package {

struct Identity {
    std::string gameId;
    std::string digest;
};

// The identity this executable carries, or none. Throws std::runtime_error when it is malformed.
std::optional<Identity> ReadIdentity();
// Checks and splits identity bytes; throws "Invalid script package identity." when malformed.
Identity ParseIdentity(std::string_view bytes);

}  // namespace Vorn::Package
