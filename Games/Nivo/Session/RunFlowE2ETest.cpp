// `vorn --game nivo --game-arg nivo.screen=...` ends a run at start or continues a kept one, and
// the progress file shows what the run's end recorded.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/UI/NivoE2E.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

// Drives the game as a separate process and judges it by exit code, printed output and the files
// it leaves. The runner passes one `nivo.screen` value to a hidden 60-frame run with its own save
// path, and the key reader turns the resulting save file into a map. The first test uses these to
// check what a loss and a win record. The other plants a broken kept run beside the save file and
// checks that continuing refuses it.
ProcessResult Nivo(const TempDir& dir, const fs::path& save, const std::string& screen) {
    ProcessOptions options = NivoE2E::Quiet(dir);
    return RunVorn({"--game", "nivo", "--hidden", "--window-size", "320x180", "--asset-root",
                    Vorn::Testing::SourceDir().string(), "--frames", "60", "--save-file", save.string(), "--game-arg", "nivo.screen=" + screen},
                   options);
}

std::map<std::string, std::string> Keys(const fs::path& path) {
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        // Splits at the first '=', so a value may hold more of them. A repeated key keeps its last
        // value, and a file that does not open gives an empty map.
        if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

TEST(NivoRunFlowE2E, LossAndWinAreRecorded) {
    TempDir dir("nivo-runflow-e2e");
    const fs::path lost = dir / "lost" / "save.ini";
    ProcessResult r = Nivo(dir, lost, "loss");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    auto keys = Keys(lost);
    EXPECT_EQ(keys["runs"], "1");
    EXPECT_EQ(keys["wins"], "0");

    // A path of its own keeps the loss above out of the win's counts.
    const fs::path won = dir / "won" / "save.ini";
    r = Nivo(dir, won, "win");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    keys = Keys(won);
    EXPECT_EQ(keys["wins"], "1");
    EXPECT_EQ(keys["valley0_wins"], "1");
    EXPECT_NE(keys["stars0"], "0");
    // A missing key reads as "", which would pass the check against "0", so emptiness is ruled out
    // separately.
    EXPECT_FALSE(keys["stars0"].empty());
    EXPECT_GT(std::atoi(keys["embers"].c_str()), 0);
}

TEST(NivoRunFlowE2E, DamagedKeptRunIsRefusedAndDeleted) {
    TempDir dir("nivo-runflow-e2e");
    const fs::path save = dir / "data" / "save.ini";
    fs::create_directories(save.parent_path());
    const fs::path kept = save.parent_path() / "chapter-run-0.bin";
    // The length is given because the text holds NUL bytes: 4 letters, 4 bytes of number and 22 of
    // garbage make 30. Without it the string would end after 5 bytes.
    Vorn::Testing::WriteBytes(kept, std::string("KVEP\x03\0\0\0garbage that is no run", 30));
    const ProcessResult r = Nivo(dir, save, "continue");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const size_t at = r.out.find("NIVO continue: refused kept night ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // The message must begin a line; testing for 0 first avoids reading before the start of the
    // output.
    EXPECT_TRUE(at == 0 || r.out[at - 1] == '\n');
    EXPECT_FALSE(fs::exists(kept));
}

}  // namespace
