/*
 * Poll drains the socket and answers each relay datagram by its type, building up two lists as it
 * goes. Registering adds the sender to the numbered rooms, and both registering and looking up a
 * room put it among the known endpoints. Forwarding works between known endpoints alone, so a peer
 * has to register or look up a room before anything is passed on for it.
 */
#include "Games/Tamsek/Tests/MockRendezvous.h"

#include <netinet/in.h>

#include <algorithm>

#include "Engine/Online/RelayDatagram.h"
#include "Games/Tamsek/Session/Room/RoomHost.h"

namespace Tamsek::Tests {

namespace Relay = Vorn::Net::Relay;

namespace {

// The sender's IPv4 number in host order; the transport keeps a mapped address as plain IPv4.
uint32_t Ipv4Of(const Vorn::Net::Endpoint& e) {
    // Works on a copy, so the caller's endpoint keeps its relay peer.
    Vorn::Net::Endpoint plain = e;
    plain.hasRelayPeer = false;
    plain.relayPeer = 0;
    return RelayAddressOf(plain);
}

bool SameIpv4(const Vorn::Net::Endpoint& e, uint32_t address, uint16_t port) {
    return e.Family() == AF_INET && Ipv4Of(e) == address && e.Port() == port;
}

}  // namespace

bool MockRendezvous::Open() { return transport.Open(kPort); }

void MockRendezvous::Remember(const Vorn::Net::Endpoint& e) {
    if (!Known(e)) known.push_back(e);
}

bool MockRendezvous::Known(const Vorn::Net::Endpoint& e) const {
    return std::any_of(known.begin(), known.end(), [&](const Vorn::Net::Endpoint& k) { return k == e; });
}

void MockRendezvous::Poll() {
    std::vector<Vorn::Net::Datagram> got;
    transport.Receive(got);
    for (const Vorn::Net::Datagram& d : got) {
        if (!Relay::IsRelayDatagram(d.payload.data(), d.payload.size())) continue;
        const Relay::Message m = Relay::Read(d.payload.data(), d.payload.size());
        switch (m.type) {
            case Relay::kRegister:
                rooms.push_back(d.from);
                Remember(d.from);
                // The size after the push is the new room's number: the first host gets 1, so 0
                // never names a room.
                transport.Send(d.from, Relay::Registered(uint32_t(rooms.size())));
                break;
            case Relay::kResolve: {
                Remember(d.from);
                // Also guards the index below, where code 0 would wrap round.
                if (m.code == 0 || m.code > rooms.size()) {
                    transport.Send(d.from, Relay::Denied(0));
                    break;
                }
                const Vorn::Net::Endpoint& host = rooms[m.code - 1];
                transport.Send(d.from, Relay::Found(m.code, Ipv4Of(host), host.Port()));
                // The host hears of the joiner as well, so both sides learn where to send.
                transport.Send(host, Relay::Found(m.code, Ipv4Of(d.from), d.from.Port()));
                break;
            }
            case Relay::kForward: {
                if (!Known(d.from)) break;
                const auto to = std::find_if(known.begin(), known.end(), [&](const Vorn::Net::Endpoint& k) {
                    return SameIpv4(k, m.address, m.port);
                });
                // Carries the sender's address, not the target's, so the receiver knows whom to
                // answer.
                if (to != known.end()) transport.Send(*to, Relay::Delivered(Ipv4Of(d.from), d.from.Port(), m.payload));
                break;
            }
            default:
                break;  // keep-alives and anything else get no answer
        }
    }
}

}  // namespace Tamsek::Tests
