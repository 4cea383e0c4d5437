#pragma once
// Rich presence and join invitations through the Discord desktop client, for the kitchen game's
// lobby. One worker thread owns the connection: it connects, shakes hands, waits for READY,
// subscribes to join events, sends the wanted activity (at most one in flight, 5 s apart), answers
// pings and reconnects 5 s after any failure. The game thread only publishes and picks up results;
// it never waits for the socket.
//
//   Status         what the menus show
//   Presence       Publish, TakeInvites, the status and the two invitation flags (atomics)
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Online/DiscordPayload.h"
#include "Engine/Online/DiscordPipe.h"

namespace Vorn::Discord {

enum Status : int {
    Off = 0,           // sharing is off
    Idle = 1,          // nothing published yet, or sharing without a valid application id
    Connecting = 2,    // a connection attempt was made
    Connected = 3,     // READY received or an activity acknowledged
    Reconnecting = 4,  // the connection failed or broke; a new attempt follows
};

inline constexpr size_t kMaxInvites = 8;
inline constexpr size_t kMaxSecretBytes = 128;

class Presence {
public:
    explicit Presence(std::vector<std::string> pipeBases, Timing timing = {});
    ~Presence();
    Presence(const Presence&) = delete;
    Presence& operator=(const Presence&) = delete;

    // Written by the owner before the first publish; fixed afterwards.
    Config config;

    // Never waits for the socket. Turning sharing off clears the presence and the invitations.
    void Publish(const Activity& activity, bool sharing);
    // The accepted invitations (join secrets) since the last call.
    std::vector<std::string> TakeInvites();

    // Written by the worker (and Publish), read freely by the owner's menus.
    std::atomic<int> status{Idle};
    std::atomic<bool> invitationsReady{false};  // the join subscription was confirmed
    std::atomic<bool> invitationError{false};   // it was refused or not confirmed in time

private:
    using Clock = std::chrono::steady_clock;
    struct Connection;

    void Run();
    bool SendFrame(uint32_t opcode, const std::string& payload, bool shutdown = false);
    std::string SetActivityJson(const std::string& activity, const std::string& nonce) const;
    void ResetPipe(Connection& c, Clock::time_point now);
    void Lose(Connection& c, Clock::time_point now);
    // False when the connection was dropped and decoding must end.
    bool HandleMessage(Connection& c, const std::string& message, Clock::time_point now);

    std::vector<std::string> pipeBases_;
    Timing timing_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string desired_;               // empty: sharing is off
    std::vector<std::string> invites_;  // at most 8, all different
    Pipe pipe_;                         // worker only
};

}  // namespace Vorn::Discord
