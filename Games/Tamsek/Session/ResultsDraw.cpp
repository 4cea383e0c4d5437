// The results over the session: the receipt's clock and feel, its lines and buttons and what
// each button does, and the receipt screen they feed.
#include <GLFW/glfw3.h>

#include <algorithm>

#include "Games/Tamsek/Play/ResultsScreen.h"
#include "Games/Tamsek/Session/ResultsShop.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

// Feeds the receipt screen from the finished shift. DrawResults hands over a view of current
// values and of callbacks that read the session again when called. The stages follow one clock,
// ResultsTime, which normally counts from feel.resultsStart, so a skip works by moving that start
// back. Buttons are tied to their actions by id alone: ResultsButtons creates the ids and
// PressResultsButton matches them, so a new button needs both. The helpers that need the kitchen
// return empty results without one, and DrawResults stops before building the view.
ResultsTimeline ResultsTimelineNow(const Session& s) {
    if (!s.sim) return {};
    const Sim& sim = *s.sim;
    return MakeResultsTimeline(s.data.feel, s.data.shift.tutorial, sim.result.passed != 0, sim.result.stars,
                               s.room.Online() == 2);
}

// Every stage shown at once, and no further results sound.
void SkipResults(Session& s) {
    // Time is measured from this start, so at clock 250 it becomes -99750 and ResultsTime reads
    // 100000, far past the last stage. A fixed time still overrides it.
    s.feel.resultsStart = s.loop.clock - 100000.0;
    s.feel.starsPlayed = s.feel.linesPlayed = s.feel.goalsPlayed = 99;
    s.feel.firstPending = false;
}

GoalCounts ResultGoalCounts(const Session& s) {
    GoalCounts c;
    if (!s.sim) return c;
    const Sim& sim = *s.sim;
    c.happyGoal = s.data.shift.goalServes;
    c.thresholds = {sim.profile.revenue1, sim.profile.revenue2, sim.profile.revenue3};
    c.takings = sim.result.revenue;
    c.hearts = sim.hearts;
    c.served = sim.result.served;
    c.total = sim.result.admitted;
    c.walkouts = sim.result.walkouts;
    c.mistakes = sim.result.waste;
    return c;
}

void PressResultsButton(Session& s, const ResultsButton& b) {
    auto roomChanged = [&] { s.room.ReopenLobby(); };
    if (b.id == "room") {
        roomChanged();
        s.screen = Screen::ReadyRoom;
    } else if (b.id == "onlineShop") {
        roomChanged();
        s.OpenShop(Screen::ReadyRoom);
    } else if (b.id == "leaveOnline") {
        s.LeaveRoom();
        s.screen = Screen::Network;
    } else if (b.id == "next") {
        // The day comes from ResultsButtons, which makes this button only when the index lies
        // inside the campaign list, so the lookup below needs no check of its own.
        s.shiftIndex = b.day;
        s.shiftPath = "shifts/" + s.data.campaign[size_t(b.day)] + ".lua";
        s.StartShift();
    } else if (b.id == "retry" || b.id == "retryPrimary") {
        s.StartShift();
    } else if (b.id == "upgrades") {
        s.OpenShop(Screen::Results);
    } else if (b.id == "days") {
        s.screen = Screen::Lobby;
    } else if (b.id == "title") {
        s.screen = Screen::Title;
        s.LeaveRoom();
    }
}

}  // namespace

// A fixed time of 0 or more wins over the rest. Reduced effects or a still fixture give a time so
// late that the whole receipt stands at once; a live fixture keeps the running clock.
float ResultsTime(const Session& s) {
    if (s.results.fixedTime >= 0) return s.results.fixedTime;
    if (s.settingValues.reducedEffects || (s.fixture.shown && !s.fixture.live)) return 1000000.0f;
    return float(s.loop.clock - s.feel.resultsStart);
}

std::string Session::MoneyText(int32_t amount) { return Tamsek::MoneyText(amount); }

void Session::StartResultsFeel(const ResultsTimeline& timeline, float time, bool goals, bool failed, bool tutorial) {
    results.handed = timeline;
    ResultsTiming timing;
    timing.time = time;
    timing.fixed = results.fixedTime >= 0;
    timing.firstStar = timeline.starAt[0];
    timing.firstLine = timeline.linesStart;
    timing.firstGoal = timeline.goalsStart;
    timing.stars = timeline.stars;
    timing.lines = timeline.lines;
    timing.goals = goals ? 3 : 0;
    feel.PlayResultsFeel(timing, goals, failed, tutorial);
}

