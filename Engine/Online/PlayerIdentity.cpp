/*
 * Settles who is playing by trying sources in a fixed order: the Steam persona, then the account
 * from the environment, then the name source, and an empty Account if none has a name. The
 * environment triple is read once, while the name source is one process-wide function that callers
 * replace through the returned reference.
 */
#include "Engine/Online/PlayerIdentity.h"

#include "Engine/Online/Steam.h"
#include "Engine/Platform/Util.h"

namespace Vorn::Online {

namespace {
constexpr size_t kMaxField = 200;
}

Identity ReadIdentity(const std::string& via, const std::string& name, const std::string& ticket) {
    if (via.empty() || name.empty() || name.size() > kMaxField || ticket.size() > kMaxField) return {};
    return {via, name, ticket};
}

const Identity& PlayerIdentity() {
    // Fixed at the first call, so the variables must be set before it; later changes go unseen.
    static const Identity identity = ReadIdentity(Vorn::Util::GetEnvOr("VORN_PLAYER_VIA", ""),
                                                  Vorn::Util::GetEnvOr("VORN_PLAYER_NAME", ""),
                                                  Vorn::Util::GetEnvOr("VORN_PLAYER_TICKET", ""));
    return identity;
}

Account PlatformIdentity() {
    if (std::string persona = Vorn::Steam::PersonaName(); !persona.empty()) return {"steam", persona, ""};
    const Identity& identity = PlayerIdentity();
    if (!identity.via.empty()) return {identity.via, identity.name, identity.ticket};
    if (NameSource()) {
        if (std::string name = NameSource()(); !name.empty()) return {"phone", name, ""};
    }
    return {};
}

std::function<std::string()>& NameSource() {
    static std::function<std::string()> source;
    return source;
}

void InstallName() {
    if (NameSource()) return;
    NameSource() = [] {
        // Asked again at each call, so a persona that turns up later still wins over the stored
        // name.
        std::string persona = Vorn::Steam::PersonaName();
        return persona.empty() ? PlayerIdentity().name : persona;
    };
}

}  // namespace Vorn::Online
