#pragma once
// The general Discord presence client, used by the delivery game: the same socket, framing and
// worker as the lobby client, but the application id comes with every publish (a new id
// reconnects), the activity carries images, hover texts and buttons, only the latest join secret
// is kept, and Discord's refusal of an activity is kept as an error message for the game.
//
//   Presence::Activity, Button     what the game shows
//   Presence::ActivityJson, CleanText, IsHttpsLink
//   Presence                       Publish, TakeError, LatestJoinSecret, TakeJoinSecret, status
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Online/DiscordPipe.h"

namespace Ferrant {

class Presence {
public:
    enum Status : int {
        Off = 0,         // sharing is off
        Connecting = 1,  // a connection attempt was made
        Ready = 2,       // READY received
        Retrying = 3,    // the connection failed or broke; a new attempt follows
    };

    struct Button {
        std::string label;
        std::string link;
    };

    struct Activity {
        std::string details, state;
        std::string largeImage, largeImageText;
        std::string smallImage, smallImageText;
        std::string partyId, joinSecret;
        int partySize = 0;
        int partyCapacity = 0;
        int64_t startTime = 0;  // Unix seconds; 0 or less: none
        std::vector<Button> buttons;
    };

    static std::string ActivityJson(const Activity& activity);
    // Without bytes below 32, cut to at most limit bytes without splitting a UTF-8 character.
    static std::string CleanText(const std::string& text, size_t limit);
    // 12 to 256 bytes of printable ASCII beginning "https://", no quote or backslash.
    static bool IsHttpsLink(const std::string& link);

    explicit Presence(std::vector<std::string> pipeBases, Vorn::Discord::Timing timing = {});
    ~Presence();
    Presence(const Presence&) = delete;
    Presence& operator=(const Presence&) = delete;

    // Never waits for the socket. A disabled publish or an invalid id turns sharing off.
    void Publish(const std::string& applicationId, const Activity& activity, bool enabled);
    // Discord's message for the last refused activity, cleared by taking it.
    std::string TakeError();
    std::string LatestJoinSecret();
    std::string TakeJoinSecret();

    std::atomic<int> status{Off};

private:
    using Clock = std::chrono::steady_clock;
    struct Connection;

    void Run();
    bool SendFrame(uint32_t opcode, const std::string& payload, bool shutdown = false);
    void ResetPipe(Connection& c, Clock::time_point now);
    void Lose(Connection& c, Clock::time_point now);
    void SendClear(Connection& c, bool shutdown = false);
    bool HandleMessage(Connection& c, const std::string& message);

    std::vector<std::string> pipeBases_;
    Vorn::Discord::Timing timing_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string desired_;
    std::string applicationId_;
    std::string lastError_;
    std::string joinSecret_;
    Vorn::Discord::Pipe pipe_;  // worker only
};

}  // namespace Ferrant
