// The session on the shipped scripts: the fixed step, rules failures, reports, the comeback gift
// and one real frame read back under the display.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// Points at the game folder of the source checkout, so the tests run on the shipped scripts and
// data, not on copies.
Vorn::Games::GameSpec Spec(std::map<std::string, std::string> args = {}) {
    Vorn::Games::GameSpec spec;
    spec.id = "nivo";
    spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Nivo";
    spec.gameArgs = std::move(args);
    return spec;
}

// Each test gets its own temporary folder. Sessions made by Make within one test share the
// save.ini path in it, so a later one can meet what an earlier one saved.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scripts folder is global to the process, so it is set again before each test in case
        // another test pointed it elsewhere.
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
    }
    std::unique_ptr<Session> Make(std::map<std::string, std::string> args = {}) {
        // The map is taken by value, so adding the report path leaves the caller's map alone, and
        // a test that names its own report keeps it.
        if (!args.count("nivo.report")) args["nivo.report"] = (dir / "unused.json").string();  // keeps it quiet
        return std::make_unique<Session>(false, Spec(args), (dir / "save.ini").string());
    }
    // A run in mode 1 that the bot plays.
    std::unique_ptr<Session> Playing() {
        auto s = Make({{"nivo.autoplay", "1"}});
        RunConfig config;
        s->StartGame(7, false, config);
        // This has to be EXPECT: a fatal ASSERT returns without a value and does not compile in a
        // function that returns a pointer.
        EXPECT_EQ(Probe(*s).mode, 1);
        return s;
    }
    Vorn::Testing::TempDir dir{"nivo-session"};
};

TEST_F(SessionTest, FixedStepSixAtMostAndOffersEmptyTheAccumulator) {
    struct Case {
        double dt;
        int steps;
        double left;
    };
    // A step is 1/60 s, about 0.0167. So 0.1 s gives six steps and leaves nothing, 0.03 s gives
    // one and leaves about 0.0133, and 0.01 s gives none and is kept whole. Each case starts a
    // fresh run so that no remainder carries over.
    for (const Case c : {Case{0.1, 6, 0.0}, Case{0.03, 1, 0.03 - 1.0 / 60}, Case{0.01, 0, 0.01}}) {
        SCOPED_TRACE(c.dt);
        auto s = Playing();
        const double t0 = Probe(*s).sim.t;
        s->StepSim(c.dt);
        EXPECT_NEAR(Probe(*s).sim.t - t0, c.steps / 60.0, 1e-9);
        EXPECT_NEAR(Probe(*s).stepAccum, c.left, 1e-9);
    }
    auto s = Playing();
    // With 0.01 s waiting and 0.05 s added there would be time for three steps. A pending offer
    // must hold the simulation at exactly the same time and also drop the waiting time, so that
    // the run does not jump ahead once the offer is answered.
    Probe(*s).stepAccum = 0.01;
    Probe(*s).sim.boat_pending = true;
    const double t0 = Probe(*s).sim.t;
    s->StepSim(0.05);
    EXPECT_EQ(Probe(*s).sim.t, t0);
    EXPECT_EQ(Probe(*s).stepAccum, 0.0);
}

TEST_F(SessionTest, RulesFailureStopsTheRunOncePerMessage) {
    auto s = Playing();
    testing::internal::CaptureStderr();
    // The same message twice and a different one once: two banners are expected, and the repeated
    // text must appear on stderr a single time.
    s->RulesFailed("rules/base.lua:3: boom");
    s->RulesFailed("rules/base.lua:3: boom");
    s->RulesFailed("rules/base.lua:4: other");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Probe(*s).banners.size(), 2u);
    size_t count = 0;
    for (size_t at = 0; (at = err.find("NIVO rules: rules/base.lua:3: boom (the run stopped)", at)) != std::string::npos; ++at) ++count;
    EXPECT_EQ(count, 1u) << err;
    const double t0 = Probe(*s).sim.t;
    // 0.1 s would be six steps in a healthy run. Here the update has to open the error screen and
    // leave the simulation time untouched.
    s->UpdateStep(0.1);
    EXPECT_EQ(Probe(*s).mode, 2);
    EXPECT_EQ(Probe(*s).screen, "rulesError");
    EXPECT_EQ(Probe(*s).sim.t, t0) << "a stopped run is not stepped";

    // On the title the flag is simply cleared.
    auto title = Make();
    // Without autoplay the session stays on the title in mode 0, where there is no run to stop.
    title->RulesFailed("x");
    title->UpdateStep(0);
    EXPECT_FALSE(Probe(*title).rulesFailed);
    EXPECT_EQ(Probe(*title).mode, 0);
}

