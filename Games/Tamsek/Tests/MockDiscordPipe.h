#pragma once
// The Discord side of the presence client's local socket, played from a script by the Discord
// suite on a path private to the process, so no real Discord client is ever reached. Every wait
// (the client's connection, one write, one read) gives up after 7500 ms.
#include <cstdint>
#include <string>

#include "Engine/Online/DiscordPresence.h"

namespace Tamsek::Tests {

class MockDiscordPipe {
public:
    static constexpr int kWaitMs = 7500;

    // The base the client is given: the client's own folder rule, then "tamsek-rpc-test-<pid>-".
    static std::string BaseName();

    // Listens on BaseName() + "0", removing a stale socket file first.
    MockDiscordPipe();
    ~MockDiscordPipe();  // closes both ends and removes the socket file
    MockDiscordPipe(const MockDiscordPipe&) = delete;
    MockDiscordPipe& operator=(const MockDiscordPipe&) = delete;

    bool Listening() const { return listener_ >= 0; }
    const std::string& Path() const { return path_; }

    // Publishes the activity with sharing on (which starts the client's worker) and waits for the
    // client to connect; true also when it already was.
    bool Accept(Vorn::Discord::Presence& presence, const Vorn::Discord::Activity& activity);
    // Closes the accepted connection, keeps listening, and forgets what was received.
    void Disconnect();

    bool WriteRaw(const std::string& bytes);
    bool WriteFrame(uint32_t opcode, const std::string& text) {
        return WriteRaw(Vorn::Discord::EncodeFrame(opcode, text));
    }
    // The next whole frame; false on a malformed frame, a failed or empty read, or time-out.
    bool ReadFrame();
    // The scripted start of one connection: handshake, READY in two writes, the join subscription
    // (answered or refused by reject), then the first SET_ACTIVITY, left in payload.
    bool Handshake(const std::string& applicationId);
    // Answers the last received SET_ACTIVITY.
    bool AcknowledgeActivity();
    // A ping with the text, then frames until its pong: every frame sent before it was handled.
    bool Barrier(const std::string& text);

    bool reject = false;
    uint32_t opcode = 0;
    std::string payload;

private:
    bool Wait(int fd, short events);

    std::string path_;
    int listener_ = -1;
    int connection_ = -1;
    std::string received_;
};

}  // namespace Tamsek::Tests
