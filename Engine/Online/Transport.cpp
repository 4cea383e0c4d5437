/*
 * Moves UDP datagrams between a non-blocking socket and byte vectors, and turns addresses into a
 * form that can be compared and printed. Open prefers one IPv6 socket that also serves IPv4; Send
 * maps IPv4 targets into IPv6 for it, and Endpoint::FromAddress undoes the mapping on arrival, so
 * callers see plain IPv4. Receive drains the socket and, when impairment is on, passes what came
 * through a loss and delay stage whose held datagrams wait for a later call. Nothing here runs in
 * the background: delayed datagrams come out just when Receive is called.
 */
#include "Engine/Online/Transport.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "Engine/Platform/Util.h"

namespace Vorn::Net {

namespace {

// The steady clock cannot jump with the system time, so due times computed from it stay comparable
// between calls.
double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The number after key, read like strtod; no number reads as 0.
double NumberAfter(const std::string& text, const std::string& key, bool& found) {
    auto at = text.find(key);
    found = at != std::string::npos;
    if (!found) return 0.0;
    // strtod stops at the first character that is no part of a number, so in "delay=80 jitter=20"
    // the value after "delay=" ends at the space.
    return std::strtod(text.c_str() + at + key.size(), nullptr);
}

// Truncates toward zero; a value beyond int (or not a number) must not make the cast undefined.
int ToMilliseconds(double v) {
    if (std::isnan(v)) return 0;
    // Clamped while still a double: 12.9 becomes 12, and 1e12 becomes 2147483647.
    return static_cast<int>(std::clamp(v, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// std::stoi's behaviour with the exception texts callers rely on.
int ReadPort(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // otherwise look like a bad number.
    errno = 0;
    long v = std::strtol(begin, &end, 10);
    if (end == begin) throw std::invalid_argument("invalid stoi argument");
    // Checks the range of int, not of a port; ParseEndpoint applies the 1 to 65535 limit to the
    // result.
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) throw std::out_of_range("stoi argument out of range");
    return static_cast<int>(v);
}

Endpoint Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return Endpoint::FromAddress(reinterpret_cast<const sockaddr*>(&a));
}

}  // namespace

// Copies the address, so the source may be freed afterwards. A family other than IPv4 or IPv6
// gives an endpoint of family 0, which prints as "?", has port 0 and cannot be sent to.
Endpoint Endpoint::FromAddress(const sockaddr* address, uint16_t port) {
    Endpoint e;
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        // A dual-stack socket reports an IPv4 peer as a mapped address. Unwrapping it lets that
        // peer compare equal to the same address parsed from text, since operator== requires equal
        // families.
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
            sockaddr_in v4{};
            v4.sin_family = AF_INET;
            v4.sin_port = in6->sin6_port;
            // The last 4 of the 16 bytes hold the IPv4 address, already in network order, as is
            // the port copied above.
            std::memcpy(&v4.sin_addr, in6->sin6_addr.s6_addr + 12, 4);
            std::memcpy(&e.address, &v4, sizeof v4);
        } else {
            std::memcpy(&e.address, in6, sizeof *in6);
        }
    } else if (address->sa_family == AF_INET) {
        std::memcpy(&e.address, address, sizeof(sockaddr_in));
    }
    if (port != 0) {
        if (e.Family() == AF_INET) reinterpret_cast<sockaddr_in*>(&e.address)->sin_port = htons(port);
        else if (e.Family() == AF_INET6) reinterpret_cast<sockaddr_in6*>(&e.address)->sin6_port = htons(port);
    }
    return e;
}

uint16_t Endpoint::Port() const {
    if (Family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    if (Family() == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return 0;
}

std::string Endpoint::ToString() const {
    char text[INET6_ADDRSTRLEN] = {};
    if (Family() == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text, sizeof text);
        return std::string(text) + ":" + std::to_string(Port());
    }
    if (Family() == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr, text, sizeof text);
        // The brackets keep the address's own colons apart from the port, in the form
        // ParseEndpoint reads back.
        return "[" + std::string(text) + "]:" + std::to_string(Port());
    }
    return "?";
}

