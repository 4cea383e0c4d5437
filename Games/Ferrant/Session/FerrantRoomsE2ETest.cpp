// Two built vorn processes meeting by address or by room code on loopback and trading pings.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "Engine/Online/RelayDatagram.h"
#include "Engine/Testing/SpoofFlood.h"
#include "Engine/Testing/TestRelay.h"
#include "Engine/Testing/TestSupport.h"

using Vorn::Testing::ProcessResult;

namespace {

// A hidden run steps its game clock by the frame, faster than the wall clock on an idle machine
// and slower on a busy one, so no run here ends by the smoke run's own 30 s: the host stays until
// the test stops it, the guest leaves once it has traded its pings. What bounds a failing run is
// the time-out of the wait for it.
constexpr int kFailAfterMs = 120000;

std::vector<std::string> Smoke(const std::string& save, const std::string& net, const std::string& until) {
    return {"--game", "ferrant", "--hidden", "--no-crash-upload", "--save-file", save,
            "--game-arg", "ferrant.net=" + net, "--game-arg", "ferrant.net_until=" + until};
}

std::string StatsLine(const std::string& out) {
    const size_t at = out.rfind("FERRANT stats: ");
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

// The number after " <key>=" in the line, -1 when it is not there.
int Count(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size() + 2);
}

// A vorn of the game with the smoke script: "host" or "join:<code>" through the relay.
std::vector<std::string> RelayRun(const Vorn::Testing::TempDir& dir, const std::string& net, const std::string& relay) {
    std::vector<std::string> args = Smoke((dir / (net + ".txt")).string(), net, net == "host" ? "stop" : "pings");
    args.insert(args.end(), {"--game-arg", "ferrant.relay=" + relay});
    return args;
}

// The first line of a running vorn that starts with the prefix ("" when none comes before the
// run ends or the time-out).
std::string AwaitLine(Vorn::Testing::ChildProcess& process, const std::string& prefix) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFailAfterMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return "";
        const std::string line = process.ReadLine(static_cast<int>(left.count()));
        if (line.rfind(prefix, 0) == 0) return line;
        if (process.Finished()) return "";
    }
}

// A staying host is stopped as a player's run is (SIGTERM ends it through its frame loop); its last
// line is the stats line.
std::string StopAndReadStats(Vorn::Testing::ChildProcess& host) {
    kill(host.Pid(), SIGTERM);
    return AwaitLine(host, "FERRANT stats: ");
}

ProcessResult Guest(const std::vector<std::string>& args, Vorn::Testing::ProcessOptions options) {
    options.timeoutMs = kFailAfterMs;
    return Vorn::Testing::RunVorn(args, options);
}

std::vector<std::string> WithExe(std::vector<std::string> args) {
    args.insert(args.begin(), VORN_EXE);
    return args;
}

}  // namespace

// The host binds a free port of its own choosing and prints it; the guest joins by that address.
TEST(FerrantRoomsE2E, HostAndGuestTradeMessagesByAddress) {
    Vorn::Testing::TempDir dir("ferrant-rooms");
    Vorn::Testing::ProcessOptions options;
    options.workingDir = Vorn::Testing::SourceDir();
    options.env["LOCALAPPDATA"] = Vorn::Testing::ScratchDataFolder().string();
    Vorn::Testing::ChildProcess host(WithExe(Smoke((dir / "host.txt").string(), "host:0", "stop")), options);
    const std::string port = AwaitLine(host, "FERRANT: port ").substr(std::string("FERRANT: port ").size());
    ASSERT_GT(std::atoi(port.c_str()), 0) << port;
    const ProcessResult guest = Guest(Smoke((dir / "guest.txt").string(), "join:127.0.0.1:" + port, "pings"), options);
    ASSERT_EQ(guest.exitCode, 0) << guest.err;
    const std::string hostStats = StopAndReadStats(host);
    EXPECT_EQ(Count(hostStats, "peers"), 1) << hostStats;
    EXPECT_GE(Count(hostStats, "received"), 3) << hostStats;
    EXPECT_EQ(Count(StatsLine(guest.out), "peers"), 1) << guest.out;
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
        const ProcessResult guest = Guest(RelayRun(dir, "join:" + code, relay.Address()), options);
        ASSERT_EQ(guest.exitCode, 0) << guest.err;
        const std::string guestStats = StatsLine(guest.out);
        EXPECT_EQ(Count(guestStats, "peers"), 1) << guest.out;
        const std::string hostStats = StopAndReadStats(host);
        EXPECT_EQ(Count(hostStats, "peers"), 1) << hostStats;
        EXPECT_GE(Count(hostStats, "received"), 3) << hostStats;
        if (std::string(forced) == "1") {
            // The relay's thread may pass the last pings on after the host has printed its stats.
            const int pings = Count(hostStats, "sent") + Count(guestStats, "sent");
            const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (relay.forwarded < pings && std::chrono::steady_clock::now() < ceiling)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_GE(relay.forwarded, pings) << "every ping relayed";
        }
    }
}

// Spoofed hellos from 400 loopback addresses reach the host through the relay while a guest joins
// by code: the guest trades its pings and the host ends with that one peer.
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
    // The guest comes once the host is answering the flood (its token hellos come back through the
    // relay), not after a time that a quick or a slow machine would read differently.
    const auto ceiling = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFailAfterMs);
    while (flood->answers.load() == 0 && flood->Running() && std::chrono::steady_clock::now() < ceiling)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(flood->answers.load(), 0u) << "the flood reached the host";

    using Seconds = std::chrono::duration<double>;
    const size_t beforeGuest = flood->sent.load();
    const auto guestStart = std::chrono::steady_clock::now();
    const ProcessResult guest = Guest(RelayRun(dir, "join:" + code, relay.Address()), options);
    const double joining = Seconds(std::chrono::steady_clock::now() - guestStart).count();
    const size_t duringGuest = flood->sent.load() - beforeGuest;
    EXPECT_TRUE(flood->Running()) << "the guest came and went while the flood ran";
    // A held-up flood catches up on what it owes, so over the guest's whole stay it keeps near its
    // rate; a quarter of it is the floor for a busy machine.
    EXPECT_GE(static_cast<double>(duringGuest), 0.25 * lasting.perSecond * joining)
        << duringGuest << " spoofed datagrams in " << joining << " s of the guest's join";
    ASSERT_EQ(guest.exitCode, 0) << guest.err;
    const std::string guestStats = StatsLine(guest.out);
    EXPECT_EQ(Count(guestStats, "peers"), 1) << guest.out;
    EXPECT_GE(Count(guestStats, "received"), 3) << guest.out;
    // A quick guest leaves the flood running until it has sent as much as a default one would,
    // with the host still there to take it.
    const size_t wanted = Vorn::Testing::SpoofFlood::Options{}.maxDatagrams / 2;
    while (flood->Running() && flood->sent.load() < wanted) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(flood->sent.load(), wanted);
    const std::string hostStats = StopAndReadStats(host);
    EXPECT_EQ(Count(hostStats, "peers"), 1) << hostStats;
    // The guest leaves once its own pings are traded; on a loaded machine the flood crowds the
    // host's socket, so some of the guest's pings may drop there: the host heard it, at least.
    EXPECT_GE(Count(hostStats, "received"), 1) << hostStats;
    flood.reset();
}
