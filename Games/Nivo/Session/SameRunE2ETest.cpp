// The same autoplayed `vorn --game nivo` run ends the same way whatever the window size and
// however busy the machine: the report, the end line and the bot's place and clock agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Testing/CpuHog.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/UI/NivoE2E.h"

namespace {

struct Outcome {
    int exitCode = -1;
    std::string report, endLine, place;
};

// A key's raw value on a JSON line ("" when the key is missing).
std::string Value(const std::string& line, const std::string& key) {
    const std::string quoted = "\"" + key + "\":";
    const size_t at = line.find(quoted);
    if (at == std::string::npos) return "";
    const size_t from = at + quoted.size();
    return line.substr(from, line.find_first_of(",}", from) - from);
}

Outcome Autoplay(const std::string& size) {
    const Vorn::Testing::TempDir dir("nivo-same-run-e2e");
    Vorn::Testing::ProcessOptions options = NivoE2E::Quiet(dir);
    options.timeoutMs = 150000;
    const Vorn::Testing::ProcessResult r = Vorn::Testing::RunVorn(
        {"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(), "--frames", "360",
         "--window-size", size, "--save-file", (dir / "s.ini").string(), "--game-arg", "nivo.autoplay=1", "--game-arg",
         "nivo.report=" + (dir / "r.json").string(), "--game-arg", "nivo.trace=" + (dir / "t.jsonl").string()},
        options);
    Outcome o;
    o.exitCode = r.exitCode;
    // The sound's status (decoded seconds of music) follows the device, not the run.
    o.report = Vorn::Testing::ReadBytes(dir / "r.json");
    o.report = o.report.substr(0, o.report.find(",\"audio\":"));
    const size_t end = r.out.find("NIVO: frames=");
    if (end != std::string::npos) o.endLine = r.out.substr(end, r.out.find(" audio=", end) - end);
    const std::string last = NivoE2E::LastLine(Vorn::Testing::ReadBytes(dir / "t.jsonl"));
    for (const char* key : {"frame", "mode", "screen", "x", "y", "t", "pile", "embers", "built", "rescued", "warmth"})
        o.place += std::string(key) + "=" + Value(last, key) + " ";
    return o;
}

TEST(NivoSameRunE2E, TwoWindowSizesAndABusyMachineEndAlike) {
    const Outcome small = Autoplay("320x180");
    ASSERT_NE(small.endLine, "") << small.report;
    ASSERT_NE(small.report, "");
    const Outcome wide = Autoplay("640x360");
    // Busy at the small size: only the load differs from the first run, and the slowest run draws least.
    Outcome busy;
    {
        const Vorn::Testing::CpuHog hog;
        busy = Autoplay("320x180");
    }
    for (const Outcome* o : std::vector<const Outcome*>{&wide, &busy}) {
        EXPECT_EQ(o->exitCode, small.exitCode);
        EXPECT_EQ(o->endLine, small.endLine);
        EXPECT_EQ(o->report, small.report);
        EXPECT_EQ(o->place, small.place);
    }
}

}  // namespace
