// Two built vorn processes meeting by address on a free loopback port and trading pings.
#include <gtest/gtest.h>

#include <thread>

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
        Vorn::Testing::ChildProcess host(
            {VORN_EXE, "--game", "ferrant", "--hidden", "--no-crash-upload", "--save-file", (dir / "h.txt").string(),
             "--game-arg", "ferrant.net=host", "--game-arg", "ferrant.relay=" + relay.Address()},
            options);
        std::string code, line, hostStats;
        for (int i = 0; i < 200 && code.empty(); ++i) {
            line = host.ReadLine(15000);
            if (line.rfind("FERRANT: room ", 0) == 0) code = line.substr(14);
        }
        ASSERT_EQ(code.size(), 6u) << line;
        const ProcessResult guest = Vorn::Testing::RunVorn(
            {"--game", "ferrant", "--hidden", "--no-crash-upload", "--save-file", (dir / "g.txt").string(),
             "--game-arg", "ferrant.net=join:" + code, "--game-arg", "ferrant.relay=" + relay.Address()},
            options);
        ASSERT_EQ(guest.exitCode, 0) << guest.err;
        EXPECT_NE(StatsLine(guest.out).find(" peers=1"), std::string::npos) << guest.out;
        for (int i = 0; i < 200 && hostStats.empty(); ++i) {
            line = host.ReadLine(15000);
            if (line.rfind("FERRANT stats: ", 0) == 0) hostStats = line;
        }
        EXPECT_NE(hostStats.find(" peers=1"), std::string::npos) << hostStats;
        if (std::string(forced) == "1") EXPECT_GE(relay.forwarded, 12) << "every ping relayed";
    }
}
