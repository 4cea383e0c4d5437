/*
 * Plays the server end of a local Unix socket that a presence client connects to, and answers it
 * from a script. The constructor binds and listens, Accept takes one connection, and Handshake
 * must come next, as it consumes the client's opening frames in a fixed order. Reading goes
 * through ReadFrame, which leaves its result in opcode and payload, so each new frame replaces the
 * one before. Sockets are non-blocking and waits go through poll, so a silent client makes a call
 * return false instead of hanging.
 */
#include "Games/Tamsek/Tests/MockDiscordPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace Tamsek::Tests {

namespace {

void NonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// An unset variable and an empty one both give "", so BaseName moves on to its next choice in
// either case.
std::string EnvOr(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

// With XDG_RUNTIME_DIR at /run/user/1000 and pid 42 this gives /run/user/1000/tamsek-rpc-test-42-.
// The slash is added only if the folder lacks one.
std::string MockDiscordPipe::BaseName() {
    std::string folder = EnvOr("XDG_RUNTIME_DIR");
    if (folder.empty()) folder = EnvOr("TMPDIR");
    if (folder.empty()) folder = "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder + "tamsek-rpc-test-" + std::to_string(getpid()) + "-";
}

MockDiscordPipe::MockDiscordPipe() : path_(BaseName() + "0") {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The >= leaves room for the terminating zero. This and the other early returns keep listener_
    // at -1, which Listening reports and which stops the destructor from removing a path it never
    // bound.
    if (path_.size() >= sizeof(address.sun_path)) return;
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    unlink(path_.c_str());  // a socket left by an earlier run of this pid
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return;
    }
    NonBlocking(fd);
    listener_ = fd;
}

MockDiscordPipe::~MockDiscordPipe() {
    Disconnect();
    if (listener_ >= 0) {
        close(listener_);
        unlink(path_.c_str());
    }
}

bool MockDiscordPipe::Wait(int fd, short events) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = poll(&p, 1, kWaitMs);
        if (n < 0 && errno == EINTR) continue;
        // A hang-up or error also counts as ready: the accept, send or recv that follows then
        // reports the failure itself.
        return n > 0 && (p.revents & (events | POLLHUP | POLLERR));
    }
}

bool MockDiscordPipe::Accept(Vorn::Discord::Presence& presence, const Vorn::Discord::Activity& activity) {
    // Publishing has to come before the wait, since it starts the worker that connects.
    presence.Publish(activity, true);
    if (connection_ >= 0) return true;
    if (listener_ < 0 || !Wait(listener_, POLLIN)) return false;
    connection_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    return connection_ >= 0;
}

void MockDiscordPipe::Disconnect() {
    if (connection_ >= 0) close(connection_);
    connection_ = -1;
    // A partial frame from the old connection would otherwise be put in front of the next one's
    // first bytes and spoil its decoding.
    received_.clear();
}

bool MockDiscordPipe::WriteRaw(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        if (connection_ < 0 || !Wait(connection_, POLLOUT)) return false;
        // May send only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
        // an error return; a SIGPIPE would end the test process.
        const ssize_t n = send(connection_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool MockDiscordPipe::ReadFrame() {
    for (;;) {
        // Decodes before reading, because one recv can bring several frames and the next may
        // already be buffered.
        const int decoded = Vorn::Discord::DecodeFrame(received_, opcode, payload);
        if (decoded == Vorn::Discord::kFrame) return true;
        if (decoded != Vorn::Discord::kNeedMore) return false;
        if (connection_ < 0 || !Wait(connection_, POLLIN)) return false;
        char chunk[8192];
        const ssize_t n = recv(connection_, chunk, sizeof(chunk), 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        received_.append(chunk, static_cast<size_t>(n));
    }
}

bool MockDiscordPipe::Handshake(const std::string& applicationId) {
    using namespace Vorn::Discord;
    if (!ReadFrame() || opcode != kHandshake || JsonStringField(payload, "client_id") != applicationId) return false;
    const std::string ready = EncodeFrame(kMessage, R"({"cmd":"DISPATCH","evt":"READY","data":{}})");
    // The cut after 3 bytes falls inside the frame header, so the client has to join up a header
    // that arrives in two pieces.
    if (!WriteRaw(ready.substr(0, 3)) || !WriteRaw(ready.substr(3))) return false;
    if (!ReadFrame() || opcode != kMessage || JsonStringField(payload, "cmd") != "SUBSCRIBE" ||
        JsonStringField(payload, "evt") != "ACTIVITY_JOIN")
        return false;
    // Must be read before the next ReadFrame replaces payload. The templates put no quotes around
    // it, so they rely on JsonEscape to supply them.
    const std::string nonce = JsonEscape(JsonStringField(payload, "nonce"));
    const std::string answer = reject
                                   ? R"({"cmd":"SUBSCRIBE","evt":"ERROR","nonce":)" + nonce + R"(,"data":{"code":4000}})"
                                   : R"({"cmd":"SUBSCRIBE","nonce":)" + nonce + R"(,"data":{"evt":"ACTIVITY_JOIN"}})";
    if (!WriteFrame(kMessage, answer)) return false;
    return ReadFrame() && opcode == kMessage && JsonStringField(payload, "cmd") == "SET_ACTIVITY";
}

// Takes the nonce from payload, so it must run before another frame is read, including those
// Barrier reads.
bool MockDiscordPipe::AcknowledgeActivity() {
    using namespace Vorn::Discord;
    return WriteFrame(kMessage, R"({"cmd":"SET_ACTIVITY","nonce":)" + JsonEscape(JsonStringField(payload, "nonce")) +
                                    R"(,"data":{}})");
}

bool MockDiscordPipe::Barrier(const std::string& text) {
    if (!WriteFrame(Vorn::Discord::kPing, text)) return false;
    // Whatever the client sent before the pong is read past.
    for (int i = 0; i < 4; ++i) {
        // The pong must be among the first four frames, so at most three earlier ones are skipped.
        if (!ReadFrame()) return false;
        if (opcode == Vorn::Discord::kPong) return payload == text;
    }
    return false;
}

}  // namespace Tamsek::Tests
