// The room client's datagram handling: any run of datagrams, from the relay or from a stranger,
// to a host or a guest, must leave the peer lists, the unheard senders and the seats taken on
// data alone within their bounds and never crash.
// Input: datagrams split on the bytes "\n--\n"; each one's first byte picks the sender.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Games/Ferrant/Online/RoomClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (int role : {Ferrant::RoomClient::kHost, Ferrant::RoomClient::kGuest}) {
        Ferrant::RoomClient client;
        client.role = role;
        client.state = role == Ferrant::RoomClient::kHost ? Ferrant::RoomClient::kRegistering
                                                          : Ferrant::RoomClient::kResolving;
        client.relay = Ferrant::Ipv4Endpoint(0x7F000001, 47100);
        client.hasRelay = true;
        std::vector<Ferrant::RoomMessage> inbox;
        size_t at = 0;
        double now = 0;
        while (at < input.size()) {
            size_t end = input.find("\n--\n", at);
            if (end == std::string::npos) end = input.size();
            const std::string d = input.substr(at, end - at);
            at = end + 4;
            if (d.empty()) continue;
            const auto from = (d[0] & 1) ? client.relay : Ferrant::Ipv4Endpoint(0x0A000000u + uint8_t(d[0]), 5000);
            client.HandleDatagram(from, reinterpret_cast<const uint8_t*>(d.data()) + 1, d.size() - 1, now, inbox);
            client.PrunePeers(now);
            now += 0.25;
        }
        if (client.peers.size() > Ferrant::kMaxPeers || client.pendingPeers.size() > Ferrant::kMaxPendingPeers ||
            client.unheard.Size() > Ferrant::kMaxUnheard)
            std::abort();
        size_t unproven = 0;
        for (const auto& p : client.peers) unproven += !p.proven;
        if (unproven > Ferrant::kMaxUnprovenPeers) std::abort();
        for (const auto& m : inbox)
            if (m.bytes.empty()) std::abort();
    }
    return 0;
}
