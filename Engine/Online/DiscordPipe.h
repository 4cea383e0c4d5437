#pragma once
// The Discord desktop client's local interface, shared by both presence clients: length-prefixed
// JSON frames over the socket the client listens on ("discord-ipc-0" to "-9" under
// $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp), and the timed, stoppable transfers of one worker.
//
//   DefaultPipeBases     the path base the sockets are found under
//   EncodeFrame, DecodeFrame
//   HandshakeMessage, SubscribeMessage, SetActivityMessage   the client's message texts
//   Timing               every delay of the protocol, so tests can shorten them
//   Pipe                 one open connection: Open, Send, ReadAvailable, Close
//   Link, ReadFrames, SendActivityWhenDue   the connection state and the steps both clients share
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Vorn::Discord {

enum Opcode : uint32_t { kHandshake = 0, kMessage = 1, kClose = 2, kPing = 3, kPong = 4 };
inline constexpr uint32_t kMaxFramePayload = 65536;

std::vector<std::string> DefaultPipeBases();

std::string EncodeFrame(uint32_t opcode, const std::string& payload);

// DecodeFrame's answers, usable as plain ints.
enum Decoded : int { kNeedMore = 0, kFrame = 1, kMalformed = -1 };
// Splits one frame off the front of buffer; kNeedMore and kMalformed leave the buffer alone.
Decoded DecodeFrame(std::string& buffer, uint32_t& opcode, std::string& payload);

std::string HandshakeMessage(const std::string& applicationId);
std::string SubscribeMessage(const std::string& nonce);
// activity: the activity JSON, or empty to clear the presence (activity null).
std::string SetActivityMessage(const std::string& activity, const std::string& nonce);

struct Timing {
    std::chrono::milliseconds retry{5000};        // after a failed or broken connection
    std::chrono::milliseconds answer{3000};       // for READY, a SET_ACTIVITY answer, the subscription
    std::chrono::milliseconds sendGap{5000};      // between two SET_ACTIVITY messages
    std::chrono::milliseconds idle{100};          // the worker's wait between passes
    std::chrono::milliseconds transfer{500};      // one read or write
    std::chrono::milliseconds shutdownTransfer{150};
};

class Pipe {
public:
    Pipe() = default;
    ~Pipe() { Close(); }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    // Tries base + 0 .. base + 9 for each base in order; true once one connects.
    bool Open(const std::vector<std::string>& bases);
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    // The whole of bytes within the time limit (cut short by stop unless shutting down).
    bool Send(const std::string& bytes, bool shutdown, const std::atomic<bool>& stop, const Timing& timing);
    // Appends what is waiting (at most 8192 bytes); 0 when nothing waits, -1 when the connection
    // failed or the other side closed it.
    int ReadAvailable(std::string& into, const std::atomic<bool>& stop, const Timing& timing);

private:
    // Waits in 25 ms slices for the socket to be ready for events, until the deadline or stop.
    bool Transfer(short events, std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* stop);
    int fd_ = -1;
};

// What a worker knows about its current connection.
struct Link {
    using Clock = std::chrono::steady_clock;
    bool ready = false;         // READY seen on this connection
    uint64_t nonceCounter = 0;  // keeps counting across connections
    std::string received;
    std::string lastSent;  // the activity last acknowledged
    std::string sending;   // the activity in the SET_ACTIVITY awaiting its answer
    std::string pending;   // that message's nonce
    Clock::time_point nextAttempt;
    Clock::time_point answerDeadline;
    Clock::time_point nextSend;

    std::string FreshNonce() { return std::to_string(++nonceCounter); }
    // Forgets the connection's state; the next attempt follows after the retry delay.
    void Forget(Clock::time_point now, const Timing& timing);
};

enum class ReadEnd {
    Open,  // all whole frames handled (or a message handler ended the pass itself)
    Lose,  // a failed read, a malformed, close or handshake frame: reset and lose
    Reset, // the pong could not be sent: reset, the status stays
};
// Reads what is waiting and handles the whole frames in order: pings are answered, pongs
// ignored, messages handed to onMessage, which returns false once it has dropped the connection.
ReadEnd ReadFrames(Pipe& pipe, Link& link, const std::atomic<bool>& stop, const Timing& timing,
                   const std::function<bool(const std::string& message)>& onMessage);
// Sends the wanted activity when ready, nothing is in flight, it differs from the last one sent
// and the gap since the last send has passed. False when the send failed.
bool SendActivityWhenDue(Pipe& pipe, Link& link, const std::string& desired, Link::Clock::time_point now,
                         const std::atomic<bool>& stop, const Timing& timing);

}  // namespace Vorn::Discord
