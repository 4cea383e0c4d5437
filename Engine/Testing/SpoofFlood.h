#pragma once
// A flood of datagrams from many loopback source addresses (on Linux all of 127.0.0.0/8 is
// loopback, so each sender binds its own 127.x.y.z), sent on a thread of its own at a steady rate
// until its count or its time is up. What comes back to the senders is counted, not answered.
#include <sys/socket.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "Engine/Online/Transport.h"

namespace Vorn::Testing {

// This process's resident memory in bytes (VmRSS), for memory bounds under a flood.
size_t ResidentBytes();

class SpoofFlood {
public:
    struct Options {
        int senders = 400;
        int perSecond = 5000;
        double seconds = 20.0;
        size_t maxDatagrams = 120000;
        uint32_t firstAddress = 0x7f000002;  // 127.0.0.2, host byte order
    };
    // The datagram sender number `sender` sends as its `n`-th, and where it goes.
    using Make = std::function<void(int sender, size_t n, Vorn::Net::Endpoint& to, std::vector<uint8_t>& payload)>;

    SpoofFlood(const Options& options, Make make);
    ~SpoofFlood();
    SpoofFlood(const SpoofFlood&) = delete;
    SpoofFlood& operator=(const SpoofFlood&) = delete;

    // Waits until the flood has run its course.
    void Join();
    bool Running() const { return running_; }
    int Senders() const { return static_cast<int>(sockets_.size()); }
    // The loopback endpoint of a sender.
    Vorn::Net::Endpoint SenderEndpoint(int sender) const;

    std::atomic<size_t> sent{0};
    std::atomic<size_t> sentBytes{0};
    std::atomic<size_t> answers{0};
    std::atomic<size_t> answerBytes{0};

private:
    void Run();
    void DrainAnswers(std::vector<uint8_t>& buffer);

    Options options_;
    Make make_;
    std::vector<int> sockets_;
    std::vector<Vorn::Net::Endpoint> endpoints_;
    std::atomic<bool> running_{true};
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

}  // namespace Vorn::Testing
