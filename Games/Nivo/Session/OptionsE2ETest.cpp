// The winter game's start options through `vorn --game nivo` itself: each case's report and the
// trace's last line say that the option did what it is meant to do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/UI/NivoE2E.h"

namespace {

struct Outcome {
    Vorn::Testing::ProcessResult process;
    std::string report, last;
};

Outcome Nivo(const std::vector<std::string>& gameArgs, int frames = 10, const std::string& size = "640x360") {
    const Vorn::Testing::TempDir dir("nivo-options-e2e");
    std::vector<std::string> args{"--game", "nivo", "--hidden", "--asset-root", Vorn::Testing::SourceDir().string(),
                                  "--frames", std::to_string(frames), "--window-size", size, "--save-file",
                                  (dir / "s.ini").string(), "--game-arg", "nivo.report=" + (dir / "r.json").string(),
                                  "--game-arg", "nivo.trace=" + (dir / "t.jsonl").string()};
    for (const std::string& a : gameArgs) {
        args.push_back("--game-arg");
        args.push_back(a);
    }
    Outcome r;
    r.process = Vorn::Testing::RunVorn(args, NivoE2E::Quiet(dir));
    r.report = Vorn::Testing::ReadBytes(dir / "r.json");
    r.last = NivoE2E::LastLine(Vorn::Testing::ReadBytes(dir / "t.jsonl"));
    return r;
}

struct Case {
    std::vector<std::string> args;
    std::vector<std::string> inTrace, inReport, notInTrace;
};

TEST(NivoOptionsE2E, EachOptionDoesWhatItsRowSays) {
    const std::vector<Case> cases = {
        // The skip fast-forwards the run that nivo.screen starts, so its events are counted.
        {{"nivo.screen=chapter", "nivo.skip=20"}, {"\"mode\":1"}, {"\"events\":{\"chop\":"}, {}},
        // A skipped run that has no result yet is ended as lost.
        {{"nivo.screen=chapter", "nivo.skip=20", "nivo.end=1"}, {"\"mode\":6", "\"screen\":\"end\""}, {"\"result\":\"over\""}, {}},
        // nivo.hearth alone opens the hearth on that tab; a sheet without an index opens index 0.
        {{"nivo.hearth=2"}, {"\"screen\":\"hearth\"", "\"hearth_tab\":2,\"sheet\":0"}, {}, {}},
        {{"nivo.hearth=0", "nivo.sheet=3"}, {"\"screen\":\"hearth\"", "\"sheet\":1,\"sel\":[3,0]"}, {}, {}},
        {{"nivo.hearth=0", "nivo.sheet=3:1"}, {"\"sheet\":1,\"sel\":[3,1]"}, {}, {}},
        {{"nivo.hearth=1", "nivo.scroll=100"}, {"\"hearth_tab\":1", "\"scroll\":100"}, {}, {}},
        // The trophies' scroll survives until their layout knows how far the list goes.
        {{"nivo.screen=trophies", "nivo.scroll=200"}, {"\"screen\":\"trophies\"", "\"scroll\":200"}, {}, {}},
        {{"nivo.screen=chapter", "nivo.look=100,200"}, {"\"look\":1,\"camera\":[100,200]"}, {}, {}},
        {{"nivo.toasts=2"}, {"\"toasts\":2}"}, {}, {}},
        {{"nivo.toasts=2", "nivo.toasts-at=100"}, {"\"toasts\":0}"}, {}, {}},
        {{"nivo.screen=chapter", "nivo.pause=1"}, {"\"mode\":2", "\"screen\":\"pause\""}, {}, {}},
        {{"nivo.screen=chapter", "nivo.settings=7"}, {"\"screen\":\"settings\"", "\"set\":{\"tab\":3"}, {}, {}},
        // HUD boxes are written as ids with their rectangles.
        {{"nivo.screen=chapter"}, {"\"hud\":[{\"id\":\"status\",\"x\":"}, {}, {"\"hud\":[{\"name\""}},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& a : c.args) name += a + " ";
        SCOPED_TRACE(name);
        const Outcome r = Nivo(c.args);
        ASSERT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;
        for (const std::string& part : c.inTrace) EXPECT_NE(r.last.find(part), std::string::npos) << part << "\n" << r.last;
        for (const std::string& part : c.notInTrace) EXPECT_EQ(r.last.find(part), std::string::npos) << part;
        for (const std::string& part : c.inReport) EXPECT_NE(r.report.find(part), std::string::npos) << part << "\n" << r.report;
    }
}

// Twenty seconds of play at the frame time nivo.lite-ms gives: 20 fps turns the lighter effects
// on once and says so; 50 fps leaves them. The frame time is given, so the smallest window will do.
TEST(NivoOptionsE2E, TheLiteCheckReadsTheGivenFrameTime) {
    const Outcome slow = Nivo({"nivo.screen=chapter", "nivo.lite-ms=50"}, 420, "320x180");
    ASSERT_EQ(slow.process.exitCode, 0) << slow.process.out << slow.process.err;
    EXPECT_NE(slow.last.find("\"lite_auto\":1"), std::string::npos) << slow.last;
    EXPECT_NE(slow.report.find("\"lite_auto\":1"), std::string::npos) << slow.report;
    const Outcome fast = Nivo({"nivo.screen=chapter", "nivo.lite-ms=20"}, 420, "320x180");
    ASSERT_EQ(fast.process.exitCode, 0) << fast.process.out << fast.process.err;
    EXPECT_NE(fast.last.find("\"lite_auto\":0"), std::string::npos) << fast.last;
    EXPECT_EQ(fast.report.find("lite_auto"), std::string::npos) << fast.report;
}

}  // namespace