std::vector<ResultsLine> ResultsLines(const Session& s) {
    std::vector<ResultsLine> out;
    if (!s.sim) return out;
    const ShiftResult& r = s.sim->result;
    const UI::ThemeSlots& th = UI::Theme;
    out.push_back({"Happy guests", r.served, "", "", th.Ink});
    // The space is joined on outside the lookup, so the translation key stays the bare currency
    // text.
    out.push_back({"Takings", r.revenue, "", " " + (UI::Language == 1 ? UI::Localize("EGP") : std::string("EGP")), th.Ink});
    out.push_back({"Tips", r.tips, "+", "", th.Ink});
    const CampaignProfile& profile = s.profile;
    // A client and a failed shift get neither row. Otherwise exactly one appears: the stars just
    // gained, or the day's best when nothing was gained.
    if (s.room.Online() != 2 && r.passed) {
        if (profile.last_stars_gained >= 1) out.push_back({"New stars", profile.last_stars_gained, "+", "", th.Accent});
        else out.push_back({"Best", s.ShiftStars(s.data.shift.id), "", UI::Localize(" stars"), th.Ink});
    }
    out.push_back({"Stars to spend", profile.SpendableStars(), "", "", th.Accent});
    return out;
}

std::vector<ResultsButton> ResultsButtons(Session& s) {
    std::vector<ResultsButton> out;
    if (!s.sim) return out;
    if (s.room.Online() == 1) {
        out.push_back({"room", "Return to the ready room", 292, 72, true});
        out.push_back({"onlineShop", "Kitchen upgrades", 384, 58, false});
        out.push_back({"leaveOnline", "Leave multiplayer", 462, 58, false});
        return out;
    }
    if (s.room.Online() == 2) {
        out.push_back({"leaveOnline", "Leave multiplayer", 462, 58, false});
        return out;
    }
    const bool tutorial = s.data.shift.tutorial;
    const int32_t days = int32_t(s.data.campaign.size());
    // The tutorial leaves this at 0, so its next button opens the first campaign day.
    int32_t next = 0;
    if (!tutorial) {
        const auto at = std::find(s.data.campaign.begin(), s.data.campaign.end(), s.data.shift.id);
        // A shift outside the campaign gets the list's length, which fails the next < days test
        // below. With five days, the shift at index 1 leads to 2, while the last, at index 4,
        // gives 5 and offers no next day.
        next = at == s.data.campaign.end() ? days : int32_t(at - s.data.campaign.begin()) + 1;
    }
    const bool hasNext = (tutorial || s.sim->result.passed) && next < days;
    // The lower buttons hang from y1. With a next day the retry button takes 384, so they stand at
    // 462, 540 and 630; without one they stand at 384, 462 and 552.
    float y1 = 384;
    if (hasNext) {
        std::string label = UI::Localize("Open day one");
        if (!tutorial) {
            std::string name = s.data.campaign[size_t(next)];
            try {
                // If the next day's file cannot be loaded, the assignment never happens and name
                // keeps the campaign id, so the button still appears with a usable label.
                name = UI::Localize(s.ShiftData("shifts/" + s.data.campaign[size_t(next)] + ".lua").shift.name);
            } catch (const std::exception&) {
            }
            label = UI::Localize("Next day: ") + name;
        }
        out.push_back({"next", label, 292, 72, true, next});
        out.push_back({"retry", "Play again", 384, 58, false});
        y1 = 462;
    } else {
        out.push_back({"retryPrimary", "Try this day again", 292, 72, true});
    }
    out.push_back({"upgrades", "Upgrades", y1, 58, false});
    out.push_back({"days", "Choose a day", y1 + 78, 58, false});
    out.push_back({"title", "Back to title", y1 + 168, 50, false});
    return out;
}

void Session::DrawResults() {
    if (!sim) return;
    ResultsView v{data, *sim, feel, ResultsTimelineNow(*this)};
    v.fixed = results.fixedTime >= 0;
    v.quiet = settingValues.reducedEffects || (fixture.shown && !fixture.live);
    v.screenShake = settingValues.screenShake;
    // padNewAny holds one bit per gamepad button; X is button 2 in GLFW, so the mask is 4.
    v.padSkip = (seatKeys.padNewAny & (1u << GLFW_GAMEPAD_BUTTON_X)) != 0;
    v.online = room.Online();
    v.spendableStars = profile.SpendableStars();
    v.goalCounts = ResultGoalCounts(*this);
    v.lines = ResultsLines(*this);
    // Passed as a call, not a value, so a skip made during the draw shows in the next reading.
    v.time = [this] { return ResultsTime(*this); };
    v.startFeel = [this](const ResultsTimeline& timeline, float time, bool goals, bool failed, bool tutorial) {
        StartResultsFeel(timeline, time, goals, failed, tutorial);
    };
    v.skip = [this] { SkipResults(*this); };
    v.buttons = [this] { return ResultsButtons(*this); };
    v.press = [this](const ResultsButton& button) { PressResultsButton(*this, button); };
    results.Draw(v);
}

}  // namespace Tamsek
