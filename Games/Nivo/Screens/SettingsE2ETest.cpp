// `vorn --game nivo` on the settings screen: the option opens it on a tab, and a display trial
// started by a capture reaches the settings file only when kept.
#include <gtest/gtest.h>

#include <regex>

#include "Games/Nivo/UI/NivoE2E.h"

namespace fs = std::filesystem;
using NivoE2E::LastLine;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

// Runs the game hidden at 1280 x 720 with its save and settings files in dir, so the user's own
// are left alone. Runs that share a dir share these files, which lets a test write st.ini before a
// run and read it back afterwards.
ProcessResult Nivo(const TempDir& dir, const fs::path& root, std::vector<std::string> args) {
    ProcessOptions options = NivoE2E::Quiet(dir);
    options.timeoutMs = 120000;
    std::vector<std::string> all{"--game", "nivo", "--hidden", "--asset-root", root.string(), "--window-size", "1280x720",
                                 "--save-file", (dir / "s.ini").string(), "--settings-file", (dir / "st.ini").string()};
    all.insert(all.end(), args.begin(), args.end());
    return RunVorn(all, options);
}

TEST(NivoSettingsE2E, TheOptionOpensTheScreenOnItsTab) {
    TempDir dir("nivo-settings-e2e");
    Vorn::Testing::WriteBytes(dir / "st.ini", "reduced_effects=1\n");
    const ProcessResult r = Nivo(dir, Vorn::Testing::SourceDir(),
                                 {"--frames", "30", "--game-arg", "nivo.settings=1", "--game-arg",
                                  "nivo.trace=" + (dir / "t.jsonl").string()});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string line = LastLine(Vorn::Testing::ReadBytes(dir / "t.jsonl"));
    EXPECT_NE(line.find("\"screen\":\"settings\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"set\":{\"tab\":1,"), std::string::npos) << line;
    // The view tab's rows in order, and the dispatcher's buttons.
    std::string rows;
    // Joins the row ids with ".*", so the pattern asks for this order but allows other fields in
    // between.
    for (const char* id : {"zoom", "ui_scale", "shake", "reduced", "window_mode", "window_size", "vsync", "frame_limit",
                           "brightness", "apply"})
        rows += std::string(rows.empty() ? "" : ".*") + "\\{\"id\":\"" + id + "\"";
    // Searching from the rows onward keeps ids that stand earlier in the line from matching.
    const size_t at = line.find("\"rows\":[");
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(std::regex_search(line.substr(at), std::regex(rows))) << line;
    EXPECT_NE(line.find("\"buttons\":[{\"id\":\"tabs\""), std::string::npos) << line;
    EXPECT_NE(line.find("{\"id\":\"row:window_size\",\"label\":\"Window size\",\"x\":"), std::string::npos) << line;
    // The class without braces holds the match inside one button, and the closing bracket after it
    // makes "done" the last button of the list.
    EXPECT_TRUE(std::regex_search(line, std::regex(R"(\{"id":"done","label":"Back"[^{}]*\}\])"))) << line;

    // The value 7 must still start the game and open tab 3. This run writes its own trace file, so
    // the check cannot read the first run's lines.
    const ProcessResult seven = Nivo(dir, Vorn::Testing::SourceDir(),
                                     {"--frames", "4", "--game-arg", "nivo.settings=7", "--game-arg",
                                      "nivo.trace=" + (dir / "t7.jsonl").string()});
    ASSERT_EQ(seven.exitCode, 0) << seven.out << seven.err;
    EXPECT_NE(Vorn::Testing::ReadBytes(dir / "t7.jsonl").find("\"set\":{\"tab\":3,"), std::string::npos);
}

// Runs the same video change twice from the same settings, once left unconfirmed and once kept,
// and compares what the settings file holds afterwards. It works on a copy of the assets, because
// it replaces a script and must leave the source tree as it is.
TEST(NivoSettingsE2E, ATrialReachesTheSettingsFileOnlyWhenKept) {
    TempDir dir("nivo-settings-trial-e2e");
    const fs::path root = dir / "root";
    // The copy below makes the last folder of its target but not the parents, so root and Games
    // have to exist first.
    fs::create_directories(root / "Games");
    for (const char* part : {"Shaders", "Brand"})
        fs::copy(Vorn::Testing::SourceDir() / part, root / part, fs::copy_options::recursive);
    fs::copy(Vorn::Testing::SourceDir() / "Games/Nivo", root / "Games/Nivo", fs::copy_options::recursive);
    const fs::path ui = root / "Games/Nivo/Scripts/ui";
    // The shipped script stays available under another name: the replacement requires it and hands
    // on the presses it does not handle itself.
    fs::rename(ui / "actions.lua", ui / "shipped_actions.lua");
    // Two buttons of the test's own: one drafts 1600 x 900 and applies it, one tells (through the
    // rating page's log line) whether the keep card is shown.
    Vorn::Testing::WriteBytes(ui / "actions.lua",
                              "local t = require('ui.shipped_actions')\n"
                              "return { press = function(g, v, id)\n"
                              "  if id == 'trial' then g.open_settings() g.set_draft('window_w', 1600)"
                              " g.set_draft('window_h', 900) g.apply_video() return true end\n"
                              "  if id == 'probe' then if v.screen.id == 'setKeep' then g.rate() end return true end\n"
                              "  return t.press(g, v, id)\n"
                              "end }\n");
    const fs::path scenario = dir / "c.txt";
    // Two scenarios in one file, picked by the part after '#' in nivo.capture. "try" starts the
    // trial and probes for the keep card without confirming; "keep" starts the same trial and
    // presses keepVideo.
    Vorn::Testing::WriteBytes(scenario,
                              "[try]\nboot\nclick name=trial\nclick name=probe\n[keep]\nboot\nclick name=trial\nclick name=keepVideo\n");
    const std::string file = "window_mode=0\nwindow_width=1280\nwindow_height=720\n";

    Vorn::Testing::WriteBytes(dir / "st.ini", file);
    const ProcessResult tried = Nivo(dir, root, {"--frames", "30", "--game-arg", "nivo.capture=" + scenario.string() + "#try"});
    ASSERT_EQ(tried.exitCode, 0) << tried.out << tried.err;
    // The probe logs this line just when the keep card is up. It shows that the trial really
    // began, without which an unchanged settings file would prove nothing.
    EXPECT_NE(tried.out.find("NIVO: opened the store's rating page"), std::string::npos) << "the keep card was shown";
    std::string saved = Vorn::Testing::ReadBytes(dir / "st.ini");
    // The unconfirmed 1600 x 900 must not have reached the file, which still holds the size
    // written before the run.
    EXPECT_NE(saved.find("window_width=1280\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("window_height=720\n"), std::string::npos) << saved;

    // Written again so that the second run starts from 1280 x 720 whatever the first one left in
    // the file.
    Vorn::Testing::WriteBytes(dir / "st.ini", file);
    const ProcessResult kept = Nivo(dir, root, {"--frames", "30", "--game-arg", "nivo.capture=" + scenario.string() + "#keep"});
    ASSERT_EQ(kept.exitCode, 0) << kept.out << kept.err;
    saved = Vorn::Testing::ReadBytes(dir / "st.ini");
    // Here the new size must be in the file, which shows that the check above did not pass merely
    // because video settings are never saved.
    EXPECT_NE(saved.find("window_width=1600\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("window_height=900\n"), std::string::npos) << saved;
}

}  // namespace
