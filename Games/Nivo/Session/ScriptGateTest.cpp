// The gate to the UI scripts with two script sets: fallback to the older set, calls that had
// already acted, stand-in texts and banners, the budget, banner reading and button presses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/UI/ScriptResult.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// Sets up two script sets under one session: the shipped scripts as the older, and a copy with
// deliberate mistakes as the newer, so a test can see which set gave an answer.
class GateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
        // Taken before the second load, while the shipped set is still the last in the list.
        older = Lua::ScriptSets().back().get();
        // The newer set: the shipped scripts with texts and actions changed on top.
        const fs::path root = dir / "Scripts";
        fs::copy(fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts", root, fs::copy_options::recursive);
        // Each entry is one kind of answer the gate must handle: an error, an error after touching
        // game, two ways to run without end, values of the wrong type, and banners with a single
        // bad field each. Their order matters, since the tests expect line numbers in the
        // messages.
        Wrap(root, "texts", R"(
t.notice.remind_on = function() error("broken text") end
t.acted = function() local _ = game.pause error("after acting") end
t.spin = function() while true do end end
t.match = function() return string.find(("a"):rep(5000), ("a*"):rep(30) .. "b") end
t.plain = "Plain"
t.empty = function() return nil end
t.number = function() return 3 end
t.short = function() return "Long saying", "Short" end
t.banner.two = { title = "T", ms = 100, stars = { "a", "b" } }
t.banner.eight = { title = "T", ms = 100, earned = 8 }
t.banner.hot = { title = "T", ms = 100, tone = "hot" }
t.banner.none = function() return nil end
t.banner.good = function(n) return { title = "Night " .. n, sub = "cold", tone = "cold", ms = 1500, stars = { "a", "b", "c" }, earned = 5 } end
)");
        // "looked" reads from g before returning false and "nosuch" does not, which is the
        // difference the button test looks for. Other ids go on to the shipped press.
        Wrap(root, "actions", R"(
local press = t.press
t.press = function(g, v, id)
  if id == "nosuch" then return false end
  if id == "looked" then local _ = g.cue return false end
  if id == "nilpress" then return nil end
  return press(g, v, id)
end
)");
        // Raises an error if its first argument is not the view itself, and gives nil for chapter
        // 3 alone, so one function can both succeed and fail.
        Wrap(root, "menus", R"(
t.chapters.card = function(v, n)
  if v ~= view then error("not the view") end
  if n == 3 then return nil end
  return { name = "Chapter " .. n }
end
)");
        // The folder setting is global, so LoadScripts takes the changed copy from it and adds
        // that as the newest set.
        Lua::ScriptsFolder = root;
        const Lua::ScriptLoadResult r = Lua::LoadScripts();
        ASSERT_TRUE(r.ok) << r.error;
        newer = Lua::ScriptSets().back().get();
        Vorn::Games::GameSpec spec = TestSpec(dir);
        s = std::make_unique<Session>(false, spec, (dir / "save.ini").string());
    }
    void TearDown() override {
        s.reset();
        // The setting outlasts the test but the temporary folder does not, so it is pointed back
        // at the shipped scripts.
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
    }
    static void Wrap(const fs::path& root, const std::string& name, const std::string& change) {
        fs::rename(root / "ui" / (name + ".lua"), root / "ui" / (name + "_base.lua"));
        Vorn::Testing::WriteBytes(root / "ui" / (name + ".lua"),
                                  "local t = require('ui." + name + "_base')\n" + change + "\nreturn t\n");
    }
    Vorn::Testing::TempDir dir{"nivo-gate"};
    Lua::Tables* older = nullptr;
    Lua::Tables* newer = nullptr;
    std::unique_ptr<Session> s;
};

