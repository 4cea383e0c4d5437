/*
 * Plays the relay's side of the room protocol on one worker thread. A host registers and gets a
 * code, a guest resolves that code, both are told where the other is, and forwards are passed on
 * as deliveries. The room table and the newest host belong to the worker alone, so they need no
 * lock; the test reaches in only through the atomics.
 */
#include "Engine/Testing/TestRelay.h"

#include <netinet/in.h>

#include <chrono>
#include <stdexcept>

#include "Engine/Online/RelayDatagram.h"

namespace Vorn::Testing {

namespace Relay = Vorn::Net::Relay;

namespace {

// In host byte order; 0 stands for an endpoint that is not IPv4.
uint32_t Ipv4(const Vorn::Net::Endpoint& e) {
    if (e.Family() != AF_INET) return 0;
    return ntohl(reinterpret_cast<const sockaddr_in&>(e.address).sin_addr.s_addr);
}

Vorn::Net::Endpoint At(uint32_t address, uint16_t port) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(address);
    return Vorn::Net::Endpoint::FromAddress(reinterpret_cast<const sockaddr*>(&in));
}

}  // namespace

TestRelay::TestRelay(uint16_t port) {
    if (!socket_.Bind(AF_INET, port)) throw std::runtime_error("test relay: cannot bind port " + std::to_string(port));
    // The port asked for may be 0, so the bound one is read back.
    port_ = socket_.LocalPort();
    worker_ = std::thread([this] { Run(); });
}

TestRelay::~TestRelay() {
    stop_ = true;
    worker_.join();
}

void TestRelay::Run() {
    std::vector<Vorn::Net::Datagram> got;
    while (!stop_) {
        got.clear();
        socket_.Receive(got);
        for (const Vorn::Net::Datagram& d : got) {
            if (!Relay::IsRelayDatagram(d.payload.data(), d.payload.size())) continue;
            const Relay::Message m = Relay::Read(d.payload.data(), d.payload.size());
            if (m.type == Relay::kRegister) {
                // Each registration opens a new room, even from a host that has one: the first is
                // 4242, the next 4243.
                const uint32_t code = nextRoom_++;
                rooms_[code] = d.from;
                newestHost_ = d.from;
                socket_.Send(d.from, Relay::Registered(code));
            } else if (m.type == Relay::kKeepAlive) {
                socket_.Send(d.from, rooms_.count(m.code) ? Relay::Registered(m.code) : Relay::Denied(Relay::kRoomExpired));
            } else if (m.type == Relay::kResolve) {
                const auto room = rooms_.find(m.code);
                if (room == rooms_.end()) {
                    socket_.Send(d.from, Relay::Denied(0));
                    continue;
                }
                const Vorn::Net::Endpoint& host = room->second;
                socket_.Send(host, Relay::Found(m.code, Ipv4(d.from), d.from.Port()));
                // Copied once, so the test and the use see the same value.
                const uint32_t alias = hostAlias;
                socket_.Send(d.from, Relay::Found(m.code, alias ? alias : Ipv4(host), host.Port()));
            } else if (m.type == Relay::kForward) {
                const uint32_t alias = hostAlias;
                // A forward to the alias ignores the port in the message and goes to the newest
                // host's real endpoint.
                const bool toHost = alias && m.address == alias;
                // The guest knows the host only by the alias, so deliveries from the host must
                // carry it too; the port stays the real one.
                const uint32_t sender = alias && d.from == newestHost_ ? alias : Ipv4(d.from);
                socket_.Send(toHost ? newestHost_ : At(m.address, m.port), Relay::Delivered(sender, d.from.Port(), m.payload));
                ++forwarded;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace Vorn::Testing
