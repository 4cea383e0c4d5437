// The results over the session: the receipt's clock and feel, its lines and buttons and what
// each button does, and the receipt screen they feed.
#include <GLFW/glfw3.h>

#include <algorithm>

#include "Games/Tamsek/Play/ResultsScreen.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

float Session::ResultsTime() const {
    if (resultsFixedTime >= 0) return resultsFixedTime;
    if (settingValues.reducedEffects || (fixture.shown && !fixture.live)) return 1000000.0f;
    return float(loop.clock - feel.resultsStart);
}

ResultsTimeline Session::ResultsTimelineNow() const {
    if (!sim) return {};
    return MakeResultsTimeline(data.feel, data.shift.tutorial, sim->result.passed != 0, sim->result.stars, online == 2);
}

void Session::StartResultsFeel(const ResultsTimeline& timeline, float time, bool goals, bool failed, bool tutorial) {
    handedFeel = timeline;
    ResultsTiming timing;
    timing.time = time;
    timing.fixed = resultsFixedTime >= 0;
    timing.firstStar = timeline.starAt[0];
    timing.firstLine = timeline.linesStart;
    timing.firstGoal = timeline.goalsStart;
    timing.stars = timeline.stars;
    timing.lines = timeline.lines;
    timing.goals = goals ? 3 : 0;
    feel.PlayResultsFeel(timing, goals, failed, tutorial);
}

void Session::SkipResults() {
    feel.resultsStart = loop.clock - 100000.0;
    feel.starsPlayed = feel.linesPlayed = feel.goalsPlayed = 99;
    feel.firstPending = false;
}

GoalCounts Session::ResultGoalCounts() const {
    GoalCounts c;
    if (!sim) return c;
    c.happyGoal = data.shift.goalServes;
    c.thresholds = {sim->profile.revenue1, sim->profile.revenue2, sim->profile.revenue3};
    c.takings = sim->result.revenue;
    c.hearts = sim->hearts;
    c.served = sim->result.served;
    c.total = sim->result.admitted;
    c.walkouts = sim->result.walkouts;
    c.mistakes = sim->result.waste;
    return c;
}

std::vector<ResultsLine> Session::ResultsLines() const {
    std::vector<ResultsLine> out;
    if (!sim) return out;
    const ShiftResult& r = sim->result;
    const UI::ThemeSlots& th = UI::Theme;
    out.push_back({"Happy guests", r.served, "", "", th.Ink});
    out.push_back({"Takings", r.revenue, "", " " + (UI::Language == 1 ? UI::Localize("EGP") : std::string("EGP")), th.Ink});
    out.push_back({"Tips", r.tips, "+", "", th.Ink});
    if (online != 2 && r.passed) {
        if (profile.last_stars_gained >= 1) out.push_back({"New stars", profile.last_stars_gained, "+", "", th.Accent});
        else out.push_back({"Best", ShiftStars(data.shift.id), "", UI::Localize(" stars"), th.Ink});
    }
    out.push_back({"Stars to spend", profile.SpendableStars(), "", "", th.Accent});
    return out;
}

std::vector<ResultsButton> Session::ResultsButtons() {
    std::vector<ResultsButton> out;
    if (!sim) return out;
    if (online == 1) {
        out.push_back({"room", "Return to the ready room", 292, 72, true});
        out.push_back({"onlineShop", "Kitchen upgrades", 384, 58, false});
        out.push_back({"leaveOnline", "Leave multiplayer", 462, 58, false});
        return out;
    }
    if (online == 2) {
        out.push_back({"leaveOnline", "Leave multiplayer", 462, 58, false});
        return out;
    }
    const bool tutorial = data.shift.tutorial;
    const int32_t days = int32_t(data.campaign.size());
    int32_t next = 0;
    if (!tutorial) {
        const auto at = std::find(data.campaign.begin(), data.campaign.end(), data.shift.id);
        next = at == data.campaign.end() ? days : int32_t(at - data.campaign.begin()) + 1;
    }
    const bool hasNext = (tutorial || sim->result.passed) && next < days;
    float y1 = 384;
    if (hasNext) {
        std::string label = UI::Localize("Open day one");
        if (!tutorial) {
            std::string name = data.campaign[size_t(next)];
            try {
                name = UI::Localize(ShiftData("shifts/" + data.campaign[size_t(next)] + ".lua").shift.name);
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

void Session::PressResultsButton(const ResultsButton& b) {
    auto roomChanged = [&] {
        host.lobby = true;
        host.ready.fill(0);
        host.revision += 1;
    };
    if (b.id == "room") {
        roomChanged();
        screen = Screen::ReadyRoom;
    } else if (b.id == "onlineShop") {
        roomChanged();
        OpenShop(Screen::ReadyRoom);
    } else if (b.id == "leaveOnline") {
        LeaveRoom();
        screen = Screen::Network;
    } else if (b.id == "next") {
        shiftIndex = b.day;
        shiftPath = "shifts/" + data.campaign[size_t(b.day)] + ".lua";
        StartShift();
    } else if (b.id == "retry" || b.id == "retryPrimary") {
        StartShift();
    } else if (b.id == "upgrades") {
        OpenShop(Screen::Results);
    } else if (b.id == "days") {
        screen = Screen::Lobby;
    } else if (b.id == "title") {
        screen = Screen::Title;
        LeaveRoom();
    }
}

void Session::DrawResults() {
    if (!sim) return;
    ResultsView v{data, *sim, feel, ResultsTimelineNow()};
    v.fixed = resultsFixedTime >= 0;
    v.quiet = settingValues.reducedEffects || (fixture.shown && !fixture.live);
    v.screenShake = settingValues.screenShake;
    v.padSkip = (seatKeys.padNewAny & (1u << GLFW_GAMEPAD_BUTTON_X)) != 0;
    v.online = online;
    v.spendableStars = profile.SpendableStars();
    v.goalCounts = ResultGoalCounts();
    v.lines = ResultsLines();
    v.time = [this] { return ResultsTime(); };
    v.startFeel = [this](const ResultsTimeline& timeline, float time, bool goals, bool failed, bool tutorial) {
        StartResultsFeel(timeline, time, goals, failed, tutorial);
    };
    v.skip = [this] { SkipResults(); };
    v.buttons = [this] { return ResultsButtons(); };
    v.press = [this](const ResultsButton& button) { PressResultsButton(button); };
    results.Draw(v);
}

}  // namespace Tamsek
