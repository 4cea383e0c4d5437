// Ads and reminders on a real session with hooks of the test's own and a fixture reminders.lua.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "Engine/Online/Hooks.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/TestScripts.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// The loader's own check runs with daily_streak 2 and gets a valid answer; daily_last picks the
// answer under test.
const char* kReminders = R"(
t.schedule = function(p, now, time)
  if p.daily_streak == 2 then return {} end
  if p.daily_last == 1 then return nil end
  if p.daily_last == 2 then return { { id = "a", at = 1, title = "t", body = "b", when = 3 } } end
  if p.daily_last == 3 then
    return { { id = "a", at = 1.9, title = "t", body = "b" }, { id = "b", at = -1.5, title = "t", body = "b" } }
  end
  if p.daily_last == 4 then while true do end end
  return {}
end)";

// Runs real sessions against platform hooks that write into this fixture: each scheduled list is
// appended to scheduled, and a permission question waits in pending until the test answers it.
// Scripts and hooks are shared by the whole process, so SetUp publishes the fixture's script and
// TearDown undoes both. Tests pick the script's answer through daily_last, then drive the reminder
// or ad service and check the save, notices and records.
class AdsRemindersTest : public ::testing::Test {
protected:
    void SetUp() override { Testing::PublishScripts(dir / "scripts", {{"reminders", kReminders}}); }
    // The hooks hold a pointer to the fixture, so empty tables must replace them before it is
    // destroyed. The folder is set back before LoadScripts, or the fixture's script would be
    // loaded again for later tests.
    void TearDown() override {
        Vorn::Notify::Install(Vorn::Notify{});
        Vorn::Ads::Install(Vorn::Ads{});
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::LoadScripts();
    }
    std::unique_ptr<Session> Make() {
        Vorn::Games::GameSpec spec = TestSpec(dir);
        spec.gameArgs["nivo.now"] = "1762084800";
        return std::make_unique<Session>(false, spec, save.string());
    }
    // Hooks that grant or refuse and keep what was scheduled.
    void Hooks(Vorn::Notify::Permission permission, bool withRequest = false) {
        Vorn::Notify n;
        n.permission = [permission] { return permission; };
        n.schedule = [this](const std::vector<Vorn::Notify::Reminder>& list) {
            scheduled.push_back(list);
        };
        // Without this hook there is nobody to ask, which the switch treats as a refusal. With it,
        // the callback is kept so that a test can choose when, and on which thread, to answer.
        if (withRequest) n.requestPermission = [this](std::function<void(bool)> done) { pending = std::move(done); };
        Vorn::Notify::Install(std::move(n));
    }
    Vorn::Testing::TempDir dir{"nivo-ads-reminders"};
    fs::path save = dir / "data" / "save.ini";
    std::vector<std::vector<Vorn::Notify::Reminder>> scheduled;
    std::function<void(bool)> pending;
};

TEST_F(AdsRemindersTest, ScriptAnswersAreCheckedAndFailuresGiveAnEmptyList) {
    struct Case {
        int32_t mode;
        std::string line;  // "" when the answer is good
    };
    // Each line is compared as a prefix of the output. Mode 4 loops forever in the script, so the
    // call has to be cut short, and only the fixed start of its message is checked.
    const Case cases[] = {
        {1, "NIVO: no reminders scheduled: reminders.lua: schedule(): expected a table, got nil"},
        {2, "NIVO: no reminders scheduled: reminders.lua: schedule()[1].when: unknown field (this table takes id, at, "
            "title, body)"},
        {4, "NIVO: no reminders scheduled: "},
        {3, ""},
    };
    for (const Case& c : cases) {
        NivoSave progress;
        progress.daily_last = c.mode;
        ::testing::internal::CaptureStdout();
        const auto list = Lua::ReminderList(progress, 1762084800);
        const std::string out = ::testing::internal::GetCapturedStdout();
        if (c.line.empty()) {
            // An assertion that stops the test, because the next lines index both entries.
            ASSERT_EQ(list.size(), 2u);
            EXPECT_EQ(list[0].at, 1);
            // Fractions are cut towards zero: 1.9 becomes 1 and -1.5 becomes -1, where rounding
            // down would give -2.
            EXPECT_EQ(list[1].at, -1);
            EXPECT_EQ(out, "");
        } else {
            EXPECT_TRUE(list.empty()) << c.mode;
            EXPECT_EQ(out.rfind(c.line, 0), 0u) << out;
        }
    }
}

