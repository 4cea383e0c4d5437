#pragma once
// A rendezvous server on the loopback address, polled from the suite's own thread: it numbers the
// rooms hosts register, tells a joiner and the host each other's address, and passes relayed
// datagrams between endpoints it has heard from. A request it cannot use gets no answer.
#include <cstdint>
#include <vector>

#include "Engine/Online/Transport.h"

namespace Tamsek::Tests {

class MockRendezvous {
public:
    static constexpr uint16_t kPort = 47234;

    bool Open();
    // Answers every datagram waiting on the socket; never blocks.
    void Poll();

    Vorn::Net::Transport transport;
    std::vector<Vorn::Net::Endpoint> rooms;  // room n is rooms[n - 1]
    std::vector<Vorn::Net::Endpoint> known;  // every endpoint that registered or looked up

private:
    void Remember(const Vorn::Net::Endpoint& endpoint);
    bool Known(const Vorn::Net::Endpoint& endpoint) const;
};

}  // namespace Tamsek::Tests
