// `vorn --game nivo` through the UI gate: a capture scenario clicking buttons that no action
// handles and the rating button, and a game folder whose scripts do not load.
#include <gtest/gtest.h>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/UI/NivoE2E.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

ProcessResult Nivo(const TempDir& dir, const fs::path& root, std::vector<std::string> args) {
    ProcessOptions options = NivoE2E::Quiet(dir);
    options.timeoutMs = 120000;
    std::vector<std::string> all{"--game", "nivo", "--hidden", "--asset-root", root.string(), "--frames", "60",
                                 "--save-file", (dir / "s.ini").string()};
    all.insert(all.end(), args.begin(), args.end());
    return RunVorn(all, options);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
    return n;
}

TEST(NivoUiE2E, ClicksReachTheActionsScript) {
    TempDir dir("nivo-ui-e2e");
    const fs::path scenario = dir / "c.txt";
    Vorn::Testing::WriteBytes(scenario, "[other]\nclick name=rate\n[tap]\nboot\nclick name=nosuch\nclick name=nosuch\nclick name=rate\n");
    const ProcessResult r = Nivo(dir, Vorn::Testing::SourceDir(), {"--game-arg", "nivo.capture=" + scenario.string() + "#tap"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Hollowmere (NIVO) 0.8.3 on Vorn 0.5.0"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("is not built yet"), std::string::npos) << r.out;
    EXPECT_EQ(Count(r.err, "NIVO ui: nothing handles the button \"nosuch\" (ui/actions.lua's press returned false)\n"), 2u) << r.err;
    EXPECT_EQ(Count(r.out, "NIVO: opened the store's rating page\n"), 1u) << r.out;
}

TEST(NivoUiE2E, ScriptsThatDoNotLoadStopTheStart) {
    TempDir dir("nivo-ui-e2e-broken");
    const fs::path root = dir / "root";
    fs::create_directories(root / "Games");
    for (const char* part : {"Shaders", "Brand"})
        fs::copy(Vorn::Testing::SourceDir() / part, root / part, fs::copy_options::recursive);
    fs::copy(Vorn::Testing::SourceDir() / "Games/Nivo", root / "Games/Nivo", fs::copy_options::recursive);
    Vorn::Testing::WriteBytes(root / "Games/Nivo/Scripts/ui/actions.lua", "return {}\n");
    const ProcessResult r = Nivo(dir, root, {});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE((r.out + r.err).find("Hollowmere's scripts ("), std::string::npos) << r.out << r.err;
}

}  // namespace