TEST_F(AdsRemindersTest, ScheduleHandsOverOnlyWhatThePlayerAllowed) {
    Hooks(Vorn::Notify::Granted);
    auto s = Make();
    // Selects the script's answer with two reminders.
    Probe(*s).save.daily_last = 3;
    Probe(*s).save.remind_asked = true;
    s->reminderService.ScheduleReminders();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].size(), 2u);
    Probe(*s).save.remind_off = true;
    s->reminderService.ScheduleReminders();
    ASSERT_EQ(scheduled.size(), 2u);
    // Switching off still makes a call, with an empty list that replaces the earlier two. Capture,
    // below, makes no call at all, so the count stays at 2.
    EXPECT_TRUE(scheduled[1].empty());
    Probe(*s).captureOn = true;
    s->reminderService.ScheduleReminders();
    EXPECT_EQ(scheduled.size(), 2u);
}

TEST_F(AdsRemindersTest, RemindSwitch) {
    {
        Hooks(Vorn::Notify::Granted);
        auto s = Make();
        // A missing file reads as an empty string, so the comparison works whether or not set-up
        // wrote a save.
        Probe(*s).save.remind_asked = true;
        // The session's set-up may have saved a new board id; the switch itself saves nothing.
        const auto onDisk = [&] { return fs::exists(save) ? Vorn::Testing::ReadBytes(save) : std::string(); };
        const std::string before = onDisk();
        // Asked and not off counts as on, so this call must give no sound and leave the file as it
        // was.
        s->reminderService.RemindSwitch(true);  // already on
        EXPECT_TRUE(Probe(*s).cueLog.empty());
        EXPECT_EQ(onDisk(), before);
        s->reminderService.RemindSwitch(false);
        EXPECT_EQ(Probe(*s).cueLog, std::vector<std::string>{"ui_tap"});
        // Read back from disk, which shows that the switch saves at once and not just in memory.
        EXPECT_TRUE(NivoSave::Read(save).remind_off);
        ASSERT_FALSE(scheduled.empty());
        EXPECT_TRUE(scheduled.back().empty());
    }
    {
        // The platform's refusal does not undo the player's choice: the save says asked and not
        // off, yet reminders are not allowed and the notice says they are blocked.
        Hooks(Vorn::Notify::Denied);
        auto s = Make();
        Probe(*s).save.remind_off = true;
        s->reminderService.RemindSwitch(true);
        EXPECT_TRUE(Probe(*s).save.remind_asked);
        EXPECT_FALSE(Probe(*s).save.remind_off);
        EXPECT_EQ(s->settingsScreen.settingsNotice, s->gate.UiTextV("texts", "notice.remind_blocked", false, 0));
        EXPECT_FALSE(s->reminderService.RemindersAllowed());
    }
    {
        Hooks(Vorn::Notify::NotAsked);  // no request hook: refused at once
        auto s = Make();
        s->reminderService.RemindSwitch(true);
        EXPECT_TRUE(Probe(*s).save.remind_off);
        EXPECT_TRUE(NivoSave::Read(save).remind_off);
        EXPECT_EQ(s->settingsScreen.settingsNotice, s->gate.UiTextV("texts", "notice.remind_declined", false, 0));
    }
}

TEST_F(AdsRemindersTest, PermissionAnswersKeepToTheSessionsLifeAndThread) {
    Hooks(Vorn::Notify::NotAsked, true);
    auto s = Make();
    s->reminderService.RemindSwitch(true);
    ASSERT_TRUE(pending);
    // Joining ensures the answer has been given before the checks, so an empty notice means it is
    // waiting in the queue.
    std::thread([&] { pending(false); }).join();
    EXPECT_TRUE(s->settingsScreen.settingsNotice.empty());  // queued, not run on the other thread
    // Update runs the queued answer on the session's own thread.
    s->Update(1.0f / 60, Vorn::Input::DefaultPlayerInput(), true);
    EXPECT_EQ(s->settingsScreen.settingsNotice, s->gate.UiTextV("texts", "notice.remind_declined", false, 0));
    EXPECT_TRUE(Probe(*s).save.remind_off);

    // Both flags are cleared so that the next switch asks again and puts a fresh callback in
    // pending.
    Probe(*s).save.remind_off = false;
    Probe(*s).save.remind_asked = false;
    s->reminderService.RemindSwitch(true);
    // The session ends with its question still open; the callback outlives it in the fixture.
    s.reset();
    const std::string before = Vorn::Testing::ReadBytes(save);
    pending(true);  // after the session has gone: nothing, not even a write of the save
    EXPECT_EQ(Vorn::Testing::ReadBytes(save), before);
}

