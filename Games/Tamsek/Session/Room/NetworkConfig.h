#pragma once
// network.cfg: the relay's address and the release feed.
#include <istream>
#include <string>

namespace Tamsek {

struct NetworkConfig {
    // A reserved name that never resolves: the real relay is named by network.cfg.
    static constexpr const char* kDefaultRelay = "rooms.vorn.invalid:47100";

    std::string relayAddress = kDefaultRelay;
    std::string updateFeed;

    // Never fails: unknown lines are ignored and a missing file gives the defaults.
    static NetworkConfig Read(std::istream& in);
};

}  // namespace Tamsek
