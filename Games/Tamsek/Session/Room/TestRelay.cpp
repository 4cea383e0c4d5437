/*
 * Answers relay datagrams for a test, one transport read per Poll, with rooms held in a map from
 * id to one host endpoint and a list of client endpoints. A room request creates an entry and a
 * join adds the sender to it. A forward carries no room id, so the sender is looked up by
 * endpoint, and it must have requested or joined a room before its payloads pass.
 */
#include "Games/Tamsek/Session/Room/TestRelay.h"

#include "Engine/Online/RelayDatagram.h"

namespace Tamsek {

using namespace Vorn::Net;
using namespace Vorn::Net::Relay;

Endpoint TestRelay::Address() const { return MakeIPv4(0x7F000001, Port()); }

// Null for an endpoint in no room. One that sits in several rooms gets the lowest id, since the
// map is ordered.
const TestRelay::Room* TestRelay::RoomOf(const Endpoint& member) const {
    for (const auto& [id, room] : rooms_) {
        if (room.host == member) return &room;
        for (const Endpoint& c : room.clients)
            if (c == member) return &room;
    }
    return nullptr;
}

size_t TestRelay::Poll() {
    std::vector<Datagram> in;
    transport_.Receive(in);
    for (const Datagram& d : in) {
        auto m = Parse(d.payload);
        if (!m) continue;
        const Endpoint& from = d.from;
        switch (m->type) {
            case kRoomRequest: {
                const uint32_t id = nextId_++;
                rooms_[id].host = from;
                Reply(from, Established(id));
                break;
            }
            case kKeepAlive:
                // Testing count first keeps operator[] from inserting an empty room for an unknown
                // id.
                if (!rooms_.count(m->number) || !(rooms_[m->number].host == from)) Reply(from, Dropped());
                break;
            case kJoinRequest: {
                auto it = rooms_.find(m->number);
                if (it == rooms_.end()) {
                    Reply(from, Dropped());
                    break;
                }
                Room& room = it->second;
                bool known = false;
                // A repeated join adds no second entry, yet both sides are sent Found again.
                for (const Endpoint& c : room.clients) known = known || c == from;
                if (!known) room.clients.push_back(from);
                Reply(from, Found(m->number, ForwardAddress(room.host), room.host.Port()));
                Reply(room.host, Found(m->number, ForwardAddress(from), from.Port()));
                break;
            }
            case kForward: {
                // Only between the members of one room.
                const Room* room = RoomOf(from);
                if (!room) break;
                const Endpoint target = MakeIPv4(m->address, m->port);
                bool member = room->host == target;
                for (const Endpoint& c : room->clients) member = member || c == target;
                if (!member) break;
                Reply(target, Relay::Forwarded(ForwardAddress(from), from.Port(), m->payload));
                ++forwarded_;
                break;
            }
            default:
                break;  // replies sent to a relay are ignored
        }
    }
    // Datagrams that did not parse are counted too.
    return in.size();
}

}  // namespace Tamsek
