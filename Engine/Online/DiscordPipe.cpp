// The local socket of the Discord client: non-blocking, polled in 25 ms slices so that a stop
// request never waits longer than one slice, and FIONREAD to see what is waiting.
#include "Engine/Online/DiscordPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Engine/Online/DiscordPayload.h"
#include "Engine/Platform/Util.h"

namespace Vorn::Discord {

namespace {

constexpr int kSliceMs = 25;
// Upper limit of one read and the size of its stack buffer.
constexpr size_t kReadChunk = 8192;

// Low byte first whatever the machine's own order: 258 goes out as 02 01 00 00.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
uint32_t GetU32(const std::string& in, size_t at) {
    uint32_t v = 0;
    // Without the unsigned char step a byte from 0x80 up could be sign-extended and set all higher
    // bits.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

int ConnectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, because the zeroed address must keep one byte as
    // terminator.
    if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.data(), path.size());
    // Non-blocking so that no call holds up the worker, and close-on-exec so that a child program
    // does not inherit the socket.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    // Outside the private runtime folder another user could have put a socket there: talk only
    // to a client running as this user.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Gives the path without its final number, which Pipe::Open appends: /run/user/1000 becomes
// /run/user/1000/discord-ipc-. An empty variable falls through to the next choice.
std::vector<std::string> DefaultPipeBases() {
    std::string folder = Vorn::Util::GetEnvOr("XDG_RUNTIME_DIR", "");
    if (folder.empty()) folder = Vorn::Util::GetEnvOr("TMPDIR", "");
    if (folder.empty()) folder = "/tmp";
    if (folder.back() != '/') folder += '/';
    return {folder + "discord-ipc-"};
}

std::string EncodeFrame(uint32_t opcode, const std::string& payload) {
    std::string frame;
    frame.reserve(8 + payload.size());
    PutU32(frame, opcode);
    PutU32(frame, static_cast<uint32_t>(payload.size()));
    frame += payload;
    return frame;
}

// Takes one frame off the front of buffer. opcode and payload change only for kFrame; for the
// other results the buffer stays as it was, so a partial frame can be completed by later reads.
Decoded DecodeFrame(std::string& buffer, uint32_t& opcode, std::string& payload) {
    if (buffer.size() < 8) return kNeedMore;
    const uint32_t op = GetU32(buffer, 0);
    const uint32_t length = GetU32(buffer, 4);
    // Judged from the header alone, before waiting for the payload; otherwise an oversized length
    // would keep the buffer growing for a frame that is refused anyway.
    if (op > kPong || length > kMaxFramePayload) return kMalformed;
    if (buffer.size() < 8 + static_cast<size_t>(length)) return kNeedMore;
    opcode = op;
    payload.assign(buffer, 8, length);
    buffer.erase(0, 8 + static_cast<size_t>(length));
    return kFrame;
}

std::string HandshakeMessage(const std::string& applicationId) {
    return "{\"v\":1,\"client_id\":" + JsonEscape(applicationId) + "}";
}

std::string SubscribeMessage(const std::string& nonce) {
    return "{\"cmd\":\"SUBSCRIBE\",\"evt\":\"ACTIVITY_JOIN\",\"nonce\":" + JsonEscape(nonce) + "}";
}

// activity is inserted as finished JSON, not escaped. An empty string becomes null, which clears
// the activity.
std::string SetActivityMessage(const std::string& activity, const std::string& nonce) {
    return "{\"cmd\":\"SET_ACTIVITY\",\"args\":{\"pid\":" + std::to_string(getpid()) +
           ",\"activity\":" + (activity.empty() ? std::string("null") : activity) + "},\"nonce\":" +
           JsonEscape(nonce) + "}";
}

bool Pipe::Open(const std::vector<std::string>& bases) {
    Close();
    for (const std::string& base : bases) {
        // Tries 0 to 9 for each base in order and keeps the first that connects. ConnectTo gives
        // -1 otherwise, so fd_ reads as closed after a full miss.
        for (int n = 0; n <= 9; ++n) {
            fd_ = ConnectTo(base + std::to_string(n));
            if (fd_ >= 0) return true;
        }
    }
    return false;
}

void Pipe::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

// Waits until the socket is ready for events. The deadline and stop are looked at after each empty
// slice, so even a deadline already past allows one poll. A null stop leaves the deadline as the
// only limit.
bool Pipe::Transfer(short events, std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* stop) {
    for (;;) {
        pollfd p{fd_, events, 0};
        int ready = poll(&p, 1, kSliceMs);
        // A hang-up or error also counts as ready: the caller's next send or recv then reports it.
        if (ready > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (ready < 0 && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (stop && stop->load()) return false;
    }
}

// False can come after part of the bytes has gone out. The other side would then take the next
// frame for the rest of this one, so the connection cannot be used further.
bool Pipe::Send(const std::string& bytes, bool shutdown, const std::atomic<bool>& stop, const Timing& timing) {
    if (fd_ < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + (shutdown ? timing.shutdownTransfer : timing.transfer);
    size_t sent = 0;
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a closed socket would raise SIGPIPE, which ends the
        // process by default.
        ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A shutdown send ignores stop, which would otherwise cut it off at the first full
            // socket buffer; its own deadline bounds it.
            if (!Transfer(POLLOUT, deadline, shutdown ? nullptr : &stop)) return false;
            continue;
        }
        return false;
    }
    return true;
}

// Returns the number of bytes appended, 0 when idle and -1 when the connection is lost or the wait
// fails.
int Pipe::ReadAvailable(std::string& into, const std::atomic<bool>& stop, const Timing& timing) {
    if (fd_ < 0) return -1;
    int waiting = 0;
    if (ioctl(fd_, FIONREAD, &waiting) != 0) return -1;
    if (waiting <= 0) {
        // Nothing queued: either idle, or the other side hung up (then the read below sees 0 bytes).
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return 0;
        // A non-zero size is needed here: a recv of 0 bytes would return 0 even on a live socket.
        waiting = static_cast<int>(kReadChunk);
    }
    const auto deadline = std::chrono::steady_clock::now() + timing.transfer;
    char buffer[kReadChunk];
    // With 20000 bytes waiting this takes 8192; the rest stays queued for later calls.
    const size_t want = std::min<size_t>(static_cast<size_t>(waiting), kReadChunk);
    for (;;) {
        ssize_t n = recv(fd_, buffer, want, 0);
        if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
            return static_cast<int>(n);
        }
        if (n == 0) return -1;
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && Transfer(POLLIN, deadline, &stop)) continue;
        return -1;
    }
}

// Drops everything tied to the old connection. With lastSent empty, any non-empty activity counts
// as unsent and goes out again after the reconnect.
void Link::Forget(Clock::time_point now, const Timing& timing) {
    ready = false;
    received.clear();
    lastSent.clear();
    sending.clear();
    pending.clear();
    nextAttempt = now + timing.retry;
}

ReadEnd ReadFrames(Pipe& pipe, Link& link, const std::atomic<bool>& stop, const Timing& timing,
                   const std::function<bool(const std::string& message)>& onMessage) {
    if (pipe.ReadAvailable(link.received, stop, timing) < 0) return ReadEnd::Lose;
    uint32_t opcode = 0;
    std::string payload;
    // One read may bring several frames, so all complete ones are handled. The test is repeated
    // because onMessage may close the pipe.
    while (pipe.IsOpen()) {
        const int d = DecodeFrame(link.received, opcode, payload);
        if (d == kNeedMore) break;
        if (d == kMalformed || opcode == kHandshake || opcode == kClose) return ReadEnd::Lose;
        if (opcode == kPing) {
            // The pong returns the ping's payload unchanged.
            if (!pipe.Send(EncodeFrame(kPong, payload), false, stop, timing)) return ReadEnd::Reset;
        } else if (opcode == kMessage && !onMessage(payload)) {
            break;
        }
    }
    return ReadEnd::Open;
}

// True also when nothing was due; false means the send failed. desired is compared at call time,
// so of several changes within one sendGap only the latest goes out.
bool SendActivityWhenDue(Pipe& pipe, Link& link, const std::string& desired, Link::Clock::time_point now,
                         const std::atomic<bool>& stop, const Timing& timing) {
    if (!pipe.IsOpen() || !link.ready || !link.pending.empty() || desired == link.lastSent || now < link.nextSend)
        return true;
    // A non-empty pending holds back further activities, so one request at a time awaits its
    // answer.
    link.pending = link.FreshNonce();
    link.sending = desired;
    if (!pipe.Send(EncodeFrame(kMessage, SetActivityMessage(desired, link.pending)), false, stop, timing)) return false;
    link.nextSend = now + timing.sendGap;
    link.answerDeadline = now + timing.answer;
    return true;
}

}  // namespace Vorn::Discord