// Compares family, port and address; the relay fields take no part. Two endpoints without an
// address are unequal, so a default Endpoint does not even match itself.
bool Endpoint::operator==(const Endpoint& other) const {
    if (Family() != other.Family()) return false;
    if (Family() == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&address);
        const auto* b = reinterpret_cast<const sockaddr_in*>(&other.address);
        return a->sin_port == b->sin_port && a->sin_addr.s_addr == b->sin_addr.s_addr;
    }
    if (Family() == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&address);
        const auto* b = reinterpret_cast<const sockaddr_in6*>(&other.address);
        return a->sin6_port == b->sin6_port && std::memcmp(&a->sin6_addr, &b->sin6_addr, 16) == 0;
    }
    return false;
}

// A missing key reads as 0. For example "delay=80 jitter=20 loss=5" gives 80 ms, up to 20 ms more
// and a loss of 0.05. Percentages are clamped, so loss=250 means that everything is lost.
Impairment Impairment::Parse(const std::string& text) {
    Impairment imp;
    bool found = false;
    imp.delayMs = ToMilliseconds(NumberAfter(text, "delay=", found));
    imp.jitterMs = ToMilliseconds(NumberAfter(text, "jitter=", found));
    double loss = NumberAfter(text, "loss=", found) / 100.0;
    imp.loss = static_cast<float>(std::clamp(loss, 0.0, 1.0));
    imp.enabled = imp.delayMs > 0 || imp.jitterMs > 0 || imp.loss > 0.0f;
    return imp;
}

namespace {
// Read during static initialisation, before main, as the setting is process-wide.
const Impairment gImpairment = Impairment::Parse(Vorn::Util::GetEnvOr("VORN_NET_IMPAIR", ""));
}  // namespace

const Impairment& Impairment::Current() { return gImpairment; }

bool StartSockets() {
    // BSD sockets need no start-up; SIGPIPE cannot arise on UDP.
    static const bool started = true;
    return started;
}

std::string LocalAddress() {
    if (!StartSockets()) throw std::runtime_error("Socket startup failed");
    char name[256] = {};
    // The last byte is kept out of the call and stays zero, so a name that fills the buffer is
    // still terminated.
    if (gethostname(name, sizeof name - 1) != 0) return "127.0.0.1";
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &results) != 0 || !results) return "127.0.0.1";
    std::string chosen;
    for (addrinfo* r = results; r; r = r->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(r->ai_addr)->sin_addr, text, sizeof text);
        chosen = text;
        // Stops at the first address outside the link-local range. If all are link-local, the last
        // one listed is returned.
        if (chosen.rfind("169.254.", 0) != 0) break;
    }
    freeaddrinfo(results);
    return chosen.empty() ? "127.0.0.1" : chosen;
}

Endpoint ParseEndpoint(const std::string& text, uint16_t defaultPort) {
    std::string host;
    std::string portText;
    bool hasPort = false;
    if (!text.empty()) {
        if (text[0] == '[') {
            auto close = text.find(']');
            if (close == std::string::npos) throw std::runtime_error("Unclosed '[' in address '" + text + "'.");
            // With "[::1]:7000" the bracket closes at index 4, so the host is the 3 characters
            // from index 1 and the port text starts at index 6.
            host = text.substr(1, close - 1);
            if (close + 1 < text.size() && text[close + 1] == ':') {
                portText = text.substr(close + 2);
                hasPort = true;
            }
        } else if (std::count(text.begin(), text.end(), ':') == 1) {
            auto colon = text.find(':');
            host = text.substr(0, colon);
            portText = text.substr(colon + 1);
            hasPort = true;
        } else {
            host = text;
        }
    }
    int port = defaultPort;
    // An empty port, as in "host:", falls back to the default. The default goes through the range
    // check too, so a default of 0 is refused.
    if (hasPort && !portText.empty()) port = ReadPort(portText);
    if (port < 1 || port > 65535) throw std::runtime_error("Port must be between 1 and 65535.");

    // Answered without the resolver, and always as IPv4; an empty text therefore means this
    // machine on the default port.
    if (host.empty() || host == "localhost") return Loopback(static_cast<uint16_t>(port));

    if (!StartSockets()) throw std::runtime_error("Socket startup failed");
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps the resolver from listing each address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &results) == 0) {
        for (addrinfo* r = results; r; r = r->ai_next) {
            if (r->ai_family == AF_INET || r->ai_family == AF_INET6) {
                // Takes the first usable address in the resolver's order and makes no attempt to
                // reach it. The endpoint owns its copy, so the list can be freed before returning.
                Endpoint e = Endpoint::FromAddress(r->ai_addr, static_cast<uint16_t>(port));
                freeaddrinfo(results);
                return e;
            }
        }
        freeaddrinfo(results);
    }
    throw std::runtime_error("Could not resolve server '" + host + "'.");
}

