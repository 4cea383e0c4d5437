// The `net` table: host or join a room, trade short byte strings with the peers, read the state.
#include <cmath>
#include <string>
#include <vector>

#include "Engine/Online/Transport.h"
#include "Games/Ferrant/Online/RoomClient.h"
#include "Games/Ferrant/Session/Session.h"
#include "Games/Ferrant/Session/Tables.h"

namespace Ferrant {

namespace {

// false: no relay; a string: that relay; anything else: the default.
std::string RelayChoice(const Session& s, const sol::object& relay) {
    // The type is tested before the value, so true falls through to the default relay just as nil
    // does.
    if (relay.get_type() == sol::type::boolean && !relay.as<bool>()) return "";
    if (relay.get_type() == sol::type::string) return relay.as<std::string>();
    return s.defaultRelay;
}

// The range test has to come before the cast, because converting a double that does not fit an int
// is undefined; NaN fails it as well. Fractions are cut towards zero, so 1.9 names peer 1.
int PeerNumber(double value) {
    if (!(value > -2147483648.0 && value < 2147483648.0)) return 0;  // ids start at 1: out of range names none
    return int(std::trunc(value));
}

// Puts the three header bytes in front of the payload, so "hi" travels as five bytes. The size
// limit in send and broadcast is checked on the payload alone, before these are added.
std::vector<uint8_t> DataPacket(const std::string& bytes) {
    std::vector<uint8_t> packet{'Z', 'W', 1};
    packet.insert(packet.end(), bytes.begin(), bytes.end());
    return packet;
}

// Forcing the relay counts only when the room has one; without it, a peer not marked as relayed is
// still reached directly.
bool ViaRelay(const RoomClient& room, const RoomPeer& peer) { return peer.relayed || (room.relayForced && room.hasRelay); }

}  // namespace

// A missing, negative or NaN port gives 0, and so does 0.5 after truncation. Large values are
// clamped before the cast, so 70000 gives 65535 and does not wrap around.
uint16_t HostPort(std::optional<double> port) {
    const double p = port.value_or(0);
    if (!(p > 0)) return 0;  // also NaN
    return p >= 65535 ? 65535 : uint16_t(std::trunc(p));
}

// The entries hold bare pointers to the session and to the room inside it, so neither may go away
// while Lua can still call them.
void BindNet(Session& s, sol::table net) {
    Session* session = &s;
    RoomClient* room = &s.room;
    net.set_function("host", [session, room](sol::this_state L, std::optional<double> port, sol::object relay) {
        const bool ok = room->OpenSocket(HostPort(port), RelayChoice(*session, relay));
        sol::table t = sol::state_view(L).create_table();
        // Read after OpenSocket, so port is the one the room ended up with, not the one asked for.
        // The table is returned on failure too, with ok false and the reason in err.
        t.set("ok", ok, "port", room->localPort, "state", room->StateName(), "code", room->roomCode, "err", room->error);
        return t;
    });
    net.set_function("join", [session, room](sol::this_state L, const std::string& code, sol::object relay) {
        const bool ok = room->Start(code, RelayChoice(*session, relay));
        sol::table t = sol::state_view(L).create_table();
        t.set("ok", ok, "state", room->StateName(), "code", room->roomCode, "err", room->error);
        return t;
    });
    net.set_function("poll", [session, room](sol::this_state L) {
        // The inbox belongs to the session and is passed to Poll each time; nothing here empties
        // it. The scripts get fresh tables, so they never hold references into it.
        room->Poll(session->inbox);
        sol::table list = sol::state_view(L).create_table();
        int i = 0;
        for (const RoomMessage& m : session->inbox) {
            sol::table t = sol::state_view(L).create_table();
            t.set("peer", m.peer, "bytes", m.bytes, "relayed", m.relayed);
            // Counting up first puts the first message at index 1, where Lua arrays begin, so #
            // works on the list.
            list.set(++i, t);
        }
        return list;
    });
    // False means the text was too long or no peer has that id. True means only that the packet
    // was handed to the room, not that it arrived.
    net.set_function("send", [room](double peer, const std::string& bytes) {
        if (bytes.size() > kMaxPayload) return false;
        const int id = PeerNumber(peer);
        for (const RoomPeer& p : room->peers) {
            if (p.id != id) continue;
            room->SendTo(p.endpoint, ViaRelay(*room, p), DataPacket(bytes));
            return true;
        }
        return false;
    });
    // The packet is the same for all peers and is built once, while the route is chosen per peer.
    // A result of 0 can mean either an oversized text or an empty room.
    net.set_function("broadcast", [room](const std::string& bytes) {
        if (bytes.size() > kMaxPayload) return 0;
        const std::vector<uint8_t> packet = DataPacket(bytes);
        int sent = 0;
        for (const RoomPeer& p : room->peers) {
            room->SendTo(p.endpoint, ViaRelay(*room, p), packet);
            ++sent;
        }
        return sent;
    });
    net.set_function("drop", [room](double peer) {
        const int id = PeerNumber(peer);
        const size_t before = room->peers.size();
        // An id that PeerNumber turned into 0 matches nobody, so the size stays the same and the
        // answer is false. The entry itself sends the dropped peer nothing.
        std::erase_if(room->peers, [id](const RoomPeer& p) { return p.id == id; });
        return room->peers.size() < before;
    });
    net.set_function("close", [room] { room->Close(); });
    net.set_function("local_ip", [] { return Vorn::Net::LocalAddress(); });
    net.set_function("now", [room] { return room->Now(); });
    net.set_function("default_rdv", [session] { return session->defaultRelay; });
    net.set_function("status", [session, room](sol::this_state L) {
        sol::state_view lua(L);
        sol::table t = lua.create_table();
        t.set("role", room->role == RoomClient::kHost ? "host" : room->role == RoomClient::kGuest ? "guest" : "none");
        t.set("state", room->StateName(), "code", room->roomCode, "port", room->localPort, "err", room->error,
              "default_rdv", session->defaultRelay);
        sol::table peers = lua.create_table();
        // Taken once, so all ages in one answer are measured from the same moment.
        const double now = room->Now();
        int i = 0;
        for (const RoomPeer& p : room->peers) {
            sol::table row = lua.create_table();
            // Here relayed is the route send would take now, so a forced relay shows as true even
            // for a peer whose own flag is false. The age is held at 0 or above should lastHeard
            // be later than now.
            row.set("id", p.id, "relayed", ViaRelay(*room, p), "age", std::max(0.0, now - p.lastHeard));
            peers.set(++i, row);
        }
        t.set("peers", peers);
        return t;
    });
}

}  // namespace Ferrant
