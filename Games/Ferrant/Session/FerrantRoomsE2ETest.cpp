// Two built vorn processes meeting by address on a free loopback port and trading pings.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "Engine/Online/RelayDatagram.h"
#include "Engine/Testing/SpoofFlood.h"
#include "Engine/Testing/TestRelay.h"
#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ProcessResult;

namespace {

ProcessResult Ferrant(const std::string& net, const std::string& save) {
    return Vorn::Testing::RunVorn({"--game", "ferrant", "--hidden", "--no-crash-upload", "--save-file", save, "--game-arg", "ferrant.net=" + net});
}

std::string StatsLine(const std::string& out) {
    const size_t at = out.rfind("FERRANT stats: ");
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

// A vorn of the game with the smoke script: "host" or "join:<code>" through the relay.
std::vector<std::string> RelayRun(const Vorn::Testing::TempDir& dir, const std::string& net, const std::string& relay) {
    return {"--game", "ferrant", "--hidden", "--no-crash-upload", "--save-file", (dir / (net + ".txt")).string(),
            "--game-arg", "ferrant.net=" + net, "--game-arg", "ferrant.relay=" + relay};
}

// The first line of a running vorn that starts with the prefix ("" when none comes).
std::string AwaitLine(Vorn::Testing::ChildProcess& process, const std::string& prefix) {
    for (int i = 0; i < 200; ++i) {
        const std::string line = process.ReadLine(15000);
        if (line.rfind(prefix, 0) == 0) return line;
    }
    return "";
}

std::vector<std::string> WithExe(std::vector<std::string> args) {
    args.insert(args.begin(), VORN_EXE);
    return args;
}

}  // namespace

TEST(FerrantRoomsE2E, HostAndGuestTradeMessagesByAddress) {
    Vorn::Testing::TempDir dir("ferrant-rooms");
    ProcessResult host, guest;
    const std::string port = std::to_string(Vorn::Testing::FreeUdpPort());
    std::thread hostRun([&] { host = Ferrant("host:" + port, (dir / "host.txt").string()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::thread guestRun([&] { guest = Ferrant("join:127.0.0.1:" + port, (dir / "guest.txt").string()); });
    hostRun.join();
    guestRun.join();
    ASSERT_EQ(host.exitCode, 0) << host.err;
    ASSERT_EQ(guest.exitCode, 0) << guest.err;
    EXPECT_NE(StatsLine(host.out).find(" peers=1"), std::string::npos) << host.out;
    EXPECT_NE(StatsLine(guest.out).find(" peers=1"), std::string::npos) << guest.out;
}

// The host gets a room code from the relay and logs it; the guest joins by that code. With
// VORN_NET_RELAY=1 every ping goes through the relay.
TEST(FerrantRoomsE2E, GuestJoinsByRoomCodeThroughTheRelay) {
    for (const char* forced : {"0", "1"}) {
        Vorn::Testing::TestRelay relay;
        Vorn::Testing::TempDir dir("ferrant-rooms");
        Vorn::Testing::ProcessOptions options;
        options.workingDir = Vorn::Testing::SourceDir();
        options.env["VORN_NET_RELAY"] = forced;
        options.env["LOCALAPPDATA"] = Vorn::Testing::ScratchDataFolder().string();
        Vorn::Testing::ChildProcess host(WithExe(RelayRun(dir, "host", relay.Address())), options);
        const std::string code = AwaitLine(host, "FERRANT: room ").substr(std::string("FERRANT: room ").size());
        ASSERT_EQ(code.size(), 6u);
        const ProcessResult guest = Vorn::Testing::RunVorn(RelayRun(dir, "join:" + code, relay.Address()), options);
        ASSERT_EQ(guest.exitCode, 0) << guest.err;
        EXPECT_NE(StatsLine(guest.out).find(" peers=1"), std::string::npos) << guest.out;
        const std::string hostStats = AwaitLine(host, "FERRANT stats: ");
        EXPECT_NE(hostStats.find(" peers=1"), std::string::npos) << hostStats;
        if (std::string(forced) == "1") {
            // The relay's thread may pass the last pings on after the host has printed its stats.
            const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (relay.forwarded < 12 && std::chrono::steady_clock::now() < ceiling)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_GE(relay.forwarded, 12) << "every ping relayed";
        }
    }
}

// Spoofed hellos from 400 loopback addresses reach the host through the relay for 20 s while a
// guest joins by code: the guest trades its pings and the host ends with that one peer.
TEST(FerrantRoomsE2E, ASpoofedFloodThroughTheRelayTakesNoSeat) {
    Vorn::Testing::TestRelay relay;
    // Guests learn the host by an address no direct packet reaches, so everything goes through
    // the relay, the flood included.
    const uint32_t alias = (192u << 24) | (2u << 8) | 10u;
    relay.hostAlias = alias;
    Vorn::Testing::TempDir dir("ferrant-rooms");
    Vorn::Testing::ProcessOptions options;
    options.workingDir = Vorn::Testing::SourceDir();
    options.env["LOCALAPPDATA"] = Vorn::Testing::ScratchDataFolder().string();
    Vorn::Testing::ChildProcess host(WithExe(RelayRun(dir, "host", relay.Address())), options);
    const std::string code = AwaitLine(host, "FERRANT: room ").substr(std::string("FERRANT: room ").size());
    ASSERT_EQ(code.size(), 6u);

    const Vorn::Net::Endpoint relayAt = Vorn::Net::ParseEndpoint(relay.Address(), 1);
    // The flood lasts until the guest is done, however slow the machine: its own time and count are
    // only a ceiling.
    Vorn::Testing::SpoofFlood::Options lasting;
    lasting.seconds = 200;
    lasting.maxDatagrams = static_cast<size_t>(lasting.seconds * lasting.perSecond);
    std::optional<Vorn::Testing::SpoofFlood> flood;
    flood.emplace(lasting, [&](int, size_t n, Vorn::Net::Endpoint& to, std::vector<uint8_t>& payload) {
        to = relayAt;
        payload = Vorn::Net::Relay::Forward(alias, 47000, (n / 400) % 2 ? std::vector<uint8_t>{'Z', 'W', 2}
                                                                        : std::vector<uint8_t>{'Z', 'W', 2, 0, 0, 0, 0, 0, 0, 0, 0});
    });
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const size_t beforeGuest = flood->sent.load();
    const ProcessResult guest = Vorn::Testing::RunVorn(RelayRun(dir, "join:" + code, relay.Address()), options);
    EXPECT_TRUE(flood->Running()) << "the guest came and went while the flood ran";
    EXPECT_GT(flood->sent.load(), beforeGuest) << "the guest was flooded while it joined";
    ASSERT_EQ(guest.exitCode, 0) << guest.err;
    EXPECT_NE(StatsLine(guest.out).find(" peers=1"), std::string::npos) << guest.out;
    const std::string hostStats = AwaitLine(host, "FERRANT stats: ");
    EXPECT_NE(hostStats.find(" peers=1"), std::string::npos) << hostStats;
    // A quick guest leaves the flood running until it has sent as much as a default one would.
    const size_t wanted = Vorn::Testing::SpoofFlood::Options{}.maxDatagrams / 2;
    while (flood->Running() && flood->sent.load() < wanted) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(flood->sent.load(), wanted);
    flood.reset();
}