// The default member values have already made this a closed transport, so the Close inside the
// assignment finds nothing to release.
Transport::Transport(Transport&& other) noexcept { *this = std::move(other); }

Transport& Transport::operator=(Transport&& other) noexcept {
    if (this != &other) {
        // Releases this object's own socket first; overwriting the descriptor would leak it and
        // keep its port bound.
        Close();
        socket_ = other.socket_;
        family_ = other.family_;
        pending_ = std::move(other.pending_);
        pendingBytes_ = other.pendingBytes_;
        generator_ = other.generator_;
        impairment_ = other.impairment_;
        // Without this both objects would own the descriptor, and the other's destructor would
        // close it under this one.
        other.socket_ = -1;
        other.pending_.clear();
        other.pendingBytes_ = 0;
    }
    return *this;
}

// Tries the dual-stack socket first and falls back to IPv4 when that fails for whatever reason.
// VORN_IPV4_ONLY skips the first try unless it is unset, empty or "0".
bool Transport::Open(uint16_t port) {
    if (!StartSockets()) throw std::runtime_error("Socket startup failed");
    auto v4only = Vorn::Util::GetEnv("VORN_IPV4_ONLY");
    bool ipv4Only = v4only && !v4only->empty() && *v4only != "0";
    if (!ipv4Only && Bind(AF_INET6, port)) return true;
    return Bind(AF_INET, port);
}

bool Transport::Bind(int family, uint16_t port) {
    Close();  // a failed bind leaves the transport closed, never holding an older socket
    int s = socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (s < 0) return false;
    int on = 1;
    // Non-blocking mode is what ends Receive's loop: once the queue is empty, recvfrom fails at
    // once instead of waiting.
    ioctl(s, FIONBIO, &on);
    // No SO_REUSEADDR: on Linux it lets a second UDP socket bind the same port and take its
    // datagrams, and UDP has no TIME_WAIT, so a closed port binds again at once without it.
    int rc;
    if (family == AF_INET6) {
        int off = 0;
        // Turned off explicitly because the system default may be IPv6 only, in which case IPv4
        // peers could not reach this socket.
        if (setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0) {
            close(s);
            return false;
        }
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_any;
        a.sin6_port = htons(port);
        rc = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(port);
        rc = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    if (rc != 0) {
        // close may overwrite errno, so the reason for the failed bind is saved across it.
        const int error = errno;  // the caller may say why (a port in use)
        close(s);
        errno = error;
        return false;
    }
    // The members are set after the bind has succeeded, so IsOpen is never true for a socket
    // without its port.
    socket_ = s;
    family_ = family;
    return true;
}

uint16_t Transport::LocalPort() const {
    if (socket_ < 0) return 0;
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return Endpoint::FromAddress(reinterpret_cast<sockaddr*>(&a)).Port();
}

// True means that the system accepted the datagram, not that it arrived. A closed transport, an
// endpoint without an address and a full send buffer all give false.
bool Transport::Send(const Endpoint& to, const std::vector<uint8_t>& payload) {
    if (socket_ < 0) return false;
    sockaddr_storage target{};
    socklen_t length = 0;
    if (family_ == AF_INET6 && to.Family() == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&to.address);
        sockaddr_in6 mapped{};
        mapped.sin6_family = AF_INET6;
        mapped.sin6_port = v4->sin_port;
        // Bytes 10 and 11 set to 0xff after ten zero bytes mark a mapped address; the IPv4 address
        // fills the last four. An IPv6 socket does not take a plain IPv4 target.
        mapped.sin6_addr.s6_addr[10] = 0xff;
        mapped.sin6_addr.s6_addr[11] = 0xff;
        std::memcpy(mapped.sin6_addr.s6_addr + 12, &v4->sin_addr, 4);
        std::memcpy(&target, &mapped, sizeof mapped);
        length = sizeof mapped;
    } else if (family_ == AF_INET && to.Family() == AF_INET6) {
        // An IPv4 socket has no way to reach an IPv6 address, so the send fails without a system
        // call.
        return false;
    } else if (to.Family() == AF_INET6) {
        std::memcpy(&target, &to.address, sizeof(sockaddr_in6));
        length = sizeof(sockaddr_in6);
    } else if (to.Family() == AF_INET) {
        std::memcpy(&target, &to.address, sizeof(sockaddr_in));
        length = sizeof(sockaddr_in);
    } else {
        return false;
    }
    ssize_t sent = sendto(socket_, payload.data(), payload.size(), MSG_NOSIGNAL,
                          reinterpret_cast<sockaddr*>(&target), length);
    return sent >= 0;
}

