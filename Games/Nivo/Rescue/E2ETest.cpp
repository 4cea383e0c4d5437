// `vorn --game nivo --hidden` opened on a rescue screen: it runs and its shot shows the header
// card at the top of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "Engine/Testing/Locale.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/UI/NivoE2E.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

// A binary PPM kept whole in bytes; data is the offset of the first pixel. At packs three bytes
// into 0xRRGGBB and doesn't check its range, so x and y must lie inside the picture.
struct Ppm {
    int width = 0, height = 0;
    std::string bytes;
    size_t data = 0;
    uint32_t At(int x, int y) const {
        const size_t i = data + (static_cast<size_t>(y) * width + x) * 3;
        // The uint8_t casts keep bytes of 0x80 and above from turning negative where char is
        // signed.
        return (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
    }
};

// Reads four header words, the magic, width, height and largest value, and expects no comment
// lines. An empty file leaves width and height 0, which the first test asserts against before
// reading a pixel.
Ppm ReadPpm(const fs::path& path) {
    Ppm p;
    p.bytes = Vorn::Testing::ReadBytes(path);
    std::string fields[4];
    size_t at = 0;
    for (std::string& f : fields) {
        while (at < p.bytes.size() && std::isspace(static_cast<unsigned char>(p.bytes[at]))) ++at;
        while (at < p.bytes.size() && !std::isspace(static_cast<unsigned char>(p.bytes[at]))) f += p.bytes[at++];
    }
    p.width = std::atoi(fields[1].c_str());
    p.height = std::atoi(fields[2].c_str());
    // Just one whitespace byte ends the header; skipping more could eat pixel bytes that look like
    // spaces.
    p.data = at + 1;
    return p;
}

TEST(RescueE2E, TheRescueScreenShowsItsHeaderCard) {
    TempDir dir("nivo-rescue-e2e");
    const fs::path shot = dir / "s.ppm";
    ProcessOptions options = NivoE2E::Quiet(dir);
    options.timeoutMs = 200000;
    const ProcessResult r = RunVorn({"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(), "--frames",
                                     "240", "--game-arg", "nivo.screen=rescue", "--game-arg", "nivo.rescue=1", "--screenshot",
                                     shot.string()},
                                    options);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_TRUE(fs::exists(shot));
    const Ppm p = ReadPpm(shot);
    ASSERT_GT(p.width, 0);
    ASSERT_GT(p.height, 0);
    // The same scale as Rescue::UiScaleOf, repeated here, so the two must change together. With a
    // short side of 720, s is 1.45 and the pixel read is 26 down, in the middle of the width.
    const double s = std::clamp(std::min(p.width, p.height) / 400.0, 0.9, 1.45);
    EXPECT_EQ(p.At(p.width / 2, static_cast<int>(18 * s)), 0xFFFCF0u) << p.width << "x" << p.height;
}

// Under a Turkish desktop the first rescue's header card reads "PULL THE PIN" as it does
// anywhere else, not "PULL THE PiN": the two shots are the same picture.
TEST(RescueE2E, TheHeaderCardIsTheSameUnderATurkishLocale) {
    const Vorn::Testing::TestLocale turkish = Vorn::Testing::FindLocale("tr_TR");
    if (!turkish.Ok()) GTEST_SKIP() << turkish.reason;
    TempDir dir("nivo-rescue-locale");
    std::string shots[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path shot = dir / ("s" + std::to_string(i) + ".ppm");
        ProcessOptions options = NivoE2E::Quiet(dir);
        options.timeoutMs = 200000;
        // Each run has its own folder, so nothing the first run writes there can change the
        // second's picture.
        options.env["LOCALAPPDATA"] = (dir / ("appdata" + std::to_string(i))).string();
        options.env["LANG"] = std::nullopt;
        // LC_ALL overrides LANG and the other locale variables, so it alone decides the locale.
        options.env["LC_ALL"] = i == 0 ? "C" : turkish.name;
        if (i == 1 && !turkish.locpath.empty()) options.env["LOCPATH"] = turkish.locpath;
        const ProcessResult r =
            RunVorn({"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(), "--frames", "20",
                     "--game-arg", "nivo.screen=rescue", "--game-arg", "nivo.rescue=0", "--screenshot", shot.string()},
                    options);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        shots[i] = Vorn::Testing::ReadBytes(shot);
        // Two empty shots would compare equal and pass.
        ASSERT_FALSE(shots[i].empty());
    }
    EXPECT_TRUE(shots[0] == shots[1]) << "the Turkish run drew another picture";
}

}  // namespace