TEST_F(SessionTest, ReportLineSummaryAndProgressLine) {
    const fs::path report = dir / "r.json";
    auto s = Make({{"nivo.report", report.string()}});
    testing::internal::CaptureStdout();
    s->ReportRun();
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 looks only at the start of the string, so this tests for a prefix.
    EXPECT_EQ(out.rfind("NIVO: frames=0 mode=0 result=null day=", 0), 0u) << out;
    EXPECT_NE(out.find(" perks=0000 audio=offline, "), std::string::npos) << out;
    std::ifstream in(report);
    std::string line, extra;
    std::getline(in, line);
    // A second line must not exist: the report is one JSON object and its newline.
    EXPECT_FALSE(std::getline(in, extra)) << "one line";
    size_t at = 0;
    // Each search starts where the last key was found, so the test checks the order of the
    // sections as well as their presence. ASSERT is needed because going on from npos would make
    // the later searches meaningless.
    for (const char* key : {"{\"frames\":0,", "\"mode\":", "\"result\":null,", "\"summary\":{", "\"perks\":{\"coat\":0",
                            "\"rescues\":{\"games\":", "\"ads\":{\"shown\":", "\"events\":", "\"audio\":{\"ready\":true"}) {
        const size_t found = line.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " in " << line;
        at = found;
    }
    Probe(*s).sim.result = 1;
    EXPECT_EQ(s->ResultText(), "\"win\"");
    Probe(*s).sim.result = 2;
    EXPECT_EQ(s->ResultText(), "\"over\"");

    // The time is shown to a tenth with no trailing zero: 12.0 reads 12 and 12.34 reads 12.3. A
    // tiny negative time must read 0, not -0.
    for (const auto& [t, text] : std::vector<std::pair<double, std::string>>{{12.0, " t=12 "}, {12.34, " t=12.3 "}, {-0.01, " t=0 "}}) {
        Probe(*s).sim.t = t;
        EXPECT_NE(s->ProgressLine().find(text), std::string::npos) << s->ProgressLine();
    }
    EXPECT_EQ(s->ProgressLine().rfind("NIVO progress: frame=0 mode=0 t=", 0), 0u);
}

TEST_F(SessionTest, JsonTextsAndNumbers) {
    EXPECT_EQ(JsonEscape("a\"b\\c\td\x01" "e\n\xC3\xA9"), "a\\\"b\\\\c\\td\\u0001e\\n\xC3\xA9");
    // JSON has no way to write NaN or infinity, so both become null.
    EXPECT_EQ(JsonNumber(std::nan("")), "null");
    EXPECT_EQ(JsonNumber(INFINITY), "null");
    EXPECT_EQ(JsonNumber(1.5), "1.5");
}

TEST_F(SessionTest, TraceLinesShotsAndScreenshotHandOver) {
    const fs::path tracePath = dir / "t.jsonl";
    auto s = Make({{"nivo.trace", tracePath.string()}, {"nivo.shot-every", "3"}, {"nivo.shot-dir", dir.Path().string()}});
    for (int i = 0; i < 6; ++i) {
        s->Update(1.0f / 60, {}, true);
        const std::string shot = s->TakeScreenshotPath();
        // A path is due on frames 3 and 6 and on no other of the six. The comparison fails both
        // when a shot is missing and when one comes on the wrong frame.
        EXPECT_EQ(shot.empty(), Probe(*s).frame % 3 != 0) << Probe(*s).frame;
        if (!shot.empty()) EXPECT_EQ(fs::path(shot).filename().string(), Probe(*s).frame == 3 ? "shot-000003.ppm" : "shot-000006.ppm");
        // Taking the path also clears it; otherwise the same shot would be taken again at the next
        // call.
        EXPECT_EQ(s->TakeScreenshotPath(), "") << "handed over once";
    }
    // The session is still alive here, so the lines have to be in the file before the trace is
    // finished.
    std::ifstream in(tracePath);  // each line is written whole as it is made
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        EXPECT_EQ(line.rfind("{\"frame\":" + std::to_string(2 * lines) + ",\"clock\":", 0), 0u) << line;
        EXPECT_NE(line.find(",\"mode\":0,\"screen\":\"title\","), std::string::npos) << line;
    }
    EXPECT_EQ(lines, 3);
}

