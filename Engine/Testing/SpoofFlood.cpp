/*
 * Sends made-up datagrams from many loopback sockets and counts what comes back. The constructor
 * binds the sockets and starts a worker thread, which asks the caller's make function for each
 * datagram, sends it and drains the answers from time to time. The public counters are atomic, so
 * a test may read them while the flood runs. The make function is called on the worker thread, so
 * whatever it shares with the test needs its own protection.
 */
#include "Engine/Testing/SpoofFlood.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace Vorn::Testing {

// The kernel gives the figure in kB: "VmRSS: 2048 kB" becomes 2048 * 1024 = 2097152. Without such
// a line the result is 0.
size_t ResidentBytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
    return 0;
}

SpoofFlood::SpoofFlood(const Options& options, Make make) : options_(options), make_(std::move(make)) {
    for (int i = 0; i < options_.senders; ++i) {
        const int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (s < 0) throw std::runtime_error("spoof flood: no socket");
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(options_.firstAddress + static_cast<uint32_t>(i));
        a.sin_port = 0;
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(s);
            throw std::runtime_error("spoof flood: cannot bind a loopback address");
        }
        // Port 0 let the kernel choose, so the real port is read back before the endpoint is
        // stored.
        socklen_t length = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
        sockets_.push_back(s);
        endpoints_.push_back(Vorn::Net::Endpoint::FromAddress(reinterpret_cast<const sockaddr*>(&a)));
    }
    // Started last, because Run() reads the socket list without a lock.
    worker_ = std::thread([this] { Run(); });
}

SpoofFlood::~SpoofFlood() {
    // The worker must have ended before its sockets are closed.
    stop_ = true;
    Join();
    for (int s : sockets_) close(s);
}

void SpoofFlood::Join() {
    if (worker_.joinable()) worker_.join();
}

Vorn::Net::Endpoint SpoofFlood::SenderEndpoint(int sender) const { return endpoints_.at(static_cast<size_t>(sender)); }

void SpoofFlood::DrainAnswers(std::vector<uint8_t>& buffer) {
    for (int s : sockets_)
        for (;;) {
            // An empty datagram gives 0 and still counts as an answer; only a negative result ends
            // the drain of this socket.
            const ssize_t got = recv(s, buffer.data(), buffer.size(), 0);
            if (got < 0) break;
            ++answers;
            answerBytes += static_cast<size_t>(got);
        }
}

void SpoofFlood::Run() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::vector<uint8_t> buffer(65536), payload;
    Vorn::Net::Endpoint to;
    size_t n = 0;
    auto nextDrain = start;
    while (!stop_ && n < options_.maxDatagrams) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (elapsed >= options_.seconds) break;
        // Catch up to the rate; a held-up thread sends what it owes, never more than a second's worth.
        const size_t due = std::min(options_.maxDatagrams, static_cast<size_t>(elapsed * options_.perSecond));
        // n also advances when a send fails or the endpoint is not IPv4, so `sent` can end below
        // it. At 0.5 s and 5000 a second, 2500 are due.
        for (size_t k = 0; n < due && k < static_cast<size_t>(options_.perSecond); ++k, ++n) {
            const int sender = static_cast<int>(n % sockets_.size());
            payload.clear();
            make_(sender, n, to, payload);
            sockaddr_storage target{};
            socklen_t length = 0;
            if (to.Family() == AF_INET) {
                std::memcpy(&target, &to.address, sizeof(sockaddr_in));
                length = sizeof(sockaddr_in);
            } else {
                continue;
            }
            if (sendto(sockets_[static_cast<size_t>(sender)], payload.data(), payload.size(), 0,
                       reinterpret_cast<sockaddr*>(&target), length) >= 0) {
                ++sent;
                sentBytes += payload.size();
            }
        }
        if (Clock::now() >= nextDrain) {
            DrainAnswers(buffer);
            nextDrain = Clock::now() + std::chrono::milliseconds(50);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Takes in the last answers before running_ drops, so the counters are final once Running() is
    // false.
    DrainAnswers(buffer);
    running_ = false;
}

}  // namespace Vorn::Testing
