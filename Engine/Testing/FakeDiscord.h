#pragma once
// A stand-in for the Discord desktop client for tests: listens on <temp>/discord-ipc-0 and is
// driven step by step. Test programs only (it reports through GoogleTest).
#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Online/DiscordPipe.h"
#include "Engine/Testing/TestSupport.h"

namespace Vorn::Testing {

inline constexpr const char* kFakeDiscordAppId = "123456789012345678";

class FakeDiscord {
public:
    FakeDiscord() : base_((dir_ / "discord-ipc-").string()) {
        listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = base_ + "0";
        std::memcpy(address.sun_path, path.c_str(), path.size());
        EXPECT_EQ(bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listen_, 4), 0);
    }
    ~FakeDiscord() {
        Drop();
        close(listen_);
    }
    std::vector<std::string> Bases() const { return {base_}; }
    // The folder the socket is in, as XDG_RUNTIME_DIR for code that finds the socket by itself.
    std::string Folder() const { return dir_.Path().string(); }

    bool Accept(std::chrono::milliseconds wait = std::chrono::milliseconds(2000)) {
        Drop();
        pollfd p{listen_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
        conn_ = accept(listen_, nullptr, nullptr);
        buffer_.clear();
        return conn_ >= 0;
    }
    void Drop() {
        if (conn_ >= 0) close(conn_);
        conn_ = -1;
    }
    void SendRaw(const std::string& bytes) { ASSERT_EQ(send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL), (ssize_t)bytes.size()); }
    void Send(uint32_t opcode, const std::string& payload) { SendRaw(Vorn::Discord::EncodeFrame(opcode, payload)); }
    void Message(const std::string& json) { Send(Vorn::Discord::kMessage, json); }

    // The next frame from the client; false on time-out or when the client hung up.
    bool Read(uint32_t& opcode, std::string& payload, std::chrono::milliseconds wait = std::chrono::milliseconds(2000)) {
        const auto end = std::chrono::steady_clock::now() + wait;
        for (;;) {
            if (Vorn::Discord::DecodeFrame(buffer_, opcode, payload) == Vorn::Discord::kFrame) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0) return false;
            pollfd p{conn_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
            char chunk[4096];
            ssize_t n = recv(conn_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                hungUp_ = true;
                return false;
            }
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    // The next message frame's JSON (empty when none came).
    std::string Next(std::chrono::milliseconds wait = std::chrono::milliseconds(2000)) {
        uint32_t opcode = 99;
        std::string payload;
        if (!Read(opcode, payload, wait)) return "";
        EXPECT_EQ(opcode, Vorn::Discord::kMessage) << payload;
        return payload;
    }
    bool HungUp(std::chrono::milliseconds wait = std::chrono::milliseconds(2000)) {
        uint32_t opcode;
        std::string payload;
        hungUp_ = false;
        while (Read(opcode, payload, wait)) {
        }
        return hungUp_;
    }

    // Bytes sent to the client that it has not read yet (a Unix socket counts them until read).
    int Unread() const {
        int queued = -1;
        if (conn_ < 0 || ioctl(conn_, SIOCOUTQ, &queued) != 0) return -1;
        return queued;
    }

    // Sends a ping and waits for its pong: every frame sent before it has been handled.
    bool Sync() {
        Send(Vorn::Discord::kPing, "sync");
        uint32_t opcode = 99;
        std::string payload;
        while (Read(opcode, payload))
            if (opcode == Vorn::Discord::kPong && payload == "sync") return true;
        return false;
    }

    // Accepts, checks the handshake and sends READY; returns the client's subscription message.
    std::string Greet(const std::string& appId = kFakeDiscordAppId) {
        EXPECT_TRUE(Accept());
        uint32_t opcode = 99;
        std::string payload;
        EXPECT_TRUE(Read(opcode, payload));
        EXPECT_EQ(opcode, Vorn::Discord::kHandshake);
        EXPECT_EQ(payload, "{\"v\":1,\"client_id\":\"" + appId + "\"}");
        Message(R"({"cmd":"DISPATCH","evt":"READY","data":{"v":1}})");
        return Next();
    }

private:
    TempDir dir_;
    std::string base_;
    int listen_ = -1;
    int conn_ = -1;
    std::string buffer_;
    bool hungUp_ = false;
};

}  // namespace Vorn::Testing