TEST_F(SessionTest, DeterministicRandomIsTheSameSequence) {
    auto s = Make();
    Probe(*s).deterministic = true;
    Probe(*s).randomState = 1;
    std::vector<double> first;
    for (int i = 0; i < 4; ++i) first.push_back(s->Random());
    // Putting the state back to the same value must replay the same four numbers, which shows that
    // the sequence depends on nothing but this state.
    Probe(*s).randomState = 1;
    for (double v : first) EXPECT_EQ(s->Random(), v);
    for (double v : first) EXPECT_TRUE(v >= 0 && v < 1);
    EXPECT_NE(first[0], first[1]);
    // The other source is seeded by the machine, so only its range can be checked: 0 is allowed, 1
    // is not.
    Probe(*s).deterministic = false;
    for (int i = 0; i < 100; ++i) {
        const double v = s->Random();
        EXPECT_TRUE(v >= 0 && v < 1);
    }
}

// Two days in one save: the first sets the first day and gives nothing, the next gives the first gift.
TEST_F(SessionTest, ComebackGiftOnTheSecondDay) {
    const std::vector<int32_t>& gifts = CurrentData().comeback;
    ASSERT_FALSE(gifts.empty());
    const std::string path = (dir / "save.ini").string();
    {
        // The day is passed in as a number, so the test does not depend on the clock: 20000 is the
        // first day and 20001 the one after.
        Session s(false, Spec({{"nivo.today", "20000"}}), path);
        EXPECT_EQ(Probe(s).save.first_day, 20000);
        EXPECT_EQ(Probe(s).save.gifts, 0);
        EXPECT_TRUE(Probe(s).banners.empty());
    }
    Session s(false, Spec({{"nivo.today", "20001"}}), path);
    EXPECT_EQ(Probe(s).save.gifts, 1);
    EXPECT_EQ(Probe(s).save.gift_last, 20001);
    // The total equals the first gift alone, so the first day must have left no embers in the
    // save.
    EXPECT_EQ(Probe(s).save.embers, gifts[0]);
    EXPECT_EQ(Probe(s).banners.size(), 1u);
    // The save is read from disk while the session is still open, which shows that the gift is
    // stored when it is given and not only on closing.
    const NivoSave back = NivoSave::Read(path);
    EXPECT_EQ(back.gifts, 1);
    EXPECT_EQ(back.gift_last, 20001);
    EXPECT_EQ(back.first_day, 20000);
    EXPECT_EQ(back.open_last, 20001);
}

// Automation without a save path writes into a private folder that goes with the session.
TEST_F(SessionTest, AutomationKeepsItsProgressPrivate) {
    fs::path folder;
    {
        Session s(false, Spec({{"nivo.autoplay", "1"}}), "");
        // The path is copied out because the session is gone by the time the folder's removal is
        // checked.
        folder = Probe(s).privateDir;
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(fs::path(Probe(s).savePath).parent_path(), folder);
        // Masked to the permission bits, the mode must be exactly read, write and enter for the
        // owner, with nothing for group or others.
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(SessionTest, AFrameOfTheCampIsPainted) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    constexpr int W = 320, H = 200;
    // The context comes before the session, since the session gets its graphics ready while it is
    // made. Being declared first, it is also destroyed last.
    Vorn::Testing::GLTestContext gl(W, H);
    auto s = Make();
    ASSERT_TRUE(Probe(*s).graphicsReady);
    EXPECT_NE(s->ReadyText().find(" trees, audio offline, "), std::string::npos) << s->ReadyText();
    for (int i = 0; i < 10; ++i) s->Update(1.0f / 60, {}, true);
    gl.BindOffscreen();
    // Cleared to alpha 0, so a pixel that the world does not paint stays transparent and is
    // missing from the count of opaque ones, which must reach 320 * 200 = 64000.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    s->RenderWorld(W, H);
    const std::vector<uint8_t> px = gl.ReadPixels();
    std::set<uint32_t> colours;
    int opaque = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        opaque += px[i + 3] == 255;
        // Red, green and blue are packed into one number so that the set counts distinct colours;
        // alpha is left out.
        colours.insert((uint32_t(px[i]) << 16) | (uint32_t(px[i + 1]) << 8) | px[i + 2]);
    }
    EXPECT_EQ(opaque, W * H) << "the world fills the view";
    EXPECT_GT(colours.size(), 20u) << "sky, snow, trees, fire and people";
}

