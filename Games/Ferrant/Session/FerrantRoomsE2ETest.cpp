// Two built vorn processes meeting by address on loopback port 47000 and trading pings.
#include <gtest/gtest.h>

#include <thread>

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
    std::thread hostRun([&] { host = Ferrant("host:47000", (dir / "host.txt").string()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::thread guestRun([&] { guest = Ferrant("join:127.0.0.1:47000", (dir / "guest.txt").string()); });
    hostRun.join();
    guestRun.join();
    ASSERT_EQ(host.exitCode, 0) << host.err;
    ASSERT_EQ(guest.exitCode, 0) << guest.err;
    EXPECT_NE(StatsLine(host.out).find(" peers=1"), std::string::npos) << host.out;
    EXPECT_NE(StatsLine(guest.out).find(" peers=1"), std::string::npos) << guest.out;
}
