// --self-test end to end: the whole run on the checkout, then runs on copies of the asset root
// with one fixture swapped, each of which must stop at the check that fixture feeds.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Engine/Testing/CrashReports.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Tests/FixedPorts.h"

namespace {

namespace fs = std::filesystem;
using Vorn::Testing::RunVorn;
using Vorn::Testing::SourceDir;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

const std::vector<std::string> kGroups = {
    "Unicode logical storage, Arabic shaping, bidi, wrapping and glyph texture",
    "inline input glyph dimensions, wrapping and Arabic bidi",
    "held keys ignore OS repeat and focus reset clears them",
    "frame time clamp",
    "parallel, boundary, inside, behind and zero-direction ray cases",
    "texture conversion, unpack alignment, nearest sampling and destruction",
    "shader diagnostics, program link and GL resource destruction",
    "postprocess quantization, resizing and native-resolution bypass",
    "portable byte order, shader profiles and OS services",
};

// A 3 x 2 binary PPM from its rows, top row first.
std::string Ppm(int width, int height, const std::string& pixels) {
    return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" + pixels;
}

TEST(SelfTest, AllGroupsThenDisplayThenKitchenSuites) {
    const Vorn::Testing::FixedPortsLock ports(Tamsek::Tests::kFixedPorts);  // the kitchen suites bind fixed ports
    Vorn::Testing::ProcessOptions options;
    ports.Lend(options);
    const auto result = RunVorn({"--self-test"}, options);
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    std::vector<std::string> expected;
    for (const std::string& group : kGroups) expected.push_back("PASS: " + group + "\n");
    expected.push_back("All 9 engine regression groups passed.\n");
    expected.push_back("Display: live windowed/borderless/resolution transitions passed.\n");
    expected.push_back("Tamsek tests:\n");
    size_t at = 0;
    for (const std::string& line : expected) {
        const size_t found = result.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << result.out;
        at = found + line.size();
    }
    EXPECT_EQ(result.out.find("Tamsek tests:\n"), result.out.find("Display: ") + expected[10].size());
    // The kitchen suites: every check passed and there were some.
    EXPECT_EQ(result.out.find("\n  FAIL "), std::string::npos) << result.out;
    std::smatch summary;
    const std::string rest = result.out.substr(at);
    ASSERT_TRUE(std::regex_search(rest, summary, std::regex("Tamsek: ([0-9]+)/([0-9]+) checks passed\\.\n")))
        << result.out;
    EXPECT_EQ(summary[1].str(), summary[2].str());
    EXPECT_GT(std::stoi(summary[2].str()), 0);
}

// A UDP socket of this test's own on the port (as another program would hold it); -1 when it
// cannot be bound.
int HoldPort(uint16_t port) {
    const int held = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (held < 0) return -1;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    at.sin_port = htons(port);
    if (::bind(held, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(held);
        return -1;
    }
    return held;
}

// One suite's fixed port held by another program (here this test, which lends the run its turn):
// the bind fails naming the port and that it is in use, the checks that need it fail with that
// reason without running, and the run ends with the count of failed checks, as any failed
// self-test does, not with a crash. Each case is a whole self-test, so each port has its test.
void ExpectPortInUse(uint16_t port, const std::vector<std::string>& lines, int failed) {
    const Vorn::Testing::FixedPortsLock ports(Tamsek::Tests::kFixedPorts);
    const int held = HoldPort(port);
    ASSERT_GE(held, 0) << std::strerror(errno);
    TempDir dir("vorn-selftest-port");
    Vorn::Testing::ProcessOptions options;
    options.env["LOCALAPPDATA"] = (dir / "data").string();
    ports.Lend(options);
    const auto result = RunVorn({"--self-test"}, options);
    ::close(held);
    for (const std::string& line : lines) EXPECT_NE(result.out.find("\n  FAIL " + line + "\n"), std::string::npos) << line << result.out;
    // Those failures and no other.
    size_t fails = 0;
    for (size_t at = result.out.find("\n  FAIL "); at != std::string::npos; at = result.out.find("\n  FAIL ", at + 1)) ++fails;
    EXPECT_EQ(fails, lines.size()) << result.out;
    std::smatch summary;
    ASSERT_TRUE(std::regex_search(result.out, summary, std::regex("Tamsek: ([0-9]+)/([0-9]+) checks passed\\.\n")))
        << result.out << result.err;
    EXPECT_EQ(std::stoi(summary[2].str()) - std::stoi(summary[1].str()), failed);
    EXPECT_EQ(result.exitCode, failed) << result.err;
    EXPECT_TRUE(Vorn::Testing::CrashReportsBelow(dir / "data").empty()) << result.err;
}

TEST(SelfTest, TheKitchenPortInUseFailsTheRoomChecksWithTheReason) {
    ExpectPortInUse(47123, {"host socket binds: UDP 47123 is in use", "the room's 22 checks did not run: UDP 47123 is in use"},
                    23);
}

TEST(SelfTest, ARendezvousPortInUseFailsItsRoomsWithTheReason) {
    ExpectPortInUse(47481,
                    {"rendezvous ports bind: UDP 47481 is in use",
                     "the rendezvous rooms' 57 checks did not run: UDP 47481 is in use"},
                    58);
}

// Another run holds the machine's turn with the fixed ports (here this test, binding one of them
// as such a run would): the self-test says it waits, waits, and once the turn is let go its room
// checks run and pass. The wait is for the line, not for a time.
TEST(SelfTest, WaitsItsTurnWithTheFixedPorts) {
    auto ports = std::make_unique<Vorn::Testing::FixedPortsLock>(Tamsek::Tests::kFixedPorts);
    const int wire = HoldPort(47123);
    ASSERT_GE(wire, 0) << std::strerror(errno);
    TempDir dir("vorn-selftest-turn");
    Vorn::Testing::ProcessOptions options;
    options.workingDir = SourceDir();
    options.env["LOCALAPPDATA"] = (dir / "data").string();
    Vorn::Testing::ChildProcess run({VORN_EXE, "--self-test"}, options);
    std::string out;
    bool waiting = false;
    // An ended run answers every read at once with nothing.
    for (int empty = 0; !waiting && empty < 50;) {
        const std::string line = run.ReadLine(240000);
        empty = line.empty() ? empty + 1 : 0;
        out += line + "\n";
        waiting = line == "  waiting for the fixed ports: another run holds /tmp/vorn-fixed-ports.lock";
    }
    EXPECT_TRUE(waiting) << out;
    ::close(wire);
    ports.reset();
    out += run.ReadToEnd(240000);
    EXPECT_EQ(run.Stop(0), 0) << out;
    EXPECT_EQ(out.find("\n  FAIL "), std::string::npos) << out;
    std::smatch summary;
    ASSERT_TRUE(std::regex_search(out, summary, std::regex("Tamsek: ([0-9]+)/([0-9]+) checks passed\\.\n"))) << out;
    EXPECT_EQ(summary[1].str(), summary[2].str());
}

// A copy of what the self-test reads from the asset root, with one change.
struct Fault {
    const char* what;
    const char* file;         // relative to the asset root
    std::string contents;     // what the file becomes; empty removes it
    int group;                // index of the first group that must fail
    std::string message;      // the start of the failure message
};

TEST(SelfTest, ASwappedFixtureStopsTheRunAtItsCheck) {
    // All 18 bytes: the literal holds zero bytes, so its length is given.
    const std::string yellowTop("\xff\xff\x00" "\x00\xff\xff" "\xff\x00\xff" "\xff\x00\x00" "\x00\xff\x00" "\x00\x00\xff", 18);
    const Fault faults[] = {
        {"odd-width picture upside down", "Tests/fixtures/odd-width.ppm", Ppm(3, 2, yellowTop), 5,
         "Image orientation / row upload"},
        {"odd-width picture of another size", "Tests/fixtures/odd-width.ppm", Ppm(2, 3, yellowTop), 5,
         "Fixture dimensions"},
        {"odd-width picture missing", "Tests/fixtures/odd-width.ppm", "", 5, "Cannot load texture: "},
        {"a missing.png that exists", "Tests/fixtures/missing.png", Ppm(1, 1, "\x10\x20\x30"), 5,
         "Missing texture must fail"},
        {"a missing.vert that exists", "Tests/fixtures/missing.vert", "#version 330 core\nvoid main() {}\n", 6,
         "Missing shader must fail"},
        {"a broken shader that compiles", "Tests/fixtures/broken.frag",
         "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n", 6, "Bad shader must fail"},
        {"a scene pass that ignores colour levels", "Shaders/postprocess.frag",
         "#version 330 core\nin vec2 uv;\nout vec4 fragColor;\nuniform sampler2D scene;\n"
         "void main() { fragColor = vec4(texture(scene, uv).rgb, 1.0); }\n",
         7, "Posterization must reduce color levels"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        TempDir root;
        fs::create_directories(root / "Games/Launcher");
        fs::copy(SourceDir() / "Shaders", root / "Shaders", fs::copy_options::recursive);
        fs::create_directories(root / "Tests/fixtures");
        for (const char* name : {"odd-width.ppm", "broken.frag"})
            fs::copy_file(SourceDir() / "Tests/fixtures" / name, root / "Tests/fixtures" / name);
        if (fault.contents.empty()) fs::remove(root / fault.file);
        else WriteBytes(root / fault.file, fault.contents);

        const auto result = RunVorn({"--self-test", "--asset-root", root.Path().string()});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("Vorn: " + fault.message), std::string::npos) << result.err;
        for (int g = 0; g < static_cast<int>(kGroups.size()); ++g) {
            const bool passed = result.out.find("PASS: " + kGroups[g] + "\n") != std::string::npos;
            EXPECT_EQ(passed, g < fault.group) << kGroups[g];
        }
        EXPECT_EQ(result.out.find("Tamsek tests:"), std::string::npos) << "the run ends at the failing check";
    }
}

}  // namespace
