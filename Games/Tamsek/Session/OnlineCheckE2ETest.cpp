// `vorn --game tamsek --game-arg tamsek.online-check=1` measures a host and a guest over loopback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Tests/FixedPorts.h"

using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;
using ::testing::HasSubstr;

namespace {

// TMPDIR sends the run's temporary files into the test's own folder, where the test can plant
// links and look for leftovers. An empty impairment adds no override to the environment.
Vorn::Testing::ProcessResult Check(const TempDir& dir, const std::string& impairment = "") {
    Vorn::Testing::ProcessOptions options;
    options.env["TMPDIR"] = dir.Path().string();
    if (!impairment.empty()) options.env["VORN_NET_IMPAIR"] = impairment;
    return RunVorn({"--game", "tamsek", "--hidden", "--frames", "3", "--window-size", "320x180", "--save-file",
                    (dir / "c.ini").string(), "--game-arg", "tamsek.online-check=1"},
                   options);
}

}  // namespace

// Asks for the measurement lines and untouched links, not for a passing verdict: the exit code is
// not tested here. The port lock is held across both runs.
TEST(TamsekOnlineCheck, MeasuresAndLeavesPlantedLinksAlone) {
    const Vorn::Testing::FixedPortsLock ports(Tamsek::Tests::kFixedPorts);
    TempDir dir("tamsek-online");
    // Links planted under the campaign files' names, and their targets, stay as they are.
    const std::filesystem::path target = dir / "victim.txt";
    // The target gets known content before the links exist, so a write through one of them would
    // show as a change.
    Vorn::Testing::WriteBytes(target, "keep");
    for (const char* name : {"tamsek_online_host.ini", "tamsek_online_guest.ini", "tamsek_online_host.ini.tmp",
                             "tamsek_online_guest.ini.tmp"})
        std::filesystem::create_symlink(target, dir / name);

    // The empty string stands for a run without impairment, which the program's output calls
    // "none".
    for (const std::string impairment : {"", "delay=40 jitter=10 loss=3"}) {
        const auto run = Check(dir, impairment);
        EXPECT_THAT(run.out, HasSubstr("online check (impairment " + (impairment.empty() ? "none" : impairment) +
                                       "): host chef as the host sees it: "))
            << run.err;
        EXPECT_THAT(run.out, HasSubstr("; as the guest sees it: "));
    }
    // Two different harms are tested: changed content would mean a write went through a link, and
    // a name that is no longer a symlink would mean the link itself was replaced.
    EXPECT_EQ(Vorn::Testing::ReadBytes(target), "keep");
    for (const char* name : {"tamsek_online_host.ini", "tamsek_online_guest.ini.tmp"})
        EXPECT_TRUE(std::filesystem::is_symlink(dir / name)) << name;
}

// Both runs share one folder, so the scan after each run would also find a private folder left by
// the earlier one. The exit code is asserted first, because the cleanup is expected of a passed
// check.
TEST(TamsekOnlineCheck, PassesCleanAndImpaired) {
    const Vorn::Testing::FixedPortsLock ports(Tamsek::Tests::kFixedPorts);
    TempDir dir("tamsek-online-pass");
    for (const std::string impairment : {"", "delay=40 jitter=10 loss=3"}) {
        const auto run = Check(dir, impairment);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_THAT(run.out, HasSubstr("Tamsek online check passed."));
        // A passed check removes its private folder.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_EQ(entry.path().filename().string().find("tamsek-online-"), std::string::npos) << entry.path();
    }
}

TEST(TamsekOnlineCheck, ATakenPortFailsTheCheck) {
    const Vorn::Testing::FixedPortsLock ports(Tamsek::Tests::kFixedPorts);
    TempDir dir("tamsek-online-port");
    // A socket without address reuse: nobody can share the port with it.
    const int taken = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    // Bound to all local IPv4 addresses, so the program finds the port taken whichever of them it
    // asks for.
    at.sin_family = AF_INET;
    at.sin_port = htons(47491);
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    // An assertion, since without this bind the run below would prove nothing about a taken port.
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    const auto run = Check(dir);
    EXPECT_EQ(run.exitCode, 1);
    // Both streams are joined, so the test does not depend on which one carries the message.
    EXPECT_THAT(run.out + run.err,
                HasSubstr("Tamsek online check: the host could not open a room: could not open UDP :47491"));
    // Closed after the run has ended; an earlier close would free the port for the host.
    close(taken);
}