TEST_F(GateTest, FallbackActedAndNoAnswer) {
    testing::internal::CaptureStderr();
    const std::string a = s->gate.Text("notice.remind_on");
    // The second call gives the same text but adds no message: the failure is remembered under
    // "texts:notice.remind_on", so the newer set is not tried again.
    const std::string b = s->gate.Text("notice.remind_on");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(a, "We will remind you when the fire needs you");
    EXPECT_EQ(b, a);
    const std::string fell = "NIVO ui: notice.remind_on: ui/texts.lua:3: broken text (using the scripts loaded before, where there are any)\n";
    EXPECT_EQ(err, fell);
    EXPECT_TRUE(newer->failedCalls.count("texts:notice.remind_on"));
    ASSERT_FALSE(Probe(*s).banners.empty());
    EXPECT_EQ(Probe(*s).banners.back().title, "A UI script failed");
    EXPECT_EQ(Probe(*s).banners.back().key, "SCRIPT ERROR");

    testing::internal::CaptureStderr();
    // The entry read game.pause before failing, so running an older version could act twice; the
    // answer is an empty text. On the second call the newer set is skipped, the older has no such
    // entry, and the key in brackets stands in.
    EXPECT_EQ(s->gate.Text("acted"), "");
    EXPECT_EQ(s->gate.Text("acted"), "[acted]");  // the newer set failed it; the older has no such entry
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("NIVO ui: acted: ui/texts.lua:4: after acting (it had already acted, so the scripts loaded before do not run it again)"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("NIVO ui: ui/texts.lua: acted: no entry \"acted\" (using the scripts loaded before"), std::string::npos) << err;

    testing::internal::CaptureStderr();
    EXPECT_EQ(s->gate.Text("nokey"), "[nokey]");
    // A banner with no entry is still shown, with its bracketed key as the title and for 2
    // seconds.
    s->gate.BannerKey("nokey");
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Probe(*s).runBanner.title, "[banner.nokey]");
    EXPECT_EQ(Probe(*s).runBanner.seconds, 2.0);
    EXPECT_TRUE(Probe(*s).runBanner.shown);
    EXPECT_NE(err.find("ui/texts.lua: banner.nokey: no entry \"banner.nokey\""), std::string::npos) << err;

    testing::internal::CaptureStderr();
    // An endless loop has to come back as a failed call, or this line would never finish.
    EXPECT_EQ(s->gate.Text("spin"), "[spin]");
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("NIVO ui: ui/texts.lua: spin: Lua instruction budget exceeded; simplify the loop"), std::string::npos) << err;
    testing::internal::CaptureStderr();
    // Here the time goes into one string.find over 5,000 letters with 30 repeated "a*" parts, so
    // the budget must also count work inside pattern matching and not just steps of Lua code.
    EXPECT_EQ(s->gate.Text("match"), "[match]");
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("NIVO ui: ui/texts.lua: match: Lua instruction budget exceeded; simplify the loop"), std::string::npos) << err;
}

TEST_F(GateTest, TextsAndBanners) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(s->gate.Text("plain"), "Plain");
    EXPECT_EQ(s->gate.Text("empty"), "");
    // Starts as "x" so the test can see it being written: first with the function's second result,
    // then cleared when the entry has none.
    std::string shorter = "x";
    EXPECT_EQ(s->gate.UiTextV("texts", "short", false, nullptr, 0, &shorter), "Long saying");
    EXPECT_EQ(shorter, "Short");
    EXPECT_EQ(s->gate.UiTextV("texts", "plain", false, nullptr, 0, &shorter), "Plain");
    EXPECT_EQ(shorter, "");
    EXPECT_EQ(s->gate.Text("number"), "[number]");
    // -18.4 is shown as -18. The literal is split before "C" because C is a hex digit and would
    // otherwise be read as part of the \xB0 escape.
    EXPECT_EQ(s->gate.Text("temp", {UiArg(-18.4), UiArg(false)}), "-18 \xC2\xB0" "C");
    // One bad field rejects the whole banner: each of these has a proper title "T", yet the
    // bracketed key is shown in its place.
    for (const char* key : {"two", "eight", "hot"}) {
        SCOPED_TRACE(key);
        s->gate.BannerKey(key);
        EXPECT_EQ(Probe(*s).runBanner.title, "[banner." + std::string(key) + "]");
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("NIVO ui: ui/texts.lua: number: expected a string, got 3"), std::string::npos) << err;
    EXPECT_NE(err.find("NIVO ui: banner.two: ui/texts.lua: banner.two.stars: expected 3 to 3 entries, got 2"), std::string::npos) << err;
    EXPECT_NE(err.find("banner.eight.earned: expected a whole number from 0 to 7, got 8"), std::string::npos) << err;
    EXPECT_NE(err.find("NIVO ui: banner.hot: ui/texts.lua: banner.hot.tone: expected cold, warn or none"), std::string::npos) << err;

    // The script's words are turned into the record's units: tone "cold" becomes 1 and 1500 ms
    // becomes 1.5 seconds.
    s->gate.BannerKey("good", {UiArg(3)});
    EXPECT_EQ(Probe(*s).runBanner.title, "Night 3");
    EXPECT_EQ(Probe(*s).runBanner.sub, "cold");
    EXPECT_EQ(Probe(*s).runBanner.tone, 1);
    EXPECT_EQ(Probe(*s).runBanner.seconds, 1.5);
    EXPECT_EQ(Probe(*s).runBanner.stars, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Probe(*s).runBanner.earned, 5);
    s->gate.BannerKey("none");
    // A banner function that gives nil asks for no banner, so the one before it stays as it was.
    EXPECT_EQ(Probe(*s).runBanner.title, "Night 3");  // nothing changed
}