// Returns a float from 0 up to but not including 1. The generator starts from a fixed value, so
// the same arrivals under the same settings meet the same sequence of draws.
float Transport::Draw() {
    uint32_t r;
    do {
        // The product can exceed 32 bits, hence the 64-bit arithmetic. The modulus is prime and
        // the seed is not a multiple of it, so the state never reaches 0, where it would stick.
        generator_ = static_cast<uint32_t>((static_cast<uint64_t>(generator_) * 48271u) % 2147483647u);
        r = generator_ - 1;
    } while (r >= 2130706432u);
    return static_cast<float>(r / 127) / 16777216.0f;
}

size_t Transport::Receive(std::vector<Datagram>& out) {
    out.clear();
    if (socket_ < 0) return 0;
    // Larger than the biggest UDP payload, so no datagram is cut short. The buffer is kept between
    // calls and is allocated once.
    buffer_.resize(65536);
    // Empty datagrams count against the cap too, so a flood of them cannot hold the caller, but
    // they never end the drain: what a real peer sent behind them is read in the same call.
    for (size_t reads = 0; reads < kMaxReceive; ++reads) {
        sockaddr_storage from{};
        socklen_t fromLen = sizeof from;
        ssize_t got = recvfrom(socket_, buffer_.data(), buffer_.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (got == 0) continue;
        // Ends the drain on an error, the usual one being an empty queue; what was read before it
        // is still delivered.
        if (got < 0) break;
        Datagram d;
        d.from = Endpoint::FromAddress(reinterpret_cast<sockaddr*>(&from));
        d.payload.assign(buffer_.begin(), buffer_.begin() + got);
        out.push_back(std::move(d));
    }
    if (!impairment_.enabled) return out.size();

    // One timestamp serves the whole call, so a datagram with no delay is due at exactly this
    // moment and leaves through the <= test below in the same call.
    double now = NowSeconds();
    for (auto& d : out) {
        float u = Draw();
        // A draw is always below 1, so a loss of 1 drops everything and a loss of 0 drops nothing.
        // A lost datagram uses one draw, any other two.
        if (u < impairment_.loss) continue;
        float u2 = Draw();
        // With a delay of 80 and a jitter of 20, a draw of 0.5 holds the datagram for 90 ms.
        float ms = u2 * static_cast<float>(impairment_.jitterMs) + static_cast<float>(impairment_.delayMs);
        // Tested after both draws, so a full queue does not shift the random sequence for the
        // datagrams that follow.
        if (pending_.size() >= kMaxDelayed || pendingBytes_ + d.payload.size() > kMaxDelayedBytes) continue;
        pendingBytes_ += d.payload.size();
        pending_.push_back({now + static_cast<double>(ms) / 1000.0, std::move(d)});
    }
    // What survived has been moved into pending_, so out restarts empty and receives just the
    // datagrams that are due.
    out.clear();
    std::vector<Pending> keep;
    // Due datagrams leave in order of arrival, not of due time. Jitter reorders them across calls,
    // when a later arrival falls due before an earlier one.
    for (auto& p : pending_) {
        if (p.due <= now) {
            // Must precede the move, which leaves the payload empty; the total would otherwise
            // never shrink, and the byte limit would in time refuse everything.
            pendingBytes_ -= p.datagram.payload.size();
            out.push_back(std::move(p.datagram));
        } else {
            keep.push_back(std::move(p));
        }
    }
    pending_ = std::move(keep);
    return out.size();
}

// May be called repeatedly, and the destructor relies on that. Held datagrams are dropped too, so
// none from the old socket appears after a new Open.
void Transport::Close() {
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
    pending_.clear();
    pendingBytes_ = 0;
}

}  // namespace Vorn::Net