// A touched script reloads; a broken one leaves the old set running.
TEST_F(SessionTest, ScriptReloadReportsBothWays) {
    const fs::path scripts = dir / "Scripts";
    // The test rewrites a script, so it works on a copy and leaves the checkout alone.
    fs::copy(fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts", scripts, fs::copy_options::recursive);
    Lua::ScriptsFolder = scripts;
    ASSERT_TRUE(Lua::LoadScripts().ok);
    auto s = Make();
    const fs::path tuning = scripts / "tuning.lua";
    const std::string text = Vorn::Testing::ReadBytes(tuning);
    auto touch = [&](const std::string& body, int ahead) {
        Vorn::Testing::WriteBytes(tuning, body);
        // The time is set explicitly into the future, 5 s and then 10 s ahead, so each write is
        // clearly newer than the last even when both fall within one tick of the file clock.
        fs::last_write_time(tuning, fs::file_time_type::clock::now() + std::chrono::seconds(ahead));
    };
    touch(text, 5);
    testing::internal::CaptureStdout();
    s->ReloadScripts(1.0, false);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("NIVO scripts reloaded ("), std::string::npos) << out;
    EXPECT_NE(out.find(" files)"), std::string::npos) << out;
    EXPECT_EQ(Probe(*s).reloads, 1);

    // An unclosed table is a syntax error. The reload must report it, keep the count at 1 and show
    // a toast, while the session goes on with the set it had.
    touch("return {", 10);
    testing::internal::CaptureStderr();
    s->ReloadScripts(1.0, false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("NIVO scripts: "), std::string::npos) << err;
    EXPECT_NE(err.find(" (still running on the scripts it had)"), std::string::npos) << err;
    EXPECT_FALSE(Probe(*s).lastScriptError.empty());
    EXPECT_EQ(Probe(*s).reloads, 1);
    ASSERT_FALSE(Probe(*s).toasts.empty());
    EXPECT_EQ(Probe(*s).toasts.back().title, "Still running on the old scripts");
    // The session goes first, so it is not alive when the shared script set is replaced. The
    // shipped scripts are then loaded again for the tests that follow in this process.
    s.reset();
    Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    ASSERT_TRUE(Lua::LoadScripts().ok);
}

TEST_F(SessionTest, NothingIsDrawnBeforeTheFonts) {
    auto s = Make();
    Probe(*s).graphicsReady = false;
    const double w = Probe(*s).viewW, h = Probe(*s).viewH;
    // A marker slot that no real HUD layout would produce: if it survives the call, the HUD was
    // not laid out.
    s->hudState.hudSlots = {{"kept", 1, 2, 3, 4}};
    const size_t buttons = Probe(*s).layout.size();
    s->RenderWorld(64, 64);  // no context needed: it returns first
    // A drawn frame would have sized the view to 64x64 and laid the HUD out anew.
    EXPECT_EQ(Probe(*s).viewW, w);
    EXPECT_EQ(Probe(*s).viewH, h);
    ASSERT_EQ(s->hudState.hudSlots.size(), 1u);
    EXPECT_EQ(s->hudState.hudSlots[0].name, "kept");
    EXPECT_EQ(Probe(*s).layout.size(), buttons);
    EXPECT_TRUE(Probe(*s).glyphs.empty());
}

}  // namespace
}  // namespace Nivo