TEST_F(GateTest, ButtonPresses) {
    testing::internal::CaptureStderr();
    // The count is taken first because the list may already hold banners; the two "nosuch" presses
    // should add exactly two.
    const size_t banners = Probe(*s).banners.size();
    s->Activate("nosuch");
    s->Activate("nosuch");
    s->Activate("looked");  // reached for g: not reported
    std::string err = testing::internal::GetCapturedStderr();
    const std::string line = "NIVO ui: nothing handles the button \"nosuch\" (ui/actions.lua's press returned false)\n";
    // The same line twice: an unhandled button is reported on each press, unlike a failed call,
    // which is reported once.
    EXPECT_EQ(err, line + line);
    EXPECT_EQ(Probe(*s).banners.size(), banners + 2);
    EXPECT_EQ(Probe(*s).banners.back().title, "A button does nothing");
    EXPECT_EQ(Probe(*s).banners.back().text, "No action for \"nosuch\" in ui/actions.lua");

    testing::internal::CaptureStderr();
    s->Activate("nilpress");
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ui/actions.lua: press(nilpress): expected true or false, got nil"), std::string::npos) << err;

    // These are counters that run for the whole session, so the test compares differences: a
    // handled press raises the generation by 2 and adds one cue.
    const uint32_t generation = Probe(*s).uiGeneration;
    const size_t taps = Probe(*s).cueLog.size();
    s->Activate("scriptError");
    EXPECT_EQ(Probe(*s).uiGeneration, generation + 2);
    EXPECT_EQ(Probe(*s).cueLog.size(), taps + 1);
    EXPECT_EQ(Probe(*s).lastPressed, "scriptError");

    testing::internal::CaptureStdout();
    s->Activate("rate");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "NIVO: opened the store's rating page\n");
}

TEST_F(GateTest, TableCallsPassTheViewAndCheckTheResult) {
    auto card = [&](int n) {
        std::string name;
        // The inner function may run twice, first for the newer set and then for the older, so it
        // looks its entry up in the set it is handed and keeps nothing from the first try.
        const bool answered = s->gate.CallUiScript("menus", "chapters.card", [&](Lua::Tables& set, int table) {
            const std::string label = "chapters.card(" + std::to_string(n) + ")";
            // Only n is pushed by the caller, yet the card function checks that its first argument
            // is the view, so CallUiTable must supply that itself. The label carries the number
            // for messages; the name without it is what a failure is filed under.
            Lua::CallUiTable(set, table, "chapters.card", label, "ui/menus.lua",
                             [n](lua_State* L) {
                                 lua_pushnumber(L, n);
                                 return 1;
                             },
                             [&](const Ui::ScriptResult& r) { r.String(name, "name", "(shipped)"); });
        });
        EXPECT_TRUE(answered);
        return name;
    };
    EXPECT_EQ(card(2), "Chapter 2");
    testing::internal::CaptureStderr();
    EXPECT_EQ(card(3), "Whiteout");  // the newer set fails it; the shipped one answers
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "NIVO ui: chapters.card: ui/menus.lua: chapters.card(3): expected a table, got nil (using the scripts loaded before, where there are any)\n");
    // Chapter 2 worked before, but the failure on chapter 3 counts against "chapters.card" as a
    // whole, so the shipped set now answers for each number.
    EXPECT_EQ(card(2), "The Frozen Lake");  // a failed call is not asked of that set again
}

}  // namespace
}  // namespace Nivo
