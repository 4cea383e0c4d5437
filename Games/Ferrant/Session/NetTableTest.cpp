// The net entries over loopback: the session's room client hosts, a client of the test joins.
#include <chrono>
#include <thread>

#include "Engine/Online/RelayDatagram.h"
#include "Games/Ferrant/Session/FerrantTestSupport.h"
#include "Games/Ferrant/Online/RoomClient.h"
#include "Games/Ferrant/Session/Tables.h"

namespace {

// The smallest script these tests load: the three functions do nothing, so all traffic comes from
// the Lua lines passed to Eval.
const char* kMain = "return { frame = function() end, draw = function() end, ui = function() end }";

class FerrantNet : public Ferrant::Testing::FerrantTest {
protected:
    // The script and network.cfg must be on disk before Start, which brings up the session that
    // uses them. The configured relay is a loopback address, so the default relay never points off
    // the machine.
    void Begin() {
        Script("main.lua", kMain);
        Vorn::Testing::WriteBytes(dir / "network.cfg", "vornet=127.0.0.1:9\n");
        Start();
    }
    void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(80)); }
    // Loopback datagrams arrive at once, but a busy machine may run the other side late: the
    // expression is asked again until it gives a non-empty answer, within a generous ceiling.
    std::string EvalUntilSome(const std::string& code) {
        std::string got;
        // At 80 ms a round, 250 rounds make a ceiling of about 20 seconds. After that the empty
        // string is returned and the caller's comparison fails, so a lost datagram cannot hang the
        // test.
        for (int i = 0; i < 250 && got.empty(); ++i) {
            Settle();
            got = Eval(code);
        }
        return got;
    }
};

}  // namespace

TEST(FerrantNetPort, HostPortsAreTruncatedAndClamped) {
    EXPECT_EQ(Ferrant::HostPort(std::nullopt), 0);
    EXPECT_EQ(Ferrant::HostPort(-1), 0);
    // The quotient is NaN, which fails every ordered comparison; it checks that HostPort tests for
    // "not greater than 0" and not for "0 or less".
    EXPECT_EQ(Ferrant::HostPort(0.0 / 0.0), 0);
    EXPECT_EQ(Ferrant::HostPort(47000.9), 47000);
    EXPECT_EQ(Ferrant::HostPort(70000), 65535);
}

TEST_F(FerrantNet, RelayArgumentFormsAndStatusAfterClose) {
    Begin();
    EXPECT_EQ(Eval("return net.default_rdv()"), "127.0.0.1:9");
    // A port of -1 is read as 0, yet the reported port must be above 0, which shows that the
    // system's choice is read back. With no relay the room goes straight to hosting.
    EXPECT_EQ(Eval("local r = net.host(-1, false) return r.state .. ' ' .. tostring(r.ok and r.port > 0)"),
              "hosting true");
    // Both true and a missing argument select the default relay, so the room has to register
    // first.
    EXPECT_EQ(Eval("return net.host(0, true).state"), "registering");
    EXPECT_EQ(Eval("return net.host().state"), "registering");
    // A relay named in the call applies to that room only; the session's default must stay as
    // configured.
    EXPECT_EQ(Eval("net.host(0, '127.0.0.1:8') return tostring(net.status().default_rdv)"), "127.0.0.1:9");
    EXPECT_EQ(session->room.relay.ToString(), "127.0.0.1:8");
    // A room code needs a relay to look it up, so refusing the relay makes the join fail at once
    // with a reason.
    EXPECT_EQ(Eval("local r = net.join('ABCDEF', false) return r.state .. ' ' .. r.err"),
              "failed No room-code server configured.");
    // The code and the error are both empty after close, which is why the expected text ends in
    // two spaces.
    EXPECT_EQ(Eval("net.close() local s = net.status() "
                   "return table.concat({s.role, s.state, s.port, #s.peers, #net.poll(), s.code, s.err}, ' ')"),
              "none idle 0 0 0  ");
}

TEST_F(FerrantNet, MessagesTravelWithinTheSizeLimitAndArriveOnce) {
    Begin();
    const std::string port = Eval("return tostring(net.host(0, false).port)");
    // Nobody has joined yet, so a broadcast that is within the limit still counts 0 sends.
    EXPECT_EQ(Eval("return tostring(net.broadcast('x'))"), "0");
    Ferrant::RoomClient guest;
    // A guest can also join by address and port instead of a code, which needs no relay. Its first
    // peer is then the host, used below to send packets by hand.
    ASSERT_TRUE(guest.Start("127.0.0.1:" + port, ""));
    guest.SendTo(guest.peers[0].endpoint, false, {'Z', 'W', 1, 'h', 'i'});
    guest.SendTo(guest.peers[0].endpoint, false, {'Z', 'W', 1});  // refreshes, delivers nothing
    // Two packets went out but one message is expected: the bare header carries no payload. The
    // host gives its first guest the id 1.
    EXPECT_EQ(EvalUntilSome("local m = net.poll() if #m == 0 then return '' end "
                            "return #m .. ' ' .. m[1].peer .. ' ' .. m[1].bytes .. ' ' .. tostring(m[1].relayed)"),
              "1 1 hi false");
    EXPECT_EQ(Eval("return tostring(#net.poll())"), "0");
    // Checks two edges at once: 1.9 is cut to peer 1, and 7600 bytes is the longest payload
    // accepted. One byte more is refused on the next line.
    EXPECT_EQ(Eval("return tostring(net.send(1.9, string.rep('a', 7600)))"), "true");
    EXPECT_EQ(Eval("return tostring(net.send(1, string.rep('a', 7601)))"), "false");
    EXPECT_EQ(Eval("return tostring(net.send(2, 'x'))"), "false");
    EXPECT_EQ(Eval("return tostring(net.broadcast(string.rep('b', 7601)))"), "0");
    EXPECT_EQ(Eval("return tostring(net.broadcast('end'))"), "1");
    std::vector<Ferrant::RoomMessage> inbox;
    // Exactly two messages should reach the guest, the 7600 bytes and then "end"; the refused
    // sends above must leave no trace.
    for (int i = 0; i < 250 && inbox.size() < 2; ++i) {
        Settle();
        guest.Poll(inbox);
    }
    ASSERT_EQ(inbox.size(), 2u);
    EXPECT_EQ(inbox[0].bytes, std::string(7600, 'a'));
    EXPECT_EQ(inbox[1].bytes, "end");
    EXPECT_EQ(Eval("local s = net.status() return s.role .. ' ' .. #s.peers .. ' ' .. tostring(s.peers[1].age >= 0)"),
              "host 1 true");
    // Dropping an unknown id reports false and changes nothing; dropping the guest empties the
    // list.
    EXPECT_EQ(Eval("return tostring(net.drop(5)) .. ' ' .. tostring(net.drop(1)) .. ' ' .. #net.status().peers"),
              "false true 0");
}

