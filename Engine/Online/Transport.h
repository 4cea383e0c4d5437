#pragma once
// Non-blocking dual-stack UDP for online rooms, with optional impairment of what arrives
// (VORN_NET_IMPAIR="delay=MS jitter=MS loss=PERCENT") and an IPv4-only switch (VORN_IPV4_ONLY).
#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Vorn::Net {

struct Endpoint {
    sockaddr_storage address{};  // AF_INET or AF_INET6, port in network order
    uint32_t relayPeer = 0;      // set by room protocols that reach peers through a relay
    bool hasRelayPeer = false;

    // Canonical form: an IPv4-mapped IPv6 address becomes plain IPv4. port 0 keeps the address's own.
    static Endpoint FromAddress(const sockaddr* address, uint16_t port = 0);
    int Family() const { return address.ss_family; }
    uint16_t Port() const;
    std::string ToString() const;
    bool operator==(const Endpoint& other) const;
};

struct Datagram {
    Endpoint from;
    std::vector<uint8_t> payload;
};

struct Impairment {
    int delayMs = 0;
    int jitterMs = 0;
    float loss = 0.0f;
    bool enabled = false;

    static Impairment Parse(const std::string& text);
    // The process-wide setting, read from VORN_NET_IMPAIR once before main.
    static const Impairment& Current();
};

bool StartSockets();
// Dotted IPv4 text of this host for display.
std::string LocalAddress();
// "host", "host:port", "[v6]:port", "v6"; throws std::runtime_error with a user-facing message.
Endpoint ParseEndpoint(const std::string& text, uint16_t defaultPort);

class Transport {
public:
    Transport() = default;
    ~Transport() { Close(); }
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;
    Transport(Transport&& other) noexcept;
    Transport& operator=(Transport&& other) noexcept;

    // The port is this socket's alone: a second Open of a bound port, in this process or
    // another, fails; once closed the port opens again at once.
    bool Open(uint16_t port);
    bool Bind(int family, uint16_t port);
    bool Send(const Endpoint& to, const std::vector<uint8_t>& payload);
    // At most kMaxReceive reads a call (empty datagrams are read and skipped): a flood waits in
    // the socket for the next call rather than holding one caller for ever.
    static constexpr size_t kMaxReceive = 4096;
    // Datagrams an impaired transport holds back for their delay, at most: past either bound
    // what arrives is lost, as on a congested link, so a flood cannot fill the memory.
    static constexpr size_t kMaxDelayed = 4 * kMaxReceive;
    static constexpr size_t kMaxDelayedBytes = size_t(8) << 20;
    size_t Receive(std::vector<Datagram>& out);
    // Datagrams held back for their delay, and their payloads' bytes.
    size_t Delayed() const { return pending_.size(); }
    size_t DelayedBytes() const { return pendingBytes_; }
    void Close();

    bool IsOpen() const { return socket_ >= 0; }
    int Family() const { return family_; }
    // The bound port (useful when Open was given 0).
    uint16_t LocalPort() const;
    // Tests replace the process-wide impairment for one transport.
    void SetImpairment(const Impairment& impairment) { impairment_ = impairment; }

private:
    struct Pending {
        double due;
        Datagram datagram;
    };
    float Draw();

    int socket_ = -1;
    int family_ = AF_INET;
    std::vector<Pending> pending_;
    size_t pendingBytes_ = 0;
    uint32_t generator_ = 20973;
    Impairment impairment_ = Impairment::Current();
    std::vector<uint8_t> buffer_;
};

}  // namespace Vorn::Net
