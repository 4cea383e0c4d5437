#pragma once
// network.cfg: the relay's address and the release feed.
#include <istream>
#include <string>

namespace Tamsek {

struct NetworkConfig {
    static constexpr const char* kDefaultRelay = "vornet.vorn.games:47100";

    std::string relayAddress = kDefaultRelay;
    std::string updateFeed;

    // Never fails: unknown lines are ignored and a missing file gives the defaults.
    static NetworkConfig Read(std::istream& in);
};

}  // namespace Tamsek
