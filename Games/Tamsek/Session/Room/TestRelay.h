#pragma once
// A small stand-in for the Vornet relay, for tests on loopback: a room id per room request,
// 'f' to both sides of a join, forwards as 'g' between the two members of a room, 'd' for
// unknown codes. Single-threaded: the test calls Poll between its own steps.
#include <cstdint>
#include <map>
#include <vector>

#include "Engine/Online/Transport.h"

namespace Tamsek {


class TestRelay {
public:
    bool Open(uint16_t port) { return transport_.Open(port); }
    uint16_t Port() const { return transport_.LocalPort(); }
    Vorn::Net::Endpoint Address() const;
    // Handles every waiting datagram; returns how many were handled.
    size_t Poll();

    size_t RoomCount() const { return rooms_.size(); }
    size_t Forwarded() const { return forwarded_; }

private:
    struct Room {
        Vorn::Net::Endpoint host;
        std::vector<Vorn::Net::Endpoint> clients;
    };
    void Reply(const Vorn::Net::Endpoint& to, const std::vector<uint8_t>& bytes) { transport_.Send(to, bytes); }
    const Room* RoomOf(const Vorn::Net::Endpoint& member) const;

    Vorn::Net::Transport transport_;
    std::map<uint32_t, Room> rooms_;
    uint32_t nextId_ = 4242;
    size_t forwarded_ = 0;
};

}  // namespace Tamsek