TEST_F(AdsRemindersTest, NotifyStandInsAnswerByTheirName) {
    Vorn::Games::GameSpec spec;
    spec.id = "nivo";
    spec.dir = fs::path(VORN_SOURCE_DIR) / "Games/Nivo";
    spec.gameArgs = {{"nivo.report", (dir / "unused.json").string()}, {"nivo.notify", "standin-granted"}};
    {
        // The inner scope ends this session before the check that no reminder hook is left.
        Session s(false, spec, save.string());
        EXPECT_EQ(Vorn::Notify::GetPermission(), Vorn::Notify::Granted);
        Probe(s).save.daily_last = 3;
        s.reminderService.RemindSwitch(true);
        // The fixture script's two reminders pass through the installed hook into the substitute's
        // own record.
        EXPECT_EQ(Probe(s).substitutes.reminders.schedule.size(), 2u);
    }
    EXPECT_FALSE(Vorn::Notify::Available());  // the stand-in leaves with its session
    spec.gameArgs["nivo.notify"] = "standin-denied";
    Session denied(false, spec, save.string());
    EXPECT_EQ(Vorn::Notify::GetPermission(), Vorn::Notify::Denied);
    spec.gameArgs["nivo.notify"] = "standin";
    // The denied session is still alive here, so this one gets its own save file. Its hooks were
    // installed last and are the ones that answer.
    Session asked(false, spec, (dir / "other.ini").string());
    EXPECT_EQ(Vorn::Notify::GetPermission(), Vorn::Notify::NotAsked);
}

TEST_F(AdsRemindersTest, AdsOneAtATimeAndTheirOutcomes) {
    auto s = Make();
    int rewards = 0;
    s->adService.RequestAd("embers", [&] { ++rewards; });
    // Dropped while the first is pending; the 10 would stand out in the total if this reward ever
    // ran.
    s->adService.RequestAd("unlock", [&] { rewards += 10; });
    EXPECT_EQ(s->adService.adRequests, std::vector<std::string>{"embers"});
    EXPECT_EQ(Probe(*s).screen, "adbreak");
    // No ad hook is installed, so the request showed the card, and the test plays its answer:
    // closed, with no reward.
    s->adService.OnAdOutcome(false, false);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(Probe(*s).statEvents.back().name, "ad_closed");
    EXPECT_EQ(Probe(*s).statEvents.back().mode, "embers");
    EXPECT_EQ(Probe(*s).screen, "title");

    // With a service that has no ad: "unlock" and "resume" pay anyway.
    Vorn::Ads ads;
    // Answers inside the call, so the outcome is settled by the time RequestAd returns and can be
    // checked on the next line.
    ads.show = [](const std::string&, std::function<void(Vorn::Ads::Outcome)> done) { done(Vorn::Ads::Unavailable); };
    Vorn::Ads::Install(std::move(ads));
    for (const char* placement : {"unlock", "resume"}) {
        s->adService.RequestAd(placement, [&] { ++rewards; });
        EXPECT_EQ(Probe(*s).statEvents.back().name, "ad_rewarded");
        EXPECT_EQ(Probe(*s).statEvents.back().mode, placement);
    }
    EXPECT_EQ(rewards, 2);
    s->ShowCard("hearth");
    // Asked from the hearth and still there, so the message goes to hearthNote instead of a
    // banner, and the reward is not paid: the total stays at 2.
    s->adService.RequestAd("coat", [&] { ++rewards; });
    EXPECT_EQ(rewards, 2);
    EXPECT_EQ(Probe(*s).hearthNote, s->gate.UiTextV("texts", "no_ad.line", false, 0));
    EXPECT_FALSE(s->adService.adPending);
}

}  // namespace
}  // namespace Nivo
