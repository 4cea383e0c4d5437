#pragma once
// A room-code relay for tests, on loopback (the real one listens on port 47100; tests prefer a
// free port). It gives rooms to hosts, tells host and guest each other's address, and passes
// forwarded datagrams on as deliveries. Runs on its own thread until destroyed.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>

#include "Engine/Online/Transport.h"

namespace Vorn::Testing {

class TestRelay {
public:
    explicit TestRelay(uint16_t port = 0);
    ~TestRelay();
    TestRelay(const TestRelay&) = delete;
    TestRelay& operator=(const TestRelay&) = delete;

    uint16_t Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::atomic<int> forwarded{0};  // forwards passed on
    // When set (before any traffic), guests learn the host by this IPv4 address (host byte order)
    // instead of its real one, as behind a NAT that no direct packet crosses: deliveries from the
    // host carry it, and forwards addressed to it reach the host of the newest room.
    std::atomic<uint32_t> hostAlias{0};

private:
    void Run();

    Vorn::Net::Transport socket_;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::map<uint32_t, Vorn::Net::Endpoint> rooms_;
    uint32_t nextRoom_ = 4242;
    Vorn::Net::Endpoint newestHost_;
    std::thread worker_;
};

}  // namespace Vorn::Testing
