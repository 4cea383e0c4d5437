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

// A title script whose tagline is 256 KiB long: the line is cut to fit its box within the
// frame (cutting it one character at a time measured the rest again each time, and no frame
// ended), and the cut list holds the whole text once.
TEST(NivoUiE2E, AQuarterMegabyteLabelIsCutWithinAFrame) {
    TempDir dir("nivo-ui-e2e-long");
    const fs::path root = dir / "root";
    fs::create_directories(root / "Games");
    const fs::path source = Vorn::Testing::SourceDir();
    for (const auto& e : fs::directory_iterator(source))
        if (e.path().filename() != "Games" && e.path().filename().string().rfind("build", 0) != 0)
            fs::create_symlink(e.path(), root / e.path().filename());
    fs::copy(source / "Games/Nivo", root / "Games/Nivo", fs::copy_options::recursive);
    const fs::path menus = root / "Games/Nivo/Scripts/ui/menus.lua";
    std::string script = Vorn::Testing::ReadBytes(menus);
    const std::string tagline = "tagline = \"Keep the fire burning. Bring everyone home.\",";
    const size_t at = script.find(tagline);
    ASSERT_NE(at, std::string::npos);
    script.replace(at, tagline.size(), "tagline = string.rep(\"Keep the fire burning. \", 11398) .. \"end\",");
    Vorn::Testing::WriteBytes(menus, script);
    ASSERT_GE(size_t(11398) * 23 + 3, size_t(256) * 1024);

    const ProcessResult r = Nivo(dir, root, {"--game-arg", "nivo.trace=" + (dir / "t.jsonl").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string last = NivoE2E::LastLine(Vorn::Testing::ReadBytes(dir / "t.jsonl"));
    EXPECT_EQ(last.rfind("{\"frame\":60,", 0), 0u) << last.substr(0, 200);
    // The title lists its cut tagline: a leading part of it and the ellipsis.
    const size_t cuts = last.find("\"cuts\":[\"Keep the fire burning. Keep the fire");
    ASSERT_NE(cuts, std::string::npos) << last.substr(0, 200);
    const size_t close = last.find("\"]", cuts);
    ASSERT_NE(close, std::string::npos);
    EXPECT_LT(close - cuts, 1000u);
    const std::string ellipsis = "\xE2\x80\xA6";
    EXPECT_EQ(last.substr(close - ellipsis.size(), ellipsis.size()), ellipsis);
}

}  // namespace