// Calls PrunePeers on a room filled by hand, with no sockets and a given time. The pending entry
// for a stays because its peer is still relayed, b goes because it is heard directly, and c
// matches no peer and goes because its 5 is already reached at time 5.0.
TEST(FerrantNetPrune, PendingGuestsLeaveOnceHeardDirectlyOrTooLate) {
    Ferrant::RoomClient host;
    host.role = Ferrant::RoomClient::kHost;
    const auto a = Ferrant::Ipv4Endpoint(0x0A000001, 5000), b = Ferrant::Ipv4Endpoint(0x0A000002, 5000),
               c = Ferrant::Ipv4Endpoint(0x0A000003, 5000);
    host.peers.push_back({1, a, true, 0});    // relayed: its address is still worth punching
    host.peers.push_back({2, b, false, 0});   // direct: done
    host.pendingPeers = {{a, 10, 0}, {b, 10, 0}, {c, 5, 0}};
    host.PrunePeers(5.0);
    ASSERT_EQ(host.pendingPeers.size(), 1u);
    EXPECT_TRUE(Ferrant::SameEndpoint(host.pendingPeers[0].endpoint, a));
}

TEST_F(FerrantNet, ForcedRelayCarriesAllDataAsForwardsAndDeliveries) {
    Script("main.lua", kMain);
    // A plain transport plays the relay. The system picks its port, so it must be bound before
    // network.cfg can name it, and the file must be written before Start; Begin would write a
    // fixed port instead.
    Vorn::Net::Transport relay;
    ASSERT_TRUE(relay.Bind(AF_INET, 0));
    Vorn::Testing::WriteBytes(dir / "network.cfg", "vornet=127.0.0.1:" + std::to_string(relay.LocalPort()) + "\n");
    Start();
    // The variable is set only around the join, so later tests do not inherit it. The forwarding
    // checked below must therefore last after it is gone.
    setenv("VORN_NET_RELAY", "1", 1);
    EXPECT_EQ(Eval("return net.join('ABCDEF').state"), "resolving");
    unsetenv("VORN_NET_RELAY");
    const auto guest = Vorn::Net::ParseEndpoint("127.0.0.1:" + std::to_string(session->room.localPort), 1);
    // Plays the relay's answer that names the other peer. This test opens nothing on port 5000, so
    // the data can be seen only by way of the relay.
    relay.Send(guest, Vorn::Net::Relay::Found(1, 0x7F000001, 5000));
    EXPECT_EQ(EvalUntilSome("net.poll() local s = net.status() if not s.peers[1] then return '' end "
                            "return s.state .. ' ' .. tostring(s.peers[1].relayed)"),
              "ready true");
    EXPECT_EQ(Eval("return tostring(net.send(1, 'pos 3 4'))"), "true");
    bool forwarded = false;
    for (int i = 0; i < 250 && !forwarded; ++i) {
        Settle();
        std::vector<Vorn::Net::Datagram> got;
        relay.Receive(got);
        for (const auto& d : got) {
            // Other packets from the room are skipped, and the length is checked before the type
            // byte at index 2 is read.
            if (d.payload.size() < 3 || d.payload[2] != Vorn::Net::Relay::kForward) continue;
            const auto m = Vorn::Net::Relay::Read(d.payload.data(), d.payload.size());
            // The forward must name the peer's port and carry the whole data packet, header
            // included. The escape \1 ends at the p, which is no octal digit, so it is the single
            // byte 1.
            forwarded = forwarded || (m.port == 5000 && std::string(m.payload.begin(), m.payload.end()) == "ZW\1pos 3 4");
        }
    }
    EXPECT_TRUE(forwarded);
    // The way back: a data packet wrapped as a delivery must come out of poll without its header
    // and marked as relayed.
    relay.Send(guest, Vorn::Net::Relay::Delivered(0x7F000001, 5000, {'Z', 'W', 1, 'o', 'k'}));
    EXPECT_EQ(EvalUntilSome("local m = net.poll()[1] if not m then return '' end "
                            "return m.bytes .. ' ' .. tostring(m.relayed)"),
              "ok true");
}
